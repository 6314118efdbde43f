#pragma once
// Hit testing ("the ray hits a control") and the script helpers that act on buttons by
// name.
#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/widgets.h"

namespace engine {

class World;
class GameObject;

// What a touch at a screen point lands on.
//   object: the top-most object that catches touches there: an active object under an
//           active canvas that carries an enabled Button, or a Widget with raycastTarget,
//           and whose inherited alpha is above 0 (what cannot be seen cannot be touched);
//   button: the enabled Button on that object or its nearest ancestor within the canvas,
//           when it is interactable; null otherwise (a greyed-out button swallows the touch).
// Top-most follows drawing order: higher canvas sort order above lower, and within a
// canvas later objects in hierarchy order (later siblings, then children) above earlier.
struct HitResult {
  GameObject* object = nullptr;
  Button* button = nullptr;
};
HitResult hitTest(World& world, Vec2 screenPixel, int screenWidth, int screenHeight);

// The top-most active, interactable button under a window pixel (origin bottom-left).
Button* topButtonAt(World& world, Vec2 screenPixel, int screenWidth, int screenHeight);
// The same for the window size of the running engine's input (960x540 without one).
Button* topButtonAt(World& world, Vec2 screenPixel);

// The first active object named `name` that carries a Button, in hierarchy order over all
// loaded roots; null when there is none.
Button* findButtonByName(World& world, std::string_view name);

// Script verbs. Each fires the handlers of that button (when it is interactable) and
// returns whether such a button exists. press and release also hold and free the
// button's pressed look.
bool clickByName(World& world, std::string_view name);
bool pressByName(World& world, std::string_view name);
bool releaseByName(World& world, std::string_view name);

}  // namespace engine
