/*
 * Sends one input down two paths: as a whole submission body, whose recording is scanned if the
 * body is accepted, and as a bare recording. Acceptance and refusal each have their own rules,
 * checked through require, so a wrong answer shows up as well as a crash. Nothing here keeps state
 * between calls.
 */
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/board/board_fuzz_targets.h"
#include "fuzz/fuzz_targets.h"
#include "server/board/submission.h"
#include "server/board/text_codec.h"
#include "server/verify/recording_scan.h"

namespace fuzz {

namespace {

void scan(std::string_view bytes) {
  verify::Scan s = verify::scanRecording(bytes);
  if (!s.run) {
    require(!s.why.empty(), "a refused recording says why");
    return;
  }
  require(s.run->seconds <= verify::kMaxPlaySeconds, "no recording past three hours is let through");
  // What was accepted reads back the same once written again (the writer writes the newest format).
  if (s.run->version != replay::kVersion) return;
  std::string why;
  auto again = replay::decode(replay::encode(*s.run), replay::kVersion, why);
  require(again.has_value(), "an accepted recording encodes to one that decodes");
  // Dereferencing again relies on the check above having stopped an empty result.
  require(again->frameCount == s.run->frameCount && again->stream == s.run->stream && again->score == s.run->score,
          "an accepted recording survives its own encoding");
}

}  // namespace

int boardRun(const uint8_t* data, size_t size) {
  // Null must end the call before the view is built, since both paths read through it.
  if (!data) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // 2027-01-04, any fixed day: the parse must not depend on the clock.
  auto parsed = board::parseSubmission(in, 20822);
  if (auto* s = std::get_if<board::Submission>(&parsed)) {
    require(s->recording.size() <= board::kMaxRecordingBytes, "no recording over 1 MiB is accepted");
    require(board::base64Decode(board::base64Encode(s->recording)) == s->recording, "base64 round-trips");
    scan(s->recording);
  } else {
    const auto& e = std::get<board::ApiError>(parsed);
    require(e.status == 400 || e.status == 413, "a refused body is the client's fault");
    require(!e.code.empty(), "a refusal has a code");
  }
  // Runs even when the body was refused, so inputs reach the scanner without first forming valid
  // JSON and base64.
  scan(in);
  return 0;
}

}  // namespace fuzz
