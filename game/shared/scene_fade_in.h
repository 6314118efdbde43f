#pragma once
// The short full-screen fade that every window change and the car's recovery start with
// reset(0.3): the image "100" drawn over the whole screen, tinted (alpha, alpha, alpha,
// alpha), for a few frames. It counts frames, not seconds, so it also runs while the game
// is paused (time scale 0). One object lives for the whole process.
#include <string>
#include <string_view>

#include "engine/ui/overlay.h"

class SceneFadeIn : public engine::Overlay, public engine::Singleton<SceneFadeIn> {
 public:
  // The sprite the fade draws; the hall's art registers it (see game/art/ui_sprites).
  static constexpr std::string_view kImageName = "100";

  // --- state ---
  std::string fadeIn;           // the image's sprite name; empty when the atlas has no "100"
  float alpha = 0.0f;           // 1 after reset, drawn only while 0 or more
  engine::ScreenRect rect;      // the whole screen, taken at reset
  float decreaseValue = 0.0f;   // drop of alpha per frame

  // Starts a fade over: full strength, dropping by `newValue` each frame. A second reset
  // in the same frame simply starts the same flash again.
  void reset(float newValue);

  // --- component ---
  void start() override;
  void update() override;
  void drawOverlay(engine::OverlayPainter& painter) override;
  const char* typeName() const override { return "SceneFadeIn"; }
  void describe(engine::JsonWriter& out) const override;
};
