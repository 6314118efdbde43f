#pragma once
// Interface components: the canvas that an interface tree hangs under, and the widget,
// label, sprite and button components of its objects.
//
// Coordinates: canvas units with the origin at the canvas's bottom-left and y up, like
// the window pixels touches arrive in. A widget's rectangle is laid out against its
// parent's rectangle (see RectLayout); its object's Transform contributes local rotation
// (projected onto the screen plane) and scale about the pivot, never its position.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class GameObject;
class World;
class Button;
bool pressByName(World& world, std::string_view name);
bool releaseByName(World& world, std::string_view name);

// The interface component kinds, so that a walk over a tree needs one cast per component.
class UiElement : public Component {
 public:
  enum class Kind : uint8_t { Canvas, Widget, Label, Sprite, Button };
  Kind uiKind() const { return kind_; }

 protected:
  explicit UiElement(Kind k) : kind_(k) {}

 private:
  Kind kind_;
};

// --- Canvas -----------------------------------------------------------------------------

// The root of one interface tree. Its rectangle is the reference height (720 of the
// 1280x720 landscape reference) scaled to the window's height, and as wide as the
// window's aspect makes it, from 960 (4:3) to 1680 (21:9) units; outside that range the
// rest shows what lies below (see fitCanvas). Widgets keep to their edges by their
// anchors; those at the left or right edge stay safeMargin units in, clear of a phone's
// rounded corners and camera cut-out. Higher sort orders draw later and are hit first. A canvas below
// another canvas is a tree of its own: the outer canvas neither draws nor hit-tests it.
class Canvas : public UiElement {
 public:
  Canvas();
  ~Canvas() override;

  Vec2 referenceSize{1280.0f, 720.0f};
  int sortOrder = 0;
  static constexpr float kSafeMargin = 72.0f;

  const char* typeName() const override { return "Canvas"; }
  void describe(JsonWriter& out) const override;

  // Every canvas alive in the process, in creation order (filter by world and activity).
  static const std::vector<Canvas*>& all();
};

// --- Widget -----------------------------------------------------------------------------

// A rectangle laid out against the parent's rectangle, like a rect transform: the anchors
// pick a point or an area of the parent (0..1 on each axis); the pivot is the point of
// this rectangle that sits at anchoredPosition from the anchors' reference point; the size
// is the anchors' area plus sizeDelta. With both anchors equal sizeDelta is the size.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};
};

// The rectangle and the group tint of an interface object. Alpha and colour multiply
// down the hierarchy: what a label or sprite finally shows is its own colour times the
// colour and alpha of every widget from the canvas down to its own object. An interface
// object without a Widget fills its parent's rectangle and tints nothing.
class Widget : public UiElement {
 public:
  Widget() : UiElement(Kind::Widget) {}

  RectLayout rect;
  float alpha = 1.0f;
  Vec4 color{1.0f};
  // Buttons always catch touches. Any other widget catches them only with this set, so
  // that a backdrop can keep touches from reaching the controls below it; decorations
  // (icons over a button, full-screen tints) leave it off and let touches through.
  bool raycastTarget = false;

  // --- layout shorthands ---
  // A fixed-size rectangle whose pivot sits at `position` from the anchor point.
  void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = Vec2(0.5f)) {
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    rect.pivot = pivot;
  }
  // Fills the parent, inset by `inset` canvas units on every side.
  void stretch(float inset = 0.0f) {
    rect.anchorMin = Vec2(0.0f);
    rect.anchorMax = Vec2(1.0f);
    rect.anchoredPosition = Vec2(0.0f);
    rect.sizeDelta = Vec2(-2.0f * inset);
    rect.pivot = Vec2(0.5f);
  }

  // Colour and alpha as one RGBA factor.
  Vec4 tint() const { return Vec4(color.r, color.g, color.b, color.a * alpha); }

  const char* typeName() const override { return "Widget"; }
  void describe(JsonWriter& out) const override;
};

// --- Label ------------------------------------------------------------------------------

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

// Text in its object's rectangle, UTF-8, lines split at '\n'. Drawn from DejaVu Sans Bold;
// characters the font atlas lacks show as '?'. Text is not clipped to the rectangle.
class Label : public UiElement {
 public:
  Label() : UiElement(Kind::Label) {}

  std::string text;
  float fontSize = 40.0f;  // line height (ascent to descent) in canvas units
  Vec4 color{1.0f};
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
  float lineSpacing = 1.0f;
  // Readability over a busy 3D scene.
  bool outline = false;
  Vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 2.5f;  // canvas units
  bool shadow = false;
  Vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.6f};
  Vec2 shadowOffset{2.0f, -3.0f};

  const char* typeName() const override { return "Label"; }
  void describe(JsonWriter& out) const override;
};

// --- Sprite -----------------------------------------------------------------------------

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
// Where a fill starts. Horizontal fills start at Right when so set, else at the left;
// vertical fills at Top when so set, else at the bottom; radial fills at the given edge.
enum class FillOrigin : uint8_t { Bottom, Right, Top, Left };

// An image from the sprite atlas stretched over its object's rectangle. An empty name
// draws a plain colour rectangle; a name the atlas does not know draws a magenta and
// black checker so that the gap is seen.
class Sprite : public UiElement {
 public:
  Sprite() : UiElement(Kind::Sprite) {}

  std::string spriteName;
  Vec4 color{1.0f};
  FillMethod fillMethod = FillMethod::None;
  FillOrigin fillOrigin = FillOrigin::Bottom;
  bool fillClockwise = true;
  float fillAmount = 1.0f;  // 0..1, used when fillMethod is not None
  // Keeps the image's own proportions, centred in the rectangle.
  bool preserveAspect = false;
  // Nine-slice drawing with the border the sprite was registered with (corners keep
  // their size, edges and centre stretch); ignored for filled sprites.
  bool sliced = false;

  const char* typeName() const override { return "Sprite"; }
  void describe(JsonWriter& out) const override;

  // Atlas lookup cache, so that steady frames do no name lookups.
  mutable std::string cachedName_;
  mutable int cachedIndex_ = -1;
  mutable uint64_t cachedNamesVersion_ = ~uint64_t(0);
};

// --- Button -----------------------------------------------------------------------------

// A control: its object's rectangle catches touches. A finger that goes down over it
// presses it; lifting that finger releases it, and is a click when the finger is then
// over the same button. While held it draws darker and slightly smaller.
class Button : public UiElement {
 public:
  using Handler = std::function<void()>;
  Button() : UiElement(Kind::Button) {}
  ~Button() override;

  // Handlers are appended (also while firing: they run from the next time on), never erased.
  std::vector<Handler> onClick;
  std::vector<Handler> onPress;
  std::vector<Handler> onRelease;
  bool interactable = true;
  float pressedScale = 0.94f;
  float pressedBrightness = 0.78f;

  // Held by a finger or by a script's press.
  bool held() const { return holdCount_ > 0 || heldByScript_; }

  // Calls the handlers (in order; handlers added meanwhile wait for the next time).
  void fireClick() { fire(onClick); }
  void firePress() { fire(onPress); }
  void fireRelease() { fire(onRelease); }

  const char* typeName() const override { return "Button"; }
  void describe(JsonWriter& out) const override;

 private:
  friend class UiSystem;
  friend bool pressByName(World&, std::string_view);
  friend bool releaseByName(World&, std::string_view);
  static void fire(std::vector<Handler>& list);
  int holdCount_ = 0;
  bool heldByScript_ = false;
};

}  // namespace engine
