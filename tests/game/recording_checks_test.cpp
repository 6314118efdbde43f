// A stored recording is read only when every value in it is one the recorder can write: a
// header value out of range (a NaN, an infinity, a clock or a count no session reaches)
// would make a replay spin for ever; a frame time that is negative or not a number would
// be played; frames without their checksums could play for hours unchecked. Each is
// refused as damage, with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/replay/run_recording.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A one-frame session: valid as it stands.
replay::RunRecording oneFrame() {
  replay::RunRecording r;
  r.score = 18;
  r.frameCount = 1;
  r.stream.push_back(static_cast<char>(replay::Item::End));
  return r;
}

TEST(RecordingHeader, ValuesOutOfRangeAreDamage) {
  struct Case {
    const char* name;
    std::function<void(replay::RunRecording&)> set;
    bool read;
  };
  const Case cases[] = {
      {"as recorded", [](auto&) {}, true},
      {"accumulator 0.019", [](auto& r) { r.start.accumulator = 0.019; }, true},
      {"accumulator 1e300", [](auto& r) { r.start.accumulator = 1e300; }, false},
      {"accumulator NaN", [](auto& r) { r.start.accumulator = kNaN; }, false},
      {"time scale 0", [](auto& r) { r.start.timeScale = 0.0f; }, true},
      {"time scale 1e30", [](auto& r) { r.start.timeScale = 1e30f; }, false},
      {"time scale inf", [](auto& r) { r.start.timeScale = static_cast<float>(kInf); }, false},
      {"time scale -1", [](auto& r) { r.start.timeScale = -1.0f; }, false},
      {"draws 100000", [](auto& r) { r.start.draws = 100000; }, true},
      {"draws 2^63", [](auto& r) { r.start.draws = uint64_t{1} << 63; }, false},
      {"real time NaN", [](auto& r) { r.start.realTime = kNaN; }, false},
      {"real time -1", [](auto& r) { r.start.realTime = -1.0; }, false},
      {"real time 1e300", [](auto& r) { r.start.realTime = 1e300; }, false},
      {"scaled time inf", [](auto& r) { r.start.scaledTime = kInf; }, false},
      {"delta -0.5", [](auto& r) { r.start.delta = -0.5f; }, false},
      {"unscaled delta 1", [](auto& r) { r.start.unscaledDelta = 1.0f; }, false},
      {"smooth delta NaN", [](auto& r) { r.start.smoothDelta = static_cast<float>(kNaN); }, false},
      {"frames -1", [](auto& r) { r.start.frames = -1; }, false},
      {"clock before year 1", [](auto& r) { r.start.clockTicks = -1; }, false},
      {"clock after year 9999", [](auto& r) { r.start.clockTicks = 3155378976000000000; }, false},
      {"run seconds NaN", [](auto& r) { r.seconds = kNaN; }, false},
      {"a static's speed inf", [](auto& r) { r.start.statics.carSpeed = static_cast<float>(kInf); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replay::RunRecording r = oneFrame();
    c.set(r);
    std::string why;
    const std::string bytes = replay::encode(r);
    EXPECT_EQ(replay::decode(bytes, replay::kVersion, why).has_value(), c.read) << why;
    // The header alone says the same from the first bytes.
    replay::RunRecording head;
    const auto h = replay::readHeader(bytes, bytes.size(), replay::kVersion, head, why);
    EXPECT_EQ(h == replay::HeaderRead::Ok, c.read);
  }
}

TEST(RecordingHeader, FormatVersionsAreReadWhole) {
  const std::string bytes = replay::encode(oneFrame());
  struct Case { int64_t version; bool read; };
  const Case cases[] = {{replay::kVersion, true}, {replay::kVersion + (int64_t{1} << 32), false}, {-replay::kVersion, false}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(replay::decode(bytes, c.version, why).has_value(), c.read) << c.version << ": " << why;
    if (!c.read) {
      EXPECT_NE(why.find(std::to_string(c.version)), std::string::npos) << why;
    }
  }
}

// A recording's first bytes are enough to list it; cut inside its header, the caller is
// told to read more; one over the cap is refused by its size alone.
TEST(RecordingHeader, HeaderReadsFromTheFirstBytes) {
  const std::string bytes = replay::encode(oneFrame());
  replay::RunRecording head;
  std::string why;
  EXPECT_EQ(replay::readHeader(bytes.substr(0, bytes.size() - 1), bytes.size(), replay::kVersion, head, why), replay::HeaderRead::Ok);
  EXPECT_EQ(head.score, 18);
  EXPECT_EQ(replay::readHeader(bytes.substr(0, 20), bytes.size(), replay::kVersion, head, why), replay::HeaderRead::NeedMore);
  EXPECT_EQ(replay::readHeader(bytes.substr(0, 20), replay::kMaxRecordingBytes + 1, replay::kVersion, head, why),
            replay::HeaderRead::Damaged);
  EXPECT_NE(why.find("larger"), std::string::npos) << why;
}

// Frames of one frame time, stored as a double, with checksums where the recorder sets
// them: all of them, none, or all but the one numbered `skipCheck` (from 0).
struct Stream {
  std::string bytes;
  uint32_t frames = 0;
};

Stream framesOf(double seconds, uint32_t count, bool checks = true, int skipCheck = -1) {
  Stream s;
  double run = 0.0, next = replay::kChecksumSeconds;
  int checkNumber = 0;
  for (uint32_t i = 0; i < count; ++i) {
    bool due = false, skipped = false;
    if (i > 0) {
      run += seconds;
      due = run + 1e-9 >= next;
      if (due) next += replay::kChecksumSeconds;
      if (due) skipped = checkNumber++ == skipCheck;
    }
    if (i == 0) {
      s.bytes.push_back(static_cast<char>(replay::Item::Time));
      s.bytes.push_back(1);
      replay::putDouble(s.bytes, seconds);
    }
    const bool check = due && checks && !skipped;
    if (check) {
      s.bytes.push_back(static_cast<char>(replay::Item::Check));
      s.bytes.append(4, '\0');
    }
    if (i == 0 || check) {
      s.bytes.push_back(static_cast<char>(replay::Item::End));
    } else {
      s.bytes.push_back(static_cast<char>(replay::Item::Idle));
      replay::putVarint(s.bytes, 1);
    }
  }
  s.frames = count;
  return s;
}

TEST(RecordingFrames, FrameTimesAndChecksumsMustBeTheRecorders) {
  Stream idle;  // 2^31 idle frames at 1/60 s and no checksum: hours of play, never checked
  idle.bytes.push_back(static_cast<char>(replay::Item::End));
  idle.bytes.push_back(static_cast<char>(replay::Item::Idle));
  replay::putVarint(idle.bytes, uint64_t{1} << 31);
  idle.frames = (1u << 31) + 1;
  struct Case {
    const char* name;
    Stream stream;
    const char* refusal;  // part of the reason; null: read
  };
  const Case cases[] = {
      {"a second and a half at 60 a second", framesOf(1.0 / 60.0, 90), nullptr},
      {"half-second frames", framesOf(0.5, 7), nullptr},
      {"the longest frame time", framesOf(replay::kMaxFrameSeconds, 3), nullptr},
      {"a negative frame time", framesOf(-0.016, 3), "frame time"},
      {"a NaN frame time", framesOf(kNaN, 3), "frame time"},
      {"an infinite frame time", framesOf(kInf, 3), "frame time"},
      {"a minus infinite frame time", framesOf(-kInf, 3), "frame time"},
      {"a 1e300 frame time", framesOf(1e300, 3), "frame time"},
      {"no checksums at all", framesOf(1.0 / 60.0, 200, false), "checksums"},
      {"one checksum missing", framesOf(1.0 / 60.0, 200, true, 1), "checksums"},
      {"2^31 idle frames unchecked", idle, "checksums"},
      {"frames that take no time", framesOf(0.0, static_cast<uint32_t>(replay::kMaxFramesPerCheck) + 2), "checksums"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replay::RunRecording r = oneFrame();
    r.stream = c.stream.bytes;
    r.frameCount = c.stream.frames;
    std::string why;
    auto back = replay::decode(replay::encode(r), replay::kVersion, why);
    if (!c.refusal) {
      EXPECT_TRUE(back) << why;
    } else {
      EXPECT_FALSE(back);
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
}

// The draws the bot took in a frame are wound on before it plays: a count no frame takes
// (or one that wraps) is damage, never a replay held for hours.
TEST(RecordingFrames, DrawsPerFrameStayWithinAFramesWorth) {
  struct Case { std::vector<uint64_t> draws; bool read; };
  const Case cases[] = {{{3}, true},
                        {{replay::kMaxFrameDraws}, true},
                        {{replay::kMaxFrameDraws, 1}, false},
                        {{uint64_t{1} << 63}, false},
                        {{UINT64_MAX, 2}, false}};
  for (const Case& c : cases) {
    replay::RunRecording r = oneFrame();
    r.stream.clear();
    for (uint64_t n : c.draws) {
      r.stream.push_back(static_cast<char>(replay::Item::Draws));
      replay::putVarint(r.stream, n);
    }
    r.stream.push_back(static_cast<char>(replay::Item::End));
    std::string why;
    EXPECT_EQ(replay::decode(replay::encode(r), replay::kVersion, why).has_value(), c.read) << c.draws[0] << ": " << why;
  }
}

// A date-time reading past the range a date can have (or one that wraps) is damage.
TEST(RecordingFrames, ClockReadingsStayWithinTheDateRange) {
  struct Case { int64_t start; std::vector<int64_t> steps; bool read; };
  const Case cases[] = {{1000, {5, -3}, true},
                        {1000, {-1001}, false},
                        {3155378975999999990, {100}, false},
                        {1, {INT64_MAX, INT64_MAX}, false}};
  for (const Case& c : cases) {
    replay::RunRecording r = oneFrame();
    r.start.clockTicks = c.start;
    r.stream.clear();
    for (int64_t step : c.steps) {
      r.stream.push_back(static_cast<char>(replay::Item::Clock));
      replay::putSigned(r.stream, step);
    }
    r.stream.push_back(static_cast<char>(replay::Item::End));
    std::string why;
    EXPECT_EQ(replay::decode(replay::encode(r), replay::kVersion, why).has_value(), c.read) << c.start << ": " << why;
  }
}

}  // namespace
