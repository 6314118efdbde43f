#pragma once
// A headless engine for engine-level tests, and a component that writes every hook it
// receives into a shared log as "<object>.<hook>".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/engine.h"

namespace testsupport {

using HookLog = std::vector<std::string>;

class Probe : public engine::Component {
 public:
  explicit Probe(HookLog* log, bool logFrameHooks = true) : log_(log), frameHooks_(logFrameHooks) {}
  void awake() override { put("awake"); }
  void onEnable() override { put("onEnable"); }
  void start() override { ++starts; put("start"); }
  void update() override { ++updates; if (frameHooks_) put("update"); if (onUpdate) onUpdate(*this); }
  void fixedUpdate() override { ++fixedUpdates; if (frameHooks_) put("fixedUpdate"); }
  void lateUpdate() override { ++lateUpdates; if (frameHooks_) put("lateUpdate"); }
  void onDisable() override { put("onDisable"); }
  void onDestroy() override { put("onDestroy"); }

  int starts = 0, updates = 0, fixedUpdates = 0, lateUpdates = 0;
  std::function<void(Probe&)> onUpdate;

 private:
  void put(const char* hook) { if (log_) log_->push_back(gameObject().name + "." + hook); }
  HookLog* log_;
  bool frameHooks_;
};

inline std::unique_ptr<engine::Engine> makeEngine(int fps = 60) {
  return std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(fps));
}

class EngineTest : public ::testing::Test {
 protected:
  HookLog log;  // before the engine: its tear-down still logs destroy hooks
  std::unique_ptr<engine::Engine> eng = makeEngine();
  engine::World& world() { return eng->world(); }
  void frames(int n) { for (int i = 0; i < n; ++i) eng->frame(); }
};

}  // namespace testsupport
