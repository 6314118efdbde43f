#include "server/verify/recording_scan.h"

namespace verify {

Scan scanRecording(std::string_view bytes) {
  Scan s;
  std::string why;
  auto run = replay::decode(bytes, replay::kVersion, why);
  if (!run) {
    s.why = why;
    return s;
  }
  if (!(run->seconds >= 0.0) || run->seconds > kMaxPlaySeconds) {
    s.tooLong = true;
    s.why = "more than three hours of play";
    return s;
  }
  // A window's frames come at up to a few hundred a second: more frames than that for
  // the recorded time is no run a phone played.
  if (run->frameCount > kMaxFramesPerSecond * (run->seconds + 60.0)) {
    s.tooLong = true;
    s.why = "more frames than its play time holds";
    return s;
  }
  s.run = std::move(run);
  return s;
}

}  // namespace verify
