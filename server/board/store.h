#pragma once
// Where the board keeps its players, runs and boards: one small interface, two backends
// (SQLite in one file for one machine, PostgreSQL for several). Every call is one
// transaction, safe from any thread; a failure of the database throws StoreError, which
// the API answers with 503 and the verifiers wait out. Times are Unix milliseconds.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NewRun {
  int64_t player = 0;
  std::string board, version;
  int64_t coins = 0, score = 0;
  std::string recording;  // the bytes
  std::string digest;     // hex SHA-256 of the bytes
  int64_t submitted = 0;
  // Refused before any replay (another game version): stored as rejected at once.
  std::string rejectReason, rejectMessage;
};

struct RunRow {
  int64_t id = 0, player = 0;
  std::string board, version, status, reason, message, car;
  int64_t coins = 0, score = 0;              // claimed
  std::optional<int64_t> provenCoins, provenScore;
  int64_t submitted = 0;
  std::optional<int64_t> verified;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string name;
  int64_t coins = 0, score = 0;
  std::string car;
  int64_t date = 0;  // when the run was proven
  int64_t run = 0;
};

struct Job {
  int64_t run = 0;
  std::string board, version;
  int64_t coins = 0, score = 0;
  std::string recording;
  int attempts = 0;  // claims of this run so far, this one included
};

struct Verdict {
  bool verified = false;
  std::string reason, message;  // rejected
  int64_t coins = 0, score = 0;  // proven (verified)
  std::string car;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string backend() const = 0;

  virtual int64_t createPlayer(const std::string& tokenHash, int64_t now) = 0;
  virtual std::optional<int64_t> playerByToken(const std::string& tokenHash) = 0;
  virtual void setName(int64_t player, const std::string& name) = 0;

  // The run's id; the same player's same recording for the same board again (a retried
  // upload) gives the first one's id and stores nothing.
  virtual int64_t addRun(const NewRun& run) = 0;
  virtual std::optional<RunRow> run(int64_t id) = 0;
  // The bytes of a verified run.
  virtual std::optional<std::string> verifiedRecording(int64_t id) = 0;

  virtual std::vector<BoardEntry> top(const std::string& board, int limit) = 0;
  virtual std::optional<BoardEntry> best(const std::string& board, int64_t player) = 0;

  // --- verification ---
  // Leases the oldest pending run that no one holds (or whose lease ran out) to `owner`
  // until now + leaseMs.
  virtual std::optional<Job> claim(const std::string& owner, int64_t now, int64_t leaseMs) = 0;
  // Records the verdict when `owner` still holds the lease (false otherwise: another
  // verifier took the run over); a verified run enters its board in the same transaction.
  virtual bool finish(int64_t run, const std::string& owner, const Verdict& v, int64_t now) = 0;
  // Gives a leased run back at once (a verifier shutting down, or a replay cut short by the
  // machine rather than by the run): the next claim may take it.
  virtual void release(int64_t run, const std::string& owner) = 0;
  virtual void releaseAll(const std::string& owner) = 0;
  virtual int64_t pendingCount() = 0;
  // A round trip to the database.
  virtual void ping() = 0;
};

// "sqlite:PATH" (or "sqlite:PATH?sync=normal") or "postgresql://..." (also "postgres://...");
// runs the migrations.
std::unique_ptr<Store> openStore(const std::string& url);
// The URL with any password replaced, for logs.
std::string redactedUrl(const std::string& url);

// `fullSync`: each commit waits for the disk.
std::unique_ptr<Store> openSqliteStore(const std::string& path, bool fullSync = true);
std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace board
