/*
 * Runs the wired pool hooks in the order RaceHooks::Pools declares them and skips an empty one,
 * while the player car goes back by a direct call, made if its pool controller exists.
 */
#include "game/race/all_spawn_pool_root.h"

#include "game/car/player_pool_controller.h"
#include "game/race/race_hooks.h"

void AllSpawnPoolRoot::awake() { registerInstance(); }

void AllSpawnPoolRoot::retry() {
  auto& p = RaceHooks::get().pools;
  callHook(p.GoldPoolController);
  callHook(p.MagnetEffectController);
  callHook(p.GoldEffectController);
  callHook(p.CarHitEffectController);
  callHook(p.MagnetPoolController);
  callHook(p.RewardGoldSpawnPoolController);
  callHook(p.NPCPoolController);
  callHook(p.CarBrakeEffectController);
}

void AllSpawnPoolRoot::resetPlayer() {
  if (PlayerPoolController::instance) PlayerPoolController::instance->retry();
}
