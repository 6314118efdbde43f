#include <cmath>
#include <string_view>

#include "engine/core/time.h"
#include "fuzz/fuzz_targets.h"
#include "game/replay/run_recording.h"

namespace fuzz {

// A stored run's bytes: whatever the reader accepts is a recording a replay can start from
// at once and play frame by frame (no value that would spin the loop, wind the generator
// for ages or feed a NaN to the race), and its header reads the same from the first bytes.
int runRecording(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto run = replay::decode(bytes, replay::kVersion, why);
  replay::RunRecording head;
  const auto h = replay::readHeader(bytes.substr(0, size / 2), size, replay::kVersion, head, why);
  if (!run) return 0;
  require(h != replay::HeaderRead::Damaged, "a whole recording's first half was called damaged");
  if (h == replay::HeaderRead::Ok) require(head.score == run->score && head.frameCount == run->frameCount, "the header read two ways");
  const replay::RunStart& s = run->start;
  require(std::isfinite(s.accumulator) && std::fabs(s.accumulator) <= engine::Time::kFixedDeltaTime, "accumulator out of range");
  require(std::isfinite(s.timeScale) && s.timeScale >= 0.0f && s.timeScale <= 16.0f, "time scale out of range");
  require(s.draws <= (uint64_t{1} << 26), "the generator wound too far");
  require(std::isfinite(s.realTime) && std::isfinite(s.scaledTime) && s.realTime >= 0.0, "a clock out of range");
  require(run->runFrame < run->frameCount, "the run begins past the session's end");
  engine::InputState in;
  replay::Frame f;
  f.input = &in;
  replay::FrameCursor cursor(run->stream, s.clockTicks);
  uint32_t frames = 0;
  while (cursor.next(f)) {
    require(std::isfinite(f.seconds) && f.seconds >= 0.0 && f.seconds <= replay::kMaxFrameSeconds, "a frame time out of range");
    require(f.draws <= replay::kMaxFrameDraws, "a frame winds the generator too far");
    ++frames;
  }
  require(cursor.ok() && frames == run->frameCount, "an accepted stream does not read to its frame count");
  return 0;
}

}  // namespace fuzz
