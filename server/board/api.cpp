/*
 * Turns the board's HTTP requests into Store calls and JSON answers. Api::install gives the server
 * a pre-routing check that limits each address, then the handlers by path, wrapped by Impl::route,
 * which times them and turns exceptions into error answers. The checks inside a handler (token,
 * rate limit, body, board name) send the failure themselves, so the handler just returns. A
 * submitted run is only stored and acknowledged here; its outcome is read later by its id. The
 * handlers share one Impl, so the Api must outlive the server's use of them.
 */
#include "server/board/api.h"

#include <httplib.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "server/board/boards.h"
#include "server/board/judge.h"
#include "server/board/names.h"
#include "server/board/submission.h"
#include "server/board/text_codec.h"
#include "server/board/token.h"

namespace board {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A larger limit is refused with 400, not cut down to this.
constexpr int kMaxTop = 100;
constexpr int kDefaultTop = 10;

// Wall-clock time for what is stored; durations use the steady Clock instead, which a clock
// adjustment cannot move. Callers divide by 1000 where seconds are needed.
int64_t unixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // With the replace handler, invalid UTF-8 in a string becomes a replacement character; the
  // default handler would throw while the answer is being written.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void fail(httplib::Response& res, const ApiError& e) {
  answer(res, e.status, json{{"error", e.message}, {"code", e.code}});
}

void fail(httplib::Response& res, int status, std::string code, std::string message) {
  fail(res, ApiError{status, std::move(code), std::move(message)});
}

// The date goes to isoTime as it stands, while a run's times are in milliseconds and are divided
// by 1000 first.
json entryJson(const BoardEntry& e) {
  return json{{"rank", e.rank}, {"name", e.name}, {"coins", e.coins}, {"score", e.score},
              {"car", e.car},   {"date", isoTime(e.date)}, {"run", e.run}};
}

// The id in a path, or nothing when it is not a plain positive number.
std::optional<int64_t> pathId(const std::string& text) {
  // Eighteen digits give at most 999999999999999999, below the int64_t maximum of about 9.2e18, so
  // the sum below cannot overflow. Leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  // Zero is the one value left to refuse, since a minus sign already failed the digit test.
  if (v <= 0) return std::nullopt;
  return v;
}

}  // namespace

struct Api::Impl {
  Store& store;
  Metrics& metrics;
  ApiSettings s;
  std::function<void()> submitted;
  // Declared after s on purpose: members are initialised in declaration order, and the constructor
  // reads each limit from s, the settings having been moved there.
  RateLimiter perAddress, newPlayers, runsPerPlayer, namesPerPlayer;

  Impl(Store& st, Metrics& m, ApiSettings settings, std::function<void()> sub)
      : store(st),
        metrics(m),
        s(std::move(settings)),
        submitted(std::move(sub)),
        perAddress(s.perAddress),
        newPlayers(s.newPlayers),
        runsPerPlayer(s.runsPerPlayer),
        namesPerPlayer(s.namesPerPlayer) {}

  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Times the handler for the metrics, and answers a database failure with 503.
  httplib::Server::Handler route(std::string name, Handler h) {
    // The handler keeps a pointer to this Impl and its own copies of the name and function, since
    // it runs long after install has returned.
    return [this, name = std::move(name), h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
      const auto start = Clock::now();
      try {
        h(req, res);
      } catch (const StoreError& e) {
        // The exception's text goes to the log only; the client gets a fixed sentence and a hint
        // to retry in 5 seconds.
        std::cerr << "highway-board: " << name << ": " << e.what() << "\n";
        res.body.clear();
        fail(res, 503, "unavailable", "the board's database is unavailable; try again shortly");
        res.set_header("Retry-After", "5");
      } catch (const std::exception& e) {
        std::cerr << "highway-board: " << name << ": " << e.what() << "\n";
        res.body.clear();
        fail(res, 500, "internal", "the board could not answer");
      }
      // Reached after a caught exception too, so failures are counted with their final status. The
      // fixed route name is the label, not the path, so run ids do not each make a new one.
      metrics.request(name, res.status, std::chrono::duration<double>(Clock::now() - start).count());
    };
  }

