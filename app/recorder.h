#pragma once
// --record: writes what the player did as a script that --replay plays back headless to the
// same trace, frame by frame. The file is what a player attaches to a bug report.
//
// It holds, in script form: "#!" lines (seed, start scene, screen size, every stored
// setting at start, the stored runs the records window offers to watch), then per frame "<t> frame <seconds>" (the frame's real time), the
// host answers delivered in it ("host METHOD ARG"), the script's own actions (click,
// press, release, ads, host) and what changed in the input (key, touch, untouch, tilt, pad).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/output_file.h"
#include "engine/input/input.h"

namespace app {

struct RecordStart {
  int32_t seed = 0;
  std::string scene;  // --scene, empty for the normal start
  int width = 960, height = 540;
};

class Recorder {
 public:
  ~Recorder() { close(); }
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  // Creates the file and writes the "#!" lines; false with the reason in `error`.
  bool open(const std::string& path, const RecordStart& start, std::string& error);
  bool isOpen() const { return out_.isOpen(); }
  // A script action that is not input, as its words ("click PlayBtn").
  void action(std::string_view words) { actions_.emplace_back(words); }
  // A host answer, as the game received it at the start of this frame.
  void answer(std::string_view method, std::string_view arg);
  // Once per frame, after the script ran: writes the frame and what happened in it.
  void frame(double now, double seconds, const engine::InputState& in);
  // Flushes and closes; false when any write failed (the reason in error()).
  bool close();
  // Set at the first write that failed ("cannot write bug.rec: No space left on device").
  bool failed() const { return out_.failed(); }
  const std::string& error() const { return out_.error(); }

 private:
  void line(double now, const std::string& words);
  engine::OutputFile out_;
  std::vector<std::string> answers_, actions_;
  engine::InputState last_;
  bool first_ = true;
};

// The "#!" lines of a recording: how the replay must start.
struct ReplayStart {
  RecordStart start;
  struct Pref { std::string key; bool isInt = true; int64_t i = 0; std::string text; };
  std::vector<Pref> prefs;
  // The save's stored runs (place, format version, bytes): watching one is part of the
  // session, so the replay needs them too.
  struct Run { int place = 0; int version = 0; std::string data; };
  std::vector<Run> runs;
};
// What makes a recording suspect, said before it plays: a file that ends mid-line (cut
// short: its last frame may have lost words) and a %-escape that is not two hex digits
// (a damaged byte). Empty when none.
std::vector<std::string> recordingWarnings(std::string_view text);
// Reads the "#!" lines of a recording; false with the reason when one is malformed.
bool readReplayStart(std::string_view text, ReplayStart& out, std::string& error);

}  // namespace app
