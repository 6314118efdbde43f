#pragma once
// The game's sound identifiers and the source object each one drives. Every caller names
// a sound by this enumeration.
#include <array>
#include <cstdint>
#include <string_view>

enum class AudioName : int32_t {
  backMusic = 0,
  buy = 1,
  buyCar = 2,
  buyCanNotBuy = 3,
  readyGo = 4,
  go = 5,
  carStart = 6,
  speedUp = 7,
  accelerate = 8,
  decelerate = 9,
  getGold = 10,
  getMagnet = 11,
  crash = 12,
  carPass1 = 13,
  carPass2 = 14,
  carPass3 = 15,
  driveFog = 16,
  gameOver = 17,
  protect = 18,
  brake = 19,
  warning = 20,
  goldAdd = 21,
  switchSpeed = 22,
  eatDaoJu = 23,
  daojishi3 = 24,
  daojishi2 = 25,
  daojishi1 = 26,
  penqi = 27,
  police = 28,
  fuHuoTimeCountDown = 29,
  error = 30,
};

inline constexpr int kAudioNameCount = 31;

// Name of the child object holding each value's sound source, by value. Only `error`
// differs from its identifier.
inline constexpr std::array<std::string_view, kAudioNameCount> kAudioSourceNames{
    "backMusic", "buy",      "buyCar",   "buyCanNotBuy", "readyGo",   "go",        "carStart",
    "speedUp",   "accelerate", "decelerate", "getGold",  "getMagnet", "crash",     "carPass1",
    "carPass2",  "carPass3", "driveFog", "gameOver",     "protect",   "brake",     "warning",
    "goldAdd",   "switchSpeed", "eatDaoJu", "daojishi3", "daojishi2", "daojishi1", "penqi",
    "police",    "fuHuoTimeCountDown", "Error"};

constexpr bool isAudioName(int value) { return value >= 0 && value < kAudioNameCount; }
constexpr int audioIndex(AudioName n) { return static_cast<int>(n); }
constexpr std::string_view audioSourceName(AudioName n) { return kAudioSourceNames[static_cast<size_t>(n)]; }
