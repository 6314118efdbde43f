/*
 * Turns an upload's JSON body into a Submission, or into an ApiError for the first fault found.
 * Cheap checks come first: the body's size before parsing, the small fields before the recording
 * is decoded. Two local helpers fetch a field by key and refuse a missing or wrongly typed one;
 * unknown keys are ignored.
 */
#include "server/board/submission.h"

#include <nlohmann/json.hpp>

#include "server/board/boards.h"
#include "server/board/text_codec.h"

namespace board {

namespace {

ApiError bad(std::string code, std::string message) { return ApiError{400, std::move(code), std::move(message)}; }

}  // namespace

std::variant<Submission, ApiError> parseSubmission(std::string_view body, int64_t today) {
  if (body.size() > kMaxBodyBytes) return ApiError{413, "body_too_large", "a request body is at most 2 MiB"};
  // With exceptions off, malformed JSON comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return bad("bad_json", "the body is not a JSON object");
  Submission s;
  const auto text = [&](const char* key, std::string& out) -> bool {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  const auto count = [&](const char* key, int64_t& out) -> bool {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // Compared while unsigned: 2^63 cast to int64_t first would turn negative. Negative numbers
    // take the signed path below, and 5.0 is no integer here.
    if (it->is_number_unsigned()) {
      if (it->get<uint64_t>() > static_cast<uint64_t>(kMaxClaim)) return false;
      out = static_cast<int64_t>(it->get<uint64_t>());
      return true;
    }
    out = it->get<int64_t>();
    return out >= 0 && out <= kMaxClaim;
  };
  if (!text("board", s.board)) return bad("bad_board", "\"board\" must be a text");
  auto b = parseBoard(s.board);
  if (!b) return bad("bad_board", "no such board (classic, or daily-YYYY-MM-DD)");
  // One day of grace for a clock ahead of the board's.
  if (b->daily && b->dayNumber > today + 1) return bad("bad_board", "that day has not come yet");
  if (!text("version", s.version) || s.version.empty() || s.version.size() > 64)
    return bad("bad_version", "\"version\" must be what highway --version prints");
  if (!count("coins", s.coins)) return bad("bad_coins", "\"coins\" must be a whole number from 0 to 1000000000");
  if (!count("score", s.score)) return bad("bad_score", "\"score\" must be a whole number from 0 to 1000000000");
  std::string encoded;
  if (!text("recording", encoded) || encoded.empty()) return bad("bad_recording", "\"recording\" must be base64 text");
  // Base64 makes 4 characters of every 3 bytes, rounded up: a limit of 4 bytes would allow (4 + 2)
  // / 3 * 4 = 8 characters. Those could still hold 6 bytes, hence the second check after decoding.
  if (encoded.size() > (kMaxRecordingBytes + 2) / 3 * 4) return ApiError{413, "recording_too_large", "a recording is at most 1 MiB"};
  auto bytes = base64Decode(encoded);
  if (!bytes) return bad("bad_recording", "\"recording\" is not base64");
  if (bytes->size() > kMaxRecordingBytes) return ApiError{413, "recording_too_large", "a recording is at most 1 MiB"};
  s.recording = std::move(*bytes);
  return s;
}

}  // namespace board
