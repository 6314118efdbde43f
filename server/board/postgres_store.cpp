// The board on PostgreSQL, for several API and verifier processes on several machines: a
// small pool of connections, each statement under a time limit, and verifiers that claim
// with FOR UPDATE SKIP LOCKED so that two never take the same run. A connection the
// server lost (a restarted database) is made anew and the transaction tried once more;
// every write is safe to repeat (a retried upload finds its first row, a verdict needs the
// lease it was given).
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/board/board_sql.h"
#include "server/board/migrations.h"
#include "server/board/store.h"

namespace board {

namespace {

constexpr int kConnections = 8;
// Used three ways: for each statement, for waiting on a lock, and for waiting on a free pooled
// connection.
constexpr int kStatementTimeoutMs = 5000;
constexpr int64_t kMigrationLock = 0x686967687761;  // any constant all board processes share

// Adds a limit of 5 seconds on connecting unless the URL sets its own: one that ends in
// "?sslmode=require" gets "&connect_timeout=5", one without a query gets "?connect_timeout=5".
std::string withConnectTimeout(const std::string& url) {
  if (url.find("connect_timeout=") != std::string::npos) return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=5";
}

class PostgresStore : public Store {
 public:
  explicit PostgresStore(const std::string& url) : url_(withConnectTimeout(url)) {
    free_.reserve(kConnections);
    try {
      // The first connection is made here rather than on demand, so a wrong URL or a database that
      // is down shows when the store is opened.
      free_.push_back(connect());
    } catch (const std::exception& e) {
      throw StoreError(std::string("postgresql: cannot connect: ") + e.what());
    }
    slots_ = kConnections - 1;
    migrate();
  }

  std::string backend() const override { return "postgresql"; }

  int64_t createPlayer(const std::string& tokenHash, int64_t now) override {
    return withWork([&](pqxx::work& w) { return w.exec_params1(sql::kCreatePlayer, tokenHash, now)[0].as<int64_t>(); });
  }

  std::optional<int64_t> playerByToken(const std::string& tokenHash) override {
    return withWork([&](pqxx::work& w) -> std::optional<int64_t> {
      auto r = w.exec_params(sql::kPlayerByToken, tokenHash);
      if (r.empty()) return std::nullopt;
      return r[0][0].as<int64_t>();
    });
  }

  void setName(int64_t player, const std::string& name) override {
    withWork([&](pqxx::work& w) {
      w.exec_params(sql::kSetName, player, name);
      return 0;
    });
  }

  int64_t addRun(const NewRun& r) override {
    return withWork([&](pqxx::work& w) {
      // A run refused on arrival is stored as rejected, so claim, which looks at pending rows
      // alone, does not pick it up.
      const bool refused = !r.rejectReason.empty();
      auto ins = w.exec_params(
          "INSERT INTO runs (player, board, version, coins, score, recording, digest, status, reason, message, submitted)"
          " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) ON CONFLICT (player, board, digest) DO NOTHING RETURNING id",
          r.player, r.board, r.version, r.coins, r.score, pqxx::binarystring(r.recording.data(), r.recording.size()), r.digest,
          std::string(refused ? "rejected" : "pending"), r.rejectReason, r.rejectMessage, r.submitted);
      // RETURNING gives no row when the insert met an existing one; the lookup below then returns
      // the id of the first upload, so that sending the same recording twice yields the same id.
      if (!ins.empty()) return ins[0][0].as<int64_t>();
      return w.exec_params1(sql::kFindRun, r.player, r.board, r.digest)[0].as<int64_t>();
    });
  }

  std::optional<RunRow> run(int64_t id) override {
    return withWork([&](pqxx::work& w) -> std::optional<RunRow> {
      auto res = w.exec_params(sql::kRun, id);
      if (res.empty()) return std::nullopt;
      const auto f = res[0];
      RunRow r;
      r.id = f[0].as<int64_t>();
      r.player = f[1].as<int64_t>();
      r.board = f[2].as<std::string>();
      r.version = f[3].as<std::string>();
      r.status = f[4].as<std::string>();
      r.reason = f[5].as<std::string>();
      r.message = f[6].as<std::string>();
      r.car = f[7].as<std::string>();
      r.coins = f[8].as<int64_t>();
      r.score = f[9].as<int64_t>();
      // Null until a verdict fills them; finish also leaves the proven numbers null for a rejected
      // run.
      if (!f[10].is_null()) r.provenCoins = f[10].as<int64_t>();
      if (!f[11].is_null()) r.provenScore = f[11].as<int64_t>();
      r.submitted = f[12].as<int64_t>();
      if (!f[13].is_null()) r.verified = f[13].as<int64_t>();
      return r;
    });
  }

