/*
 * Builds the game's clips as deferred generators and decides when, and on which threads, they are
 * synthesized. One process-wide set is created on first use and shared by whoever plays a clip, by
 * the blocking makeGameSounds and by the background prefetcher. The synthesize functions build
 * separate sets or lists of their own instead and make them before returning. Bulk work goes
 * through makeAll, which spreads a flat list of clips over a small thread pool.
 */
#include "game/art/sounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/platform/background.h"
#include "game/art/sound_parts.h"

using A = AudioName;
using engine::AudioClip;
using engine::AudioClipPtr;

std::vector<AudioClipPtr> GameSounds::all() const {
  std::vector<AudioClipPtr> out;
  // Sources that only play from the tables have a null entry here, so nulls are skipped and
  // callers can dereference every clip deferredGameSounds put in.
  for (const auto& c : sourceClips)
    if (c) out.push_back(c);
  for (const auto* table : {&startClips, &engineClips, &hitClips, &eatDaoJuClips, &menuBgClips, &policeClips})
    out.insert(out.end(), table->begin(), table->end());
  if (horn) out.push_back(horn);
  if (ambulanceSiren) out.push_back(ambulanceSiren);
  return out;
}

AudioClipPtr synthesizeMusicPiece(int index) { return sounds::musicPiece(index); }

namespace {

template <class F>
AudioClipPtr later(F make) {
  return AudioClip::deferred(std::move(make));
}

// A car's hum and its start are made together (the start is the hum played back at
// changing speed); whichever of the two is wanted first makes both.
class CarVoice {
 public:
  explicit CarVoice(int car) : car_(car) {}
  AudioClipPtr hum() { return made().hum; }
  AudioClipPtr start() { return made().start; }

 private:
  const sounds::CarSounds& made() {
    // The start and hum clips may be wanted on two threads at once: the second caller blocks here
    // until the first has filled sounds_, then both read the same result.
    std::call_once(once_, [this] { sounds_ = sounds::carSounds(car_); });
    return sounds_;
  }
  int car_;
  std::once_flag once_;
  sounds::CarSounds sounds_;
};

// Makes every clip of `clips`, `threads` at a time, each thread taking the next one.
void makeAll(const std::vector<AudioClipPtr>& clips, unsigned threads) {
  // With one thread the pool below stays empty and the caller does all the work.
  if (!engine::kHasThreads) threads = 1;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to exactly one thread, so no clip is taken twice, and a slow clip
    // holds up only the thread that took it.
    for (size_t i; (i = next.fetch_add(1)) < clips.size();) clips[i]->make();
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 4 threads means 3 started here.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // The workers use next and clips by reference, so they must finish before this returns.
  for (auto& t : pool) t.join();
}

// hardware_concurrency may return 0 when the count is unknown, which becomes 1; 16 cores give 4.
unsigned defaultThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

}  // namespace

GameSounds deferredGameSounds() {
  namespace s = sounds;
  GameSounds g;
  auto set = [&g](AudioName n, AudioClipPtr (*make)()) { g.sourceClips[static_cast<size_t>(n)] = later(make); };
  set(A::buy, s::buyChime);
  set(A::buyCar, s::buyCarFanfare);
  set(A::buyCanNotBuy, s::cannotBuy);
  set(A::readyGo, s::readyRiser);
  set(A::go, s::goBeep);
  set(A::accelerate, s::boostLoop);
  set(A::decelerate, s::rumbleLoop);
  set(A::getGold, s::coinChime);
  set(A::getMagnet, s::magnet);
  set(A::driveFog, s::fogLight);
  set(A::gameOver, s::gameOverJingle);
  set(A::protect, s::shield);
  set(A::brake, s::brakeSqueal);
  set(A::warning, s::warningAlert);
  set(A::goldAdd, s::goldTick);
  set(A::switchSpeed, s::shiftUp);
  set(A::penqi, s::nitroBurst);
  set(A::fuHuoTimeCountDown, s::reviveTick);
  set(A::error, s::errorBuzz);
  auto& c = g.sourceClips;
  // These generators take an argument, so they need a lambda; set accepts only plain functions
  // without parameters.
  c[static_cast<size_t>(A::carPass1)] = later([] { return s::pass(1); });
  c[static_cast<size_t>(A::carPass2)] = later([] { return s::pass(2); });
  c[static_cast<size_t>(A::carPass3)] = later([] { return s::pass(3); });
  c[static_cast<size_t>(A::daojishi3)] = later([] { return s::countdownBeep(3); });
  c[static_cast<size_t>(A::daojishi2)] = later([] { return s::countdownBeep(2); });
  c[static_cast<size_t>(A::daojishi1)] = later([] { return s::countdownBeep(1); });
  for (int car = 0; car < s::kCarVoices; ++car) {
    // Both lambdas hold the shared pointer, which keeps the voice alive after the loop and lets
    // one synthesis serve both clips.
    auto voice = std::make_shared<CarVoice>(car);
    g.startClips.push_back(later([voice] { return voice->start(); }));
    g.engineClips.push_back(later([voice] { return voice->hum(); }));
  }
  for (int i = 0; i < s::kCrashVariants; ++i) g.hitClips.push_back(later([i] { return s::crash(i); }));
  for (int i = 0; i < s::kPickupVariants; ++i) g.eatDaoJuClips.push_back(later([i] { return s::pickup(i); }));
  for (int i = 0; i < s::kMusicPieces; ++i) g.menuBgClips.push_back(later([i] { return s::musicPiece(i); }));
  for (int i = 0; i < s::kPoliceSirens; ++i) g.policeClips.push_back(later([i] { return s::policeSiren(i); }));
  g.horn = later(s::horn);
  g.ambulanceSiren = later(s::ambulanceSiren);
  return g;
}

