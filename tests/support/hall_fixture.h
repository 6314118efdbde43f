#pragma once
// The hall scene on a headless engine, for the hall's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widgets.h"
#include "game/data/game_date.h"
#include "game/host/recording_host.h"
#include "game/native/android_manager.h"
#include "game/scenes/hall_ui.h"
#include "game/scenes/loading_scene.h"
#include "game/shared/scene_fade_in.h"
#include "game/ui/hall/ui_car_controller.h"
#include "game/ui/hall/ui_playing.h"
#include "support/engine_fixture.h"
#include "support/recording_doubles.h"
#include "support/temp_store.h"

namespace testsupport {

using engine::GameObject;

// The hall scene (canvas and car showcase) on a headless engine, with a temporary store,
// a recording host, the long-lived fade and receiver "AndroidManager", a race scene that
// counts how often it was asked for, and a recording audio controller.
class HallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.open("hall"));
    NativeHost::setCurrent(&host);
    UI_playing::currentScene = CurrentSceneName::Main;
    engine::Time::resetAll();
    eng = testsupport::makeEngine();
    world().create("AudioController")->addComponent<testsupport::RecordingAudio>(&calls);
    world().registerScene("Scene_UI", [this](engine::SceneBuild& b) {
      b.step([withShowcase = withShowcase](engine::World& w) {
        if (withShowcase) buildHallShowcase(w, nullptr);
        GameObject* root = w.create("UIRoot");
        scenes::buildHallCanvas(w, root);
        root->addComponent<UI_playing>();
      });
    });
    // A race scene that loads fast: three build steps.
    world().registerScene("Scene_Game", [this](engine::SceneBuild& b) {
      ++raceLoads;
      for (int i = 0; i < 3; ++i) b.step([](engine::World& w) { w.create("RaceObject"); });
    });
    GameDate::init();
    host.clear();
  }
  void TearDown() override {
    eng.reset();
    NativeHost::setCurrent(nullptr);
    data_.close();
    UI_playing::currentScene = CurrentSceneName::Main;
    engine::Time::resetAll();
  }

  static engine::SettingsStore& store() { return testsupport::FreshGameData::store(); }
  engine::World& world() { return eng->world(); }
  void log(std::string s) { calls.push_back(std::move(s)); }
  int count(const std::string& s) const {
    int k = 0;
    for (auto& c : calls) k += c == s;
    return k;
  }

  // The fade as the loading scene leaves it, then the hall and its first frame.
  void openHall() {
    scenes::makeSceneFadeIn(world())->setDontDestroyOnLoad();
    if (!AndroidManager::instance) buildAndroidManager(world());
    world().loadSceneNow("Scene_UI");
    eng->frame();
    hall = UI_playing::instance;
    ASSERT_NE(hall, nullptr);
  }
  GameObject* find(const char* name) { return world().find(name, true); }
  bool shown(const char* name) {
    GameObject* o = find(name);
    return o && o->activeInHierarchy();
  }
  void click(const char* name) { ASSERT_TRUE(engine::clickByName(world(), name)) << name; }
  std::string lastEscape() const {
    const HostCall* c = host.last("internalEscapseCanWork");
    return c ? c->arg : "-";
  }
  void frames(int k) {
    for (int i = 0; i < k; ++i) eng->frame();
  }
  // The host answers; the answer arrives at the start of the next frame.
  void answer(const char* method, const char* arg = "") {
    NativeHost::answer(method, arg);
    eng->frame();
  }
  engine::Label* label(const char* name) {
    GameObject* o = find(name);
    return o ? o->getComponent<engine::Label>() : nullptr;
  }
  std::string text(const char* name) {
    engine::Label* l = label(name);
    return l ? l->text : "<none>";
  }

  testsupport::FreshGameData data_;
  RecordingHost host;
  std::unique_ptr<engine::Engine> eng;
  UI_playing* hall = nullptr;
  std::vector<std::string> calls;
  int raceLoads = 0;
  bool withShowcase = false;  // set before openHall: the 3D cars too
};

}  // namespace testsupport
