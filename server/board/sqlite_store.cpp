// The board in one SQLite file: one writing connection behind a mutex (SQLite writes one
// at a time anyway), a few reading ones that WAL lets read while a write commits (the
// boards are read far more often than runs arrive), and synchronous=FULL so that a run
// answered 202 is on the disk.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <optional>

#include "server/board/board_sql.h"
#include "server/board/migrations.h"
#include "server/board/store.h"

namespace board {

namespace {

constexpr int kBusyMs = 5000;  // a lock held by another process: wait this long, then fail
constexpr int kReaders = 8;

// RETURNING makes the insert yield a row, so addRun reads the new id from the statement itself.
constexpr const char* kInsertRun =
    "INSERT INTO runs (player, board, version, coins, score, recording, digest, status, reason, message, submitted)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id";
// Choosing the run and leasing it is one statement, so no other claim can slip in between. With
// now = 1000 and leaseMs = 500, lease_until is 1500 and the run can be claimed again from 1501.
// The attempt is counted here, so a verifier that dies midway has still used one.
constexpr const char* kClaim =
    "UPDATE runs SET lease_owner = $1, lease_until = $2, attempts = attempts + 1 WHERE id = (SELECT id FROM runs"
    " WHERE status = 'pending' AND (lease_until IS NULL OR lease_until < $3) ORDER BY id LIMIT 1)"
    " RETURNING id, board, version, coins, score, recording, attempts";

// A type of its own so that bind picks the overload storing a BLOB; a plain string would be stored
// as TEXT.
struct Blob {
  std::string_view bytes;
};

// One use of a prepared statement on one connection: bind, step, then read columns while step has
// returned true. Any SQLite error leaves as a StoreError, and the destructor ends the statement on
// that path too.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail("prepare");
  }
  // One the connection keeps prepared (the writer's): reset for the next use, not finalized.
  Statement(sqlite3* db, sqlite3_stmt* kept) : db_(db), st_(kept), kept_(true) {}
  ~Statement() {
    if (!kept_) {
      sqlite3_finalize(st_);
      return;
    }
    // The reset ends a statement left in mid-result, and clearing the bindings keeps one call's
    // values from showing up in the next use of the same statement.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // $n by name: the same parameter may appear more than once and in any order.
  Statement& bind(int n, int64_t v) {
    check(sqlite3_bind_int64(st_, index(n), v));
    return *this;
  }
  Statement& bind(int n, const std::string& v) {
    // The length is passed, so zero bytes inside the text are kept. SQLITE_TRANSIENT makes SQLite
    // copy the bytes at once, which lets callers pass temporaries, as the const char* overload
    // does.
    check(sqlite3_bind_text(st_, index(n), v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int n, const char* v) { return bind(n, std::string(v)); }
  Statement& bind(int n, Blob v) {
    check(sqlite3_bind_blob(st_, index(n), v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int n, std::optional<int64_t> v) {
    if (v) return bind(n, *v);
    check(sqlite3_bind_null(st_, index(n)));
    return *this;
  }
  // True with a row, false when done.
  bool step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("step");
  }
  int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
  std::optional<int64_t> maybe(int col) const {
    if (sqlite3_column_type(st_, col) == SQLITE_NULL) return std::nullopt;
    return integer(col);
  }
  // Reads through the blob call so that TEXT and BLOB columns both come back byte for byte; NULL
  // and empty both give an empty string. Use maybe where NULL has to be told apart.
  std::string text(int col) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
  }

 private:
  int index(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "$%d", n);
    const int i = sqlite3_bind_parameter_index(st_, name);
    // SQLite gives 0 for a name the SQL does not contain, so a bind that doesn't match its query
    // fails here by name.
    if (i == 0) throw StoreError(std::string("sqlite: no parameter ") + name);
    return i;
  }
  void check(int rc) {
    if (rc != SQLITE_OK) fail("bind");
  }
  // The message is the connection's latest error, so call this before anything else runs on that
  // connection.
  [[noreturn]] void fail(const char* what) const { throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  bool kept_ = false;
};

// Writes go through write, which queues a closure for the batch being committed on db_; reads take
// a ReadLock and use one of the reading connections. A public method therefore uses db_ and kept
// only inside a write closure.
class SqliteStore : public Store {
 public:
  SqliteStore(const std::string& path, bool fullSync) {
    db_ = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec("PRAGMA journal_mode = WAL");
    exec(fullSync ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    exec("PRAGMA foreign_keys = ON");
    // Runs before the readers open: they are read-only and could neither create the file nor its
    // tables.
    migrate();
    for (int i = 0; i < kReaders; ++i) {
      auto r = std::make_unique<Reader>();
      r->db = openConnection(path, SQLITE_OPEN_READONLY);
      readers_.push_back(std::move(r));
    }
  }
  ~SqliteStore() override {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (auto& [sqlText, st] : kept_) sqlite3_finalize(st);
    for (auto& r : readers_) sqlite3_close(r->db);
    sqlite3_close(db_);
  }

  std::string backend() const override { return "sqlite"; }

  int64_t createPlayer(const std::string& tokenHash, int64_t now) override {
    return write([&]() -> int64_t {
      Statement s(db_, kept(sql::kCreatePlayer));
      s.bind(1, tokenHash).bind(2, now);
      if (!s.step()) throw StoreError("sqlite: no player id");
      return s.integer(0);
    });
  }

  std::optional<int64_t> playerByToken(const std::string& tokenHash) override {
    ReadLock rl(*this);
    Statement s(rl.db(), sql::kPlayerByToken);
    s.bind(1, tokenHash);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
  }

  void setName(int64_t player, const std::string& name) override {
    write([&] {
      Statement s(db_, kept(sql::kSetName));
      s.bind(1, player).bind(2, name);
      s.step();
      return 0;
    });
  }

  int64_t addRun(const NewRun& r) override {
    return write([&]() -> int64_t {
      {
        // Lookup and insert share one write, and writes run one after another, so two uploads of
        // the same recording at once cannot both miss here and insert twice. The inner block
        // resets the lookup before the insert starts.
        Statement find(db_, kept(sql::kFindRun));
        find.bind(1, r.player).bind(2, r.board).bind(3, r.digest);
        if (find.step()) return find.integer(0);
      }
      Statement s(db_, kept(kInsertRun));
      const bool refused = !r.rejectReason.empty();
      s.bind(1, r.player).bind(2, r.board).bind(3, r.version).bind(4, r.coins).bind(5, r.score).bind(6, Blob{r.recording});
      s.bind(7, r.digest).bind(8, refused ? "rejected" : "pending").bind(9, r.rejectReason).bind(10, r.rejectMessage);
      s.bind(11, r.submitted);
      if (!s.step()) throw StoreError("sqlite: no run id");
      const int64_t id = s.integer(0);
      // Runs the insert to its end: an error reported only after the row, such as a foreign key
      // violation, throws here, while the destructor ignores what the reset returns.
      while (s.step()) {
      }
      return id;
    });
  }

  std::optional<RunRow> run(int64_t id) override {
    ReadLock rl(*this);
    Statement s(rl.db(), sql::kRun);
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    RunRow r;
    // Columns are read by position, so these numbers must change together with the select list of
    // sql::kRun.
    r.id = s.integer(0);
    r.player = s.integer(1);
    r.board = s.text(2);
    r.version = s.text(3);
    r.status = s.text(4);
    r.reason = s.text(5);
    r.message = s.text(6);
    r.car = s.text(7);
    r.coins = s.integer(8);
    r.score = s.integer(9);
    r.provenCoins = s.maybe(10);
    r.provenScore = s.maybe(11);
    r.submitted = s.integer(12);
    r.verified = s.maybe(13);
    return r;
  }

  std::optional<std::string> verifiedRecording(int64_t id) override {
    ReadLock rl(*this);
    // The status test is in the query, so a pending or rejected run looks the same to the caller
    // as one that does not exist.
    Statement s(rl.db(), "SELECT recording FROM runs WHERE id = $1 AND status = 'verified'");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return s.text(0);
  }

  std::vector<BoardEntry> top(const std::string& board, int limit) override {
    ReadLock rl(*this);
    Statement s(rl.db(), sql::kTop);
    s.bind(1, board).bind(2, static_cast<int64_t>(limit));
    std::vector<BoardEntry> out;
    while (s.step()) {
      BoardEntry e = entry(s);
      // The rank is the row's place in the result, so the query's order decides it; two equal
      // scores still get different ranks.
      e.rank = static_cast<int64_t>(out.size()) + 1;
      out.push_back(std::move(e));
    }
    return out;
  }

  std::optional<BoardEntry> best(const std::string& board, int64_t player) override {
    ReadLock rl(*this);
    Statement s(rl.db(), sql::kBest);
    s.bind(1, board).bind(2, player);
    if (!s.step()) return std::nullopt;
    BoardEntry e = entry(s);
    // A single row cannot show its place, so here the query supplies the rank as a seventh column.
    e.rank = s.integer(6);
    return e;
  }

  std::optional<Job> claim(const std::string& owner, int64_t now, int64_t leaseMs) override {
    return write([&]() -> std::optional<Job> {
      Statement s(db_, kept(kClaim));
      s.bind(1, owner).bind(2, now + leaseMs).bind(3, now);
      if (!s.step()) return std::nullopt;
      Job j;
      j.run = s.integer(0);
      j.board = s.text(1);
      j.version = s.text(2);
      j.coins = s.integer(3);
      j.score = s.integer(4);
      j.recording = s.text(5);
      j.attempts = static_cast<int>(s.integer(6));
      while (s.step()) {
      }
      return j;
    });
  }

  bool finish(int64_t run, const std::string& owner, const Verdict& v, int64_t now) override {
    return write([&]() -> bool {
      int64_t player = 0;
      // Copied out because the statement is reset at the end of the block, before the board entry
      // is written.
      std::string boardName;
      {
        Statement s(db_, kept(sql::kFinish));
        s.bind(1, run).bind(2, owner).bind(3, v.verified ? "verified" : "rejected").bind(4, v.reason).bind(5, v.message);
        // A rejected run gets NULL for its proven numbers, whatever the verdict carries in coins
        // and score.
        s.bind(6, v.verified ? std::optional<int64_t>(v.coins) : std::nullopt);
        s.bind(7, v.verified ? std::optional<int64_t>(v.score) : std::nullopt);
        s.bind(8, v.car).bind(9, now);
        // No row means the update matched nothing, so the board below is left alone too.
        if (!s.step()) return false;
        player = s.integer(0);
        boardName = s.text(1);
        while (s.step()) {
        }
      }
      if (v.verified) {
        Statement e(db_, kept(sql::kEnterBoard));
        // The entry takes whole seconds while the run above takes milliseconds: 1700000000123
        // becomes 1700000000. If this step throws, the savepoint takes the verdict back as well.
        e.bind(1, boardName).bind(2, player).bind(3, run).bind(4, v.coins).bind(5, v.score).bind(6, v.car).bind(7, now / 1000);
        e.step();
      }
      return true;
    });
  }

  void release(int64_t run, const std::string& owner) override {
    write([&] {
      Statement s(db_, kept(sql::kRelease));
      s.bind(1, run).bind(2, owner);
      s.step();
      return 0;
    });
  }

  void releaseAll(const std::string& owner) override {
    write([&] {
      Statement s(db_, kept(sql::kReleaseAll));
      s.bind(1, owner);
      s.step();
      return 0;
    });
  }

  int64_t pendingCount() override {
    ReadLock rl(*this);
    Statement s(rl.db(), sql::kPending);
    return s.step() ? s.integer(0) : 0;
  }

  void ping() override {
    ReadLock rl(*this);
    Statement s(rl.db(), "SELECT 1");
    s.step();
  }

 private:
  // Concurrent writes share one transaction and so one wait for the disk (group commit):
  // the first writer to find no batch under way commits every write queued by then, each
  // in a savepoint of its own so that one failing leaves the others.
  struct WriteJob {
    // May run on another writer's thread, the one that commits the batch.
    std::function<void()> run;
    std::exception_ptr error;
    bool done = false;
  };

  // Blocks until the batch holding f is committed or has failed, so f may capture the caller's
  // locals by reference even when another thread runs it. f must return a value, since the result
  // sits in an optional; that is why closures with nothing to say return 0. f must not call write
  // itself: the inner call would wait for the batch it is part of.
  template <typename F>
  auto write(F&& f) -> decltype(f()) {
    std::optional<decltype(f())> result;
    WriteJob job;
    job.run = [&] { result.emplace(f()); };
    submit(job);
    if (job.error) std::rethrow_exception(job.error);
    return std::move(*result);
  }

  // Say A arrives first and commits alone. B and C queue up meanwhile and wait; when A is done,
  // whichever wakes first takes both jobs, and the other finds its own done.
  void submit(WriteJob& job) {
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&job);
    while (!job.done) {
      if (committing_) {
        queueCv_.wait(lock);
        continue;
      }
      // Besides choosing the committer, this flag is what keeps db_ and kept_ to one thread at a
      // time while the mutex is released.
      committing_ = true;
      std::vector<WriteJob*> batch(queue_.begin(), queue_.end());
      queue_.clear();
      // Released during the disk work so that other writers can queue for the next batch.
      lock.unlock();
      runBatch(batch);
      lock.lock();
      committing_ = false;
      // Set only after the commit, and under the mutex. The jobs live on their callers' stacks and
      // may be gone once the mutex is free, so nothing may touch them after this.
      for (WriteJob* j : batch) j->done = true;
      // Wakes everyone: the owners of finished jobs have to return, and one of those still queued
      // has to commit the next batch.
      queueCv_.notify_all();
    }
  }

  // The writer's statements, prepared once: a batch of a hundred uploads spends its time
  // on the disk, not on parsing the same SQL a hundred times.
  sqlite3_stmt* kept(const char* sqlText) {
    auto it = kept_.find(sqlText);
    if (it != kept_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sqlText, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    kept_.emplace(sqlText, st);
    return st;
  }
  void runKept(const char* sqlText) {
    Statement s(db_, kept(sqlText));
    while (s.step()) {
    }
  }
  static constexpr const char* kBegin = "BEGIN IMMEDIATE";
  static constexpr const char* kSavepoint = "SAVEPOINT one";
  static constexpr const char* kReleaseSavepoint = "RELEASE one";
  static constexpr const char* kCommit = "COMMIT";

  // Lets no failure of a job or of SQLite escape: it is put into the jobs concerned, and each
  // owner rethrows its own in write.
  void runBatch(const std::vector<WriteJob*>& batch) {
    try {
      runKept(kBegin);
    } catch (...) {
      // Nothing has run yet, so every job fails with the same error.
      for (WriteJob* j : batch) j->error = std::current_exception();
      return;
    }
    for (WriteJob* j : batch) {
      try {
        runKept(kSavepoint);
        j->run();
        runKept(kReleaseSavepoint);
      } catch (...) {
        j->error = std::current_exception();
        // ROLLBACK TO undoes the job's changes but leaves the savepoint open; RELEASE then removes
        // it, so the next job can use the name afresh.
        sqlite3_exec(db_, "ROLLBACK TO one; RELEASE one", nullptr, nullptr, nullptr);
      }
    }
    try {
      runKept(kCommit);
    } catch (...) {
      // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. Jobs
      // that had succeeded are undone with it and must report the error, while those that failed
      // earlier keep their own.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      for (WriteJob* j : batch)
        if (!j->error) j->error = std::current_exception();
    }
  }

  // BEGIN IMMEDIATE: the write lock from the start, so a reader turned writer never
  // deadlocks against another process.
  class Transaction {
   public:
    explicit Transaction(SqliteStore& s) : s_(s) { s_.exec("BEGIN IMMEDIATE"); }
    // Covers exceptions and also the early continue in migrate, which leaves without a commit.
    ~Transaction() {
      if (!done_) sqlite3_exec(s_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
      s_.exec("COMMIT");
      // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
      done_ = true;
    }

   private:
    SqliteStore& s_;
    bool done_ = false;
  };

  struct Reader {
    std::mutex m;
    sqlite3* db = nullptr;
  };
  // A reading connection, the first one free (or, all busy, the next in turn).
  class ReadLock {
   public:
    explicit ReadLock(SqliteStore& s) {
      // With 8 readers and the counter at 10 the search starts at 2 and tries 2 to 7, then 0 and
      // 1. Moving the start each time also spreads the callers that must wait.
      const size_t n = s.readers_.size(), first = s.nextReader_++ % n;
      for (size_t k = 0; k < n && !reader_; ++k) {
        Reader* r = s.readers_[(first + k) % n].get();
        if (r->m.try_lock()) reader_ = r;
      }
      if (!reader_) {
        reader_ = s.readers_[first].get();
        reader_->m.lock();
      }
    }
    // Callers declare the lock before their Statement, so the statement is finalized first and the
    // connection is idle when the next thread gets it.
    ~ReadLock() { reader_->m.unlock(); }
    sqlite3* db() const { return reader_->db; }

   private:
    Reader* reader_ = nullptr;
  };

  static sqlite3* openConnection(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so one thread at a time is up to
    // this class: batches for the writer, Reader::m for the others.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      std::string why = db ? sqlite3_errmsg(db) : "out of memory";
      // A failed open usually still hands back a handle, which holds the message and has to be
      // closed; hence the text is copied first.
      sqlite3_close(db);
      throw StoreError("sqlite: cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, kBusyMs);
    return db;
  }

  // Shared by top and best, whose queries must both begin with these six columns; the rank is left
  // for the caller to fill in.
  static BoardEntry entry(const Statement& s) {
    BoardEntry e;
    e.coins = s.integer(0);
    e.score = s.integer(1);
    e.car = s.text(2);
    e.date = s.integer(3);
    e.run = s.integer(4);
    e.name = s.text(5);
    return e;
  }

  void exec(const char* sqlText) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sqlText, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = err ? err : "unknown";
      sqlite3_free(err);
      throw StoreError(std::string("sqlite: ") + why);
    }
  }

  void migrate() {
    exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    for (const Migration& m : sqliteMigrations()) {
      // The version is read under the write lock. Of two processes starting together, the second
      // waits here, then sees the first one's version and skips the step.
      Transaction t(*this);
      Statement v(db_, sql::kVersion);
      if (v.step() && v.integer(0) >= m.version) continue;
      // Copied to a string because a string_view need not end in the zero that exec relies on.
      for (std::string_view st : m.statements) exec(std::string(st).c_str());
      // Recorded in the same transaction as the changes, so a migration that fails halfway leaves
      // neither and is tried again at the next start.
      Statement mark(db_, "INSERT INTO schema_version (version) VALUES ($1)");
      mark.bind(1, static_cast<int64_t>(m.version));
      mark.step();
      t.commit();
    }
  }

  sqlite3* db_ = nullptr;  // the writing connection: used by the batch being committed only
  // Guards queue_, committing_ and the done flag of each job.
  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<WriteJob*> queue_;
  bool committing_ = false;
  std::unordered_map<const char*, sqlite3_stmt*> kept_;  // by the SQL text's address: the texts are constants
  std::vector<std::unique_ptr<Reader>> readers_;
  std::atomic<size_t> nextReader_{0};
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, bool fullSync) { return std::make_unique<SqliteStore>(path, fullSync); }

}  // namespace board
