#pragma once
// The interface service: turns touches into button press, release and click calls, and
// draws every active canvas and then the full-screen overlays with one small GL 3.3 pass
// over the 3D scene.
//
// Drawing is opt-in: GL calls without a current context crash, so the app calls
// enableDrawing(true) once its context exists. Without it (headless runs, tests) layout,
// hit testing and handlers all work and draw() does nothing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/services.h"
#include "engine/ui/sprite_atlas.h"

namespace engine {

class World;
class GameObject;
class Button;
class Canvas;
class Overlay;
class Font;
class UiRenderer;
class UiDrawList;

class UiSystem : public UiService {
 public:
  explicit UiSystem(World& world, SpriteAtlas& atlas = SpriteAtlas::shared());
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // --- UiService ---
  void processInput(const InputState& input) override;
  void draw(World& world, int width, int height) override;

  // --- drawing ---
  // Only with a current GL 3.3 core context. Turning drawing off frees the GL objects,
  // so do it while the context is still current.
  void enableDrawing(bool on);
  bool drawingEnabled() const { return drawing_; }
  // The font file; text draws nothing when it is missing. Takes effect on the next
  // draw.
  void setFontFile(std::string path);
  bool fontLoaded() const;
  SpriteAtlas& atlas() { return atlas_; }

  // --- figures of the last draw ---
  uint32_t drawCallsLastFrame() const;
  size_t verticesLastFrame() const;
  // Pixel work, for measuring: while on, each draw records the screen pixels that each
  // object's triangles cover (an overlay under its object), in drawing order. Triangles
  // that overlap count once each, as the rasterizer fills and blends them once each.
  struct Coverage {
    const GameObject* object;
    double pixels;
  };
  void measureCoverage(bool on) { measuring_ = on; coverage_.clear(); }
  const std::vector<Coverage>& coverageLastFrame() const { return coverage_; }

  // The button a finger holds, or null.
  Button* heldBy(int touchId) const;

 private:
  friend class Button;
  static void forgetButton(Button* b);
  void release(int slot, bool overSame);

  struct Hold {
    int touchId = -1;
    Button* button = nullptr;  // null: the finger went down on nothing
    bool used = false;
  };
  World& world_;
  SpriteAtlas& atlas_;
  std::array<Hold, InputState::kMaxTouches> holds_{};
  bool drawing_ = false;
  std::string fontFile_;
  std::unique_ptr<Font> font_;
  bool fontTried_ = false;
  std::unique_ptr<UiDrawList> list_;
  std::vector<const Canvas*> canvases_;
  std::vector<Overlay*> overlays_;
  std::unique_ptr<UiRenderer> renderer_;
  bool measuring_ = false;
  std::vector<Coverage> coverage_;
};

}  // namespace engine
