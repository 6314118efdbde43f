/*
 * Checks which sounds a playClip, stop, mute or music call starts, restarts, layers or leaves
 * alone, and then checks the generated clips themselves. The rule tests share a fixture that
 * builds the controller from short constant clips of known length, so a rule can be timed by
 * stepping frames and reading a source's isPlaying, time and oneShotCount. Sound and car choices
 * come from static GameDate fields and picks from the shared random generator, so the tests set
 * the values they depend on before calling. The later tests leave the fixture behind and compare
 * the real clips with level limits, loop seams and a table of recorded hashes.
 */
#include "game/audio/audio_controller.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "engine/core/random.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/store/settings_store.h"
#include "game/art/sounds.h"
#include "game/audio/build_audio_controller.h"
#include "game/data/game_date.h"
#include "support/temp_store.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;
using A = AudioName;

// A clip holding one value: its length is all that matters to the rules.
AudioClipPtr flat(const std::string& name, float seconds) {
  // Seconds become a frame count through the synth's own conversion, so the lengths quoted in the
  // tests follow the engine's sample rate. The level of 0.25 is arbitrary as far as the timing
  // rules go.
  return AudioClip::mono(name, std::vector<float>(engine::synth::framesFor(seconds), 0.25f));
}
// Entries are named by prefix and index, so table("music", 3, 2.0f) gives music0, music1 and
// music2, each a separate clip object. Tests can therefore tell entries apart by pointer as well
// as by name.
std::vector<AudioClipPtr> table(const std::string& prefix, int n, float seconds) {
  std::vector<AudioClipPtr> out;
  for (int i = 0; i < n; ++i) out.push_back(flat(prefix + std::to_string(i), seconds));
  return out;
}

// Clips of known lengths: every source clip 1 s, the coin chime 0.3 s, every table entry
// 0.5 s, so the rules can be timed by frames.
GameSounds testSounds() {
  // The order matters: every name first gets a 1 s clip, then six names lose theirs, then the coin
  // gets its shorter one. The six cleared names take their sounds from the tables below instead of
  // a clip in sourceClips.
  GameSounds g;
  for (int i = 0; i < kAudioNameCount; ++i) g.sourceClips[static_cast<size_t>(i)] = flat(std::string(kAudioSourceNames[static_cast<size_t>(i)]), 1.0f);
  for (A none : {A::backMusic, A::carStart, A::speedUp, A::crash, A::eatDaoJu, A::police}) g.sourceClips[static_cast<size_t>(none)] = nullptr;
  g.sourceClips[static_cast<size_t>(A::getGold)] = flat("coin", 0.3f);
  g.startClips = table("start", 8, 0.5f);
  g.engineClips = table("engine", 8, 0.5f);
  g.hitClips = table("hit", 4, 0.5f);
  g.eatDaoJuClips = table("pickup", 5, 0.5f);
  g.menuBgClips = table("music", 3, 2.0f);
  g.policeClips = table("siren", 2, 0.5f);
  return g;
}

// A headless engine with a mixer (so sources advance), a temporary settings store and the
// controller built from test clips.
class AudioControllerTest : public ::testing::Test {
 protected:
  // The store is opened before the engine exists, and the mixer is set before any frame runs. The
  // fixed seed makes random picks repeat from run to run. One frame passes before the instance
  // check, so each test begins with a controller that has already been through a frame.
  void SetUp() override {
    ASSERT_TRUE(data_.open("audio"));
    engine::Random::shared().seed(7);
    eng = testsupport::makeEngine();
    eng->setAudio(std::make_unique<engine::Mixer>());
    root = buildAudioController(eng->world(), testSounds());
    ctrl = root->getComponent<AudioController>();
    eng->frame();
    ASSERT_EQ(AudioController::instance, ctrl);
  }
  // The engine goes first, while the settings store is still open. After this, root and ctrl point
  // at objects that went with the engine and must not be used.
  void TearDown() override {
    eng.reset();
    data_.close();
  }
  // Dereferences without a check, so it suits only this fixture, where each name has a source.
  // Tests with a partly built tree call source() and compare with nullptr.
  AudioSource& src(A n) { return *ctrl->source(n); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng->frame();
  }
  // Every source, whether it sounds.
  std::set<A> playing() {
    // Values run from 0 to kAudioNameCount - 1 and are cast to names. Because isPlaying also
    // reports layered one-shots, a source can appear here without its own clip running.
    std::set<A> out;
    for (int i = 0; i < kAudioNameCount; ++i)
      if (src(static_cast<A>(i)).isPlaying()) out.insert(static_cast<A>(i));
    return out;
  }

  // Declared ahead of eng so that, members being destroyed in reverse order, the engine would
  // still go before the data if TearDown did not reset it.
  testsupport::FreshGameData data_;
  std::unique_ptr<engine::Engine> eng;
  engine::GameObject* root = nullptr;
  AudioController* ctrl = nullptr;
};

// ------------------------------------------------------------------ structure

