/*
 * Keeps one player's best runs on an online board over HTTP. A finished run goes into the outbox
 * table, upload sends it from there, and tickProofs then asks the board about it until it is
 * verified or rejected. Requests go out through send and their answers are handled in callbacks,
 * which update polls for once a frame after start has run. The flags registering_, uploading_ and
 * polling_ let one request of their kind run at a time. Callbacks that write to the save ask
 * saveOnHold first, since a watched run may have begun while the request was under way.
 */
#include "game/online/board_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "game/host/native_host.h"
#include "game/online/base64.h"
#include "game/online/daily.h"
#include "game/online/player_name.h"
#include "game/replay/run_replayer.h"

namespace online {

namespace {

using json = nlohmann::json;

// Wall-clock seconds, because the retry times in the outbox must still mean something after a
// restart; the pacing inside this process uses the steady Clock instead.
int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<json> parse(const std::string& body) {
  // The false turns off exceptions, so broken JSON comes back as discarded. Arrays and bare values
  // are refused too, which lets callers look up keys without checking the type.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// An id the board gives as a number or a text, as text.
std::string idText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  // Any other type gives an empty text, which callers treat as a missing id.
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  return {};
}

int64_t number(const json& j, const char* key, int64_t fallback = 0) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (it->is_number_integer()) return it->get<int64_t>();
  // A fraction is cut toward zero, so 12.9 gives 12. A missing key or any other type gives the
  // fallback.
  if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
  return fallback;
}

std::string textOf(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // A number is returned as its JSON text, so 7 gives "7"; null, booleans and missing keys give an
  // empty text.
  if (it->is_number()) return it->dump();
  return {};
}

// The board's error text, or the status, for the player and the log.
std::string problemOf(const engine::HttpResponse& r) {
  // Status 0 stands for no answer at all, so the client's own error is the only explanation there
  // is.
  if (r.status == 0) return "the board cannot be reached (" + r.error + ")";
  if (auto j = parse(r.body); j && j->contains("error") && (*j)["error"].is_string()) return (*j)["error"].get<std::string>();
  return "the board answered " + std::to_string(r.status);
}

// A refusal that another try will not change.
bool refusedForGood(int status) { return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429; }

// The escaping of a path segment (a board name or a run id the board gave us).
std::string segment(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // c is unsigned because std::isalnum is undefined for negative values.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') out += static_cast<char>(c);
    else {
      // Two hex digits per byte: a slash is 0x2F and becomes %2F, so an id cannot add a level to
      // the path.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string BoardClient::gameVersion() { return std::string("highway ") + HIGHWAY_VERSION; }

// Trailing slashes go because api appends paths that begin with one, and because url_ is also the
// key of the saved account and is compared with sentTo: two spellings would look like two boards.
BoardClient::BoardClient(std::string url, std::unique_ptr<engine::HttpClient> http) : url_(std::move(url)), http_(std::move(http)) {
  while (!url_.empty() && url_.back() == '/') url_.pop_back();
  views_[0].board = std::string(kClassicBoard);
  current_ = this;
  RunKeeper::current = this;
  BoardLink::current = this;
}

// Each pointer is cleared only if it still points here, so a client made later stays registered
// when an earlier one is destroyed.
BoardClient::~BoardClient() {
  if (current_ == this) current_ = nullptr;
  if (RunKeeper::current == this) RunKeeper::current = nullptr;
  if (BoardLink::current == this) BoardLink::current = nullptr;
}

// The shared empty string gives a valid reference when there is no account. Do not hold on to the
// result: a 401 in upload resets account_.
const std::string& BoardClient::playerId() const {
  static const std::string none;
  return account_ ? account_->player : none;
}

const std::string& BoardClient::playerName() const {
  static const std::string none;
  return account_ ? account_->name : none;
}

bool BoardClient::saveOnHold() {
  return engine::SettingsStore::shared().scratch() || replay::RunReplayer::shared().active();
}

std::string BoardClient::api(std::string_view path) const { return url_ + std::string(path); }

void BoardClient::send(engine::HttpRequest req, engine::HttpClient::Done done) {
  req.timeoutSeconds = kRequestSeconds;
  http_->send(std::move(req), std::move(done));
}

// Runs once; update does nothing but poll before it. The tables come first because the calls after
// it read and write them, and a failure there is only logged.
void BoardClient::start() {
  if (started_) return;
  started_ = true;
  if (!board_store::ensureTables()) engine::Log::info("online board: the save cannot keep the board's tables");
  // A run left with a ten-minute wait becomes due within five seconds of this start.
  board_store::retryBy(unixNow() + kFirstRetrySeconds);
  account_ = board_store::account(url_);
  if (!account_) registerPlayer();
  else askProvenBest();
}

void BoardClient::registerPlayer() {
  if (registering_) return;
  registering_ = true;
  engine::HttpRequest req;
  req.method = "POST";
  req.url = api("/v1/players");
  req.body = "{}";
  send(std::move(req), [this](const engine::HttpResponse& r) {
    registering_ = false;
    auto j = r.ok() ? parse(r.body) : std::nullopt;
    if (!j) {
      engine::Log::info("online board: no player yet: %s", problemOf(r).c_str());
      return;  // the outbox look asks again later
    }
    Account a;
    // The non-const lookup inserts a null for a missing key, which idText turns into the empty
    // text tested below.
    a.player = idText((*j)["id"]);
    a.token = textOf(*j, "token");
    if (a.player.empty() || a.token.empty()) {
      engine::Log::info("online board: the new player's answer lacks its id or token");
      return;
    }
    // The id and token just received are dropped here; account_ stays empty, so update registers
    // anew.
    if (saveOnHold()) return;  // asked again once the watched run is over
    // Saved before the move, which leaves a without its values.
    board_store::saveAccount(url_, a);
    account_ = std::move(a);
    askProvenBest();
  });
}

// askedBest_ limits this to one question; a failed answer, a new player or a verified classic run
// clears it.
void BoardClient::askProvenBest() {
  if (!account_ || askedBest_) return;
  askedBest_ = true;
  engine::HttpRequest req;
  req.url = api("/v1/boards/classic/me");
  req.bearer = account_->token;
  send(std::move(req), [this](const engine::HttpResponse& r) {
    if (r.status == 0 || r.status >= 500) {
      askedBest_ = false;  // the start-up answer came from the local board; ask again later
      return;
    }
    int64_t coins = 0;
    // Other refusals and unreadable bodies leave coins at 0, and that 0 is still passed to the
    // game.
    if (auto j = r.ok() ? parse(r.body) : std::nullopt) coins = std::max<int64_t>(0, number(*j, "coins"));
    // A count that does not fit 32 bits is not reported at all, rather than cut short.
    if (coins > INT32_MAX) return;
    // The board's proven best for this player: the game's synchronisation rule decides.
    NativeHost::answer("didPopLeaderBoardClassicSuccess", std::to_string(coins));
  });
}

// Returns the writes instead of running them, so the caller can put them in one transaction with
// the run's history entry. The list is empty when the save is on hold, or when there are no coins
// or no recording.
std::vector<engine::SettingsStore::Statement> BoardClient::keepFinishedRun(int coins, int score, std::string_view car,
                                                                          std::string_view recording, int version) {
  (void)car;
  std::vector<engine::SettingsStore::Statement> out;
  if (saveOnHold() || coins <= 0 || recording.empty()) return out;
  std::vector<std::string> boards{std::string(kClassicBoard)};
  // A run driven in a daily session competes on both boards, each with its own best.
  if (DailySession::shared().active()) boards.push_back(DailySession::shared().board());
  for (const auto& board : boards) {
    auto kept = board_store::best(board);
    // A tie keeps the earlier run: with 120 coins kept, another 120 writes nothing and 121
    // replaces it.
    if (kept && kept->coins >= coins) continue;
    BestRun run;
    run.board = board;
    run.coins = coins;
    run.score = score;
    run.version = version;
    run.data = std::string(recording);
    if (track_ && !track_->empty()) run.track = track_->encode();
    auto writes = board_store::keepAndQueue(run);
    out.insert(out.end(), std::make_move_iterator(writes.begin()), std::make_move_iterator(writes.end()));
  }
  // A zero time point is already past, so the next update looks at the outbox without waiting out
  // its pause.
  nextOutboxLook_ = {};
  return out;
}

// Queues the kept classic best again if this board never got it. The submitted score is compared
// with the kept coin count, and a rejected run stays out so that it is not sent over and over.
void BoardClient::scoreSubmitted(int board, int score) {
  if (board != 0 || saveOnHold()) return;
  auto kept = board_store::best(kClassicBoard);
  if (!kept || kept->coins < score || kept->status == "rejected") return;
  // The kept best never reached this board (kept before, or sent to another one).
  const bool here = kept->sentTo == url_ && (kept->status == "sent" || kept->status == "verified");
  if (here) return;
  const auto box = board_store::outbox();
  if (std::none_of(box.begin(), box.end(), [](const OutboxEntry& e) { return e.board == kClassicBoard; })) {
    board_store::queue(kClassicBoard);
    nextOutboxLook_ = {};
  }
}

// Polling comes first, so the flags and the account tested below already reflect the answers that
// have arrived.
void BoardClient::update() {
  http_->poll();
  if (!started_) return;
  const auto now = Clock::now();
  if (saveOnHold()) return;
  if (!account_) {
    if (!registering_ && now >= nextOutboxLook_) {
      nextOutboxLook_ = now + std::chrono::seconds(kFirstRetrySeconds);
      registerPlayer();
    }
    // Everything below sends the account's token, so nothing goes on without a player.
    return;
  }
  if (!askedBest_ && now >= nextOutboxLook_) askProvenBest();
  if (!uploading_ && now >= nextOutboxLook_) {
    // The outbox is a table in the save; this pause keeps it from being queried every frame.
    nextOutboxLook_ = now + std::chrono::seconds(1);
    tickOutbox();
  }
  if (!polling_ && now >= nextPoll_) {
    nextPoll_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kPollSeconds));
    tickProofs();
  }
}

// Rows come sorted by next_try, so the first due one has waited longest.
void BoardClient::tickOutbox() {
  const int64_t t = unixNow();
  for (const auto& e : board_store::outbox()) {
    if (e.nextTry > t) continue;
    upload(e.board);
    return;  // one upload at a time
  }
}

void BoardClient::upload(const std::string& board) {
  auto run = board_store::best(board);
  if (!run) {
    board_store::refused(board);  // nothing left to send
    return;
  }
  json body;
  body["board"] = board;
  body["version"] = gameVersion();
  body["coins"] = run->coins;
  body["score"] = run->score;
  body["recording"] = toBase64(run->data);
  engine::HttpRequest req;
  req.method = "POST";
  req.url = api("/v1/runs");
  req.bearer = account_->token;
  req.body = body.dump();
  lastUploadBytes_ = req.body.size();
  uploading_ = true;
  // board is captured by value: the reference belongs to tickOutbox's list, which is gone when the
  // answer arrives.
  send(std::move(req), [this, board](const engine::HttpResponse& r) {
    uploading_ = false;
    if (saveOnHold()) return;  // tried again once the watched run is over
    auto j = r.ok() ? parse(r.body) : std::nullopt;
    // A success without a readable id is not taken as accepted; it falls through to the retry
    // below.
    const std::string id = j ? idText((*j)["id"]) : std::string();
    if (r.ok() && !id.empty()) {
      engine::Log::info("online board: the best run of %s (%zu bytes) was accepted as run %s", board.c_str(), lastUploadBytes_, id.c_str());
      board_store::accepted(board, id, url_);
      // Kept in memory only, so a run accepted before a restart gets no proof time.
      sentAt_.push_back({board, id, Clock::now()});
      ++uploadsAccepted_;
      nextPoll_ = {};
      return;
    }
    if (r.status == 401) {
      // The board does not know our credential (it was reset): a new player, then again.
      board_store::forgetAccount(url_);
      account_.reset();
      askedBest_ = false;
      // Lets update register again at once. The outbox row is untouched, so the same run goes up
      // under the new player.
      nextOutboxLook_ = {};
      return;
    }
    // A 400, for example, ends here, while 408, 429, server errors and no answer go on to the
    // retry.
    if (refusedForGood(r.status)) {
      std::cerr << "highway: the online board refused the best run of " << board << ": " << problemOf(r) << "\n";
      board_store::refused(board);
      return;
    }
    int attempts = 0;
    for (const auto& e : board_store::outbox())
      if (e.board == board) attempts = e.attempts;
    ++attempts;
    // The wait doubles from 5 s: attempt 2 waits 10 s, attempt 7 waits 5 << 6 = 320 s, and attempt
    // 8 would be 640 s but is held to 600 s. Capping the shift at 10 keeps it in range however
    // many attempts there were.
    const int64_t wait = std::min<int64_t>(kMaxRetrySeconds, kFirstRetrySeconds << std::min(attempts - 1, 10));
    board_store::retryLater(board, attempts, unixNow() + wait);
    engine::Log::info("online board: upload of %s failed (%s); again in %lld s", board.c_str(), problemOf(r).c_str(),
              static_cast<long long>(wait));
  });
}

// Asks about the first run in board order that is still marked sent to this url. It stays first
// until its status changes, so runs are settled one after another.
void BoardClient::tickProofs() {
  for (const auto& run : board_store::bestWithStatus("sent")) {
    if (run.sentTo != url_ || run.run.empty()) continue;
    polling_ = true;
    engine::HttpRequest req;
    req.url = api("/v1/runs/" + segment(run.run));
    req.bearer = account_->token;
    const std::string board = run.board, id = run.run;
    send(std::move(req), [this, board, id](const engine::HttpResponse& r) {
      polling_ = false;
      if (saveOnHold()) return;
      if (r.status == 404) {
        // The board lost it (a new database): it is sent again.
        board_store::queue(board);
        return;
      }
      auto j = r.ok() ? parse(r.body) : std::nullopt;
      if (!j) return;
      const std::string status = textOf(*j, "status");
      // Any other status leaves the row as sent, and a later poll asks again.
      if (status != "verified" && status != "rejected") return;
      board_store::setStatus(board, id, status);
      for (auto it = sentAt_.begin(); it != sentAt_.end(); ++it)
        if (it->run == id) {
          lastProofSeconds_ = std::chrono::duration<double>(Clock::now() - it->at).count();
          engine::Log::info("online board: run %s of %s %s %.2f s after its upload was accepted", id.c_str(), board.c_str(),
                            status.c_str(), lastProofSeconds_);
          sentAt_.erase(it);
          // The erase invalidates the iterator, so the loop must stop here.
          break;
        }
      if (status == "rejected") {
        std::cerr << "highway: the online board did not accept the best run of " << board << ": " << textOf(*j, "reason") << "\n";
        return;
      }
      if (board == kClassicBoard) {
        // Cleared first, or askProvenBest would return at once. Only a classic proof matters here,
        // because that question names the classic board.
        askedBest_ = false;
        askProvenBest();
      }
    });
    return;  // one at a time
  }
}

void BoardClient::refreshBoards(const std::string& dailyBoard) {
  // Set before loading, because loadView copies this name into its requests and compares it with
  // their answers.
  views_[1].board = dailyBoard;
  for (int i = 0; i < 2; ++i) loadView(i);
}

// Sends two independent requests: the top list, which needs no player, and our own rank, which
// needs the token.
void BoardClient::loadView(int which) {
  BoardView& v = views_[which];
  v.state = BoardView::State::Loading;
  v.problem.clear();
  const std::string board = v.board;
  engine::HttpRequest req;
  req.url = api("/v1/boards/" + segment(board) + "/top?limit=" + std::to_string(kTopRows));
  send(std::move(req), [this, which, board](const engine::HttpResponse& r) {
    BoardView& v = views_[which];
    // If the daily board changed while the request ran, this answer belongs to the old one and is
    // dropped.
    if (v.board != board) return;
    auto j = r.ok() ? parse(r.body) : std::nullopt;
    if (!j || !(*j)["entries"].is_array()) {
      // The rows of the last good answer stay in top; they are cleared only once a new list has
      // been read.
      v.state = BoardView::State::Offline;
      v.problem = r.ok() ? "the board's answer cannot be read" : problemOf(r);
      return;
    }
    v.top.clear();
    for (const auto& e : (*j)["entries"]) {
      // Holds the view to kTopRows even if the board sends more than the limit asked for.
      if (!e.is_object() || static_cast<int>(v.top.size()) >= kTopRows) continue;
      BoardEntry b;
      b.rank = static_cast<int>(number(e, "rank"));
      b.name = textOf(e, "name");
      b.coins = number(e, "coins");
      b.score = number(e, "score");
      b.car = textOf(e, "car");
      b.date = textOf(e, "date");
      b.run = e.contains("run") ? idText(e["run"]) : std::string();
      v.top.push_back(std::move(b));
    }
    v.state = BoardView::State::Ready;
  });
  if (!account_) return;
  engine::HttpRequest me;
  me.url = api("/v1/boards/" + segment(board) + "/me");
  me.bearer = account_->token;
  send(std::move(me), [this, which, board](const engine::HttpResponse& r) {
    BoardView& v = views_[which];
    if (v.board != board) return;
    v.myRank.reset();
    v.myCoins = 0;
    auto j = r.ok() ? parse(r.body) : std::nullopt;
    if (!j) return;
    // A missing or zero rank leaves myRank null.
    const int64_t rank = number(*j, "rank", 0);
    if (rank > 0) v.myRank = static_cast<int>(rank);
    v.myCoins = number(*j, "coins");
  });
}

// Hands the result to done in the answer's callback and does not capture this, so done must itself
// keep alive whatever it uses.
void BoardClient::downloadRun(const std::string& runId, Download done) {
  engine::HttpRequest req;
  req.url = api("/v1/runs/" + segment(runId) + "/recording");
  send(std::move(req), [done = std::move(done)](const engine::HttpResponse& r) {
    if (!r.ok()) {
      done(std::nullopt, problemOf(r));
      return;
    }
    // The recording as bytes, or inside a JSON object as base64.
    if (!r.body.empty() && r.body.front() == '{')
      if (auto j = parse(r.body); j && j->contains("recording") && (*j)["recording"].is_string()) {
        auto bytes = fromBase64((*j)["recording"].get<std::string>());
        if (!bytes) done(std::nullopt, "the recording is damaged");
        else done(std::move(bytes), {});
        return;
      }
    // A body that is not an object with a text under "recording" is handed over byte for byte.
    done(r.body, {});
  });
}

// done is called before this returns when the name is refused locally or there is no player yet;
// otherwise it waits for the board's answer.
void BoardClient::setName(const std::string& name, NameDone done) {
  if (std::string why = nameProblem(name); !why.empty()) {
    done(false, why);
    return;
  }
  if (!account_) {
    done(false, "not yet known to the board");
    return;
  }
  json body;
  body["name"] = name;
  engine::HttpRequest req;
  req.method = "PUT";
  req.url = api("/v1/players/me");
  req.bearer = account_->token;
  req.body = body.dump();
  send(std::move(req), [this, name, done = std::move(done)](const engine::HttpResponse& r) {
    if (!r.ok()) {
      done(false, problemOf(r));
      return;
    }
    // The account may have been reset by a 401 while this request ran.
    if (account_) account_->name = name;
    if (!saveOnHold()) board_store::saveName(url_, name);
    done(true, {});
  });
}

// Keeps calling update until no request is pending and no outbox row is due, or the time is up. A
// failed upload moves its row at least five seconds ahead, so it stops counting as due for now.
void BoardClient::finish(double seconds) {
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < until) {
    update();
    const bool due = account_ && !uploading_ && [] {
      const int64_t t = unixNow();
      for (const auto& e : board_store::outbox())
        if (e.nextTry <= t) return true;
      return false;
    }();
    if (http_->pending() == 0 && !due) return;
    // Skips the one-second pause between outbox looks, so the next pass can upload straight away.
    if (due) nextOutboxLook_ = {};
    http_->drain(0.05);
  }
}

}  // namespace online
