#pragma once
// Stand-ins that record what a subsystem asks of the race interface and of the audio
// controller, for tests that build a subsystem without the real ones. Each writes one
// line per call into a shared list ("ui.UpdateLife", "play:7", "stopAll", ...).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/shared/race_interface.h"

namespace testsupport {

// The race interface as the car, the road, the coins and the traffic see it. It is the
// interface from the frame it wakes until it is destroyed.
class RecordingInterface : public engine::Component, public RaceInterface {
 public:
  explicit RecordingInterface(std::vector<std::string>* calls) : calls_(calls) {}

  bool magnetOn = false;  // what magnetCanChange answers
  int magnetStarts = 0;
  int warnings = 0;

  void awake() override { RaceInterface::instance = this; }

  void UpdateLife() override { put("ui.UpdateLife"); }
  void onShiftUp(bool isOver) override { put(isOver ? "ui.onShiftUp(1)" : "ui.onShiftUp(0)"); }
  void onAccelerateRoadEnter() override { put("ui.onAccelerateRoadEnter"); }
  void onAccelerateRoadExit() override { put("ui.onAccelerateRoadExit"); }
  void showHongKuang() override { put("ui.showHongKuang"); }
  void hideHongKuang() override { put("ui.hideHongKuang"); }
  void ShowRepair() override { put("ui.ShowRepair"); }
  void HideRepair() override { put("ui.HideRepair"); }
  void PlaySpeedUpAnimation() override { put("ui.PlaySpeedUpAnimation"); }
  void showFog() override { put("ui.showFog"); }
  void hideFog() override { put("ui.hideFog"); }
  void PlayWarning() override {
    ++warnings;
    put("ui.PlayWarning");
  }
  void showMagnet() override {
    ++magnetStarts;
    put("ui.showMagnet");
  }
  void hideMagnet() override { put("ui.hideMagnet"); }
  bool magnetCanChange() const override { return magnetOn; }
  void playPassGoldReward(int whichClip) override { put("pass:" + std::to_string(whichClip)); }
  int subscribePause(std::function<void()> fn) override {
    pause_.push_back(std::move(fn));
    return static_cast<int>(pause_.size());
  }
  int subscribeHidePause(std::function<void()> fn) override {
    resume_.push_back(std::move(fn));
    return static_cast<int>(resume_.size());
  }
  void unsubscribePause(int id) override { pause_.at(static_cast<size_t>(id - 1)) = nullptr; }
  void unsubscribeHidePause(int id) override { resume_.at(static_cast<size_t>(id - 1)) = nullptr; }
  uint64_t interfaceObjectId() const override { return gameObject().id(); }
  const char* typeName() const override { return "RecordingInterface"; }

 private:
  void put(std::string s) {
    if (calls_) calls_->push_back(std::move(s));
  }
  std::vector<std::string>* calls_;
  std::vector<std::function<void()>> pause_, resume_;
};

// The audio controller, recording instead of playing. Like the real one it survives scene
// loads; it is the controller from the frame it wakes until it is destroyed.
class RecordingAudio : public AudioController {
 public:
  explicit RecordingAudio(std::vector<std::string>* calls) : calls_(calls) {}

  void awake() override {
    registerInstance();
    gameObject().setDontDestroyOnLoad(true);
  }
  void start() override {}
  void update() override {}

  void playClip(AudioName name) override { put("play:" + std::to_string(audioIndex(name))); }
  void stopClip(AudioName name) override { put("stop:" + std::to_string(audioIndex(name))); }
  void stopAllClip() override { put("stopAll"); }
  void musicPlay() override { put("musicPlay"); }
  void musicStop() override { put("musicStop"); }
  void CheckMusicState() override { put("CheckMusicState"); }
  const char* typeName() const override { return "RecordingAudio"; }

 private:
  void put(std::string s) {
    if (calls_) calls_->push_back(std::move(s));
  }
  std::vector<std::string>* calls_;
};

}  // namespace testsupport
