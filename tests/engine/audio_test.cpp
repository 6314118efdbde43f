/*
 * Drives audio sources, the mixer and the synthesizer and compares what they report and produce
 * with values worked out by hand. Most source tests follow one path: a clip of known samples goes
 * on a source, engine frames advance its time, and render() pulls the mixed samples straight from
 * the mixer without a sound device. The two clocks are separate: frames move a source's time,
 * render() moves the voices inside the mixer. The device tests open SDL's audio through
 * environment variables, and the synthesis tests measure plain sample buffers by level and zero
 * crossings.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"

using namespace engine;
namespace sy = engine::synth;

namespace {

// The headless platform's frame rate, so one frame advances a source by 1/60 s and a clip of 1 s
// takes 60 advancing frames. The frame counts in the tests are worked out from this.
constexpr int kFps = 60;

// Clips hold 16-bit samples: a float comes back within half of this step.
constexpr float kPcmStep = 1.0f / AudioClip::kFullScale;

// A clip holding one value throughout makes every mixed sample predictable.
AudioClipPtr flatClip(const char* name, float seconds, float value) {
  return AudioClip::mono(name, std::vector<float>(sy::framesFor(seconds), value));
}

// Sample i holds i / kRampStep, exactly in 16 bits: the output shows which clip position
// was played.
constexpr float kRampStep = 1024.0f;
// Step 1/1024 is 32 units of the 16-bit scale, so nothing is rounded. The ramp must stay below
// 1024 frames, or its samples reach full scale and are clipped.
AudioClipPtr rampClip(const char* name, size_t frames) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / kRampStep;
  return AudioClip::mono(name, std::move(s));
}

// The engine owns the mixer and the fixture keeps a plain pointer to it, valid as long as eng
// lives. setAudio has to come first, because Mixer::current() is read right after it.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : eng(std::make_unique<HeadlessPlatform>(kFps)) {
    eng.setAudio(std::make_unique<Mixer>());
    mixer = Mixer::current();
  }

  AudioSource* source(const char* name = "src") { return eng.world().create(name)->addComponent<AudioSource>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame();
  }
  // Returns interleaved stereo, two floats a frame: out[2 * i] is the left sample of frame i and
  // out[2 * i + 1] the right. It does not move a source's time().
  std::vector<float> render(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    mixer->render(out.data(), frames);
    return out;
  }

  Engine eng;
  Mixer* mixer = nullptr;
};

// ---------------------------------------------------------------- clips

TEST(AudioClipTest, LengthAndCountsFollowTheBuffer) {
  // The clip rate is 44100 a second, so 22050 samples are 0.5 s. A stereo buffer counts pairs:
  // 88200 floats are 44100 samples, 1 s.
  auto mono = AudioClip::mono("m", std::vector<float>(22050));
  EXPECT_EQ(mono->sampleCount(), 22050u);
  EXPECT_FLOAT_EQ(mono->length(), 0.5f);
  auto st = AudioClip::stereo("s", std::vector<float>(2 * 44100));
  EXPECT_EQ(st->channels(), 2);
  EXPECT_EQ(st->sampleCount(), 44100u);
  EXPECT_FLOAT_EQ(st->length(), 1.0f);
  // Three channels are refused although 6 floats divide evenly by 3; 5 floats cannot be split into
  // stereo pairs.
  EXPECT_THROW(AudioClip("bad", 3, std::vector<float>(6)), std::invalid_argument);
  EXPECT_THROW(AudioClip("odd", 2, std::vector<float>(5)), std::invalid_argument);
}

TEST(AudioClipTest, HoldsSixteenBitSamplesClippedAtFullScale) {
  struct Case { float in; int16_t pcm; };
  // Values scale by 32768, so 0.5 gives 16384, while 1.0 would give 32768, one more than int16_t
  // holds, and stops at 32767. NaN becomes silence, and 1e-6 scales to about 0.03 and rounds to 0.
  const Case cases[] = {{0.0f, 0}, {0.5f, 16384}, {-0.25f, -8192}, {1.0f, 32767}, {-1.0f, -32768},
                        {3.0f, 32767}, {-7.5f, -32768}, {std::nanf(""), 0}, {1e-6f, 0}};
  std::vector<float> in;
  for (const Case& c : cases) in.push_back(c.in);
  auto clip = AudioClip::mono("q", in);
  EXPECT_EQ(clip->bytes(), in.size() * sizeof(int16_t));
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(clip->data()[i], cases[i].pcm) << "from " << cases[i].in;
  // Any value within full scale comes back within half a step.
  std::vector<float> ramp;
  // The ramp ends at 0.997 on both sides: 1.0 itself would come back as 32767/32768, a whole step
  // off instead of half.
  for (int i = -1000; i <= 1000; ++i) ramp.push_back(static_cast<float>(i) * 0.000997f);
  auto r = AudioClip::mono("r", ramp);
  for (size_t i = 0; i < ramp.size(); ++i) ASSERT_NEAR(r->sample(i), ramp[i], 0.5f * kPcmStep) << i;
  // Two channels of different lengths: the shorter one ends in silence.
  auto st = AudioClip::stereo("lr", std::vector<float>{0.5f, 0.5f, 0.5f}, std::vector<float>{-0.5f});
  ASSERT_EQ(st->sampleCount(), 3u);
  EXPECT_EQ(st->sample(0, 1), -0.5f);
  EXPECT_EQ(st->sample(2, 0), 0.5f);
  EXPECT_EQ(st->sample(2, 1), 0.0f);
}

// A deferred clip: nothing is made until something asks, the recipe runs once however
// many threads ask at the same time, and a failing recipe leaves an empty, silent clip.
TEST(AudioClipTest, DeferredClipIsMadeOnceOnFirstUse) {
  std::atomic<int> runs{0};
  auto clip = AudioClip::deferred([&runs] {
    ++runs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // long enough for the threads to meet
    return AudioClip::mono("late", std::vector<float>(4410, 0.5f));
  });
  // Asking made() must not itself run the recipe, or the state could not be observed.
  EXPECT_FALSE(clip->made());
  EXPECT_EQ(runs.load(), 0);
  std::vector<std::thread> askers;
  std::atomic<int> right{0};
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&] { right += clip->sampleCount() == 4410u && clip->sample(10) == 0.5f; });
  for (auto& t : askers) t.join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(right.load(), 4);
  EXPECT_TRUE(clip->made());
  EXPECT_EQ(clip->name(), "late");
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  EXPECT_EQ(clip->bytes(), 4410u * sizeof(int16_t));

  // Each accessor alone makes it; a deferred recipe may hand back another deferred clip.
  auto inner = AudioClip::deferred([] { return AudioClip::stereo("st", std::vector<float>(8, -0.25f)); });
  // The outer recipe returns a clip that is itself not made yet, so one question to outer has to
  // resolve both. data()[1] is -0.25 x 32768 = -8192.
  auto outer = AudioClip::deferred([inner] { return inner; });
  EXPECT_EQ(outer->channels(), 2);
  EXPECT_EQ(outer->data()[1], -8192);
  EXPECT_TRUE(inner->made());

  auto broken = AudioClip::deferred([]() -> AudioClipPtr { throw std::runtime_error("no"); });
  // The failure comes out of make() once, and the clip then counts as made: the accessor after it
  // finds an empty clip and does not throw.
  EXPECT_THROW(broken->make(), std::runtime_error);
  EXPECT_TRUE(broken->made());
  EXPECT_EQ(broken->sampleCount(), 0u);
  // A recipe that returns a null pointer ends the same way as one that throws, with no samples and
  // an empty name.
  auto none = AudioClip::deferred([] { return AudioClipPtr(); });
  EXPECT_EQ(none->sampleCount(), 0u);
  EXPECT_EQ(none->name(), "");
}

// ---------------------------------------------------------------- sources: time

TEST_F(AudioTest, PlaysForTheClipLengthThenStopsAtZero) {
  auto* s = source();
  s->setClip(flatClip("one", 1.0f, 0.1f));
  s->play();
  frames(1);  // the frame that started it: heard from here, position still 0
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  frames(30);
  EXPECT_NEAR(s->time(), 30.0f / kFps, 1e-5);
  // 30 + 29 = 59 advancing frames leave the clip one frame short of its end. The 60th ends it, and
  // the position goes back to 0 rather than staying at 1 s.
  frames(29);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 59.0f / kFps, 1e-5);
  frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, LoopingWrapsAndNeverEnds) {
  auto* s = source();
  s->setClip(flatClip("half", 0.5f, 0.1f));
  s->loop = true;
  s->play();
  frames(1 + 44);  // 44 frames of advance = 0.7333 s = one loop + 0.2333
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 44.0f / kFps - 0.5f, 1e-4);
  // Ten more seconds are 20 whole loops, so the position is again about 0.233 s. About 0.267 s of
  // the pass remain, and the 30 frames after loop is cleared (0.5 s) are enough to finish it.
  frames(600);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_LT(s->time(), 0.5f);
  s->loop = false;  // the current pass still finishes
  frames(30);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, SetTimeMovesAPlayingClipAndSetsTheStartOfAStoppedOne) {
  auto* s = source();
  s->setClip(flatClip("one", 1.0f, 0.1f));
  s->setTime(0.75f);
  EXPECT_FLOAT_EQ(s->time(), 0.75f);
  s->play();
  // The starting frame adds nothing, so 14 frames advance from 0.75 to 0.75 + 14/60 = 0.9833 s,
  // one frame before the end.
  frames(1 + 14);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 1.0f - 1.0f / kFps, 1e-4);
  frames(1);
  EXPECT_FALSE(s->isPlaying());

  s->play();  // a later play starts from the beginning again
  frames(1);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  // The frame after a jump plays from the new position and does not add its own 1/60 s, just like
  // the frame after play().
  s->setTime(0.25f);
  frames(1);
  EXPECT_NEAR(s->time(), 0.25f, 1e-5);
  s->setTime(5.0f);  // clamped into the clip
  EXPECT_LT(s->time(), 1.0f);
}

TEST_F(AudioTest, PitchScalesTheRateOfTime) {
  auto* s = source();
  s->setClip(flatClip("one", 1.0f, 0.1f));
  s->setPitch(2.0f);
  s->play();
  // At pitch 2 each frame covers 2/60 s of the clip: 15 frames reach 0.5 s and 15 more reach the
  // end.
  frames(1 + 15);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  frames(15);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, TimeRunsOnUnscaledTimeWhileTheGameIsFrozen) {
  auto* s = source();
  s->setClip(flatClip("one", 1.0f, 0.1f));
  s->play();
  // With timeScale 0 the game's scaled time stands still, yet 30 frames must still carry the clip
  // to 0.5 s. timeScale is static and not part of this test's engine, so it is put back at the
  // end.
  Time::timeScale = 0.0f;
  frames(1 + 30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  Time::timeScale = 1.0f;
}

// ---------------------------------------------------------------- sources: control

TEST_F(AudioTest, MutedSourcePlaysOnSilently) {
  auto* s = source();
  s->setClip(flatClip("one", 1.0f, 0.5f));
  s->mute = true;
  s->play();
  frames(1);
  EXPECT_EQ(render(256), std::vector<float>(512, 0.0f));
  frames(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  s->mute = false;
  frames(1);
  EXPECT_FLOAT_EQ(render(1)[0], 0.5f);
  // The frames add up to 1 + 30 + 1 + 29 = 61: the starting one and the 60 that a clip of 1 s
  // lasts, muted or not.
  frames(29);
  EXPECT_FALSE(s->isPlaying());  // muting never stretched its life
}

TEST_F(AudioTest, PauseFreezesBothVoicesAndUnpauseContinues) {
  auto* s = source();
  s->setClip(flatClip("one", 1.0f, 0.5f));
  s->play();
  s->playOneShot(flatClip("shot", 1.0f, 0.25f));
  frames(1 + 12);
  s->pause();
  frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_EQ(render(64), std::vector<float>(128, 0.0f));
  // Two seconds pass, longer than either clip, so a voice that ran on during the pause would be
  // over by now. The position stays at 12/60 = 0.2 s.
  frames(120);
  EXPECT_NEAR(s->time(), 0.2f, 1e-4);
  s->unPause();
  frames(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 1);
  EXPECT_FLOAT_EQ(render(1)[0], 0.75f);
  // The frame that resumes adds no time, so 12 + 47 = 59 frames have been played and one is left.
  frames(47);
  EXPECT_NEAR(s->time(), 1.0f - 1.0f / kFps, 1e-4);
  frames(1);
  EXPECT_FALSE(s->isPlaying());

  // The music's pause-then-play: play lifts the pause and starts over.
  s->play();
  frames(1 + 20);
  s->pause();
  // play() on a paused source is not unPause(): the 20 frames already played are dropped and the
  // clip is heard from 0 again.
  s->play();
  EXPECT_FALSE(s->isPaused());
  frames(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, LayeredClipKeepsTheSourcePlayingUntilItEnds) {
  auto* s = source();
  auto own = flatClip("own", 0.5f, 0.5f);
  s->setClip(own);
  s->play();
  s->playOneShot(flatClip("crash", 1.0f, 0.25f), 0.5f);
  frames(1);
  EXPECT_EQ(s->clip(), own);  // layering leaves the own clip alone
  auto mixed = render(1);
  // The layered clip carries its own volume: 0.5 + 0.25 x 0.5 = 0.625.
  EXPECT_FLOAT_EQ(mixed[0], 0.5f + 0.25f * 0.5f);
  frames(30);  // the own clip has ended; the layered one sounds on
  EXPECT_TRUE(s->isPlaying());
  // time() belongs to the own clip, so it is back at 0 while isPlaying() stays true for the
  // layered one.
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  EXPECT_EQ(s->oneShotCount(), 1);
  frames(30);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);

  // A layered clip on a source with no clip of its own plays just the same.
  auto* bare = source("bare");
  // 0.1 s is 6 frames after the starting one.
  bare->playOneShot(flatClip("chime", 0.1f, 0.1f));
  frames(1);
  EXPECT_TRUE(bare->isPlaying());
  frames(6);
  EXPECT_FALSE(bare->isPlaying());
}

TEST_F(AudioTest, StopEndsTheOwnClipAndEveryLayeredOne) {
  auto* s = source();
  s->setClip(flatClip("own", 1.0f, 0.5f));
  s->loop = true;
  s->play();
  s->playOneShot(flatClip("a", 1.0f, 0.1f));
  s->playOneShot(flatClip("b", 1.0f, 0.1f));
  frames(10);
  s->stop();
  // The source's own state changes inside stop(), before another frame runs. The mixer's voices
  // are checked after a frame.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  frames(1);
  EXPECT_EQ(render(32), std::vector<float>(64, 0.0f));
  EXPECT_EQ(mixer->activeVoices(), 0);
}

TEST_F(AudioTest, MoreLayersThanTheLimitReplaceTheOldest) {
  auto* s = source();
  for (int i = 0; i < AudioSource::kMaxOneShots; ++i) {
    s->playOneShot(flatClip("old", 1.0f, 0.1f));
    frames(1);
  }
  // One layer was started per frame, so their ages differ and the oldest is well defined. The
  // count stays at the limit because the new clip takes over a place instead of adding one.
  s->playOneShot(flatClip("new", 0.1f, 0.1f));
  EXPECT_EQ(s->oneShotCount(), AudioSource::kMaxOneShots);
  frames(1);
  EXPECT_NEAR(render(1)[0], 0.1f * AudioSource::kMaxOneShots, AudioSource::kMaxOneShots * kPcmStep);
  // The oldest (played longest) was replaced, so only the remaining old ones outlast it.
  // Frame 61: the first old one would end now, the second one frame later.
  frames(60 - AudioSource::kMaxOneShots);
  // The new clip, 6 frames long, is over by now. Had a younger layer been replaced, the oldest
  // would have ended on this frame too and the count would be one lower.
  EXPECT_EQ(s->oneShotCount(), AudioSource::kMaxOneShots - 1);
}

TEST_F(AudioTest, DisabledOrInactiveSourceStopsAndIgnoresPlay) {
  auto* s = source();
  s->setClip(flatClip("own", 1.0f, 0.5f));
  s->play();
  s->playOneShot(flatClip("shot", 1.0f, 0.5f));
  frames(2);
  s->gameObject().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  // On an inactive object play() and playOneShot() are dropped, not kept for later: once the
  // object is active again nothing sounds until play() is called anew.
  s->play();
  s->playOneShot(flatClip("shot", 1.0f, 0.5f));
  EXPECT_FALSE(s->isPlaying());
  frames(1);
  EXPECT_EQ(render(8), std::vector<float>(16, 0.0f));

  s->gameObject().setActive(true);
  // The object is active again and just the component is off, so this checks the second switch
  // apart from the first.
  s->setEnabled(false);
  s->play();
  EXPECT_FALSE(s->isPlaying());
  s->setEnabled(true);
  s->play();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, DestroyedSourceFallsSilentAtOnce) {
  auto* s = source();
  s->setClip(flatClip("own", 1.0f, 0.5f));
  // A looping clip has no end of its own, so the voice can vanish only because its object was
  // destroyed.
  s->loop = true;
  s->play();
  frames(1);
  EXPECT_EQ(mixer->activeVoices(), 1);
  eng.world().destroy(&s->gameObject());
  frames(1);
  EXPECT_EQ(mixer->activeVoices(), 0);
  EXPECT_EQ(render(8), std::vector<float>(16, 0.0f));
}

TEST_F(AudioTest, SetClipStopsTheOwnClipOnly) {
  auto* s = source();
  s->setClip(flatClip("a", 1.0f, 0.5f));
  s->play();
  s->playOneShot(flatClip("shot", 1.0f, 0.1f));
  frames(5);
  s->setClip(flatClip("b", 1.0f, 0.5f));
  // isPlaying() is still true because of the layered clip alone. The new own clip waits for a
  // play(), hence the 0.1 below and not 0.6.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 1);
  frames(1);
  EXPECT_NEAR(render(1)[0], 0.1f, kPcmStep);
}

// ---------------------------------------------------------------- listener

TEST_F(AudioTest, PauseAllFreezesEverySourceAndKeepsTheirState) {
  auto* a = source("a");
  a->setClip(flatClip("a", 1.0f, 0.5f));
  a->play();
  frames(1 + 6);
  mixer->setPaused(true);
  auto* b = source("b");
  b->setClip(flatClip("b", 1.0f, 0.5f));
  b->play();  // started during the pause: waits at its start
  frames(120);
  // A pause of the whole mixer leaves isPlaying() true, unlike pause() on a source, so game code
  // that waits for a sound to end does not take the pause for its end.
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR(a->time(), 0.1f, 1e-4);
  EXPECT_FLOAT_EQ(b->time(), 0.0f);
  EXPECT_EQ(render(16), std::vector<float>(32, 0.0f));
  mixer->setPaused(false);
  frames(1);
  // Both clips sound together, 0.5 + 0.5. Again the resuming frame adds no time, so the 6 frames
  // after it bring a from 0.1 to 0.2 s and b from 0 to 0.1 s.
  EXPECT_FLOAT_EQ(render(1)[0], 1.0f);
  frames(6);
  EXPECT_NEAR(a->time(), 0.2f, 1e-4);
  EXPECT_NEAR(b->time(), 0.1f, 1e-4);
}

TEST_F(AudioTest, OutputMuteSilencesButTimeGoesOn) {
  auto* s = source();
  s->setClip(flatClip("a", 1.0f, 0.5f));
  s->play();
  mixer->setOutputMuted(true);
  frames(1 + 30);
  EXPECT_EQ(render(16), std::vector<float>(32, 0.0f));
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  mixer->setOutputMuted(false);
  // The output mute acts in render() itself, so the sound is back without a frame in between.
  EXPECT_FLOAT_EQ(render(1)[0], 0.5f);
}

// ---------------------------------------------------------------- mixed output

struct MixCase {
  // Two sources with a constant sample and a volume each, the master volume, and the constant that
  // should come out. what names the case in test output.
  const char* what;
  float a, volA, b, volB, master, expected;
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.what; }

class MixOutputTest : public AudioTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixOutputTest, SumsScalesAndLimits) {
  const MixCase& c = GetParam();
  auto* a = source("a");
  a->setClip(flatClip("a", 1.0f, c.a));
  a->setVolume(c.volA);
  a->play();
  auto* b = source("b");
  b->setClip(flatClip("b", 1.0f, c.b));
  b->setVolume(c.volB);
  b->play();
  mixer->setMasterVolume(c.master);
  frames(1);
  auto out = render(64);
  // Each clip value may be rounded to 16 bits, so two sources are allowed one step each.
  for (float v : out) ASSERT_NEAR(v, c.expected, 2 * kPcmStep) << c.what;
}

// MasterBeforeTheLimit fixes the order: (0.8 + 0.8) x 0.5 = 0.8, whereas limiting the sum to 1
// first would give 0.5. In VolumeIsClampedToOne a volume of 3 counts as 1, so 0.5 stays 0.5 and
// not 1.
INSTANTIATE_TEST_SUITE_P(Cases, MixOutputTest,
                         ::testing::Values(MixCase{"PlainSum", 0.25f, 1.0f, 0.5f, 1.0f, 1.0f, 0.75f},
                                           MixCase{"SourceVolume", 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.75f},
                                           MixCase{"OppositeSignsCancel", 0.4f, 1.0f, -0.4f, 1.0f, 1.0f, 0.0f},
                                           MixCase{"OverFullScaleIsLimited", 0.8f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f},
                                           MixCase{"LimitedBelowToo", -0.8f, 1.0f, -0.7f, 1.0f, 1.0f, -1.0f},
                                           MixCase{"MasterBeforeTheLimit", 0.8f, 1.0f, 0.8f, 1.0f, 0.5f, 0.8f},
                                           MixCase{"VolumeIsClampedToOne", 0.5f, 3.0f, 0.0f, 1.0f, 1.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AudioTest, RenderedVoiceEndsOrWrapsAtTheClipEnd) {
  auto* once = source("once");
  once->setClip(rampClip("ramp", 100));
  once->play();
  frames(1);
  auto out = render(150);
  for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i] * kRampStep, static_cast<float>(i)) << i;
  for (int i = 100; i < 150; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.0f) << i;
  // The mixer drops the voice during render(), on reaching the last sample, and does not wait for
  // the next frame.
  EXPECT_EQ(mixer->activeVoices(), 0);

  once->stop();
  once->loop = true;
  once->play();
  frames(1);
  // Wrapping interpolates from the last sample back to the first; whole steps land on samples.
  out = render(250);
  // 250 frames are two and a half passes over 100 samples, so output 100 and output 200 must both
  // be sample 0, with none skipped or repeated at the joins.
  for (int i = 0; i < 250; ++i) ASSERT_FLOAT_EQ(out[2 * i] * kRampStep, static_cast<float>(i % 100)) << i;
}

TEST_F(AudioTest, PitchStepsThroughTheClipFaster) {
  auto* s = source();
  s->setClip(rampClip("ramp", 1000));
  s->setPitch(1.5f);
  s->play();
  frames(1);
  auto out = render(8);
  // Output i reads clip position 1.5 x i. Position 1.5 lies midway between samples 1 and 2, and on
  // a ramp linear interpolation gives the position itself, so the scaled output is 1.5.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i] * kRampStep, 1.5f * i, 1e-4) << i;
}

TEST_F(AudioTest, StereoClipKeepsItsChannelsApart) {
  auto* s = source();
  s->setClip(AudioClip::stereo("st", {0.25f, -0.5f, 0.25f, -0.5f}));
  s->play();
  frames(1);
  auto out = render(2);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], -0.5f);
}

TEST_F(AudioTest, DescribeShowsTheVisibleState) {
  auto* s = source();
  s->setClip(flatClip("hum", 1.0f, 0.1f));
  s->setVolume(0.5f);
  s->mute = true;
  s->play();
  frames(1 + 30);
  JsonWriter w;
  // describe() writes just its fields, so the caller opens and closes the object around it.
  w.beginObject();
  s->describe(w);
  w.endObject();
  // The whole string is compared, so the order of the keys and the form of the numbers count as
  // well. A muted source still reports playing.
  EXPECT_EQ(w.str(), R"({"clip":"hum","playing":true,"time":0.5,"volume":0.5,"mute":true,"loop":false})");
  EXPECT_STREQ(s->typeName(), "AudioSource");
}

// ---------------------------------------------------------------- a real device

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Kept as a pointer and used again in the destructor, so the name must outlive the object; a
  // string literal does.
  const char* name_;
  // Empty means the variable was not set, which is restored by unsetenv; a variable set to an
  // empty string is put back as such.
  std::optional<std::string> old_;
};

TEST(AudioDeviceTest, DiskDriverRecordsTheMixedSound) {
  // The process id keeps test processes running side by side from writing the same file.
  auto path = std::filesystem::temp_directory_path() / ("highway_audio_" + std::to_string(::getpid()) + ".raw");
  std::filesystem::remove(path);
  {
    // Both variables must be set before openDevice(), as SDL reads them when it starts its audio
    // and opens the device. The block ends before the file is read, so the device is closed by
    // then.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.string());
    Engine eng(std::make_unique<HeadlessPlatform>(kFps));
    auto m = std::make_unique<Mixer>();
    Mixer* mixer = m.get();
    eng.setAudio(std::move(m));
    if (!mixer->openDevice()) GTEST_SKIP() << mixer->lastError();
    EXPECT_TRUE(mixer->hasDevice());
    auto* s = eng.world().create("hum")->addComponent<AudioSource>();
    // A whole number of cycles fits the 1 s loop, so the wrap adds no click that would disturb the
    // measured level.
    float hz = sy::loopFrequency(441.0f, 1.0f);
    s->setClip(sy::toClip("sine", sy::tone(sy::Wave::Sine, 1.0f, hz, 0.0f, 0.5f)));
    s->loop = true;
    s->play();
    // The disk driver writes at the pace of a real device, so let real time pass.
    for (int i = 0; i < 24; ++i) {
      eng.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kFps));
    }
    mixer->closeDevice();
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "the disk driver wrote no file at " << path;
  std::vector<float> data;
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) data.push_back(v);
  std::filesystem::remove(path);
  ASSERT_GT(data.size(), 4096u);
  // Skip the silence before the first update reached the device.
  size_t first = 0, last = data.size();
  while (first < data.size() && data[first] == 0.0f) ++first;
  while (last > first && data[last - 1] == 0.0f) --last;
  // The silence at both ends is trimmed first, since it would pull the average level down; zeros
  // inside the sound stay in.
  ASSERT_GT(last - first, 2048u) << "the recording is silent";
  double sum = 0.0;
  float peak = 0.0f;
  for (size_t i = first; i < last; ++i) {
    sum += static_cast<double>(data[i]) * data[i];
    peak = std::max(peak, std::abs(data[i]));
  }
  double rms = std::sqrt(sum / static_cast<double>(last - first));
  // A sine's level is its peak divided by the square root of 2, here about 0.354. The peak limit
  // below leaves 0.001 over 0.5 for rounding.
  EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.03);  // a 0.5 sine, in both channels
  EXPECT_LE(peak, 0.501f);
}

TEST(AudioDeviceTest, NoDeviceIsReportedWithAReason) {
  // SDL knows no driver of this name, so opening fails on a machine with a working sound card as
  // well.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  Mixer mixer;
  EXPECT_FALSE(mixer.openDevice());
  EXPECT_FALSE(mixer.hasDevice());
  EXPECT_FALSE(mixer.lastError().empty());
}

// ---------------------------------------------------------------- synthesis

// Upward zero crossings per second give a tone's frequency.
double crossingsPerSecond(const sy::Buffer& b, size_t from, size_t to) {
  int n = 0;
  // A cycle crosses upward once, so the count over the length of the window is the frequency. The
  // window sets the resolution: over 44100 samples one crossing is worth 1 Hz, over 4410 it is
  // worth 10 Hz.
  for (size_t i = from + 1; i < to; ++i) n += (b[i - 1] < 0.0f && b[i] >= 0.0f) ? 1 : 0;
  return n * static_cast<double>(sy::kRate) / static_cast<double>(to - from);
}

// The root of the mean square over [from, to), with to cut to the buffer's end. from must lie
// below to, or the division is by zero.
double rms(const sy::Buffer& b, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, b.size());
  double s = 0.0;
  for (size_t i = from; i < to; ++i) s += static_cast<double>(b[i]) * b[i];
  return std::sqrt(s / static_cast<double>(to - from));
}

TEST(SynthTest, OscillatorsHaveTheirPitchAndLevel) {
  struct Case { sy::Wave wave; double rms; };
  for (auto c : {Case{sy::Wave::Sine, 1 / std::sqrt(2.0)}, Case{sy::Wave::Square, 1.0},
                 Case{sy::Wave::Saw, 1 / std::sqrt(3.0)}, Case{sy::Wave::Triangle, 1 / std::sqrt(3.0)}}) {
    auto b = sy::tone(c.wave, 1.0f, 220.0f);
    ASSERT_EQ(b.size(), 44100u);
    EXPECT_NEAR(crossingsPerSecond(b, 0, b.size()), 220.0, 2.0) << static_cast<int>(c.wave);
    // At full level a square has 1, a sine 0.707, and a saw and a triangle both 0.577, so this
    // check cannot tell the last two apart.
    EXPECT_NEAR(rms(b), c.rms, 0.03) << static_cast<int>(c.wave);
    for (float v : b) ASSERT_LE(std::abs(v), 1.1f);
  }
}

TEST(SynthTest, SweepGlidesFromStartToEnd) {
  auto b = sy::tone(sy::Wave::Sine, 1.0f, 200.0f, 800.0f);
  EXPECT_NEAR(crossingsPerSecond(b, 0, 4410), 215.0, 20.0);     // first 0.1 s, ~200-230 Hz
  EXPECT_NEAR(crossingsPerSecond(b, 39690, 44100), 750.0, 60.0);  // last 0.1 s, ~700-800 Hz
  // A square wave at 1 Hz holds the pitch 200 Hz above 600 for the first half second and 200 below
  // for the second, giving 800 and 400.
  auto siren = sy::vibrato(sy::Wave::Sine, 1.0f, 600.0f, 200.0f, 1.0f, sy::Wave::Square);
  EXPECT_NEAR(crossingsPerSecond(siren, 0, 22050), 800.0, 10.0);
  EXPECT_NEAR(crossingsPerSecond(siren, 22050, 44100), 400.0, 10.0);
}

TEST(SynthTest, NoiseIsSeededAndCentred) {
  auto a = sy::noise(0.5f, 7), b = sy::noise(0.5f, 7), c = sy::noise(0.5f, 8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  double mean = 0;
  for (float v : a) {
    ASSERT_LE(std::abs(v), 1.0f);
    mean += v;
  }
  EXPECT_NEAR(mean / a.size(), 0.0, 0.02);
  // 1/sqrt(3) is the level of values spread evenly over -1 to 1; noise bunched around 0 would fall
  // below it.
  EXPECT_NEAR(rms(a), 1 / std::sqrt(3.0), 0.02);
}

TEST(SynthTest, AdsrFollowsItsStages) {
  // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. With hold 1, t 0.2 is halfway
  // down the decay (0.75) and t 1.2 halfway through the release (0.25). With hold 0.05 the attack
  // had reached 0.5, and half the release later 0.25 is left.
  sy::Adsr e{0.1f, 0.2f, 0.5f, 0.4f};
  struct Case { float hold, t, gain; };
  for (auto c : {Case{1.0f, 0.0f, 0.0f}, Case{1.0f, 0.05f, 0.5f}, Case{1.0f, 0.1f, 1.0f}, Case{1.0f, 0.2f, 0.75f},
                 Case{1.0f, 0.6f, 0.5f}, Case{1.0f, 1.2f, 0.25f}, Case{1.0f, 1.4f, 0.0f}, Case{1.0f, 3.0f, 0.0f},
                 // released during the attack: falls from where it had got to
                 Case{0.05f, 0.25f, 0.25f}})
    EXPECT_NEAR(sy::adsrAt(e, c.hold, c.t), c.gain, 1e-4) << "hold " << c.hold << " t " << c.t;
  // Zero-length stages divide by nothing.
  sy::Adsr click{0.0f, 0.0f, 1.0f, 0.0f};
  // With no attack the gain is full at t 0, and with no release it is 0 at the very moment the
  // hold ends.
  EXPECT_FLOAT_EQ(sy::adsrAt(click, 0.1f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(sy::adsrAt(click, 0.1f, 0.1f), 0.0f);
}

TEST(SynthTest, FiltersPassAndStopWhatTheyShould) {
  using Filter = void (*)(sy::Buffer&, float);
  struct Case { const char* name; Filter f; float cutoff; float hz; bool passes; };
  // The lambdas bring the biquad filters to the same two-argument form as the one-pole ones. They
  // capture nothing, so they convert to the plain function pointer in Case.
  auto lp2 = [](sy::Buffer& b, float c) { sy::biquadLowPass(b, c); };
  auto hp2 = [](sy::Buffer& b, float c) { sy::biquadHighPass(b, c); };
  auto bp = [](sy::Buffer& b, float c) { sy::biquadBandPass(b, c, 2.0f); };
  for (auto c : {Case{"one-pole low, low tone", sy::lowPass, 500, 50, true},
                 Case{"one-pole low, high tone", sy::lowPass, 200, 10000, false},
                 Case{"one-pole high, high tone", sy::highPass, 500, 8000, true},
                 Case{"one-pole high, low tone", sy::highPass, 5000, 40, false},
                 Case{"biquad low, low tone", lp2, 1000, 100, true},
                 Case{"biquad low, high tone", lp2, 500, 8000, false},
                 Case{"biquad high, high tone", hp2, 500, 8000, true},
                 Case{"biquad high, low tone", hp2, 2000, 100, false},
                 Case{"band, centre", bp, 1000, 1000, true},
                 Case{"band, far below", bp, 4000, 100, false}}) {
    auto b = sy::tone(sy::Wave::Sine, 0.5f, c.hz);
    // The first 0.1 s is left out of both measurements, because a filter starting from rest needs
    // time to settle and would distort the ratio.
    double before = rms(b, 4410);
    c.f(b, c.cutoff);
    double ratio = rms(b, 4410) / before;  // after the filter settles
    if (c.passes) EXPECT_GT(ratio, 0.85) << c.name;
    else EXPECT_LT(ratio, 0.1) << c.name;
  }
  auto sweep = sy::noise(1.0f, 3);
  sy::lowPassSweep(sweep, 12000.0f, 100.0f);
  // Noise has energy at all pitches, so a cutoff falling from 12000 to 100 Hz takes away more and
  // more of it: the first tenth must be over four times as strong as the last.
  EXPECT_GT(rms(sweep, 0, 4410), 4 * rms(sweep, 39690));  // darker as it goes
}

TEST(SynthTest, CombiningKeepsLengthsAndLevels) {
  sy::Buffer a(100, 0.5f), b(50, 0.25f);
  auto ab = sy::concat({&a, &b});
  ASSERT_EQ(ab.size(), 150u);
  EXPECT_FLOAT_EQ(ab[99], 0.5f);
  EXPECT_FLOAT_EQ(ab[100], 0.25f);

  sy::Buffer m = a;
  // b's 50 samples are added at gain 2 from sample 80, so the buffer grows from 100 to 130. Sample
  // 80 overlaps and is 0.5 + 0.25 x 2 = 1.0; sample 129 holds b alone, 0.5.
  sy::mixInto(m, b, 2.0f, 80.0f / sy::kRate);  // runs past the end: grows
  ASSERT_EQ(m.size(), 130u);
  EXPECT_FLOAT_EQ(m[79], 0.5f);
  EXPECT_FLOAT_EQ(m[80], 1.0f);
  EXPECT_FLOAT_EQ(m[129], 0.5f);

  sy::normalize(m, 0.8f);
  EXPECT_FLOAT_EQ(*std::max_element(m.begin(), m.end()), 0.8f);
  sy::Buffer quiet(10, 0.0f);
  // Silence has a peak of 0, and scaling by target over peak would divide by it; the buffer must
  // come back unchanged.
  sy::normalize(quiet);
  EXPECT_EQ(quiet, sy::Buffer(10, 0.0f));

  auto st = sy::toStereoClip("st", a, b);
  EXPECT_EQ(st->sampleCount(), 100u);
  EXPECT_FLOAT_EQ(st->sample(10, 1), 0.25f);
  // The right channel has 50 samples against 100 on the left, so from sample 50 on it is silent.
  EXPECT_FLOAT_EQ(st->sample(60, 1), 0.0f);
}

TEST(SynthTest, LoopsMeetThemselvesWithoutASeam) {
  // A whole number of cycles in the loop.
  float hz = sy::loopFrequency(97.3f, 0.5f);
  // 97.3 Hz for 0.5 s is 48.65 cycles. The nearest whole number is 49, which makes 98 Hz, within
  // the 1 Hz allowed below.
  EXPECT_FLOAT_EQ(hz * 0.5f, std::round(hz * 0.5f));
  EXPECT_NEAR(hz, 97.3f, 1.0f);

  // Crossfading: the last sample runs into the first as neighbouring samples do.
  auto b = sy::tone(sy::Wave::Saw, 1.0f, 123.4f);
  sy::loopCrossfade(b, 0.05f);
  // The fade uses up its own length: 1 s with a 0.05 s fade leaves a loop of 0.95 s.
  EXPECT_EQ(b.size(), sy::framesFor(0.95f));
  float seam = std::abs(b.front() - b.back());
  float typical = 2.0f * 123.4f / sy::kRate * 2.0f;  // a saw's step per sample, with slack
  // The limit is about 0.045, while a saw's own jump is near 2, so an unfaded cut in the wave
  // would generally stand out.
  EXPECT_LT(seam, typical * 4);
}

TEST(SynthTest, NoteNamesAndMelodies) {
  struct Case { const char* name; int n; };
  // Octaves start at C and C4 is 60, so C-1 is 0 and G9 is 127, the two ends of the range. G#9
  // would be 128 and gives -1, as do an unknown letter, a missing octave and trailing characters.
  for (auto c : {Case{"C4", 60}, Case{"A4", 69}, Case{"F#3", 54}, Case{"Bb2", 46}, Case{"C-1", 0}, Case{"G9", 127},
                 Case{"H4", -1}, Case{"C", -1}, Case{"C4x", -1}, Case{"G#9", -1}, Case{"", -1}})
    EXPECT_EQ(sy::noteNumber(c.name), c.n) << c.name;
  EXPECT_NEAR(sy::midiToHz(69), 440.0f, 1e-3);
  EXPECT_NEAR(sy::midiToHz(57), 220.0f, 1e-3);

  // Each token takes one step: a name starts a note, "-" holds it one step longer and "." is a
  // rest. The bar line takes no step, so G4 directly follows E4, on step 5.
  auto m = sy::melody("C4 - - . E4 | G4 - .");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].step, 0);
  EXPECT_EQ(m[0].length, 3);
  EXPECT_EQ(m[1].step, 4);
  EXPECT_EQ(m[1].length, 1);
  EXPECT_EQ(m[2].step, 5);
  EXPECT_EQ(m[2].length, 2);
  // A hold needs a note right before it; after a rest there is nothing to lengthen, and that is an
  // error rather than a longer rest.
  EXPECT_THROW(sy::melody("C4 . - E4"), std::invalid_argument);
  EXPECT_THROW(sy::melody("C4 Q7"), std::invalid_argument);

  // Here each character is a step, with blanks and bar lines skipped. X is a loud hit and x a soft
  // one, at 0.6 of the given velocity: 0.5 x 0.6 = 0.3. The "-" makes the second hit two steps
  // long.
  auto h = sy::hits("X.x- |X...", 36, 0.5f);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[1].step, 2);
  EXPECT_EQ(h[1].length, 2);
  EXPECT_FLOAT_EQ(h[1].velocity, 0.3f);
  EXPECT_EQ(h[2].step, 4);
}

TEST(SynthTest, SequencePlacesNotesOnTheGridAndWrapsTails) {
  sy::Sequence seq(120.0f, 4, 16);  // 16 sixteenths at 120 bpm = 2 s
  EXPECT_FLOAT_EQ(seq.stepSeconds(), 0.125f);
  sy::Instrument lead;
  lead.wave = sy::Wave::Square;
  lead.env = {0.0f, 0.0f, 1.0f, 0.5f};
  // Each note is step, length in steps, note number and velocity. The steps run from 0 to 15, so
  // the note on step 16 must leave no sound, and the buffer stays 2 s long.
  seq.add(lead, {{4, 2, 69.0f, 1.0f}, {15, 1, 69.0f, 1.0f}, {16, 1, 69.0f, 1.0f} /* off the grid */});
  auto b = seq.renderBuffer();
  ASSERT_EQ(b.size(), sy::framesFor(2.0f));
  size_t step = sy::framesFor(0.125f);
  size_t firstSound = 0;
  while (firstSound < b.size() && b[firstSound] == 0.0f) ++firstSound;
  // The note on step 15 rings past the end and wraps round to the start; the one on
  // step 4 starts where it should and is held, then released.
  EXPECT_EQ(firstSound, 0u);
  EXPECT_NEAR(crossingsPerSecond(b, 4 * step, 6 * step), 440.0, 10.0);
  EXPECT_NEAR(rms(b, 4 * step, 6 * step), 0.3, 0.02);  // square at the default gain
  // The wrapped release: it falls from 1 over 0.5 s starting at step 16, i.e. step 0.
  EXPECT_NEAR(rms(b, 0, step), 0.3 * std::sqrt((1.0 + 0.75 + 0.5625) / 3.0), 0.01);
  // The release lasts 0.5 s, four steps, so in step 3 the gain falls from 0.25 to 0. A straight
  // fall to 0 has a level of its start over sqrt(3), here times the gain 0.3.
  EXPECT_NEAR(rms(b, 3 * step, 4 * step), 0.3 * 0.25 / std::sqrt(3.0), 0.01);
  // The note on step 4 is held for two steps and released from step 6 over four, and the wrapped
  // tail has ended at step 4, so nothing sounds from step 10 until step 15.
  EXPECT_LT(rms(b, 10 * step, 14 * step), 1e-6);  // step 4's release is over by step 10
  EXPECT_THROW(sy::Sequence(0.0f, 4, 16), std::invalid_argument);
}

}  // namespace
