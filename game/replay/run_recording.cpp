// The stored form of a run recording: the header and the frame stream's codec.
#include "game/replay/run_recording.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/time.h"

namespace replay {

namespace {

// Turns a session recording into one string of bytes and back. The header is written field by
// field with no tags, so writer and reader must keep the same order and number types. The frame
// stream goes last and is copied in as it stands; decoding first walks it whole with a cursor and
// refuses it unless it reads to the end and yields the stored frame count. The cursor carries
// frame time, clock and idle count from one frame to the next, so frames can only be read in order
// from the start.
constexpr char kMagic[4] = {'H', 'W', 'R', 'N'};
// Bounds the list length read from the bytes, so a damaged count is refused before the loop
// starts.
constexpr uint64_t kMaxHistory = 64;

// What a header may hold; anything else is damage. The limits are far beyond any session
// and keep a replay's start to a moment: the generator is wound forward by its draws, the
// loop catches up its fixed steps from the accumulator, and each frame runs its time's
// steps at the time scale.
constexpr uint64_t kMaxDraws = uint64_t{1} << 26;   // about a third of a second to wind
constexpr double kMaxClockSeconds = 1.0e9;          // about 31 years of play
constexpr double kMaxTimeScale = 16.0;              // the game itself uses 0 and 1
constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31, the last date-time

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Mirrored by readSaved: a value added, dropped or moved here must change there too, or what
// follows is read from the wrong place.
void putSaved(std::string& out, const GameDate::Snapshot& s) {
  putSigned(out, s.EquippedCar);
  uint8_t locks = 0;
  for (int i = 0; i < GameDate::CarCount; ++i) locks |= static_cast<uint8_t>(s.carLocks[i] ? 1u << i : 0u);
  out.push_back(static_cast<char>(locks));
  for (int v : {s.goldAmounts, s.bestScore, s.CameraMode, s.wudengCount, s.protectCount, s.repairCount,
                s.watchAdsCountHasDoneCurrentCar, s.adsCount, s.pendingVideoCar})
    putSigned(out, v);
  // Bit numbers follow the list order: with only isMusicing and isVibrate set, bits 0 and 2 give
  // 5. Nine flags do not fit one byte, hence the varint.
  uint64_t flags = 0;
  int bit = 0;
  for (bool f : {s.isMusicing, s.isSounding, s.isVibrate, s.isAccMode, s.WhetherHasRateApp, s.whetherShowDialogeIfLoadFailed,
                 s.whetherAddFreeUnlockCount, s.whetherReAlive, s.rateRewardOwed}) {
    if (f) flags |= uint64_t{1} << bit;
    ++bit;
  }
  putVarint(out, flags);
  putText(out, s.EquippedCarName);
  putVarint(out, s.scoreHistroy.size());
  for (const auto& e : s.scoreHistroy) {
    putSigned(out, e.Score);
    putText(out, e.CarName);
  }
}

// A stored int: one that does not fit is damage, never a wrapped value.
int readInt(Reader& r) { return static_cast<int>(r.signedIn(INT_MIN, INT_MAX)); }

bool readSaved(Reader& r, GameDate::Snapshot& s) {
  s.EquippedCar = readInt(r);
  const uint8_t locks = r.byte();
  for (int i = 0; i < GameDate::CarCount; ++i) s.carLocks[i] = (locks >> i) & 1u;
  for (int* v : {&s.goldAmounts, &s.bestScore, &s.CameraMode, &s.wudengCount, &s.protectCount, &s.repairCount,
                 &s.watchAdsCountHasDoneCurrentCar, &s.adsCount, &s.pendingVideoCar})
    *v = readInt(r);
  const uint64_t flags = r.varint();
  int bit = 0;
  for (bool* f : {&s.isMusicing, &s.isSounding, &s.isVibrate, &s.isAccMode, &s.WhetherHasRateApp, &s.whetherShowDialogeIfLoadFailed,
                  &s.whetherAddFreeUnlockCount, &s.whetherReAlive, &s.rateRewardOwed})
    *f = (flags >> bit++) & 1u;
  s.EquippedCarName = std::string(r.text());
  // The count is checked before it is used; the loop also stops as soon as an entry cannot be
  // read.
  const uint64_t n = r.varint();
  if (!r.ok() || n > kMaxHistory) return false;
  s.scoreHistroy.clear();
  for (uint64_t i = 0; i < n && r.ok(); ++i) {
    Paiming p;
    p.Score = readInt(r);
    p.CarName = std::string(r.text());
    s.scoreHistroy.push_back(std::move(p));
  }
  return r.ok();
}

}  // namespace

std::string encode(const RunRecording& run) {
  std::string out(kMagic, 4);
  const RunStart& s = run.start;
  putSigned(out, s.seed);
  putVarint(out, s.draws);
  putDouble(out, s.realTime);
  putDouble(out, s.scaledTime);
  putDouble(out, s.accumulator);
  putFloat(out, s.timeScale);
  putFloat(out, s.delta);
  putFloat(out, s.unscaledDelta);
  putFloat(out, s.smoothDelta);
  putSigned(out, s.frames);
  putSigned(out, s.clockTicks);
  putSaved(out, s.saved);
  s.statics.write(out);
  s.looks.write(out);
  putSigned(out, run.score);
  putText(out, run.car);
  putVarint(out, run.runFrame);
  putVarint(out, run.frameCount);
  putDouble(out, run.seconds);
  // Room for later fields: the control settings when any differs from its default.
  putText(out, ControlSettings::encode(s.saved.controls));
  putVarint(out, run.stream.size());
  out.append(run.stream);
  return out;
}

HeaderRead readHeader(std::string_view bytes, size_t wholeSize, int64_t version, RunRecording& run, std::string& why) {
  if (version < kFirstVersion || version > kVersion) {
    why = "recording format " + std::to_string(version) + " is not known to this game (it reads " + std::to_string(kFirstVersion) +
          " to " + std::to_string(kVersion) + ")";
    return HeaderRead::Damaged;
  }
  if (wholeSize > kMaxRecordingBytes) {
    why = "the recording is larger than any this game writes (" + std::to_string(wholeSize) + " bytes)";
    return HeaderRead::Damaged;
  }
  const bool cut = bytes.size() < wholeSize;
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    why = "not a run recording";
    return bytes.size() < 4 && cut ? HeaderRead::NeedMore : HeaderRead::Damaged;
  }
  Reader r(bytes.substr(4));
  run = RunRecording{};
  run.version = static_cast<int>(version);
  RunStart& s = run.start;
  s.seed = static_cast<int32_t>(r.signedIn(INT32_MIN, INT32_MAX));
  s.draws = r.varint();
  s.realTime = r.f64();
  s.scaledTime = r.f64();
  s.accumulator = r.f64();
  s.timeScale = r.f32();
  s.delta = r.f32();
  s.unscaledDelta = r.f32();
  s.smoothDelta = r.f32();
  s.frames = r.signedIn(0, INT64_MAX);
  s.clockTicks = r.signedIn(0, kMaxTicks);
  constexpr double step = engine::Time::kFixedDeltaTime, maxDelta = engine::Time::kMaxDeltaTime * kMaxTimeScale;
  if (s.draws > kMaxDraws || !within(s.realTime, 0.0, kMaxClockSeconds) || !within(s.scaledTime, 0.0, kMaxClockSeconds) ||
      !within(s.accumulator, -step, step) || !within(s.timeScale, 0.0, kMaxTimeScale) || !within(s.delta, 0.0, maxDelta) ||
      !within(s.unscaledDelta, 0.0, engine::Time::kMaxDeltaTime) || !within(s.smoothDelta, 0.0, maxDelta))
    r.fail();
  const bool savedOk = r.ok() && readSaved(r, s.saved) && s.statics.read(r) && s.looks.read(r);
  run.score = readInt(r);
  run.car = std::string(r.text());
  const uint64_t runFrame = r.varint();
  const uint64_t frameCount = r.varint();
  run.runFrame = static_cast<uint32_t>(std::min<uint64_t>(runFrame, UINT32_MAX));
  run.frameCount = static_cast<uint32_t>(std::min<uint64_t>(frameCount, UINT32_MAX));
  run.seconds = r.f64();
  if (!within(run.seconds, 0.0, kMaxClockSeconds)) r.fail();
  const bool controlsOk = ControlSettings::decode(r.text(), s.saved.controls);
  const uint64_t n = r.varint();
  const size_t at = r.position();
  if ((!r.ok() || !savedOk) && cut) {
    // Maybe only cut where the caller stopped reading: the whole recording tells.
    why = "the recording is damaged or cut short";
    return HeaderRead::NeedMore;
  }
  if (!r.ok() || !savedOk || !controlsOk || frameCount > UINT32_MAX || runFrame >= frameCount || wholeSize < 4 + at ||
      n != wholeSize - 4 - at) {
    why = "the recording is damaged or cut short";
    return HeaderRead::Damaged;
  }
  run.streamOffset = 4 + at;
  return HeaderRead::Ok;
}

