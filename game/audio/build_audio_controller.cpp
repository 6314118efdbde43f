#include "game/audio/build_audio_controller.h"

#include <array>

#include "engine/audio/audio_source.h"
#include "game/audio/audio_controller.h"

namespace {

struct SourceSetting {
  float volume;
  bool loop;
};

// Volumes by AudioName value. The clips peak between 0.5 and 0.9; these set them against
// each other so that a busy moment (engine, music, a pass and a coin at once) stays under
// the mixer's limit. Two sources loop by their own setting: the music, and "speedUp",
// since the engine hum it is given must go on for as long as the car drives (the car
// plays it once when it starts accelerating and stopAllClip ends it).
constexpr std::array<SourceSetting, kAudioNameCount> kSettings{{
    {0.50f, true},   // backMusic
    {0.70f, false},  // buy
    {0.75f, false},  // buyCar
    {0.60f, false},  // buyCanNotBuy
    {0.45f, false},  // readyGo
    {0.60f, false},  // go
    {0.55f, false},  // carStart
    {0.30f, true},   // speedUp
    {0.45f, false},  // accelerate (looped by playClip)
    {0.45f, false},  // decelerate (looped by playClip)
    {0.40f, false},  // getGold
    {0.55f, false},  // getMagnet
    {0.55f, false},  // crash
    {0.55f, false},  // carPass1
    {0.55f, false},  // carPass2
    {0.55f, false},  // carPass3
    {0.55f, false},  // driveFog
    {0.65f, false},  // gameOver
    {0.55f, false},  // protect
    {0.40f, false},  // brake
    {0.55f, false},  // warning
    {0.40f, false},  // goldAdd
    {0.55f, false},  // switchSpeed
    {0.55f, false},  // eatDaoJu
    {0.55f, false},  // daojishi3
    {0.55f, false},  // daojishi2
    {0.55f, false},  // daojishi1
    {0.55f, false},  // penqi
    {0.40f, false},  // police
    {0.45f, false},  // fuHuoTimeCountDown
    {0.55f, false},  // error
}};

}  // namespace

engine::GameObject* buildAudioController(engine::World& world) { return buildAudioController(world, gameSounds()); }

engine::GameObject* buildAudioController(engine::World& world, const GameSounds& sounds) {
  engine::GameObject* root = world.create("AudioController");
  for (int i = 0; i < kAudioNameCount; ++i) {
    const auto idx = static_cast<size_t>(i);
    engine::GameObject* child = world.create(std::string(kAudioSourceNames[idx]), root);
    auto* src = child->addComponent<engine::AudioSource>();
    src->setVolume(kSettings[idx].volume);
    src->loop = kSettings[idx].loop;
    if (sounds.sourceClips[idx]) src->setClip(sounds.sourceClips[idx]);
  }
  auto* ctrl = root->addComponent<AudioController>();
  ctrl->startClips = sounds.startClips;
  ctrl->engineClips = sounds.engineClips;
  ctrl->hitClips = sounds.hitClips;
  ctrl->eatDaoJuClips = sounds.eatDaoJuClips;
  ctrl->menuBgClips = sounds.menuBgClips;
  ctrl->policeClips = sounds.policeClips;
  // A piece is in place from the start, so musicPlay before the hall has picked one
  // still plays music.
  if (!sounds.menuBgClips.empty())
    if (auto* music = root->child("backMusic")->getComponent<engine::AudioSource>()) music->setClip(sounds.menuBgClips[0]);
  return root;
}
