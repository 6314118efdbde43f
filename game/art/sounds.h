#pragma once
// Every sound and music piece of the game, synthesized at start-up from
// engine/audio/synth.h: no sound files ship with the game.
//
// Clips are mono except the music (stereo). Each sound is levelled to a peak of its own
// (loud hits near 0.9, ticks and loops lower); the source volumes set in the audio
// controller's builder balance them against each other and leave headroom, since the
// mixer hard-limits the sum at ±1. Everything is deterministic: the same clips on every
// start, whichever thread built them.
#include <array>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/shared/audio_name.h"

struct GameSounds {
  // The own clip of each AudioName's source, by value. Null for the sources that only
  // play clips from the tables: backMusic (a menuBgClips piece), carStart, speedUp,
  // crash, eatDaoJu and police.
  std::array<engine::AudioClipPtr, kAudioNameCount> sourceClips{};
  std::vector<engine::AudioClipPtr> startClips;     // 8, by car index
  std::vector<engine::AudioClipPtr> engineClips;    // 8 seamless hums, by car index
  std::vector<engine::AudioClipPtr> hitClips;       // 4: small, medium, large traffic car; rock or roadside
  std::vector<engine::AudioClipPtr> eatDaoJuClips;  // 5 pickup jingles
  std::vector<engine::AudioClipPtr> menuBgClips;    // 3 seamless stereo music loops
  std::vector<engine::AudioClipPtr> policeClips;    // 2 sirens: wail, yelp
  // For the traffic cars' own sources: the lane-change horn and the ambulance's siren.
  engine::AudioClipPtr horn;
  engine::AudioClipPtr ambulanceSiren;

  // Every clip above once, in a fixed order.
  std::vector<engine::AudioClipPtr> all() const;
};

// Builds everything: the music loops and the car sounds on worker threads, the other
// effects on the calling thread meanwhile.
GameSounds synthesizeGameSounds();
// The process's one set, built once and kept for the whole run. The first call builds
// it (or waits for the build prefetchGameSounds started); thread-safe.
const GameSounds& gameSounds();
// Starts building the set in the background and returns at once, so start-up can draw
// its first frames meanwhile; later calls do nothing.
void prefetchGameSounds();

// The parts on their own, for measurement.
GameSounds synthesizeEffects();                        // everything but the music (cars on a worker)
std::vector<engine::AudioClipPtr> synthesizeMusic();   // the three loops, in parallel
engine::AudioClipPtr synthesizeMusicPiece(int index);  // 0..2, on the calling thread