std::optional<RunRecording> decode(std::string_view bytes, int64_t version, std::string& why) {
  RunRecording run;
  const HeaderRead h = readHeader(bytes, bytes.size(), version, run, why);
  if (h != HeaderRead::Ok) {
    if (h == HeaderRead::NeedMore) why = "the recording is damaged or cut short";
    return std::nullopt;
  }
  run.stream.assign(bytes.substr(run.streamOffset));
  // Every frame must read, and a checksum must come at every point the recorder sets one:
  // a damaged stream is refused before it is shown, and no stored run can play on for
  // long without being checked against the race.
  engine::InputState scratch;
  Frame f;
  f.input = &scratch;
  FrameCursor cursor(run.stream, run.start.clockTicks, run.version);
  uint32_t frames = 0;
  double runSeconds = 0.0, nextCheck = kChecksumSeconds;
  uint64_t sinceCheck = 0;
  bool checksOk = true;
  while (checksOk && cursor.next(f)) {
    if (frames++ == 0) continue;  // the recorder starts counting run time after the first frame
    runSeconds += f.seconds;
    const bool due = runSeconds + 1e-9 >= nextCheck;
    if (due != f.check.has_value() || ++sinceCheck > kMaxFramesPerCheck) checksOk = false;
    if (f.check) {
      nextCheck += kChecksumSeconds;
      sinceCheck = 0;
    }
  }
  if (!checksOk) {
    why = "the recording's checksums are missing or out of place";
    return std::nullopt;
  }
  if (!cursor.ok() || frames != run.frameCount) {
    why = cursor.badFrameTime() ? "the recording holds a frame time that is negative, not a number or out of range" : "the recording's frames are damaged";
    return std::nullopt;
  }
  return run;
}

