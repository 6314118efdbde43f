#pragma once
// The generators of each group of sounds (engines, effects, music), assembled by
// sounds.cpp. Each returns a finished clip.
#include "engine/audio/audio_clip.h"

namespace sounds {

using engine::AudioClipPtr;

// --- cars (sound_engines.cpp), car 0..7 ---
inline constexpr int kCarVoices = 8;
struct CarSounds {
  AudioClipPtr hum;    // seamless loop
  AudioClipPtr start;  // starter, catch, rev, settle
};
CarSounds carSounds(int car);

// --- effects (sound_effects.cpp) ---
inline constexpr int kCrashVariants = 4;
inline constexpr int kPickupVariants = 5;
AudioClipPtr crash(int variant);     // 0..2 traffic cars small to large, 3 rock or roadside
AudioClipPtr pickup(int variant);    // item pickup jingles
AudioClipPtr coinChime();            // getGold
AudioClipPtr goldTick();             // goldAdd
AudioClipPtr buyChime();
AudioClipPtr buyCarFanfare();
AudioClipPtr cannotBuy();
AudioClipPtr errorBuzz();
AudioClipPtr readyRiser();           // under the whole countdown
AudioClipPtr countdownBeep(int digit);  // 3, 2, 1
AudioClipPtr goBeep();
AudioClipPtr magnet();
AudioClipPtr pass(int closeness);    // 1 closest .. 3 farthest
AudioClipPtr fogLight();
AudioClipPtr gameOverJingle();
AudioClipPtr shield();
AudioClipPtr brakeSqueal();
AudioClipPtr warningAlert();
AudioClipPtr shiftUp();              // switchSpeed: the gear change at a tunnel exit
AudioClipPtr boostLoop();            // accelerate, seamless
AudioClipPtr rumbleLoop();           // decelerate, seamless
AudioClipPtr nitroBurst();           // penqi
AudioClipPtr reviveTick();           // fuHuoTimeCountDown
inline constexpr int kPoliceSirens = 2;
AudioClipPtr policeSiren(int variant);  // 0 wail, 1 yelp
AudioClipPtr horn();
AudioClipPtr ambulanceSiren();

// --- music (music_loops.cpp) ---
inline constexpr int kMusicPieces = 3;
AudioClipPtr musicPiece(int index);  // seamless stereo loop

}  // namespace sounds