  // True means the 429 is already written and the caller must return at once. The key is an
  // address or a player id, depending on the limiter.
  bool limited(RateLimiter& l, const std::string& key, httplib::Response& res) {
    if (l.allow(key)) return false;
    res.set_header("Retry-After", std::to_string(l.retryAfterSeconds()));
    fail(res, 429, "rate_limited", "too many requests; slow down");
    return true;
  }

  // The player a bearer token names; answers 401 itself when there is none.
  std::optional<int64_t> player(const httplib::Request& req, httplib::Response& res) {
    const std::string auth = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The scheme is matched exactly, capitals included, and the strict size test refuses a header
    // with nothing after "Bearer ".
    if (auth.size() > kBearer.size() && std::string_view(auth).substr(0, kBearer.size()) == kBearer) {
      const std::string_view token = std::string_view(auth).substr(kBearer.size());
      // A malformed token is refused without asking the store, and a lookup uses the hash, never
      // the token itself. Missing, malformed and unknown tokens all end in the same 401.
      if (wellFormedToken(token)) {
        if (auto id = store.playerByToken(tokenHash(token))) return id;
      }
    }
    fail(res, 401, "unauthorized", "a valid bearer token is needed (POST /v1/players gives one)");
    res.set_header("WWW-Authenticate", "Bearer");
    return std::nullopt;
  }

