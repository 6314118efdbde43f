#pragma once
// The game's side of an online board (the server highway-board): an anonymous player,
// the upload of the run holding our best coin count with its recording, the wait for the
// board's proof, the world's best runs for the records window and their recordings to
// watch. Every request goes through the engine's HTTP client, off the frame; update(),
// once a frame, takes the answers. What must survive a crash or a closed game (the
// player's credential, the run to upload) is in the save (board_store.h); uploads that
// fail wait and are tried again, a little later each time, across restarts.
//
// The host's leaderboard calls meet it here: every score the game submits
// (internalUpdateLeaderBoard) makes sure the best run is on its way, and the board's
// proven best coin count comes back as didPopLeaderBoardClassicSuccess, at start-up and
// whenever a run of ours is proven, so the game's own synchronisation rule decides.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/http_client.h"
#include "game/data/run_keeper.h"
#include "game/host/board_link.h"
#include "game/online/board_store.h"
#include "game/online/ghost_track.h"

namespace online {

struct BoardEntry {
  int rank = 0;
  std::string name;
  int64_t coins = 0, score = 0;
  std::string car, date, run;
};

// One board as the records window shows it.
struct BoardView {
  enum class State { Idle, Loading, Ready, Offline };
  State state = State::Idle;
  std::string board;
  std::vector<BoardEntry> top;
  std::optional<int> myRank;
  int64_t myCoins = 0;
  std::string problem;  // why it is offline, for the player
};

class BoardClient : public RunKeeper, public BoardLink {
 public:
  static constexpr int kTopRows = 10;
  static constexpr double kRequestSeconds = 8.0;
  static constexpr double kPollSeconds = 1.0;       // while a run of ours is being proven
  static constexpr int64_t kFirstRetrySeconds = 5;  // then doubling ...
  static constexpr int64_t kMaxRetrySeconds = 600;  // ... up to ten minutes

  BoardClient(std::string url, std::unique_ptr<engine::HttpClient> http);
  ~BoardClient() override;
  // The one running (null without a board).
  static BoardClient* current() { return current_; }

  // Makes the tables, reads or asks for the player, asks for our proven best.
  void start();
  // Once a frame: answers, the outbox, the proofs.
  void update();
  // At the end of the process: lets what is under way (an upload) finish, at most `seconds`.
  void finish(double seconds);

  const std::string& url() const { return url_; }
  bool hasPlayer() const { return account_.has_value(); }
  const std::string& playerId() const;
  const std::string& playerName() const;

  // --- the records window ---
  // Asks for the top of "classic" and of today's daily board, and our ranks.
  void refreshBoards(const std::string& dailyBoard);
  const BoardView& classic() const { return views_[0]; }
  const BoardView& daily() const { return views_[1]; }
  // A proven run's recording, to watch; `done` gets it, or null with the reason.
  using Download = std::function<void(std::optional<std::string> bytes, std::string why)>;
  void downloadRun(const std::string& runId, Download done);

  // --- the player's name (validated as the board validates it first) ---
  using NameDone = std::function<void(bool ok, std::string why)>;
  void setName(const std::string& name, NameDone done);

  // --- figures, for the note and the tests ---
  size_t lastUploadBytes() const { return lastUploadBytes_; }
  double lastProofSeconds() const { return lastProofSeconds_; }
  int uploadsAccepted() const { return uploadsAccepted_; }

  // --- RunKeeper ---
  std::vector<engine::SettingsStore::Statement> keepFinishedRun(int coins, int score, std::string_view car,
                                                                std::string_view recording, int version) override;
  // --- BoardLink ---
  void scoreSubmitted(int board, int score) override;

  static std::string gameVersion();
  // The track of the run being driven, kept with it when it becomes a best (the ghost's).
  void setTrackSource(const GhostTrack* track) { track_ = track; }

 private:
  using Clock = std::chrono::steady_clock;
  void send(engine::HttpRequest req, engine::HttpClient::Done done);
  std::string api(std::string_view path) const;
  void registerPlayer();
  void askProvenBest();
  void tickOutbox();
  void upload(const std::string& board);
  void tickProofs();
  void loadView(int which);
  // Nothing of the board's reaches the save while a watched run plays on a scratch copy.
  static bool saveOnHold();

  std::string url_;
  const GhostTrack* track_ = nullptr;
  std::unique_ptr<engine::HttpClient> http_;
  std::optional<Account> account_;
  bool registering_ = false, uploading_ = false, polling_ = false, started_ = false;
  bool askedBest_ = false;
  Clock::time_point nextPoll_{};
  Clock::time_point nextOutboxLook_{};
  struct Sent {
    std::string board, run;
    Clock::time_point at;
  };
  std::vector<Sent> sentAt_;  // when this process saw each run accepted (time to proof)
  BoardView views_[2];
  size_t lastUploadBytes_ = 0;
  double lastProofSeconds_ = -1.0;
  int uploadsAccepted_ = 0;
  static inline BoardClient* current_ = nullptr;
};

}  // namespace online
