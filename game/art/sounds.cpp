#include "game/art/sounds.h"

#include <future>

#include "engine/platform/background.h"
#include "game/art/sound_parts.h"

using A = AudioName;

std::vector<engine::AudioClipPtr> GameSounds::all() const {
  std::vector<engine::AudioClipPtr> out;
  for (const auto& c : sourceClips)
    if (c) out.push_back(c);
  for (const auto* table : {&startClips, &engineClips, &hitClips, &eatDaoJuClips, &menuBgClips, &policeClips})
    out.insert(out.end(), table->begin(), table->end());
  if (horn) out.push_back(horn);
  if (ambulanceSiren) out.push_back(ambulanceSiren);
  return out;
}

engine::AudioClipPtr synthesizeMusicPiece(int index) { return sounds::musicPiece(index); }

namespace {
// The pieces are independent and pure, so each gets a thread; the result does not
// depend on which finishes first.
std::vector<std::future<engine::AudioClipPtr>> startMusic() {
  std::vector<std::future<engine::AudioClipPtr>> jobs;
  for (int i = 0; i < sounds::kMusicPieces; ++i) jobs.push_back(std::async(engine::kBackground, sounds::musicPiece, i));
  return jobs;
}
std::vector<engine::AudioClipPtr> collect(std::vector<std::future<engine::AudioClipPtr>>& jobs) {
  std::vector<engine::AudioClipPtr> out;
  for (auto& j : jobs) out.push_back(j.get());
  return out;
}
}  // namespace

std::vector<engine::AudioClipPtr> synthesizeMusic() {
  auto jobs = startMusic();
  return collect(jobs);
}

GameSounds synthesizeEffects() {
  namespace s = sounds;
  GameSounds g;
  // Three groups of about equal cost: the cars, and the longer road sounds, each on a
  // worker; the interface sounds here meanwhile.
  auto cars = std::async(engine::kBackground, [] {
    std::vector<s::CarSounds> out;
    for (int car = 0; car < s::kCarVoices; ++car) out.push_back(s::carSounds(car));
    return out;
  });
  auto road = std::async(engine::kBackground, [] {
    GameSounds r;
    for (int i = 0; i < s::kCrashVariants; ++i) r.hitClips.push_back(s::crash(i));
    for (int i = 0; i < s::kPoliceSirens; ++i) r.policeClips.push_back(s::policeSiren(i));
    r.horn = s::horn();
    r.ambulanceSiren = s::ambulanceSiren();
    auto& c = r.sourceClips;
    c[static_cast<size_t>(A::accelerate)] = s::boostLoop();
    c[static_cast<size_t>(A::decelerate)] = s::rumbleLoop();
    c[static_cast<size_t>(A::carPass1)] = s::pass(1);
    c[static_cast<size_t>(A::carPass2)] = s::pass(2);
    c[static_cast<size_t>(A::carPass3)] = s::pass(3);
    c[static_cast<size_t>(A::brake)] = s::brakeSqueal();
    c[static_cast<size_t>(A::penqi)] = s::nitroBurst();
    return r;
  });
  auto set = [&g](AudioName n, engine::AudioClipPtr c) { g.sourceClips[static_cast<size_t>(n)] = std::move(c); };
  set(A::buy, s::buyChime());
  set(A::buyCar, s::buyCarFanfare());
  set(A::buyCanNotBuy, s::cannotBuy());
  set(A::readyGo, s::readyRiser());
  set(A::go, s::goBeep());
  set(A::getGold, s::coinChime());
  set(A::getMagnet, s::magnet());
  set(A::driveFog, s::fogLight());
  set(A::gameOver, s::gameOverJingle());
  set(A::protect, s::shield());
  set(A::warning, s::warningAlert());
  set(A::goldAdd, s::goldTick());
  set(A::switchSpeed, s::shiftUp());
  set(A::daojishi3, s::countdownBeep(3));
  set(A::daojishi2, s::countdownBeep(2));
  set(A::daojishi1, s::countdownBeep(1));
  set(A::fuHuoTimeCountDown, s::reviveTick());
  set(A::error, s::errorBuzz());
  for (int i = 0; i < s::kPickupVariants; ++i) g.eatDaoJuClips.push_back(s::pickup(i));

  GameSounds r = road.get();
  for (size_t i = 0; i < r.sourceClips.size(); ++i)
    if (r.sourceClips[i]) g.sourceClips[i] = std::move(r.sourceClips[i]);
  g.hitClips = std::move(r.hitClips);
  g.policeClips = std::move(r.policeClips);
  g.horn = std::move(r.horn);
  g.ambulanceSiren = std::move(r.ambulanceSiren);
  for (s::CarSounds& c : cars.get()) {
    g.startClips.push_back(std::move(c.start));
    g.engineClips.push_back(std::move(c.hum));
  }
  return g;
}

GameSounds synthesizeGameSounds() {
  // Music on worker threads (the longest jobs), the effects meanwhile on this one.
  auto music = startMusic();
  GameSounds g = synthesizeEffects();
  g.menuBgClips = collect(music);
  return g;
}

namespace {
std::shared_future<GameSounds>& build(std::launch how) {
  static std::shared_future<GameSounds> set = std::async(how, synthesizeGameSounds).share();
  return set;
}
}  // namespace

void prefetchGameSounds() { build(engine::kBackground); }

const GameSounds& gameSounds() {
  // A copy per caller: threads may share the result, not one future object.
  std::shared_future<GameSounds> mine = build(std::launch::deferred);
  return mine.get();
}
