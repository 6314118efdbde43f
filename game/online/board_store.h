#pragma once
// What the save keeps for an online board, in tables of its own beside the settings (made
// only once a board is in use, so a save that never saw one stays as it was):
//   board_player(url PRIMARY KEY, player, token, name): the anonymous player each board
//     gave us; the token is the credential for everything we write there and is never logged;
//   board_best(board PRIMARY KEY, coins, score, version, data, status, run, sent_to, track): per
//     board ("classic", "daily-YYYY-MM-DD") the run that holds our best coin count, with
//     its recording, whatever its place among the ten best by score; status "kept" (not
//     yet accepted), "sent" (accepted as run `run`, being proven), "verified", "rejected";
//   board_outbox(board PRIMARY KEY, attempts, next_try): the runs waiting to be uploaded,
//     retried with growing waits (next_try in unix seconds) across restarts.
// A run's best and outbox rows are written in the same transaction as its history entry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/settings_store.h"

namespace online {

using Statement = engine::SettingsStore::Statement;

struct Account {
  std::string player, token, name;
};

struct BestRun {
  std::string board;
  int64_t coins = 0, score = 0;
  int version = 0;
  std::string data;
  std::string status, run, sentTo;
  std::string track;  // where the car was (ghost_track.h), for the ghost
};

struct OutboxEntry {
  std::string board;
  int attempts = 0;
  int64_t nextTry = 0;
};

namespace board_store {

// The tables, made if missing: the first statements of every write.
std::vector<Statement> schema();
bool ensureTables();

std::optional<Account> account(std::string_view url);
bool saveAccount(std::string_view url, const Account& a);
bool forgetAccount(std::string_view url);
bool saveName(std::string_view url, std::string_view name);

std::optional<BestRun> best(std::string_view board);
std::vector<BestRun> bestWithStatus(std::string_view status);
// The writes that make `run` the board's best and put it in the outbox.
std::vector<Statement> keepAndQueue(const BestRun& run);
// Queues the board's kept best again (a board that never got it).
bool queue(std::string_view board);

std::vector<OutboxEntry> outbox();
// Accepted by the board as run `runId`: out of the outbox, the best marked sent (one transaction).
bool accepted(std::string_view board, std::string_view runId, std::string_view url);
// Refused for good (the board will never take it): out of the outbox, the best marked rejected.
bool refused(std::string_view board);
bool retryLater(std::string_view board, int attempts, int64_t nextTry);
// A new start tries what waits within `latest` (unix seconds): a player who comes back
// after a long outage does not wait out the last, longest pause.
bool retryBy(int64_t latest);
bool setStatus(std::string_view board, std::string_view runId, std::string_view status);

}  // namespace board_store

}  // namespace online
