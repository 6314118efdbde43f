#pragma once
// The race scene with the real race canvas on a headless engine, for the race interface's
// tests: race controller, car controller, a road that never runs and the interface, with
// a temporary store and a recording host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/widgets.h"
#include "game/host/native_host.h"
#include "game/host/recording_host.h"
#include "game/road/road_controller.h"
#include "game/shared/audio_name.h"
#include "game/scenes/race_ui.h"
#include "game/ui/race/ui_controller.h"
#include "support/race_fixture.h"
#include "support/temp_store.h"

namespace racetest {

using engine::GameObject;

class RaceUi : public racetest::RaceFixture {
 protected:
  testsupport::FreshGameData data;
  RecordingHost host;
  UIController* ui = nullptr;
  RoadController* road = nullptr;
  std::vector<engine::Vec2> touches;  // window pixels, origin bottom-left; empty: none

  void SetUp() override {
    ASSERT_TRUE(data.open("raceui"));
    RaceFixture::SetUp();
    NativeHost::setCurrent(&host);
    RoadController::currentLevel = 0;
  }
  void TearDown() override {
    NativeHost::setCurrent(nullptr);
    RaceFixture::TearDown();
    UIController::goldGetCount = 0;
    UIController::score = 0.0f;
    RoadController::currentLevel = 0;
    data.close();
  }
  // Race controller, car controller, a road that never runs (the test sets its distance)
  // and the race canvas; then the first frame.
  void build() {
    buildPoolRoot();
    GameObject* r = world().create("RoadStub");
    r->setActive(false);
    road = r->addComponent<RoadController>();
    RoadController::instance = road;
    game = world().create("GameController")->addComponent<GameController>();
    carCtrl = world().create("CarController")->addComponent<CarController>();
    scenes::buildRaceCanvas(world());
    eng->inputHook = [this](engine::InputState& in) {
      if (touches.empty()) {
        if (in.touchCount > 0) in.touchUp(0);
      } else {
        in.touchDown(0, touches.front());
      }
    };
    eng->frame();
    ui = UIController::instance;
    ASSERT_NE(ui, nullptr);
  }
  void toPlay() { ASSERT_LT(framesUntil(GameState::State::Play, 400), 400); }
  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

  GameObject* obj(const char* name) { return ui->gameObject().findDeep(name); }
  GameObject* in(GameObject* win, const char* name) { return win->findDeep(name); }
  bool shown(GameObject* o) { return o && o->activeInHierarchy(); }
  std::string text(const char* name) { return obj(name)->getComponent<engine::Label>()->text; }
  void click(GameObject* o) { o->getComponent<engine::Button>()->fireClick(); }
  void clickIn(GameObject* win, const char* name) { click(in(win, name)); }
  int plays(AudioName n) { return count("play:" + std::to_string(audioIndex(n))); }

  // Ends the run as the car does with no life left.
  void endRun() {
    game->setState(GameState::State::Crash);
    game->setState(GameState::State::Over);
  }
};

}  // namespace racetest
