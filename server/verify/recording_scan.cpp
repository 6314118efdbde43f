#include "server/verify/recording_scan.h"

namespace verify {

Scan scanRecording(std::string_view bytes) {
  Scan s;
  // The bytes come without the format version the save keeps beside them: the newest
  // format first, then the older ones this game still plays.
  std::string why;
  std::optional<replay::RunRecording> run;
  for (int v = replay::kVersion; v >= replay::kFirstVersion && !run; --v) {
    std::string whyThis;
    run = replay::decode(bytes, v, whyThis);
    if (v == replay::kVersion) why = whyThis;
  }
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