  std::optional<json> jsonBody(const httplib::Request& req, httplib::Response& res) {
    // The false turns parse exceptions off: bad text gives a discarded value, which is tested
    // below. Valid JSON that is no object, such as [1], is refused too.
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      fail(res, 400, "bad_json", "the body is not a JSON object");
      return std::nullopt;
    }
    return j;
  }

  // Limited by address, as there is no player yet. The store gets only the token's hash, so this
  // answer is the one place the token is given out.
  void createPlayer(const httplib::Request& req, httplib::Response& res) {
    if (limited(newPlayers, req.remote_addr, res)) return;
    const std::string token = newToken();
    const int64_t id = store.createPlayer(tokenHash(token), unixMs());
    answer(res, 201, json{{"id", id}, {"token", token}});
  }

  void setName(const httplib::Request& req, httplib::Response& res) {
    auto me = player(req, res);
    if (!me) return;
    // The limit is asked before the body is read, so attempts with a bad name count as well.
    if (limited(namesPerPlayer, std::to_string(*me), res)) return;
    auto body = jsonBody(req, res);
    if (!body) return;
    auto it = body->find("name");
    if (it == body->end() || !it->is_string()) return fail(res, 400, "bad_name", "\"name\" must be a text");
    const std::string name = it->get<std::string>();
    if (std::string why = nameProblem(name); !why.empty()) return fail(res, 400, "bad_name", why);
    store.setName(*me, name);
    answer(res, 200, json{{"id", *me}, {"name", name}});
  }

  void submitRun(const httplib::Request& req, httplib::Response& res) {
    auto me = player(req, res);
    if (!me) return;
    if (limited(runsPerPlayer, std::to_string(*me), res)) return;
    const int64_t now = unixMs();
    // The day comes from the server's clock in UTC, whatever the client believes the date to be.
    auto parsed = parseSubmission(req.body, utcDayNumber(now / 1000));
    if (auto* e = std::get_if<ApiError>(&parsed)) return fail(res, *e);
    auto& sub = std::get<Submission>(parsed);
    NewRun run;
    run.player = *me;
    run.board = sub.board;
    run.version = sub.version;
    run.coins = sub.coins;
    run.score = sub.score;
    // The digest must be taken before the next line moves the recording out of sub.
    run.digest = sha256Hex(sub.recording);
    run.recording = std::move(sub.recording);
    run.submitted = now;
    // A run of another version is still stored and answered with 202 and an id, but carries its
    // rejection reason, which the client can read from the run's status.
    if (sub.version != s.gameVersion) {
      run.rejectReason = reason::kVersion;
      run.rejectMessage = versionMessage(sub.version, s.gameVersion);
    }
    const int64_t id = store.addRun(run);
    // Called only after addRun, so that whoever is woken can find the run. A run rejected above
    // needs no verifying, and the callback may be empty.
    if (run.rejectReason.empty() && submitted) submitted();
    answer(res, 202, json{{"id", id}});
  }

  void runStatus(const httplib::Request& req, httplib::Response& res) {
    // No token is asked for here. A malformed id and an unknown one both give 404.
    auto id = pathId(req.matches[1]);
    auto r = id ? store.run(*id) : std::nullopt;
    if (!r) return fail(res, 404, "not_found", "no such run");
    json j = {{"id", r->id}, {"board", r->board}, {"status", r->status}, {"submitted", isoTime(r->submitted / 1000)}};
    // Proven numbers are shown only once verified; until then, and after a rejection, the player's
    // own numbers appear under "claimed", so a client cannot mix them up.
    if (r->status == "verified") {
      j["coins"] = r->provenCoins.value_or(0);
      j["score"] = r->provenScore.value_or(0);
      j["car"] = r->car;
      if (r->verified) j["verified"] = isoTime(*r->verified / 1000);
    } else {
      j["claimed"] = json{{"coins", r->coins}, {"score", r->score}};
    }
    if (r->status == "rejected") {
      j["reason"] = r->reason;
      j["message"] = r->message;
    }
    answer(res, 200, j);
  }

  void recording(const httplib::Request& req, httplib::Response& res) {
    auto id = pathId(req.matches[1]);
    auto r = id ? store.run(*id) : std::nullopt;
    if (!r) return fail(res, 404, "not_found", "no such run");
    if (r->status != "verified") return fail(res, 409, "not_verified", "only a verified run's recording can be watched");
    auto bytes = store.verifiedRecording(*id);
    // The bytes are fetched by a second store call, which may return none even after the status
    // check; the answer is then the same 409.
    if (!bytes) return fail(res, 409, "not_verified", "only a verified run's recording can be watched");
    answer(res, 200, json{{"id", r->id}, {"board", r->board}, {"version", r->version}, {"coins", r->provenCoins.value_or(0)},
                          {"score", r->provenScore.value_or(0)}, {"car", r->car}, {"recording", base64Encode(*bytes)}});
  }

  // An empty result means the 404 is already sent.
  std::optional<std::string> boardOf(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    if (!parseBoard(name)) {
      fail(res, 404, "no_board", "no such board (classic, or daily-YYYY-MM-DD)");
      return std::nullopt;
    }
    return name;
  }

  void top(const httplib::Request& req, httplib::Response& res) {
    auto name = boardOf(req, res);
    if (!name) return;
    int limit = kDefaultTop;
    if (req.has_param("limit")) {
      // pathId does the number check, so "0", "-5", "abc" and an empty limit all get 400, as does
      // 101; with no limit at all, 10 is used.
      auto n = pathId(req.get_param_value("limit"));
      if (!n || *n > kMaxTop) return fail(res, 400, "bad_limit", "limit is a whole number from 1 to 100");
      limit = static_cast<int>(*n);
    }
    json entries = json::array();
    for (const auto& e : store.top(*name, limit)) entries.push_back(entryJson(e));
    answer(res, 200, json{{"board", *name}, {"entries", std::move(entries)}});
  }

  void me(const httplib::Request& req, httplib::Response& res) {
    auto name = boardOf(req, res);
    if (!name) return;
    auto id = player(req, res);
    if (!id) return;
    auto e = store.best(*name, *id);
    // Having no entry yet is a normal answer, not a 404: rank and run are null, coins and score
    // zero.
    if (!e) return answer(res, 200, json{{"board", *name}, {"rank", nullptr}, {"coins", 0}, {"score", 0}, {"run", nullptr}});
    json j = entryJson(*e);
    j["board"] = *name;
    answer(res, 200, j);
  }

  void health(const httplib::Request&, httplib::Response& res) {
    // A StoreError thrown here becomes a 503 in route, so a health check sees the database's state
    // too.
    store.ping();
    answer(res, 200, json{{"status", "ok"}, {"backend", store.backend()}, {"version", s.gameVersion}});
  }

  void metricsText(const httplib::Request&, httplib::Response& res) {
    // The queue length is read afresh for each scrape. This request itself is counted only after
    // the text is made, so it shows in the next one.
    metrics.setQueue(store.pendingCount());
    res.set_content(metrics.text(), "text/plain; version=0.0.4");
  }
};