GameSounds synthesizeGameSounds(unsigned threads) {
  GameSounds g = deferredGameSounds();
  makeAll(g.all(), threads ? threads : defaultThreads());
  return g;
}

GameSounds synthesizeEffects() {
  GameSounds g = deferredGameSounds();
  // Emptied before all() is called, so the music is neither made nor present in the returned set.
  g.menuBgClips.clear();
  makeAll(g.all(), defaultThreads());
  return g;
}

std::vector<AudioClipPtr> synthesizeMusic() {
  std::vector<AudioClipPtr> out;
  for (int i = 0; i < sounds::kMusicPieces; ++i) out.push_back(later([i] { return sounds::musicPiece(i); }));
  // One thread per piece.
  makeAll(out, static_cast<unsigned>(out.size()));
  return out;
}

const GameSounds& gameSounds() {
  static const GameSounds set = deferredGameSounds();
  return set;
}

namespace {
bool isMusic(const GameSounds& g, const AudioClipPtr& c) {
  return std::find(g.menuBgClips.begin(), g.menuBgClips.end(), c) != g.menuBgClips.end();
}
}  // namespace

void makeGameSounds() {
  const GameSounds& g = gameSounds();
  std::vector<AudioClipPtr> todo;
  for (const AudioClipPtr& c : g.all())
    if (!c->made() && !isMusic(g, c)) todo.push_back(c);
  // When everything is already made, no threads are started.
  if (!todo.empty()) makeAll(todo, defaultThreads());
}

namespace {

// The clips in the order a windowed start first plays them: the hall's music and
// buttons, then the race's countdown, engines and the rest.
std::vector<AudioClipPtr> prefetchOrder(const GameSounds& g) {
  std::vector<AudioClipPtr> out;
  for (A n : {A::buy, A::buyCar, A::buyCanNotBuy, A::error, A::getGold})
    out.push_back(g.sourceClips[static_cast<size_t>(n)]);
  // The search drops the button clips already placed above, so each clip appears once.
  for (const AudioClipPtr& c : g.all())
    if (std::find(out.begin(), out.end(), c) == out.end() && !isMusic(g, c)) out.push_back(c);
  return out;
}

class Prefetcher {
 public:
  // The first frames belong to the window and the loading scene; the hall, which plays
  // the first sound, comes seconds later.
  static constexpr std::chrono::milliseconds kHoldOff{1000};

  Prefetcher() : thread_([this] {
    {
      std::unique_lock lock(mutex_);
      // Returns true as soon as stop_ is set, so an exit during the hold-off does not wait it out;
      // a timeout returns false and the work begins.
      if (wake_.wait_for(lock, kHoldOff, [this] { return stop_; })) return;
    }
    for (const AudioClipPtr& c : prefetchOrder(gameSounds())) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
      }
      // Made with the mutex released, so the destructor can set stop_ meanwhile; its join then
      // waits for this one clip at most.
      c->make();
    }
  }) {}
  ~Prefetcher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  // Declared last: the thread starts during construction and uses the mutex, condition and flag,
  // which must exist by then.
  std::thread thread_;
};

}  // namespace

void prefetchGameSounds() {
  (void)gameSounds();  // built before the prefetcher, so destroyed after it
  // Without threads each clip is made when it first plays.
  if constexpr (engine::kHasThreads) {
    static Prefetcher prefetcher;
  }
}
