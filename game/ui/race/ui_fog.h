#pragma once
// The fog over the screen: fades in over about a second, stays 15 s of play, fades out
// over half a second; the fog light clears it at once.
#include "engine/scene/component.h"

namespace engine {
class Sprite;
}

class UI_Fog : public engine::Component {
 public:
  static constexpr int State_null = -1;
  static constexpr int State_normal = 0;
  static constexpr int State_show = 1;
  static constexpr int State_hide = 2;
  static constexpr float maxAlpha = 1.0f;
  static constexpr float kLifeSeconds = 15.0f;

  int fogState = State_null;
  engine::Sprite* tex_Fog = nullptr;  // "fog"
  float timeToLive = kLifeSeconds;

  // One fade step each; true once the fade has finished.
  bool show();
  bool hide();
  void forceToHide();

  void bind();
  void start() override;
  void update() override;
  const char* typeName() const override { return "UI_Fog"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void setFogShown(bool shown);
};