  std::optional<std::string> verifiedRecording(int64_t id) override {
    return withWork([&](pqxx::work& w) -> std::optional<std::string> {
      // The status test keeps pending and rejected recordings from being handed out; to the caller
      // they look the same as an unknown id.
      auto r = w.exec_params("SELECT recording FROM runs WHERE id = $1 AND status = 'verified'", id);
      if (r.empty()) return std::nullopt;
      return pqxx::binarystring(r[0][0]).str();
    });
  }

  std::vector<BoardEntry> top(const std::string& board, int limit) override {
    return withWork([&](pqxx::work& w) {
      std::vector<BoardEntry> out;
      for (const auto& row : w.exec_params(sql::kTop, board, limit)) {
        BoardEntry e = entry(row);
        // The rank is the row's position, so the query must return rows in board order: the first
        // row finds out empty and gets 1.
        e.rank = static_cast<int64_t>(out.size()) + 1;
        out.push_back(std::move(e));
      }
      return out;
    });
  }

  std::optional<BoardEntry> best(const std::string& board, int64_t player) override {
    return withWork([&](pqxx::work& w) -> std::optional<BoardEntry> {
      auto r = w.exec_params(sql::kBest, board, player);
      if (r.empty()) return std::nullopt;
      BoardEntry e = entry(r[0]);
      // entry reads columns 0 to 5, which kTop and kBest must return in the same order; kBest adds
      // the rank as column 6.
      e.rank = r[0][6].as<int64_t>();
      return e;
    });
  }

  std::optional<Job> claim(const std::string& owner, int64_t now, int64_t leaseMs) override {
    return withWork([&](pqxx::work& w) -> std::optional<Job> {
      // The lowest pending id goes first. A lease makes the row unavailable until it runs out:
      // claimed at 1000000 with leaseMs 60000, it can be claimed again after 1060000, which is how
      // the run of a verifier that died gets another try. attempts is returned after the
      // increment, so the first claim gives 1.
      auto r = w.exec_params(
          "UPDATE runs SET lease_owner = $1, lease_until = $2, attempts = attempts + 1 WHERE id = (SELECT id FROM runs"
          " WHERE status = 'pending' AND (lease_until IS NULL OR lease_until < $3) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED)"
          " RETURNING id, board, version, coins, score, recording, attempts",
          owner, now + leaseMs, now);
      if (r.empty()) return std::nullopt;
      Job j;
      j.run = r[0][0].as<int64_t>();
      j.board = r[0][1].as<std::string>();
      j.version = r[0][2].as<std::string>();
      j.coins = r[0][3].as<int64_t>();
      j.score = r[0][4].as<int64_t>();
      j.recording = pqxx::binarystring(r[0][5]).str();
      j.attempts = r[0][6].as<int>();
      return j;
    });
  }

  bool finish(int64_t run, const std::string& owner, const Verdict& v, int64_t now) override {
    return withWork([&](pqxx::work& w) {
      auto r = v.verified ? w.exec_params(sql::kFinish, run, owner, std::string("verified"), v.reason, v.message, v.coins, v.score, v.car, now)
                          : w.exec_params(sql::kFinish, run, owner, std::string("rejected"), v.reason, v.message, nullptr, nullptr, v.car, now);
      // No row means the run was no longer this owner's to finish; the verdict is dropped and the
      // board stays as it was.
      if (r.empty()) return false;
      // The board entry commits together with the verdict, or neither does. now is in
      // milliseconds, the board's date in seconds: 1700000000123 becomes 1700000000.
      if (v.verified)
        w.exec_params(sql::kEnterBoard, r[0][1].as<std::string>(), r[0][0].as<int64_t>(), run, v.coins, v.score, v.car, now / 1000);
      return true;
    });
  }

  void release(int64_t run, const std::string& owner) override {
    withWork([&](pqxx::work& w) {
      w.exec_params(sql::kRelease, run, owner);
      return 0;
    });
  }

  void releaseAll(const std::string& owner) override {
    withWork([&](pqxx::work& w) {
      w.exec_params(sql::kReleaseAll, owner);
      return 0;
    });
  }

