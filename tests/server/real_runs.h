#pragma once
// Real recordings, made as a player makes them: the game played headless with a script,
// each run stored in the save beside its history entry; with the coins and
// score the run really ended with, read from the game's own trace.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/replay/run_recording.h"
#include "support/run_binary.h"

namespace boardtest {

struct RealRun {
  std::string bytes;  // as the save's recordings table keeps them
  int64_t coins = 0, score = 0;
};

struct Session {
  const char* name;
  int seed;
  int seconds;
  const char* script;
};

// The stored runs of one scripted session, best first. Coins: the trace's coin counter on
// the last race frame before each history entry was made (the history grows by one).
inline std::vector<RealRun> playSession(const Session& s, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto save = (folder / "save.sqlite3").string(), script = (folder / "play.txt").string(),
             trace = (folder / "trace.jsonl").string();
  std::ofstream(script) << s.script;
  auto played = testsupport::runHighway("--headless --seconds " + std::to_string(s.seconds) + " --seed " + std::to_string(s.seed) +
                                        " --script " + script + " --save " + save + " --trace " + trace);
  if (played.status != 0) return {};
  // Each run's end in the trace: where the coin counter or the score starts again.
  std::vector<std::pair<int64_t, int64_t>> ends;  // coins, score
  {
    std::ifstream in(trace);
    nlohmann::json last;
    for (std::string l; std::getline(in, l);) {
      auto j = nlohmann::json::parse(l, nullptr, false);
      if (!j.is_object() || !j.contains("coins") || !j.contains("score")) continue;
      if (!last.is_null() && (j["score"].get<double>() < last["score"].get<double>()))
        ends.emplace_back(last["coins"].get<int64_t>(), static_cast<int64_t>(last["score"].get<double>()));
      last = j;
    }
    if (!last.is_null()) ends.emplace_back(last["coins"].get<int64_t>(), static_cast<int64_t>(last["score"].get<double>()));
  }
  std::vector<RealRun> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT r.data FROM run_places p JOIN recordings r ON r.id = p.recording ORDER BY p.place", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        RealRun r;
        r.bytes.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        out.push_back(std::move(r));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  // Each stored run's figures are those of the run end with its score (the history keeps
  // the integer score); a run whose end is not found is left out.
  std::vector<RealRun> matched;
  for (auto& r : out) {
    std::string why;
    auto decoded = replay::decode(r.bytes, replay::kVersion, why);
    if (!decoded) continue;
    for (const auto& [coins, score] : ends) {
      if (score != decoded->score) continue;
      r.coins = coins;
      r.score = score;
      matched.push_back(std::move(r));
      break;
    }
  }
  return matched;
}

}  // namespace boardtest
