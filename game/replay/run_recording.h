#pragma once
// One race session as it was played, small enough to keep ten recordings in the save. A
// session begins with the first frame of the race scene loaded from the hall and holds
// every run played until the scene is left; a run begun with a restart depends on the
// runs before it (timed routines wake at times they set, the scene keeps their state), so
// a stored run is its session from the start up to the run's end, plus the frame at which
// the run itself began. The recording keeps where the session started (the shared random
// generator, the loop's clocks, every saved value it reads) and then, frame by frame,
// only what changed: the frame time, keys, touches, tilt, gamepad, the buttons a script
// pressed, the host's answers, the date-time readings, and every second a checksum of
// the race state that a replay must meet.
//
// Stored form (format version kVersion): a header, then a byte stream of frames. A
// frame is a list of items closed by End, a run of idle frames (nothing new, same frame
// time), or one byte of the Step range (nothing new but a frame time a few tenths of a
// millisecond off the last: a window's frames). Numbers are LEB128 varints (signed ones
// zigzag), floats 4 bytes and doubles 8 bytes little-endian, texts a varint length and
// their bytes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "game/data/game_date.h"
#include "game/replay/byte_stream.h"
#include "game/replay/long_lived_looks.h"
#include "game/replay/session_statics.h"

namespace replay {

// Format 3 added the Draws item (the bot's draws from the shared generator). A recording
// without one is stored as format 2, which every reader of 2 plays as it always did.
// Format 4: the same items, from the simulation in which cruising traffic is kinematic
// until its first contact; a run recorded by an earlier simulation would not replay to the
// same checksums here, nor a run of this one there, so 2 and 3 are refused and both kinds
// of run are stored as 4.
inline constexpr int kVersion = 4;
inline constexpr int kFirstVersion = 4;
// A checksum of the race state every this many seconds of run time.
inline constexpr double kChecksumSeconds = 1.0;
// No frame stream passes more frames than this between two checksums (a second of the
// fastest loop the game runs, twice over): frames that take no time cannot hold one off.
inline constexpr uint64_t kMaxFramesPerCheck = 200000;
// No frame draws more from the shared generator for the player's side than this.
inline constexpr uint64_t kMaxFrameDraws = uint64_t{1} << 16;
// The longest frame time a recording can hold (what whole tenths of a millisecond can say).
inline constexpr double kMaxFrameSeconds = INT32_MAX / 10000.0;
// The largest recording this game reads: its recorder's stream room and far more than any
// header. A larger blob is refused before it is loaded.
inline constexpr size_t kMaxRecordingBytes = (size_t{1} << 20) + (size_t{1} << 18);

struct RunStart {
  int32_t seed = 0;          // the generator's last seed ...
  uint64_t draws = 0;        // ... and its raw draws since
  double realTime = 0.0, scaledTime = 0.0, accumulator = 0.0;
  float timeScale = 1.0f, delta = 0.0f, unscaledDelta = 0.0f, smoothDelta = 0.0f;
  int64_t frames = 0;
  int64_t clockTicks = 0;    // date-time readings are kept as differences from this
  GameDate::Snapshot saved;  // as the session began
  SessionStatics statics;    // the race's static fields as the frame before it ended
  LongLivedLooks looks;      // what the long-lived objects showed
};

// The items of the frame stream.
enum class Item : uint8_t {
  Idle = 0,      // varint n: n frames with nothing new
  Time = 1,      // the frame time from here on: 0 + varint tenths of a millisecond, or 1 + double
  Key = 2,       // varint code, byte down
  Touch = 3,     // byte finger, float x, float y (window pixels, origin bottom-left)
  Untouch = 4,   // byte finger
  Tilt = 5,      // three floats
  Pad = 6,       // byte connected; when connected varint buttons and six floats
  Screen = 7,    // varint width, varint height
  Focus = 8,     // byte
  Host = 9,      // text method, text argument
  Button = 10,   // byte verb (0 click, 1 press, 2 release), text name
  Clock = 11,    // signed varint: the reading minus the previous one
  Check = 12,    // four bytes: the race checksum at the end of this frame
  End = 13,      // closes a frame that had items
  Draws = 14,    // varint n: the input side (the bot) drew n times from the shared generator
                 // before the frame's game code ran (format 3)
};
// One byte from kStepFirst to kStepLast is a whole frame: nothing new but the frame time,
// (byte - kStepZero) tenths of a millisecond off the last one's.
inline constexpr uint8_t kStepFirst = 0x40, kStepZero = 0x60, kStepLast = 0x7f;

struct RunRecording {
  int version = kFirstVersion;  // the stored form's (kept beside it)
  RunStart start;           // the session's
  uint32_t runFrame = 0;    // the stream's frame at which the stored run began
  int score = 0;            // the history entry the run made
  std::string car;
  uint32_t frameCount = 0;  // frames in the stream (the session up to the run's end)
  double seconds = 0.0;     // run time they cover
  std::string stream;
  size_t streamOffset = 0;  // where the stream begins in the stored bytes (read, not written)
};

std::string encode(const RunRecording& run);
// Null with the reason when the bytes are not a recording of this version, are cut, hold a
// header value out of range (a NaN, an infinity, a clock or a count no session reaches), a
// negative or non-finite frame time, or miss a checksum the recorder sets.
std::optional<RunRecording> decode(std::string_view bytes, int64_t version, std::string& why);
// The header alone (no stream), from the first bytes of a recording of `wholeSize` bytes:
// enough to list a stored run without loading it. NeedMore: the bytes end inside the header.
enum class HeaderRead { Ok, Damaged, NeedMore };
HeaderRead readHeader(std::string_view bytes, size_t wholeSize, int64_t version, RunRecording& run, std::string& why);

// One decoded frame of the stream.
struct Frame {
  double seconds = 0.0;
  engine::InputState* input = nullptr;  // changes are applied to it as they are read
  struct HostAnswer { std::string method, arg; };
  std::vector<HostAnswer> answers;
  struct ButtonPress { uint8_t verb = 0; std::string name; };
  std::vector<ButtonPress> buttons;
  std::vector<int64_t> clock;  // absolute readings
  std::optional<uint32_t> check;
  uint64_t draws = 0;
};

// Walks the frame stream.
class FrameCursor {
 public:
  FrameCursor(std::string_view stream, int64_t clockTicks, int version = kVersion)
      : r_(stream), lastClock_(clockTicks), version_(version) {}
  // Reads the next frame into `f`, applying its input changes to *f.input; false at the
  // end or when the stream is damaged (then ok() is false).
  bool next(Frame& f);
  bool ok() const { return r_.ok() && !bad_; }
  // The stream failed at a frame time out of range.
  bool badFrameTime() const { return badTime_; }

 private:
  Reader r_;
  double seconds_ = 1.0 / 60.0;
  int64_t tenths_ = -1;  // the frame time in tenths of a millisecond; -1: not a whole number of them
  uint64_t idleLeft_ = 0;
  int64_t lastClock_ = 0;
  int version_ = kVersion;
  bool bad_ = false;
  bool badTime_ = false;
};

}  // namespace replay
