/*
 * Flattens the score array to text for the call log and searches that log by exact method name.
 */
#include "game/host/recording_host.h"

void RecordingHost::internalUpdateLeaderBoard(std::span<const int> boardAndScore) {
  std::string arg;
  for (size_t i = 0; i < boardAndScore.size(); ++i) {
    // {0, 1234} becomes "0,1234"; an empty span gives "".
    if (i) arg += ',';
    arg += std::to_string(boardAndScore[i]);
  }
  record("internalUpdateLeaderBoard", arg);
}

int RecordingHost::count(std::string_view method) const {
  int n = 0;
  for (const auto& c : calls_) n += c.method == method;
  return n;
}

const HostCall* RecordingHost::last(std::string_view method) const {
  // The returned pointer may dangle after the next recorded call or clear().
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->method == method) return &*it;
  return nullptr;
}
