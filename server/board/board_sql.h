/*
 * Holds the SQL for players, their runs and the boards. A run stays pending while a lease owner
 * works on it; finishing it returns the player and board, which are what entering the board needs
 * besides the result. board_best keeps one row per board and player, and both ranking queries read
 * it.
 */
#pragma once
// The statements both backends share word for word (SQLite and PostgreSQL both take
// $1-style parameters, RETURNING and ON CONFLICT); where they differ, each backend has
// its own.
namespace board::sql {

inline constexpr const char* kCreatePlayer = "INSERT INTO players (token_hash, created) VALUES ($1, $2) RETURNING id";
inline constexpr const char* kPlayerByToken = "SELECT id FROM players WHERE token_hash = $1";
inline constexpr const char* kSetName = "UPDATE players SET name = $2 WHERE id = $1";
// Finds a player's earlier run with the same recording digest on the same board.
inline constexpr const char* kFindRun = "SELECT id FROM runs WHERE player = $1 AND board = $2 AND digest = $3";
inline constexpr const char* kRun =
    "SELECT id, player, board, version, status, COALESCE(reason, ''), COALESCE(message, ''), COALESCE(car, ''), coins, score,"
    " proven_coins, proven_score, submitted, verified FROM runs WHERE id = $1";
// On equal coins and score the lower run id comes first; kBest must rank by the same order.
inline constexpr const char* kTop =
    "SELECT b.coins, b.score, b.car, b.date, b.run, COALESCE(p.name, '') FROM board_best b JOIN players p ON p.id = b.player"
    " WHERE b.board = $1 ORDER BY b.coins DESC, b.score DESC, b.run LIMIT $2";
// The rank is one more than the number of better rows: behind 50 coins with score 900 and an equal
// 50/700 with a lower run id, a 50/700 entry is third.
inline constexpr const char* kBest =
    "SELECT b.coins, b.score, b.car, b.date, b.run, COALESCE(p.name, ''),"
    " (SELECT COUNT(*) FROM board_best o WHERE o.board = b.board AND (o.coins > b.coins OR (o.coins = b.coins AND"
    " (o.score > b.score OR (o.score = b.score AND o.run < b.run))))) + 1"
    " FROM board_best b JOIN players p ON p.id = b.player WHERE b.board = $1 AND b.player = $2";
// Changes nothing and returns no row when the lease has passed to another owner or the run is no
// longer pending.
inline constexpr const char* kFinish =
    "UPDATE runs SET status = $3, reason = $4, message = $5, proven_coins = $6, proven_score = $7, car = $8, verified = $9,"
    " lease_owner = NULL, lease_until = NULL WHERE id = $1 AND lease_owner = $2 AND status = 'pending'"
    " RETURNING player, board";
// A later run replaces the row only when strictly better, so a tie keeps the earlier entry.
inline constexpr const char* kEnterBoard =
    "INSERT INTO board_best (board, player, run, coins, score, car, date) VALUES ($1, $2, $3, $4, $5, $6, $7)"
    " ON CONFLICT (board, player) DO UPDATE SET run = excluded.run, coins = excluded.coins, score = excluded.score,"
    " car = excluded.car, date = excluded.date WHERE excluded.coins > board_best.coins OR"
    " (excluded.coins = board_best.coins AND excluded.score > board_best.score)";
inline constexpr const char* kRelease =
    "UPDATE runs SET lease_owner = NULL, lease_until = NULL WHERE id = $1 AND lease_owner = $2 AND status = 'pending'";
// A run handed back at shutdown was not tried: its claim does not count.
inline constexpr const char* kReleaseAll =
    "UPDATE runs SET lease_owner = NULL, lease_until = NULL, attempts = attempts - 1 WHERE lease_owner = $1 AND status = 'pending'";
inline constexpr const char* kPending = "SELECT COUNT(*) FROM runs WHERE status = 'pending'";
// An empty table gives 0, not NULL.
inline constexpr const char* kVersion = "SELECT COALESCE(MAX(version), 0) FROM schema_version";

}  // namespace board::sql
