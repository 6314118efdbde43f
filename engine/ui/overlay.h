#pragma once
// Full-screen overlays drawn after every canvas, on top of everything: the screen fade
// and the like. An overlay is a component whose draw callback receives a small painter.
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/layout.h"

namespace engine {

// Immediate drawing in window pixels (origin bottom-left), valid during one callback.
class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  ScreenRect screen() const { return ScreenRect{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())}; }
  // A solid colour (straight alpha) over the rectangle.
  virtual void fill(const ScreenRect& rect, Vec4 color) = 0;
  // An atlas sprite stretched over the rectangle, multiplied by the tint; an unknown
  // name draws the placeholder checker.
  virtual void image(std::string_view spriteName, const ScreenRect& rect, Vec4 tint) = 0;
  virtual bool hasImage(std::string_view spriteName) const = 0;
};

// Drawn while active and enabled, after all canvases, in ascending `overlayOrder` and then
// in creation order.
class Overlay : public Component {
 public:
  ~Overlay() override;
  int overlayOrder = 0;
  virtual void drawOverlay(OverlayPainter& painter) = 0;

  // Every overlay alive in the process, in creation order.
  static const std::vector<Overlay*>& all();

 protected:
  Overlay();
};

}  // namespace engine