Api::Api(Store& store, Metrics& metrics, ApiSettings settings, std::function<void()> submitted)
    : impl_(std::make_unique<Impl>(store, metrics, std::move(settings), std::move(submitted))) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Api::~Api() = default;

void Api::install(httplib::Server& svr) {
  Impl& m = *impl_;
  svr.set_payload_max_length(kMaxBodyBytes);
  // Runs before routes and static files, so the address limit covers the game's files as well.
  // Handled ends the request here; Unhandled lets it go on.
  svr.set_pre_routing_handler([&m](const httplib::Request& req, httplib::Response& res) {
    if (!m.perAddress.allow(req.remote_addr)) {
      res.set_header("Retry-After", std::to_string(m.perAddress.retryAfterSeconds()));
      fail(res, 429, "rate_limited", "too many requests from this address; slow down");
      // Counted by hand, as a request stopped here never reaches route.
      m.metrics.request("limited", 429, 0.0);
      return httplib::Server::HandlerResponse::Handled;
    }
    // The browser build ships a board.json that says it has no board, so a plain static
    // server answers the page's question without an error; served from here, this answer
    // comes first (static files are otherwise looked up before any route).
    if (req.path == "/board.json" && (req.method == "GET" || req.method == "HEAD")) {
      res.set_header("Cache-Control", "no-store");
      answer(res, 200, json{{"board", true}, {"version", m.s.gameVersion}});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  svr.Post("/v1/players", m.route("players", [&m](auto& q, auto& r) { m.createPlayer(q, r); }));
  svr.Put("/v1/players/me", m.route("name", [&m](auto& q, auto& r) { m.setName(q, r); }));
  svr.Post("/v1/runs", m.route("submit", [&m](auto& q, auto& r) { m.submitRun(q, r); }));
  // The pattern takes a single path segment, so /v1/runs/12/recording does not match here and
  // falls to the next route.
  svr.Get(R"(/v1/runs/([^/]+))", m.route("run", [&m](auto& q, auto& r) { m.runStatus(q, r); }));
  svr.Get(R"(/v1/runs/([^/]+)/recording)", m.route("recording", [&m](auto& q, auto& r) { m.recording(q, r); }));
  svr.Get(R"(/v1/boards/([^/]+)/top)", m.route("top", [&m](auto& q, auto& r) { m.top(q, r); }));
  svr.Get(R"(/v1/boards/([^/]+)/me)", m.route("me", [&m](auto& q, auto& r) { m.me(q, r); }));
  svr.Get("/healthz", m.route("healthz", [&m](auto& q, auto& r) { m.health(q, r); }));
  svr.Get("/metrics", m.route("metrics", [&m](auto& q, auto& r) { m.metricsText(q, r); }));
  if (!m.s.webDir.empty() && !svr.set_mount_point("/", m.s.webDir))
    std::cerr << "highway-board: --web " << m.s.webDir << ": not a folder; the game is not served\n";
  // What no handler answered (an unknown path, a body past the limit, a bad request line)
  // is still answered in JSON.
  svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A handler's own error keeps its body: without this test "no such run" would be overwritten
    // by "no such resource".
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    switch (res.status) {
      case 404: fail(res, 404, "not_found", "no such resource"); break;
      case 405: fail(res, 405, "method_not_allowed", "that method is not allowed here"); break;
      case 413: fail(res, 413, "body_too_large", "a request body is at most 2 MiB"); break;
      default: fail(res, res.status, "bad_request", "the request could not be read"); break;
    }
    return httplib::Server::HandlerResponse::Handled;
  }));
  svr.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
    // The path only: a query or a header could hold what is not the log's business.
    if (m.s.accessLog) std::cerr << req.method << " " << req.path << " " << res.status << "\n";
  });
}

}  // namespace board