  int64_t pendingCount() override {
    return withWork([&](pqxx::work& w) { return w.exec1(sql::kPending)[0].as<int64_t>(); });
  }

  void ping() override {
    withWork([&](pqxx::work& w) {
      w.exec1("SELECT 1");
      return 0;
    });
  }

 private:
  static BoardEntry entry(const pqxx::row& row) {
    BoardEntry e;
    e.coins = row[0].as<int64_t>();
    e.score = row[1].as<int64_t>();
    e.car = row[2].as<std::string>();
    e.date = row[3].as<int64_t>();
    e.run = row[4].as<int64_t>();
    e.name = row[5].as<std::string>();
    return e;
  }

  std::unique_ptr<pqxx::connection> connect() {
    auto c = std::make_unique<pqxx::connection>(url_);
    // Outside a transaction, so that the settings last for the whole session and hold for each
    // later transaction on this connection.
    pqxx::nontransaction n(*c);
    n.exec("SET statement_timeout = " + std::to_string(kStatementTimeoutMs));
    n.exec("SET lock_timeout = " + std::to_string(kStatementTimeoutMs));
    return c;
  }

  // A connection from the pool, made when the pool has none spare.
  std::unique_ptr<pqxx::connection> take() {
    std::unique_lock lock(m_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(kStatementTimeoutMs), [&] { return !free_.empty() || slots_ > 0; }))
      throw StoreError("postgresql: every connection is busy");
    if (!free_.empty()) {
      auto c = std::move(free_.back());
      free_.pop_back();
      return c;
    }
    // The place is reserved before the lock is dropped, because connecting can take seconds and
    // must not hold up threads that only want to return or take a connection.
    --slots_;
    lock.unlock();
    try {
      return connect();
    } catch (...) {
      giveBack(nullptr);
      throw;
    }
  }

  void giveBack(std::unique_ptr<pqxx::connection> c) {
    std::lock_guard lock(m_);
    // A null means the connection is gone: its place is freed so that take can make a new one.
    if (c) free_.push_back(std::move(c));
    else ++slots_;
    cv_.notify_one();
  }

  template <typename F>
  auto withWork(F&& f) -> decltype(f(std::declval<pqxx::work&>())) {
    // Runs f in a transaction of its own and commits before returning the result. f may run twice
    // when the connection breaks, so it must change nothing outside the database that a second run
    // would double; an exception before the commit leaves the transaction to roll back.
    for (int attempt = 0;; ++attempt) {
      std::unique_ptr<pqxx::connection> c;
      try {
        c = take();
        pqxx::work w(*c);
        auto result = f(w);
        w.commit();
        giveBack(std::move(c));
        return result;
      } catch (const pqxx::broken_connection& e) {
        giveBack(nullptr);
        // The first loss falls through to a second round of the loop; the second one is reported.
        if (attempt >= 1) throw StoreError(std::string("postgresql: connection lost: ") + e.what());
      } catch (const StoreError&) {
        if (c) giveBack(std::move(c));
        throw;
      } catch (const std::exception& e) {
        // A statement error leaves the connection usable once its transaction is gone;
        // a connection that went bad meanwhile is dropped.
        if (c && c->is_open()) giveBack(std::move(c));
        else giveBack(nullptr);
        throw StoreError(std::string("postgresql: ") + e.what());
      }
    }
  }

  void migrate() {
    withWork([&](pqxx::work& w) {
      // Creating the table is under the lock too, since two processes running CREATE TABLE IF NOT
      // EXISTS at once can still collide. The lock ends with the transaction.
      w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
      w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      return 0;
    });
    for (const Migration& m : postgresMigrations()) {
      withWork([&](pqxx::work& w) {
        // One process migrates at a time; the others find the step done.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        if (w.exec1(sql::kVersion)[0].as<int>() >= m.version) return 0;
        for (std::string_view st : m.statements) w.exec(std::string(st));
        // Recorded in the same transaction as the step's statements: if one fails, the schema and
        // its version both stay as they were. The five-second statement limit holds for these
        // statements as well.
        w.exec_params("INSERT INTO schema_version (version) VALUES ($1)", m.version);
        return 0;
      });
    }
  }

  const std::string url_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<pqxx::connection>> free_;
  int slots_ = 0;  // connections that may still be made
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace board