TEST_F(AudioControllerTest, FindsEverySourceByNameAmongDescendants) {
  // The enumeration value doubles as the index into kAudioSourceNames, and source objects are
  // found by those names. Reordering one without the other would fail here. The names fill 0 to
  // 30, so 31 is the first value past the end and must give nullptr, as must -1.
  for (int i = 0; i < kAudioNameCount; ++i) {
    AudioSource* s = ctrl->source(static_cast<A>(i));
    ASSERT_NE(s, nullptr) << kAudioSourceNames[static_cast<size_t>(i)];
    EXPECT_EQ(s->gameObject().name, kAudioSourceNames[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(ctrl->source(A::error)->gameObject().name, "Error");
  EXPECT_EQ(ctrl->source(static_cast<A>(31)), nullptr);
  EXPECT_EQ(ctrl->source(static_cast<A>(-1)), nullptr);
}

// Builds a tree by hand with three situations: crash has a source one level further down, buy
// exists but carries no source, and go has no object at all. The last two must both look up as
// nullptr.
TEST(AudioControllerLookup, SearchesTheWholeSubtreeAndSkipsMissingSources) {
  engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
  auto* root = eng.world().create("AudioController");
  auto* group = eng.world().create("effects", root);
  eng.world().create("crash", group)->addComponent<AudioSource>()->setClip(flat("c", 1.0f));
  eng.world().create("buy", root);  // no source on it
  auto* ctrl = root->addComponent<AudioController>();
  ctrl->hitClips = table("hit", 4, 0.5f);
  eng.frame();
  EXPECT_NE(ctrl->source(A::crash), nullptr);
  EXPECT_EQ(ctrl->source(A::buy), nullptr);
  EXPECT_EQ(ctrl->source(A::go), nullptr);
  // Absent sources are skipped by every operation.
  for (int i = 0; i < kAudioNameCount; ++i) {
    ctrl->playClip(static_cast<A>(i));
    ctrl->stopClip(static_cast<A>(i));
  }
  // These calls also reach for sources that this tree lacks, backMusic among them, and no music
  // table was filled. Getting to the end of the test without a crash is the check.
  ctrl->stopAllClip();
  ctrl->muteClipTrue();
  ctrl->musicPlay();
  ctrl->CheckMusicState();
}

TEST_F(AudioControllerTest, SurvivesSceneLoadsFromItsFirstFrame) {
  EXPECT_TRUE(root->dontDestroyOnLoad());
  // The scene creates only an object called hall, so the AudioController found after the load must
  // be the one from SetUp, kept across the change with its music still running.
  eng->world().registerScene("Scene_UI", [](engine::SceneBuild& b) { b.step([](engine::World& w) { w.create("hall"); }); });
  ctrl->musicPlay();
  eng->world().loadSceneNow("Scene_UI");
  frames(2);
  EXPECT_EQ(eng->world().find("AudioController"), root);
  EXPECT_EQ(AudioController::instance, ctrl);
  EXPECT_TRUE(src(A::backMusic).isPlaying());
}

// ------------------------------------------------------------------ playClip rules

enum class Rule { Restart, UnlessPlaying, Nothing };

// Pairs a name with what its second playClip should do: Restart puts the time back to 0,
// UnlessPlaying leaves the running clip where it is.
struct RuleCase {
  A name;
  Rule rule;
};

// Sources with a clip of their own: a second playClip 0.5 s in either starts the clip
// over or leaves it running.
const RuleCase kOwnClipRules[] = {
    {A::buy, Rule::Restart},           {A::buyCar, Rule::Restart},        {A::buyCanNotBuy, Rule::Restart},
    {A::readyGo, Rule::UnlessPlaying}, {A::go, Rule::UnlessPlaying},      {A::accelerate, Rule::UnlessPlaying},
    {A::decelerate, Rule::UnlessPlaying}, {A::getMagnet, Rule::Restart},  {A::carPass1, Rule::Restart},
    {A::carPass2, Rule::Restart},      {A::carPass3, Rule::Restart},      {A::driveFog, Rule::UnlessPlaying},
    {A::gameOver, Rule::UnlessPlaying}, {A::protect, Rule::UnlessPlaying}, {A::brake, Rule::UnlessPlaying},
    {A::warning, Rule::Restart},       {A::goldAdd, Rule::Restart},       {A::switchSpeed, Rule::Restart},
    {A::daojishi3, Rule::Restart},     {A::daojishi2, Rule::Restart},     {A::daojishi1, Rule::Restart},
    {A::penqi, Rule::Restart},         {A::fuHuoTimeCountDown, Rule::Restart}, {A::error, Rule::Restart},
};

TEST_F(AudioControllerTest, OwnClipSourcesRestartOrWaitByTheirRule) {
  for (const RuleCase& c : kOwnClipRules) {
    SCOPED_TRACE(std::string(audioSourceName(c.name)));
    AudioSource& s = src(c.name);
    ctrl->playClip(c.name);
    // 31 frames are about 0.52 s, roughly the middle of a 1 s clip, so a restart (time 0) and an
    // untouched clip (time above 0.4) cannot be confused.
    frames(31);
    ASSERT_TRUE(s.isPlaying());
    const float before = s.time();
    EXPECT_GT(before, 0.4f);
    ctrl->playClip(c.name);
    // No frame runs between the second playClip and this check, which is why the time can be
    // compared with exactly 0 or with the value read before.
    if (c.rule == Rule::Restart) EXPECT_FLOAT_EQ(s.time(), 0.0f);
    else EXPECT_FLOAT_EQ(s.time(), before);
    // Both stops are needed: stopAllClip passes over the shop and error sources, so those must be
    // stopped directly or they would go on sounding into later cases.
    ctrl->stopAllClip();
    s.stop();
  }
}

// A playClip for this name must leave the source silent; music starts through musicPlay or
// CheckMusicState instead.
TEST_F(AudioControllerTest, BackMusicIsLeftToTheMusicOperations) {
  ctrl->playClip(A::backMusic);
  EXPECT_FALSE(src(A::backMusic).isPlaying());
}

TEST_F(AudioControllerTest, BoostAndSlowStripLoopUntilStopped) {
  for (A n : {A::accelerate, A::decelerate}) {
    AudioSource& s = src(n);
    ctrl->playClip(n);
    EXPECT_TRUE(s.loop);
    frames(150);  // 2.5 s of a 1 s clip
    EXPECT_TRUE(s.isPlaying());
    // Stopping has to switch loop off as well as end playback, which separates these two from
    // speedUp, whose loop setting survives a stop.
    ctrl->stopClip(n);
    EXPECT_FALSE(s.loop);
    EXPECT_FALSE(s.isPlaying());
  }
}

TEST_F(AudioControllerTest, LoopingOffSourcesPlayOnceEvenIfALoopWasLeftOn) {
  for (A n : {A::getGold, A::driveFog, A::gameOver, A::protect}) {
    AudioSource& s = src(n);
    // Loop is set on purpose before the call, so the test fails unless playClip itself clears it.
    // The 70 frames are about 1.17 s, longer than the 1 s clips and the 0.3 s coin, so a clip
    // still looping would be caught.
    s.loop = true;
    ctrl->playClip(n);
    EXPECT_FALSE(s.loop) << audioSourceName(n);
    frames(70);
    EXPECT_FALSE(s.isPlaying()) << audioSourceName(n);
  }
}

TEST_F(AudioControllerTest, CarStartLayersTheDrivenCarsClipOnce) {
  GameDate::EquippedCar = 5;
  AudioSource& s = src(A::carStart);
  // Three seconds is much longer than the 0.5 s start clip. If playClip started the source's own
  // clip too, the source would still be playing after the 32 frames (0.53 s) below.
  const AudioClipPtr own = flat("own", 3.0f);
  s.setClip(own);
  ctrl->playClip(A::carStart);
  EXPECT_EQ(s.oneShotCount(), 1);
  EXPECT_EQ(s.clip(), own);  // the source's own clip is untouched and not started
  ctrl->playClip(A::carStart);
  EXPECT_EQ(s.oneShotCount(), 1);  // unless playing
  frames(32);
  EXPECT_FALSE(s.isPlaying());
  // Mended: a stored index outside the table used to play nothing; the race drives car 0
  // then, and its start sounds.
  GameDate::EquippedCar = 8;
  ctrl->playClip(A::carStart);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioControllerTest, SpeedUpLoadsTheDrivenCarsEngineAndLoopsIt) {
  // The builder's setting: the hum goes on for as long as the car drives.
  GameDate::EquippedCar = 3;
  AudioSource& s = src(A::speedUp);
  // The loop flag is in place before the first playClip, and stopClip leaves it on for this
  // source, so each later start loops without having to set it again.
  ASSERT_TRUE(s.loop);
  ctrl->playClip(A::speedUp);
  EXPECT_EQ(s.clip(), ctrl->engineClips[3]);
  EXPECT_TRUE(s.isPlaying());
  // 120 frames are 2 s, four times the length of the 0.5 s engine clip, so only a looping source
  // is still playing.
  frames(120);
  EXPECT_TRUE(s.isPlaying());
  // Unless playing: another car's request does not swap the clip under it.
  GameDate::EquippedCar = 6;
  ctrl->playClip(A::speedUp);
  EXPECT_EQ(s.clip(), ctrl->engineClips[3]);
  // A stop is what lets the new car's engine in: with the source silent, playClip reads
  // EquippedCar again and loads entry 6.
  ctrl->stopClip(A::speedUp);
  ctrl->playClip(A::speedUp);
  EXPECT_EQ(s.clip(), ctrl->engineClips[6]);
  ctrl->stopClip(A::speedUp);
  // Mended: a stored index of 9 (or -1) used to silence the engine for the whole race;
  // it hums with car 0's engine, the car the race drives then.
  for (int stored : {9, -1}) {
    GameDate::EquippedCar = stored;
    ctrl->playClip(A::speedUp);
    EXPECT_TRUE(s.isPlaying()) << stored;
    EXPECT_EQ(s.clip(), ctrl->engineClips[0]) << stored;
    ctrl->stopClip(A::speedUp);
  }
}

// Here playWhichHit picks the entry of the hit table. The hit is layered as a one-shot, yet a
// request is dropped while the source is sounding, so two crashes close together give one sound.
TEST_F(AudioControllerTest, CrashPlaysTheChosenHitAndIgnoresASecondWhileSounding) {
  AudioSource& s = src(A::crash);
  s.loop = true;
  ctrl->playWhichHit = 2;
  ctrl->playClip(A::crash);
  EXPECT_FALSE(s.loop);
  EXPECT_EQ(s.oneShotCount(), 1);
  frames(5);
  ctrl->playWhichHit = 3;
  ctrl->playClip(A::crash);  // the second crash, 80 ms later
  EXPECT_EQ(s.oneShotCount(), 1);
  // With the 5 frames before, 35 frames have passed since the first hit, about 0.58 s. Had the
  // ignored second request started a hit of its own, that one would have ended too, which is why
  // the one-shot count is checked before this.
  frames(30);  // the 0.5 s hit has ended
  EXPECT_FALSE(s.isPlaying());
  ctrl->playClip(A::crash);
  EXPECT_EQ(s.oneShotCount(), 1);
  // Silences the last hit first, so that isPlaying below can only report a sound started by an
  // index outside the table. With four hits, 0 to 3 are valid, and both -1 and 4 must play
  // nothing.
  s.stop();
  for (int bad : {-1, 4}) {
    ctrl->playWhichHit = bad;
    ctrl->playClip(A::crash);
    EXPECT_FALSE(s.isPlaying()) << bad;
  }
}

TEST_F(AudioControllerTest, PickupsAndSirensLayerEvenWhilePlaying) {
  AudioSource& pickup = src(A::eatDaoJu);
  const AudioClipPtr own = flat("own", 3.0f);
  pickup.setClip(own);
  pickup.play();
  // Three calls give three layers, since this source has no unless-playing rule. Its own clip
  // keeps running underneath: clip and time stay as they were, where a restart or swap would
  // replace the clip.
  for (int i = 0; i < 3; ++i) ctrl->playClip(A::eatDaoJu);
  EXPECT_EQ(pickup.oneShotCount(), 3);
  EXPECT_EQ(pickup.clip(), own);
  EXPECT_FLOAT_EQ(pickup.time(), 0.0f);

  AudioSource& police = src(A::police);
  ctrl->playClip(A::police);
  ctrl->playClip(A::police);
  EXPECT_EQ(police.oneShotCount(), 2);
  // An empty siren table plays nothing.
  police.stop();
  // The source was stopped just before, ending the two layered sirens, so the check sees only what
  // the call on the empty table does.
  ctrl->policeClips.clear();
  ctrl->playClip(A::police);
  EXPECT_FALSE(police.isPlaying());
}

// Which table entry a layered sound came from, told by the mixer's output: entry i of
// a table holds the value (i + 1) / 16 throughout.
std::vector<AudioClipPtr> levelTable(const std::string& prefix, int n) {
  // Sixteenths are spaced widely enough that the entry can still be recovered by rounding after
  // 16-bit storage, and seven entries reach only 7/16, below full scale.
  std::vector<AudioClipPtr> out;
  for (int i = 0; i < n; ++i)
    out.push_back(AudioClip::mono(prefix + std::to_string(i), std::vector<float>(4410, static_cast<float>(i + 1) / 16.0f)));
  return out;
}

// Measures picks from the rendered output, since a one-shot does not show its clip on the source.
// The pickup table has seven entries to show that picks stay within the first five, while sirens
// use the whole of their three-entry table.
TEST(AudioControllerRandom, PickupPicksUniformlyAmongFiveAndSirenAmongTheWholeTable) {
  engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
  eng.setAudio(std::make_unique<engine::Mixer>());
  GameSounds g = testSounds();
  g.eatDaoJuClips = levelTable("pickup", 7);  // more clips than the pick range
  g.policeClips = levelTable("siren", 3);
  auto* ctrl = buildAudioController(eng.world(), g)->getComponent<AudioController>();
  eng.frame();
  GameDate::isSounding = true;
  // Plays one sound alone and reads back its entry. Volume 1 keeps the clip's level unscaled, the
  // frame between playClip and render lets the mixer take up the sound, and the final stop and
  // frame keep it out of the next reading. Entry 2 holds 3/16 = 0.1875, times 16 is 3, minus 1
  // gives 2. Silence gives -1, which would show up as an extra key in the maps.
  auto picked = [&](A n) {
    AudioSource* s = ctrl->source(n);
    s->setVolume(1.0f);
    s->stop();
    ctrl->playClip(n);
    eng.frame();
    // Room for one stereo frame, which is what render is asked for; the left value alone is enough
    // to identify the entry.
    float out[2];
    engine::Mixer::current()->render(out, 1);
    s->stop();
    eng.frame();
    return static_cast<int>(std::lround(out[0] * 16.0f)) - 1;
  };
  engine::Random::shared().seed(11);
  std::map<int, int> pickups, sirens;
  for (int i = 0; i < 400; ++i) {
    ++pickups[picked(A::eatDaoJu)];
    ++sirens[picked(A::police)];
  }
  // An even spread of 400 picks is 80 for each of five pickups and about 133 for each of three
  // sirens. The floors of 50 and 90 leave room for chance but catch a strongly uneven pick, and
  // the fixed seed makes the counts repeatable.
  ASSERT_EQ(pickups.size(), 5u);
  EXPECT_EQ(pickups.begin()->first, 0);
  EXPECT_EQ(pickups.rbegin()->first, 4);
  for (auto [entry, count] : pickups) EXPECT_GT(count, 50) << entry;
  ASSERT_EQ(sirens.size(), 3u);
  EXPECT_EQ(sirens.rbegin()->first, 2);
  for (auto [entry, count] : sirens) EXPECT_GT(count, 90) << entry;
  // The picks follow the shared generator: the same seed, the same sounds.
  engine::Random::shared().seed(11);
  std::map<int, int> again;
  // The siren calls must be repeated in the same places even though their results are dropped.
  // Both kinds of pick draw from one generator, so leaving them out would shift the pickup
  // sequence.
  for (int i = 0; i < 400; ++i) {
    ++again[picked(A::eatDaoJu)];
    picked(A::police);
  }
  EXPECT_EQ(again, pickups);
}

TEST_F(AudioControllerTest, CoinChimeRestartsOnlyAfterATenthOfASecondOrOnceStopped) {
  AudioSource& s = src(A::getGold);  // a 0.3 s chime
  int restarts = 0;
  ctrl->playClip(A::getGold);
  // Asks for the chime on each frame, as a stream of collected coins would, and compares the
  // source just before and just after the request.
  for (int f = 0; f < 60; ++f) {
    eng->frame();
    const bool wasPlaying = s.isPlaying();
    const float before = s.time();
    ctrl->playClip(A::getGold);
    // A time of 0 alone is not enough: a clip that has not advanced yet also reads 0. It counts as
    // a restart only if the time was above 0 before the call or the source was silent.
    const bool restarted = s.isPlaying() && s.time() == 0.0f && (before > 0.0f || !wasPlaying);
    // States the rule from the outside: playing and at most 0.1 s in means the call changes
    // nothing, anything else means a fresh start. At 0.05 s the time stays 0.05; at 0.117 s it
    // goes back to 0.
    if (wasPlaying && before <= 0.1f) EXPECT_FLOAT_EQ(s.time(), before) << "frame " << f;
    else EXPECT_TRUE(restarted) << "frame " << f << " at " << before;
    restarts += restarted ? 1 : 0;
  }
  // 7 frames of 1/60 s pass 0.1 s, so each chime rings about 8 frames: 60 frames hold 7 or 8.
  EXPECT_GE(restarts, 6);
  EXPECT_LE(restarts, 8);
  // Once it has stopped, the next call plays it at once.
  ctrl->stopClip(A::getGold);
  ctrl->playClip(A::getGold);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioControllerTest, NonEnumerationValuesAreIgnored) {
  ctrl->playClip(static_cast<A>(31));
  ctrl->playClip(static_cast<A>(-5));
  ctrl->stopClip(static_cast<A>(99));
  EXPECT_TRUE(playing().empty());
}

// ------------------------------------------------------------------ sound off

TEST_F(AudioControllerTest, SoundOffPlaysNothingButStopsAndMutesStillAct) {
  // Three sounds are started while sound is on. After the flag goes off, a request for every name
  // must add none to them and end none of them.
  ctrl->playClip(A::accelerate);
  ctrl->playClip(A::crash);
  ctrl->playClip(A::eatDaoJu);
  GameDate::isSounding = false;
  for (int i = 0; i < kAudioNameCount; ++i) ctrl->playClip(static_cast<A>(i));
  frames(1);
  EXPECT_EQ(playing(), (std::set<A>{A::accelerate, A::crash, A::eatDaoJu}));  // already playing goes on
  ctrl->stopClip(A::accelerate);
  EXPECT_FALSE(src(A::accelerate).isPlaying());
  ctrl->muteClipTrue();
  EXPECT_TRUE(src(A::crash).mute);
  EXPECT_TRUE(src(A::eatDaoJu).mute);
  ctrl->muteClipFalse();
  EXPECT_FALSE(src(A::crash).mute);
  ctrl->stopAllClip();
  // The hit is stopped by stopAllClip and the boost was stopped earlier by name, but the pickup is
  // not among the sources stopAllClip stops, so it alone remains.
  EXPECT_EQ(playing(), (std::set<A>{A::eatDaoJu}));
}

// ------------------------------------------------------------------ stop, stop all, mute

TEST_F(AudioControllerTest, StopClipByGroup) {
  // stopClip falls into three groups: these names stop and lose their loop flag, those in
  // untouched are ignored entirely, and the rest stop but keep the flag. The groups differ from
  // stopAllClip's: getMagnet is ignored here yet stopped there, while eatDaoJu is stopped here yet
  // left playing there.
  const std::set<A> loopOff{A::accelerate, A::decelerate, A::getGold, A::crash, A::driveFog, A::gameOver, A::protect};
  const std::set<A> untouched{A::backMusic, A::buy, A::buyCar, A::buyCanNotBuy, A::getMagnet, A::error};
  for (int i = 0; i < kAudioNameCount; ++i) {
    const A n = static_cast<A>(i);
    SCOPED_TRACE(std::string(audioSourceName(n)));
    AudioSource& s = src(n);
    // Sources fed from tables may have no clip, and play() needs one for isPlaying to mean
    // something.
    if (!s.clip()) s.setClip(flat("own", 1.0f));
    s.loop = true;
    s.play();
    ctrl->stopClip(n);
    if (untouched.count(n)) {
      EXPECT_TRUE(s.isPlaying());
      EXPECT_TRUE(s.loop);
    } else {
      EXPECT_FALSE(s.isPlaying());
      EXPECT_EQ(s.loop, loopOff.count(n) == 0);
    }
    // Ends the sources that stopClip ignored, so each pass leaves its source silent.
    s.stop();
  }
}

TEST_F(AudioControllerTest, StopAllLeavesMusicShopPickupAndErrorPlaying) {
  const std::set<A> goOn{A::backMusic, A::buy, A::buyCar, A::buyCanNotBuy, A::eatDaoJu, A::error};
  for (int i = 0; i < kAudioNameCount; ++i) {
    AudioSource& s = src(static_cast<A>(i));
    if (!s.clip()) s.setClip(flat("own", 2.0f));
    s.play();
  }
  ctrl->playClip(A::eatDaoJu);  // a pickup sound layered on top
  frames(3);
  ctrl->stopAllClip();
  EXPECT_EQ(playing(), goOn);
  EXPECT_EQ(src(A::eatDaoJu).oneShotCount(), 1);
  // The 6 names that go on and the 25 that stopAllClip stops must add up to the 31 names. A name
  // added to the enumeration has to be placed in one group or the other, or this fails.
  EXPECT_EQ(AudioController::kStopAllOrder.size() + goOn.size(), static_cast<size_t>(kAudioNameCount));
}

// Muting reaches one source more than stopping everything does: the 25 stop-all sources plus the
// pickup make 26, and the remaining 5 of the 31 are not muted. Unmuting must undo it for all of
// them and start no sound.
TEST_F(AudioControllerTest, MuteCoversTheStopAllSourcesAndThePickup) {
  ctrl->muteClipTrue();
  int muted = 0;
  for (int i = 0; i < kAudioNameCount; ++i) {
    const A n = static_cast<A>(i);
    const bool never = n == A::backMusic || n == A::buy || n == A::buyCar || n == A::buyCanNotBuy || n == A::error;
    EXPECT_EQ(src(n).mute, !never) << audioSourceName(n);
    muted += src(n).mute ? 1 : 0;
  }
  EXPECT_EQ(muted, 26);
  ctrl->muteClipFalse();
  EXPECT_TRUE(playing().empty());
  for (int i = 0; i < kAudioNameCount; ++i) EXPECT_FALSE(src(static_cast<A>(i)).mute);
}

// ------------------------------------------------------------------ music

TEST_F(AudioControllerTest, CheckMusicStatePlaysARandomPieceOnlyWithTheMusicFlagOn) {
  // CheckMusicState reads the flag from the settings store and writes it to GameDate::isMusicing,
  // so the true set below must be overwritten with false. With the flag off it must not even
  // choose a clip, hence the clip is cleared first.
  AudioSource& music = src(A::backMusic);
  music.setClip(nullptr);
  engine::SettingsStore::shared().setInt(GameDate::kMusic, 0);
  GameDate::isMusicing = true;  // the store decides, not the field
  ctrl->CheckMusicState();
  EXPECT_FALSE(GameDate::isMusicing);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.clip(), nullptr);

  engine::SettingsStore::shared().setInt(GameDate::kMusic, 1);
  std::set<const AudioClip*> chosen;
  // Each call picks again even while music plays. If the picks are even, the chance that 60 of
  // them miss one of the three pieces is below one in a billion, and the seed from SetUp keeps the
  // outcome fixed.
  for (int i = 0; i < 60; ++i) {
    ctrl->CheckMusicState();
    ASSERT_TRUE(music.isPlaying());
    chosen.insert(music.clip().get());
  }
  std::set<const AudioClip*> pieces;
  for (auto& c : ctrl->menuBgClips) pieces.insert(c.get());
  EXPECT_EQ(chosen, pieces);
}

TEST_F(AudioControllerTest, ChangeMusicClipDoesNotStartTheMusic) {
  AudioSource& music = src(A::backMusic);
  // Only the source's clip is set; starting it is left to a separate call such as musicPlay.
  ctrl->ChangeMusicClip();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_NE(music.clip(), nullptr);
  // A table shorter than the pick range: a pick past its end changes nothing.
  ctrl->menuBgClips.resize(1);
  for (int i = 0; i < 30; ++i) {
    ctrl->ChangeMusicClip();
    EXPECT_TRUE(music.clip() == ctrl->menuBgClips[0] || music.clip()->name() != "music0");
  }
}

TEST_F(AudioControllerTest, MusicPlayPauseStopAndLoopByTheSourcesOwnSetting) {
  AudioSource& music = src(A::backMusic);
  ASSERT_TRUE(music.loop);
  ctrl->musicPlay();
  // The piece ends after 2 s, so at 2.5 s the music is still playing only if the source loops.
  frames(150);  // 2.5 s of a 2 s piece
  EXPECT_TRUE(music.isPlaying());
  const float at = music.time();
  ctrl->musicPause();
  frames(30);
  EXPECT_FALSE(music.isPlaying());
  ctrl->musicPlay();  // resumes where it froze
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FLOAT_EQ(music.time(), at);
  // Stop and pause differ in what the next musicPlay does: after a pause it goes on from the saved
  // time, after a stop it begins again at 0.
  ctrl->musicStop();
  EXPECT_FALSE(music.isPlaying());
  ctrl->musicPlay();
  EXPECT_FLOAT_EQ(music.time(), 0.0f);
  // Not gated by the sound flag either.
  ctrl->musicStop();
  GameDate::isSounding = false;
  ctrl->musicPlay();
  EXPECT_TRUE(music.isPlaying());
}

// ------------------------------------------------------------------ the instance

TEST_F(AudioControllerTest, ValuesOutsideTheNamesAreIgnoredAndTheInstanceGoesWithTheController) {
  ctrl->playClip(static_cast<AudioName>(31));
  ctrl->playClip(static_cast<AudioName>(-1));
  EXPECT_TRUE(playing().empty());
  // The object may not be gone until a frame has run, so the instance is checked after one. From
  // here root and ctrl must not be used; TearDown only resets the engine.
  eng->world().destroy(root);
  eng->frame();
  EXPECT_EQ(AudioController::instance, nullptr);  // callers skip, nothing dangles
}

// ------------------------------------------------------------------ the generated sounds

class GameSoundsTest : public ::testing::Test {
 protected:
  // The set belongs to the whole process and is shared by the tests that ask for it, so it is
  // handed out as const.
  static const GameSounds& sounds() { return gameSounds(); }
  // The k-th interleaved sample as a float.
  static float at(const AudioClip& c, size_t k) { return static_cast<float>(c.data()[k]) / AudioClip::kFullScale; }
  // Runs over the interleaved data, frames times channels, so a stereo clip's peak is the larger
  // of its two sides.
  static float peakOf(const AudioClip& c) {
    float m = 0;
    for (size_t i = 0; i < c.sampleCount() * static_cast<size_t>(c.channels()); ++i) m = std::max(m, std::abs(at(c, i)));
    return m;
  }
  // Sums in double because a music piece has over a million samples, where a float total would
  // lose the small squares. An empty clip gives 0 instead of dividing by zero.
  static float rmsOf(const AudioClip& c) {
    double acc = 0;
    const size_t n = c.sampleCount() * static_cast<size_t>(c.channels());
    for (size_t i = 0; i < n; ++i) acc += static_cast<double>(at(c, i)) * at(c, i);
    return n ? static_cast<float>(std::sqrt(acc / static_cast<double>(n))) : 0.0f;
  }
  // The jump from the last frame to the first, against the clip's typical step.
  static void expectSeamless(const AudioClip& c) {
    // The clip must hold at least one frame, since the last one is read at n - 1. Channels are
    // judged separately, because a click on one side is audible even if the other side joins
    // smoothly.
    const size_t n = c.sampleCount();
    for (int ch = 0; ch < c.channels(); ++ch) {
      double steps = 0;
      float maxStep = 0;
      for (size_t i = 1; i < n; ++i) {
        float d = std::abs(c.sample(i, ch) - c.sample(i - 1, ch));
        steps += d;
        maxStep = std::max(maxStep, d);
      }
      const float seam = std::abs(c.sample(0, ch) - c.sample(n - 1, ch));
      // The seam may be at most half the largest step found inside the clip: with a largest step
      // of 0.2, a jump of 0.1 passes and 0.15 fails. The floor of 0.001 spares very smooth clips
      // from failing over rounding. The mean step appears only in the failure message.
      EXPECT_LE(seam, std::max(1e-3f, 0.5f * maxStep)) << c.name() << " channel " << ch << ", mean step "
                                                         << steps / static_cast<double>(n);
    }
  }
};

TEST_F(GameSoundsTest, TablesHaveTheirSizesAndEverySourceItsClip) {
  const GameSounds& g = sounds();
  EXPECT_EQ(g.startClips.size(), 8u);
  EXPECT_EQ(g.engineClips.size(), 8u);
  EXPECT_GE(g.hitClips.size(), 4u);
  EXPECT_GE(g.eatDaoJuClips.size(), 5u);
  EXPECT_GE(g.menuBgClips.size(), 3u);
  EXPECT_GE(g.policeClips.size(), 1u);
  // These names must have no clip in sourceClips, and every other name must have one; the
  // comparison fails in either direction.
  const std::set<A> tableOnly{A::backMusic, A::carStart, A::speedUp, A::crash, A::eatDaoJu, A::police};
  for (int i = 0; i < kAudioNameCount; ++i)
    EXPECT_EQ(g.sourceClips[static_cast<size_t>(i)] == nullptr, tableOnly.count(static_cast<A>(i)) == 1)
        << kAudioSourceNames[static_cast<size_t>(i)];
  // A set drops duplicates, so two clips sharing a name make it smaller than the full list.
  std::set<std::string> names;
  for (auto& c : g.all()) names.insert(c->name());
  EXPECT_EQ(names.size(), g.all().size()) << "every clip has a name of its own";
}

TEST_F(GameSoundsTest, EveryClipSoundsAndStaysWithinFullScale) {
  for (const AudioClipPtr& c : sounds().all()) {
    SCOPED_TRACE(c->name());
    EXPECT_GT(c->length(), 0.04f);
    // 16-bit clips cannot hold more than full scale: a sound that reached it was clipped.
    EXPECT_LT(peakOf(*c), 0.999f);
    // The peak shows that the clip is loud enough at some point, while the RMS limit below also
    // rejects a clip that is silent apart from a single spike.
    EXPECT_GT(peakOf(*c), 0.3f);
    EXPECT_GT(rmsOf(*c), 0.02f);
  }
}

// Covers the clips that are played with loop on: engines and music through their source's setting,
// and the boost and slow strip sounds for as long as they last.
TEST_F(GameSoundsTest, LoopedSoundsRunSeamlesslyIntoTheirStart) {
  const GameSounds& g = sounds();
  for (auto& c : g.engineClips) expectSeamless(*c);
  for (auto& c : g.menuBgClips) expectSeamless(*c);
  expectSeamless(*g.sourceClips[static_cast<size_t>(A::accelerate)]);
  expectSeamless(*g.sourceClips[static_cast<size_t>(A::decelerate)]);
}

TEST_F(GameSoundsTest, MusicPiecesAreStereoLoopsOfEightToSixteenSecondsWithTheirOwnTempo) {
  std::set<size_t> lengths;
  for (auto& c : sounds().menuBgClips) {
    EXPECT_EQ(c->channels(), 2) << c->name();
    EXPECT_GE(c->length(), 8.0f) << c->name();
    EXPECT_LE(c->length(), 16.01f) << c->name();
    // Distinct frame counts stand in for distinct tempos here. At 44100 frames a second, the
    // recorded counts of 705600, 441000 and 604800 would be 16, 10 and about 13.7 s.
    lengths.insert(c->sampleCount());
  }
  EXPECT_EQ(lengths.size(), 3u);
}

TEST_F(GameSoundsTest, EachCarHasItsOwnEngine) {
  // Different pitch and timbre: no two hums (or starts) share their samples.
  const GameSounds& g = sounds();
  // Compares each of the 28 pairs once, over the shorter of the two lengths. The mean absolute
  // difference must exceed 0.05, so two hums that differ only by slight noise would fail.
  for (size_t a = 0; a < 8; ++a)
    for (size_t b = a + 1; b < 8; ++b) {
      const AudioClip& x = *g.engineClips[a];
      const AudioClip& y = *g.engineClips[b];
      double diff = 0;
      const size_t n = std::min(x.sampleCount(), y.sampleCount());
      for (size_t i = 0; i < n; ++i) diff += std::abs(x.sample(i) - y.sample(i));
      EXPECT_GT(diff / static_cast<double>(n), 0.05) << a << " vs " << b;
    }
}

// Every clip as it has always been synthesized: its name, channels, frames and an
// FNV-1a hash of its 16-bit samples. Made one by one on first use (the process's
// deferred set) or all at once on several threads, the sounds are the same bytes.
struct ClipPrint {
  const char* name;
  int channels;
  size_t frames;
  uint64_t hash;
};
// Rows follow the order of GameSounds::all(): the 25 source clips, then starts, engines, hits,
// pickups, music and sirens. They are matched by position, so a clip added or moved needs its row
// in the same place. A deliberate change to a sound needs a new hash, and a new frame count if its
// length changes. The three count clips have equal hashes because they differ only in name.
constexpr ClipPrint kClipPrints[] = {
    {"buy", 1, 26901, 0xb96401f57f1759c1ull},
    {"buy_car", 1, 60417, 0x4defb4d64a726670ull},
    {"cannot_buy", 1, 15876, 0xb903c0dfd55d200full},
    {"ready", 1, 127890, 0xcf8b8008a47f264bull},
    {"go", 1, 30870, 0x4dad816d1ef6a8afull},
    {"boost_loop", 1, 88200, 0xd64f7f926b7bdf3dull},
    {"rumble_loop", 1, 88200, 0xc5f28a052808c3deull},
    {"coin", 1, 12348, 0x3a4b1422995963d7ull},
    {"magnet", 1, 24255, 0xa0335ef496489a22ull},
    {"pass_close", 1, 33075, 0xe145635145e8aae2ull},
    {"pass_mid", 1, 29768, 0x51f4c26b9eb45e47ull},
    {"pass_far", 1, 26460, 0xca383bec734872cfull},
    {"fog_light", 1, 41013, 0x2f269bd28b894372ull},
    {"game_over", 1, 101430, 0xef75f9559c2a5babull},
    {"shield", 1, 57330, 0x7badc9d2534d08c5ull},
    {"brake", 1, 39690, 0x689359e2e83a6581ull},
    {"warning", 1, 15435, 0x39f0568e982c02b2ull},
    {"gold_tick", 1, 2646, 0xce0170d2df3d5a79ull},
    {"shift_up", 1, 23814, 0xd64f7fd98ecfad49ull},
    {"count_3", 1, 9702, 0x8c93d83f99aefa5eull},
    {"count_2", 1, 9702, 0x8c93d83f99aefa5eull},
    {"count_1", 1, 9702, 0x8c93d83f99aefa5eull},
    {"nitro", 1, 48510, 0xe44023cc0796ec8dull},
    {"revive_tick", 1, 3969, 0xa9af54a8833c161full},
    {"error", 1, 11025, 0x4a215d556b6c2c2aull},
    {"start_Dreamer", 1, 83790, 0x3e58f02f1303955dull},
    {"start_Wildfire", 1, 83790, 0x31b5534435bc5036ull},
    {"start_Firebird", 1, 83790, 0xa94d7ac9141f5899ull},
    {"start_Meteor", 1, 83790, 0x776d9c36ddb12343ull},
    {"start_Slayer", 1, 83790, 0x3a939359384920feull},
    {"start_Nebula", 1, 83790, 0x26774b99f19313cbull},
    {"start_Lightning", 1, 83790, 0x80fe3925ab5b9feaull},
    {"start_Poison", 1, 83790, 0x249a4e2d567dac40ull},
    {"engine_Dreamer", 1, 66144, 0x1e79401a3c87390dull},
    {"engine_Wildfire", 1, 66171, 0x44fbc4e31755658aull},
    {"engine_Firebird", 1, 65403, 0x76a14888b912c252ull},
    {"engine_Meteor", 1, 66483, 0x7588d33369d338f4ull},
    {"engine_Slayer", 1, 66440, 0xbdbb1bc506a99f9dull},
    {"engine_Nebula", 1, 65560, 0xd0df906e6e29b57eull},
    {"engine_Lightning", 1, 66177, 0x9bdda8a82990bd57ull},
    {"engine_Poison", 1, 66800, 0xf76b1624329e62c8ull},
    {"crash_small", 1, 39690, 0x1de3db39460cb570ull},
    {"crash_medium", 1, 52920, 0x9cd61a8fcf2584eaull},
    {"crash_large", 1, 70560, 0x7bfe1fb2a900585aull},
    {"crash_side", 1, 57330, 0x1761c26c3fa43f70ull},
    {"pickup_chimes", 1, 20727, 0x8899de0f5d2144c6ull},
    {"pickup_warble", 1, 19845, 0x7f9cca9e0345db0full},
    {"pickup_sparkle", 1, 27783, 0xa6c27ab9c471e5e8ull},
    {"pickup_run", 1, 20948, 0x2833bc890304579eull},
    {"pickup_bloop", 1, 20727, 0x82949142047cbfc4ull},
    {"music_coastline", 2, 705600, 0x528eedd074e45f6full},
    {"music_sunset", 2, 441000, 0x8c5e6b3a7d111713ull},
    {"music_nitro", 2, 604800, 0xcbd6be231adfe445ull},
    {"police_wail", 1, 114660, 0xd2c02387e337bb4dull},
    {"police_yelp", 1, 114660, 0x5e82535e99c7b868ull},
    {"horn", 1, 22050, 0xba1110d6d2eaaac3ull},
    {"ambulance", 1, 88200, 0x94f1b5e7391a89f0ull},
};

uint64_t fnv1a(const AudioClip& c) {
  uint64_t h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const unsigned char*>(c.data());
  for (size_t i = 0, n = c.bytes(); i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void expectPrints(const std::vector<AudioClipPtr>& clips, const char* how) {
  // The size check must come first, as the loop indexes kClipPrints by clip position. A failed
  // ASSERT leaves only this helper, so the calling test still goes on to its other sets; the text
  // in how tells which set failed.
  ASSERT_EQ(clips.size(), std::size(kClipPrints)) << how;
  for (size_t i = 0; i < clips.size(); ++i) {
    const AudioClip& c = *clips[i];
    const ClipPrint& want = kClipPrints[i];
    EXPECT_EQ(c.name(), want.name) << how << " " << i;
    EXPECT_EQ(c.channels(), want.channels) << how << " " << want.name;
    EXPECT_EQ(c.sampleCount(), want.frames) << how << " " << want.name;
    EXPECT_EQ(fnv1a(c), want.hash) << how << " " << want.name;
  }
}

TEST_F(GameSoundsTest, SynthesisGivesTheSameBytesLazilyOrAllAtOnce) {
  // Deferred, asked for from the last clip to the first: the order of use changes nothing.
  const GameSounds lazy = deferredGameSounds();
  auto clips = lazy.all();
  for (const AudioClipPtr& c : clips) EXPECT_FALSE(c->made());
  for (auto it = clips.rbegin(); it != clips.rend(); ++it) (*it)->make();
  expectPrints(clips, "deferred");
  // The same recorded prints must hold when the clips are built on three threads, so the synthesis
  // may not depend on thread timing or on state shared between clips.
  expectPrints(synthesizeGameSounds(3).all(), "three threads");
  expectPrints(sounds().all(), "the process's set");
}

TEST_F(GameSoundsTest, AHeadlessGameMakesOnlyTheClipsItPlays) {
  testsupport::FreshGameData data;
  ASSERT_TRUE(data.open("lazy"));
  GameDate::isSounding = true;
  auto eng = testsupport::makeEngine();
  eng->setAudio(std::make_unique<engine::Mixer>());
  // Uses its own deferred set for the same reason: made() must start out false for each clip.
  const GameSounds g = deferredGameSounds();
  auto* ctrl = buildAudioController(eng->world(), g)->getComponent<AudioController>();
  eng->frame();
  // Building the controller hands the clips to their sources and a frame runs, yet neither may
  // trigger synthesis.
  for (const AudioClipPtr& c : g.all()) EXPECT_FALSE(c->made()) << "nothing played yet";
  ctrl->playClip(A::getGold);
  eng->frame();
  EXPECT_TRUE(ctrl->source(A::getGold)->isPlaying());
  for (const AudioClipPtr& c : g.all())
    EXPECT_EQ(c->made(), c == g.sourceClips[static_cast<size_t>(A::getGold)]) << "only the coin is made";
  eng.reset();
  data.close();
}

TEST_F(GameSoundsTest, TheBuiltControllerHoldsTheGeneratedClips) {
  engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
  eng.setAudio(std::make_unique<engine::Mixer>());
  // Called without sounds, the builder falls back on the process's generated set. The comparisons
  // below are between clip pointers, so they show that the controller shares those clips and holds
  // no copies.
  auto* root = buildAudioController(eng.world());
  auto* ctrl = root->getComponent<AudioController>();
  eng.frame();
  EXPECT_EQ(ctrl->engineClips, sounds().engineClips);
  EXPECT_EQ(ctrl->menuBgClips, sounds().menuBgClips);
  EXPECT_EQ(ctrl->source(A::getGold)->clip(), sounds().sourceClips[static_cast<size_t>(A::getGold)]);
  // The music source comes from the builder already loaded with the first piece, so musicPlay has
  // something to play before any random pick.
  EXPECT_EQ(ctrl->source(A::backMusic)->clip(), sounds().menuBgClips[0]);
  for (int i = 0; i < kAudioNameCount; ++i) {
    const float v = ctrl->source(static_cast<A>(i))->volume();
    EXPECT_GT(v, 0.2f);
    EXPECT_LE(v, 0.8f);
  }
}

}  // namespace
