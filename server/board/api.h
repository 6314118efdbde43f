#pragma once
// The board's HTTP JSON API under /v1, /healthz, /metrics, and the browser build from the
// same origin. Errors are {"error": "<sentence>", "code": "<code>"} with their status.
#include <functional>
#include <memory>
#include <string>

#include "server/board/metrics.h"
#include "server/board/rate_limiter.h"
#include "server/board/store.h"

namespace httplib {
class Server;
}

namespace board {

struct ApiSettings {
  std::string gameVersion;  // runs of another version are refused ("update the game")
  std::string webDir;       // served at / when set
  RateLimit perAddress{1200, 200};      // every request of one address
  RateLimit newPlayers{10, 10};         // POST /v1/players per address
  RateLimit runsPerPlayer{20, 20};      // POST /v1/runs per token
  RateLimit namesPerPlayer{10, 10};     // PUT /v1/players/me per token
  bool accessLog = false;               // a line per request (method, path, status, time; never a header)
};

class Api {
 public:
  // `submitted` is called after a run was stored pending (to wake a verifier here).
  Api(Store& store, Metrics& metrics, ApiSettings settings, std::function<void()> submitted);
  ~Api();
  void install(httplib::Server& server);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace board
