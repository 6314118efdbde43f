#include "engine/ui/widgets.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

std::vector<Canvas*>& canvases() {
  static std::vector<Canvas*> list;
  return list;
}
std::vector<Overlay*>& overlays() {
  static std::vector<Overlay*> list;
  return list;
}

void writeColor(JsonWriter& out, const char* key, Vec4 c) {
  out.key(key);
  out.beginArray();
  for (int i = 0; i < 4; ++i) out.value(c[i]);
  out.endArray();
}

const char* fillName(FillMethod m) {
  switch (m) {
    case FillMethod::None: return "none";
    case FillMethod::Horizontal: return "horizontal";
    case FillMethod::Vertical: return "vertical";
    case FillMethod::Radial360: return "radial360";
  }
  return "none";
}

}  // namespace

// ------------------------------------------------------------------------------ canvas

Canvas::Canvas() : UiElement(Kind::Canvas) { canvases().push_back(this); }
Canvas::~Canvas() {
  auto& l = canvases();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
const std::vector<Canvas*>& Canvas::all() { return canvases(); }

void Canvas::describe(JsonWriter& out) const {
  out.field("sortOrder", sortOrder);
  out.key("referenceSize");
  out.beginArray().value(referenceSize.x).value(referenceSize.y).endArray();
}

// ----------------------------------------------------------------------------- overlay

Overlay::Overlay() { overlays().push_back(this); }
Overlay::~Overlay() {
  auto& l = overlays();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
const std::vector<Overlay*>& Overlay::all() { return overlays(); }

// ------------------------------------------------------------------------------ widgets

void Widget::describe(JsonWriter& out) const {
  out.field("alpha", alpha);
  writeColor(out, "color", color);
  out.key("position");
  out.beginArray().value(rect.anchoredPosition.x).value(rect.anchoredPosition.y).endArray();
  out.key("sizeDelta");
  out.beginArray().value(rect.sizeDelta.x).value(rect.sizeDelta.y).endArray();
  out.field("raycastTarget", raycastTarget);
}

void Label::describe(JsonWriter& out) const {
  out.field("text", std::string_view(text));
  out.field("fontSize", fontSize);
  writeColor(out, "color", color);
}

void Sprite::describe(JsonWriter& out) const {
  out.field("sprite", std::string_view(spriteName));
  writeColor(out, "color", color);
  out.field("fillMethod", fillName(fillMethod));
  out.field("fillAmount", fillAmount);
}

Button::~Button() { UiSystem::forgetButton(this); }

void Button::describe(JsonWriter& out) const {
  out.field("interactable", interactable);
  out.field("held", held());
}

void Button::fire(std::vector<Handler>& list) {
  // A handler may add handlers to this list (reallocating it) or destroy the button's
  // object; the object is only freed at the end of the frame, so the list stays valid.
  // Each handler runs from outside the list, moved out (a copy would allocate for every
  // handler that carries more than a pointer) and put back unless the list was
  // replaced meanwhile. Handlers are only ever appended, never erased.
  size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    if (!list[i]) continue;
    Handler h = std::move(list[i]);
    list[i] = nullptr;
    h();
    if (i < list.size() && !list[i]) list[i] = std::move(h);
  }
}

}  // namespace engine
