/*
 * Hands a restart, or the leaving of the race, on to the controllers that keep pooled objects out.
 * A controller whose instance is null is skipped, so a scene that holds just some of them works
 * too. The player car is not part of retry(); it goes back through resetPlayer() alone.
 */
#include "game/pools/all_spawn_pool_root.h"

#include "game/car/car_brake_effect_controller.h"
#include "game/car/player_pool_controller.h"
#include "game/pickups/car_hit_effect_controller.h"
#include "game/pickups/pool_controllers.h"
#include "game/traffic/npc_pool_controller.h"

void AllSpawnPoolRoot::awake() { registerInstance(); }

void AllSpawnPoolRoot::retry() {
  if (GoldPoolController::instance) GoldPoolController::instance->retry();
  if (MagnetEffectController::instance) MagnetEffectController::instance->retry();
  if (GoldEffectController::instance) GoldEffectController::instance->retry();
  if (CarHitEffectController::instance) CarHitEffectController::instance->retry();
  if (MagnetPoolController::instance) MagnetPoolController::instance->retry();
  // The reward-coin pool of the race scene (RewardGoldSpawnPoolController) is not built.
  if (NPCPoolController::instance) NPCPoolController::instance->retry();
  if (CarBrakeEffectController::instance) CarBrakeEffectController::instance->retry();
}

void AllSpawnPoolRoot::resetPlayer() {
  if (PlayerPoolController::instance) PlayerPoolController::instance->retry();
}
