// The stored form of a run recording: the header and the frame stream's codec.
#include "game/replay/run_recording.h"

#include <algorithm>
#include <cstring>

namespace replay {

namespace {

constexpr char kMagic[4] = {'H', 'W', 'R', 'N'};
constexpr uint64_t kMaxHistory = 64;

void putSaved(std::string& out, const GameDate::Snapshot& s) {
  putSigned(out, s.EquippedCar);
  uint8_t locks = 0;
  for (int i = 0; i < GameDate::CarCount; ++i) locks |= static_cast<uint8_t>(s.carLocks[i] ? 1u << i : 0u);
  out.push_back(static_cast<char>(locks));
  for (int v : {s.goldAmounts, s.bestScore, s.CameraMode, s.wudengCount, s.protectCount, s.repairCount,
                s.watchAdsCountHasDoneCurrentCar, s.adsCount, s.pendingVideoCar})
    putSigned(out, v);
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

int readInt(Reader& r) { return static_cast<int>(r.signedVarint()); }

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
  putText(out, "");  // room for later fields
  putVarint(out, run.stream.size());
  out.append(run.stream);
  return out;
}

std::optional<RunRecording> decode(std::string_view bytes, int version, std::string& why) {
  if (version != kVersion) {
    why = "recording format " + std::to_string(version) + " is not known to this game (it reads " + std::to_string(kVersion) + ")";
    return std::nullopt;
  }
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    why = "not a run recording";
    return std::nullopt;
  }
  Reader r(bytes.substr(4));
  RunRecording run;
  RunStart& s = run.start;
  s.seed = static_cast<int32_t>(r.signedVarint());
  s.draws = r.varint();
  s.realTime = r.f64();
  s.scaledTime = r.f64();
  s.accumulator = r.f64();
  s.timeScale = r.f32();
  s.delta = r.f32();
  s.unscaledDelta = r.f32();
  s.smoothDelta = r.f32();
  s.frames = r.signedVarint();
  s.clockTicks = r.signedVarint();
  const bool savedOk = readSaved(r, s.saved) && s.statics.read(r) && s.looks.read(r);
  run.score = readInt(r);
  run.car = std::string(r.text());
  const uint64_t runFrame = r.varint();
  const uint64_t frameCount = r.varint();
  run.runFrame = static_cast<uint32_t>(std::min<uint64_t>(runFrame, UINT32_MAX));
  run.frameCount = static_cast<uint32_t>(std::min<uint64_t>(frameCount, UINT32_MAX));
  run.seconds = r.f64();
  r.text();
  const uint64_t n = r.varint();
  const size_t at = r.position();
  if (!r.ok() || !savedOk || frameCount > UINT32_MAX || runFrame >= frameCount || n != bytes.size() - 4 - at) {
    why = "the recording is damaged or cut short";
    return std::nullopt;
  }
  run.stream.assign(bytes.substr(4 + at));
  // Every frame must read: a damaged stream is refused before it is shown.
  engine::InputState scratch;
  Frame f;
  f.input = &scratch;
  FrameCursor cursor(run.stream, s.clockTicks);
  // Never past the header's count: an idle run of 2^60 frames must not be walked to its end.
  uint64_t frames = 0;
  while (frames <= run.frameCount && cursor.next(f)) ++frames;
  if (!cursor.ok() || frames != run.frameCount) {
    why = "the recording's frames are damaged";
    return std::nullopt;
  }
  return run;
}

bool FrameCursor::next(Frame& f) {
  f.answers.clear();
  f.buttons.clear();
  f.clock.clear();
  f.check.reset();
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
          seconds_ = r_.f64();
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
      case Item::Clock:
        lastClock_ += r_.signedVarint();
        f.clock.push_back(lastClock_);
        break;
      case Item::Check:
        f.check = r_.u32();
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
