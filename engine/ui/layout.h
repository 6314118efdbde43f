#pragma once
// Where interface objects land on the screen: the canvas fit (scaled to the height of the
// game's area, its width following the aspect from 4:3 to 21:9) and the placement of each
// widget's rectangle through the hierarchy.
// Screen positions are window pixels with the origin at the bottom-left, as touches
// arrive and as GL draws.
#include "engine/core/math.h"
#include "engine/ui/widgets.h"

namespace engine {

class GameObject;

// Canvas units to window pixels: screen = offset + canvas * scale. `size` is the canvas
// rectangle in canvas units: the reference height, and a width that follows the screen.
struct CanvasFit {
  float scale = 1.0f;
  Vec2 offset{0.0f};
  Vec2 size{0.0f};
  Vec2 toScreen(Vec2 canvasPoint) const { return offset + canvasPoint * scale; }
  Vec2 toCanvas(Vec2 screenPixel) const { return scale > 0.0f ? (screenPixel - offset) / scale : Vec2(0.0f); }
};

// The canvas over a window: the reference height fills the game's area (see gameArea), and
// the width is that area's aspect times the height, kept between 4:3 and 21:9 and centred.
// So the reference width is only the 16:9 case: anchors decide where widgets go.
CanvasFit fitCanvas(Vec2 referenceSize, int screenWidth, int screenHeight);

// An axis-aligned rectangle in window pixels, origin bottom-left.
struct ScreenRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// One object's resolved rectangle: toScreen maps a point of the rectangle's own space
// (0..size, y up) to window pixels; tint is the product of the widget colours and alphas
// from the canvas down to this object (its own included).
struct Placement {
  glm::mat3 toScreen{1.0f};
  Vec2 size{0.0f};
  Vec4 tint{1.0f};
  const Canvas* canvas = nullptr;
};

// The placement of the canvas rectangle itself.
Placement canvasPlacement(const Canvas& canvas, int screenWidth, int screenHeight);

// The placement of `child` inside its parent's placement. `widget` is the child's Widget
// (null: fill the parent); `heldButton` applies the pressed look of a held button.
Placement childPlacement(const Placement& parent, const GameObject& child, const Widget* widget,
                         const Button* heldButton);

// Resolves an object's placement by walking up to its canvas; false when the object is
// not below a canvas. Uses the object's layout as is, whether or not it is active.
bool placeObject(const GameObject& obj, int screenWidth, int screenHeight, Placement& out,
                 bool pressedLook = false);

// The bounding box of an object's rectangle on the screen (a zero rectangle when the
// object is not below a canvas).
ScreenRect screenBounds(const GameObject& obj, int screenWidth, int screenHeight);

// The group tint that reaches this object: product of every Widget's colour and alpha
// from its canvas down to the object itself. (1,1,1,1) when there are none.
Vec4 inheritedTint(const GameObject& obj);
inline float inheritedAlpha(const GameObject& obj) { return inheritedTint(obj).a; }

// The canvas an object belongs to (the nearest Canvas on it or an ancestor), or null.
const Canvas* canvasOf(const GameObject& obj);

}  // namespace engine