bool FrameCursor::next(Frame& f) {
  f.answers.clear();
  f.buttons.clear();
  f.clock.clear();
  f.check.reset();
  f.draws = 0;
  if (idleLeft_ > 0) {
    --idleLeft_;
    f.seconds = seconds_;
    return true;
  }
  if (r_.atEnd() || bad_) return false;
  engine::InputState& in = *f.input;
  bool firstItem = true;
  for (;;) {
    const uint8_t item = r_.byte();
    if (!r_.ok()) return false;
    if (item >= kStepFirst && item <= kStepLast) {
      // A whole frame in one byte, never inside another frame's items.
      if (!firstItem || tenths_ < 0) { bad_ = true; return false; }
      tenths_ += static_cast<int64_t>(item) - kStepZero;
      if (tenths_ < 0) { bad_ = true; return false; }
      seconds_ = static_cast<double>(tenths_) / 10000.0;
      f.seconds = seconds_;
      return true;
    }
    firstItem = false;
    switch (static_cast<Item>(item)) {
      case Item::Idle: {
        const uint64_t n = r_.varint();
        if (n == 0) { bad_ = true; return false; }
        idleLeft_ = n - 1;
        f.seconds = seconds_;
        return r_.ok();
      }
      case Item::Time:
        if (r_.byte() == 0) {
          tenths_ = static_cast<int64_t>(std::min<uint64_t>(r_.varint(), INT32_MAX));
          seconds_ = static_cast<double>(tenths_) / 10000.0;
        } else {
          tenths_ = -1;
          seconds_ = r_.f64Any();
          // The recorder keeps the frame times it measured: never negative, never more than
          // the whole tenths of a millisecond can say, never a NaN or an infinity.
          if (r_.ok() && !(seconds_ >= 0.0 && seconds_ <= kMaxFrameSeconds)) {
            badTime_ = bad_ = true;
            return false;
          }
        }
        break;
      case Item::Key: {
        const int code = static_cast<int>(r_.varint());
        in.setKey(code, r_.byte() != 0);
        break;
      }
      case Item::Touch: {
        const int id = r_.byte();
        const float x = r_.f32(), y = r_.f32();
        in.touchDown(id, engine::Vec2(x, y));
        break;
      }
      case Item::Untouch:
        in.touchUp(r_.byte());
        break;
      case Item::Tilt: {
        const float x = r_.f32(), y = r_.f32(), z = r_.f32();
        in.acceleration = engine::Vec3(x, y, z);
        break;
      }
      case Item::Pad: {
        in.padConnected = r_.byte() != 0;
        uint64_t buttons = 0;
        if (in.padConnected) {
          buttons = r_.varint();
          for (auto& a : in.padAxes) a = r_.f32();
        } else {
          in.padAxes.fill(0.0f);
        }
        for (size_t b = 0; b < in.padButtons.size(); ++b) {
          const bool down = (buttons >> b) & 1u;
          if (down && !in.padButtons.test(b)) in.padPressed.set(b);
          in.padButtons.set(b, down);
        }
        break;
      }
      case Item::Screen:
        in.screenWidth = static_cast<int>(r_.varint());
        in.screenHeight = static_cast<int>(r_.varint());
        break;
      case Item::Focus:
        in.focused = r_.byte() != 0;
        break;
      case Item::Host: {
        Frame::HostAnswer a;
        a.method = std::string(r_.text());
        a.arg = std::string(r_.text());
        f.answers.push_back(std::move(a));
        break;
      }
      case Item::Button: {
        Frame::ButtonPress b;
        b.verb = r_.byte();
        b.name = std::string(r_.text());
        if (b.verb > 2) bad_ = true;
        f.buttons.push_back(std::move(b));
        break;
      }
      case Item::Clock: {
        int64_t next = 0;
        if (__builtin_add_overflow(lastClock_, r_.signedVarint(), &next) || next < 0 || next > kMaxTicks) {
          bad_ = true;
          return false;
        }
        lastClock_ = next;
        f.clock.push_back(lastClock_);
        break;
      }
      case Item::Check:
        f.check = r_.u32();
        break;
      case Item::Draws:
        if (version_ < 3) { bad_ = true; return false; }
        f.draws += r_.varint();
        // The replayer winds the generator by them before the frame: far more than a frame
        // of the bot ever takes would hold the replay there.
        if (f.draws > kMaxFrameDraws) { bad_ = true; return false; }
        break;
      case Item::End:
        f.seconds = seconds_;
        return r_.ok();
      default:
        bad_ = true;
        return false;
    }
    if (!r_.ok() || bad_) return false;
  }
}

}  // namespace replay
