/*
 * Defines the tables for SQLite and PostgreSQL as two parallel lists of numbered steps, each built
 * on the first call and shared from then on. A row in runs belongs to a player and holds an upload
 * with its recording, lease and verdict, while board_best keeps one row per board and player that
 * points at a run. Statements are listed in the order they must run, because later tables refer to
 * earlier ones.
 */
#include "server/board/migrations.h"

namespace board {

// Board order: more coins first, then the higher score, then the run proven first.

const std::vector<Migration>& sqliteMigrations() {
  // UNIQUE (player, board, digest) is what lets a repeated upload be recognised. The runs_pending
  // index covers pending rows alone, so it stays small as finished runs pile up.
  static const std::vector<Migration> steps = {
      {1,
       {"CREATE TABLE players (id INTEGER PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT, created INTEGER NOT NULL)",
        "CREATE TABLE runs (id INTEGER PRIMARY KEY, player INTEGER NOT NULL REFERENCES players(id), board TEXT NOT NULL,"
        " version TEXT NOT NULL, coins INTEGER NOT NULL, score INTEGER NOT NULL, recording BLOB NOT NULL, digest TEXT NOT NULL,"
        " status TEXT NOT NULL, reason TEXT, message TEXT, proven_coins INTEGER, proven_score INTEGER, car TEXT,"
        " submitted INTEGER NOT NULL, verified INTEGER, lease_owner TEXT, lease_until INTEGER, attempts INTEGER NOT NULL DEFAULT 0,"
        " UNIQUE (player, board, digest))",
        "CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending'",
        "CREATE TABLE board_best (board TEXT NOT NULL, player INTEGER NOT NULL REFERENCES players(id),"
        " run INTEGER NOT NULL REFERENCES runs(id), coins INTEGER NOT NULL, score INTEGER NOT NULL, car TEXT NOT NULL,"
        " date INTEGER NOT NULL, PRIMARY KEY (board, player))",
        "CREATE INDEX board_order ON board_best (board, coins DESC, score DESC, run)"}},
  };
  return steps;
}

// The same tables, columns and indexes as for SQLite; only the types differ, with BIGINT where
// SQLite's INTEGER already holds 64 bits. A schema change belongs in both lists.
const std::vector<Migration>& postgresMigrations() {
  static const std::vector<Migration> steps = {
      {1,
       {"CREATE TABLE players (id BIGSERIAL PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT, created BIGINT NOT NULL)",
        "CREATE TABLE runs (id BIGSERIAL PRIMARY KEY, player BIGINT NOT NULL REFERENCES players(id), board TEXT NOT NULL,"
        " version TEXT NOT NULL, coins BIGINT NOT NULL, score BIGINT NOT NULL, recording BYTEA NOT NULL, digest TEXT NOT NULL,"
        " status TEXT NOT NULL, reason TEXT, message TEXT, proven_coins BIGINT, proven_score BIGINT, car TEXT,"
        " submitted BIGINT NOT NULL, verified BIGINT, lease_owner TEXT, lease_until BIGINT, attempts INTEGER NOT NULL DEFAULT 0,"
        " UNIQUE (player, board, digest))",
        "CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending'",
        "CREATE TABLE board_best (board TEXT NOT NULL, player BIGINT NOT NULL REFERENCES players(id),"
        " run BIGINT NOT NULL REFERENCES runs(id), coins BIGINT NOT NULL, score BIGINT NOT NULL, car TEXT NOT NULL,"
        " date BIGINT NOT NULL, PRIMARY KEY (board, player))",
        "CREATE INDEX board_order ON board_best (board, coins DESC, score DESC, run)"}},
  };
  return steps;
}

}  // namespace board
