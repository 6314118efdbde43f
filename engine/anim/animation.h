#pragma once
// Animation clips and the player component that runs them.
//
// A clip has a length, a wrap mode, tracks (a curve driving some field through a setter)
// and events (callbacks at given times). Clips are built once by scene data and shared;
// the setters receive the object whose player runs the clip.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/curve.h"
#include "engine/scene/component.h"

namespace engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct AnimationTrack {
  Curve curve;
  std::function<void(GameObject& target, float value)> apply;
};

struct AnimationEvent {
  float time = 0.0f;
  std::function<void(GameObject& target)> fire;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;
  WrapMode wrap = WrapMode::Once;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // fired in time order as playback passes them

  // Samples every track at clip time t.
  void sample(GameObject& target, float t) const;
};

class Animation : public Component {
 public:
  struct State {
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
  };

  void addClip(std::shared_ptr<const AnimationClip> clip);
  bool hasClip(std::string_view name) const;
  // Starts the clip from its beginning; false when the clip is unknown.
  bool play(std::string_view name);
  bool play();  // the default clip
  void stop();
  bool isPlaying() const { return playing_ != nullptr; }
  bool isPlaying(std::string_view name) const;
  // Speed of one clip (1 = normal); applies the next time it advances.
  void setSpeed(std::string_view name, float speed);
  float speed(std::string_view name) const;
  void setDefaultClip(std::string_view name) { defaultClip_ = std::string(name); }
  const std::string& defaultClip() const { return defaultClip_; }
  bool playAutomatically = false;
  float time() const { return time_; }
  const AnimationClip* currentClip() const { return playing_ ? playing_->clip.get() : nullptr; }

  // Advances every playing player by dt seconds of scaled time (loop step 5).
  static void advanceAll(float dt);

  void onEnable() override;
  void onDisable() override;
  void start() override;
  const char* typeName() const override { return "Animation"; }
  void describe(JsonWriter& out) const override;

 private:
  void advance(float dt);
  State* find(std::string_view name);
  const State* find(std::string_view name) const;
  std::vector<State> states_;
  State* playing_ = nullptr;
  std::string defaultClip_;
  float time_ = 0.0f;
  bool fromStart_ = false;  // events at the clip's start still due (set by play)
  static std::vector<Animation*>& registry();
};

}  // namespace engine
