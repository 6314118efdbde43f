/*
 * Turns the board's needs into SQL on the shared settings store. Writes go through run, which puts
 * the table definitions ahead of them, while reads query directly and build structs from the rows.
 * keepAndQueue differs: it returns its statements for the caller to execute. A best starts as
 * kept, becomes sent through accepted, and ends as verified or rejected; queue sets it back to
 * kept.
 */
#include "game/online/board_store.h"

namespace online::board_store {

namespace {

using V = engine::SettingsStore::SqlValue;
engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// Text and blobs both carry their content in bytes; NULL or a number gives an empty string.
std::string text(const V& v) { return v.kind == V::Kind::Text || v.kind == V::Kind::Blob ? v.bytes : std::string(); }
int64_t integer(const V& v) { return v.kind == V::Kind::Int ? v.integer : 0; }

// The definitions lead the list, so a write also works on a save that has no board tables yet.
bool run(std::vector<Statement> statements) {
  auto all = schema();
  all.insert(all.end(), std::make_move_iterator(statements.begin()), std::make_move_iterator(statements.end()));
  return store().execute(all);
}

// Reads by position in the order of kBestColumns and needs nine values; callers check the row size
// first.
BestRun bestFrom(const std::vector<V>& r) {
  BestRun b;
  b.board = text(r[0]);
  b.coins = integer(r[1]);
  b.score = integer(r[2]);
  b.version = static_cast<int>(integer(r[3]));
  b.data = text(r[4]);
  b.status = text(r[5]);
  b.run = text(r[6]);
  b.sentTo = text(r[7]);
  b.track = text(r[8]);
  return b;
}

// Keep this order in step with the indexes in bestFrom and with the size checks of 9.
constexpr const char* kBestColumns = "SELECT board, coins, score, version, data, status, run, sent_to, track FROM board_best";

}  // namespace

// IF NOT EXISTS makes these harmless to repeat before every write. It also means that a column
// changed here does not reach a save that already has the table.
std::vector<Statement> schema() {
  return {
      {"CREATE TABLE IF NOT EXISTS board_player(url TEXT PRIMARY KEY, player TEXT NOT NULL, token TEXT NOT NULL, name TEXT)", {}},
      {"CREATE TABLE IF NOT EXISTS board_best(board TEXT PRIMARY KEY, coins INTEGER NOT NULL, score INTEGER NOT NULL, "
       "version INTEGER NOT NULL, data BLOB NOT NULL, status TEXT NOT NULL, run TEXT, sent_to TEXT, track BLOB)",
       {}},
      {"CREATE TABLE IF NOT EXISTS board_outbox(board TEXT PRIMARY KEY, attempts INTEGER NOT NULL DEFAULT 0, "
       "next_try INTEGER NOT NULL DEFAULT 0)",
       {}},
  };
}

bool ensureTables() { return store().execute(schema()); }

std::optional<Account> account(std::string_view url) {
  auto rows = store().query({"SELECT player, token, name FROM board_player WHERE url = ?1", {V::text(url)}});
  if (rows.empty()) return std::nullopt;
  Account a{text(rows[0][0]), text(rows[0][1]), text(rows[0][2])};
  // A row without a player or token counts as no account, so the client registers a new one.
  if (a.player.empty() || a.token.empty()) return std::nullopt;
  return a;
}

// The url is the key, so a new account replaces the old one for that board. An empty name is
// stored as NULL and read back as empty.
bool saveAccount(std::string_view url, const Account& a) {
  return run({{"INSERT OR REPLACE INTO board_player(url, player, token, name) VALUES(?1, ?2, ?3, ?4)",
               {V::text(url), V::text(a.player), V::text(a.token), a.name.empty() ? V{} : V::text(a.name)}}});
}

bool forgetAccount(std::string_view url) { return run({{"DELETE FROM board_player WHERE url = ?1", {V::text(url)}}}); }

// Updates only: without an account row for the url nothing is stored.
bool saveName(std::string_view url, std::string_view name) {
  return run({{"UPDATE board_player SET name = ?2 WHERE url = ?1", {V::text(url), V::text(name)}}});
}

std::optional<BestRun> best(std::string_view board) {
  auto rows = store().query({std::string(kBestColumns) + " WHERE board = ?1", {V::text(board)}});
  if (rows.empty() || rows[0].size() < 9) return std::nullopt;
  return bestFrom(rows[0]);
}

std::vector<BestRun> bestWithStatus(std::string_view status) {
  std::vector<BestRun> out;
  for (auto& r : store().query({std::string(kBestColumns) + " WHERE status = ?1 ORDER BY board", {V::text(status)}}))
    if (r.size() >= 9) out.push_back(bestFrom(r));
  return out;
}

// Replacing the whole row also clears run and sent_to, so a late answer about the earlier run no
// longer matches in setStatus.
std::vector<Statement> keepAndQueue(const BestRun& r) {
  auto all = schema();
  all.push_back({"INSERT OR REPLACE INTO board_best(board, coins, score, version, data, status, run, sent_to, track) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, 'kept', NULL, NULL, ?6)",
                 {V::text(r.board), V::of(r.coins), V::of(r.score), V::of(r.version), V::blob(r.data),
                  r.track.empty() ? V{} : V::blob(r.track)}});
  // Replaces a waiting row too: a new best starts with 0 attempts and is due at once, even if the
  // old one was in a long pause.
  all.push_back({"INSERT OR REPLACE INTO board_outbox(board, attempts, next_try) VALUES(?1, 0, 0)", {V::text(r.board)}});
  return all;
}

// OR IGNORE leaves a row that is already waiting with its attempts and next_try. If the board has
// no best, the update changes nothing and upload later removes the queued row.
bool queue(std::string_view board) {
  return run({{"UPDATE board_best SET status = 'kept', run = NULL, sent_to = NULL WHERE board = ?1", {V::text(board)}},
              {"INSERT OR IGNORE INTO board_outbox(board, attempts, next_try) VALUES(?1, 0, 0)", {V::text(board)}}});
}

// The earliest next_try comes first, which tickOutbox relies on; the board name settles ties.
std::vector<OutboxEntry> outbox() {
  std::vector<OutboxEntry> out;
  for (auto& r : store().query({"SELECT board, attempts, next_try FROM board_outbox ORDER BY next_try, board", {}}))
    if (r.size() >= 3) out.push_back({text(r[0]), static_cast<int>(integer(r[1])), integer(r[2])});
  return out;
}

// Stores the run id and url that tickProofs later needs to ask for the proof.
bool accepted(std::string_view board, std::string_view runId, std::string_view url) {
  return run({{"DELETE FROM board_outbox WHERE board = ?1", {V::text(board)}},
              {"UPDATE board_best SET status = 'sent', run = ?2, sent_to = ?3 WHERE board = ?1",
               {V::text(board), V::text(runId), V::text(url)}}});
}

// The client also calls this when an outbox row has no best; then only the delete has an effect.
bool refused(std::string_view board) {
  return run({{"DELETE FROM board_outbox WHERE board = ?1", {V::text(board)}},
              {"UPDATE board_best SET status = 'rejected' WHERE board = ?1", {V::text(board)}}});
}

// An update, not an insert, so a row already taken out of the outbox does not come back.
bool retryLater(std::string_view board, int attempts, int64_t nextTry) {
  return run({{"UPDATE board_outbox SET attempts = ?2, next_try = ?3 WHERE board = ?1",
               {V::text(board), V::of(attempts), V::of(nextTry)}}});
}

// Only later times are pulled in: with latest 1005, a row at 1600 moves to 1005 and one at 1002
// stays. Attempts are kept, so another failure continues with the longer waits.
bool retryBy(int64_t latest) {
  return run({{"UPDATE board_outbox SET next_try = ?1 WHERE next_try > ?1", {V::of(latest)}}});
}

// Matching the run id as well keeps an answer about an earlier run from marking a newer best.
bool setStatus(std::string_view board, std::string_view runId, std::string_view status) {
  return run({{"UPDATE board_best SET status = ?3 WHERE board = ?1 AND run = ?2", {V::text(board), V::text(runId), V::text(status)}}});
}

}  // namespace online::board_store
