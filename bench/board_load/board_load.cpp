// The board under load, from loopback: CLIENTS players at once, each creating itself,
// naming itself, then submitting its share of RUNS real recordings (a few of them forged:
// one coin more than the run had) while reading the top, its own place and its runs'
// status. Prints the API's latencies (p50, p99, max, by request and overall), then waits
// for the verifiers to prove every run and checks that every honest run was verified,
// no forged run was and nothing rejected is on the board.
//   board_load PORT RECORDINGS_DIR [CLIENTS] [RUNS] [FORGED_EVERY] [WAIT]   (WAIT 0: the load alone)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "server/board/text_codec.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// One .bin file of the recordings directory, encoded to base64 once before the threads start so
// that encoding stays out of the load, with the coins and score its .json neighbour gives.
struct Recording {
  std::string base64;
  int64_t coins = 0, score = 0;
};

// Shared by the client threads: the lock covers both adding a new kind to the map and growing its
// vector. main reads byKind without the lock, which holds only because it has joined the threads
// by then.
struct Latencies {
  std::mutex m;
  std::map<std::string, std::vector<double>> byKind;
  void add(const std::string& kind, double ms) {
    std::lock_guard lock(m);
    byKind[kind].push_back(ms);
  }
};

// Nearest-rank percentile: sorts its own copy and rounds p * (n - 1) to an index. With 200 samples
// p99 gives 0.99 * 199 + 0.5 = 197.51, so index 197; p = 1.0 gives the maximum. No samples give 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// A file that cannot be opened comes back as an empty string, not as an error.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: board_load PORT RECORDINGS_DIR [CLIENTS=200] [RUNS=5000] [FORGED_EVERY=20]\n";
    return 2;
  }
  const int port = std::stoi(argv[1]);
  const int clients = argc > 3 ? std::stoi(argv[3]) : 200;
  const int runs = argc > 4 ? std::stoi(argv[4]) : 5000;
  const int forgedEvery = argc > 5 ? std::stoi(argv[5]) : 20;
  const bool waitForVerdicts = argc > 6 ? std::stoi(argv[6]) != 0 : true;
  std::vector<Recording> recs;
  for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
    if (e.path().extension() != ".bin") continue;
    // Parsing without exceptions turns a missing or broken .json into a non-object, and the next
    // line skips that recording.
    auto meta = json::parse(slurp(std::filesystem::path(e.path()).replace_extension(".json")), nullptr, false);
    if (!meta.is_object()) continue;
    recs.push_back({board::base64Encode(slurp(e.path())), meta.value("coins", int64_t{0}), meta.value("score", int64_t{0})});
  }
  if (recs.empty()) {
    std::cerr << "board_load: no recordings in " << argv[2] << "\n";
    return 1;
  }
  // Rounded up so that the shares cover all the runs: 5000 runs for 200 clients are 25 each, 5001
  // would be 26, and the clients whose numbers pass the end stop early.
  const int perClient = (runs + clients - 1) / clients;
  // A client walks perClient consecutive recordings, wrapping at the end of the list, so it
  // repeats none as long as the list is at least that long. Different clients may send the same
  // recording.
  if (static_cast<size_t>(perClient) > recs.size()) {
    std::cerr << "board_load: " << perClient << " runs a client need as many distinct recordings (" << recs.size() << " here)\n";
    return 1;
  }

  Latencies lat;
  std::atomic<int> submitted{0}, accepted{0}, errors{0};
  std::mutex idsMutex;
  std::map<int64_t, bool> ids;  // run -> forged
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    // c is copied because the loop goes on changing it while the thread runs; the rest is shared
    // by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, c] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      http.set_connection_timeout(10, 0);
      http.set_read_timeout(30, 0);
      // Times one request and records it whether it succeeds or not. No answer at all or a 5xx
      // counts as an error; a 4xx does not.
      auto timed = [&](const std::string& kind, auto&& call) {
        const auto t0 = Clock::now();
        auto r = call();
        lat.add(kind, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status >= 500) ++errors;
        return r;
      };
      auto p = timed("players", [&] { return http.Post("/v1/players", "{}", "application/json"); });
      // Without a player there is no token, so this client's whole share is left out of the
      // submitted count.
      if (!p || p->status != 201) return;
      const std::string token = json::parse(p->body)["token"];
      const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
      timed("name", [&] { return http.Put("/v1/players/me", auth, json{{"name", "Load " + std::to_string(c)}}.dump(), "application/json"); });
      std::vector<int64_t> mine;
      for (int k = 0; k < perClient; ++k) {
        // The run's number across all clients: with 25 each, client 3 has runs 75 to 99.
        const int n = c * perClient + k;
        if (n >= runs) break;
        // Clients start seven recordings apart, so they do not all send the same one at the same
        // moment.
        const Recording& r = recs[static_cast<size_t>(c * 7 + k) % recs.size()];
        // With 20, runs 19, 39, 59 and so on are forged, 250 of 5000; 0 forges none.
        const bool forged = forgedEvery > 0 && n % forgedEvery == forgedEvery - 1;
        const std::string body = json{{"board", "classic"}, {"version", HIGHWAY_VERSION_TEXT}, {"coins", r.coins + (forged ? 1 : 0)},
                                      {"score", r.score}, {"recording", r.base64}}.dump();
        ++submitted;
        auto s = timed("submit", [&] { return http.Post("/v1/runs", auth, body, "application/json"); });
        if (s && s->status == 202) {
          ++accepted;
          const int64_t id = json::parse(s->body)["id"];
          mine.push_back(id);
          std::lock_guard lock(idsMutex);
          ids[id] = forged;
        }
        timed("top", [&] { return http.Get("/v1/boards/classic/top?limit=10"); });
        timed("me", [&] { return http.Get("/v1/boards/classic/me", auth); });
        if (!mine.empty()) timed("status", [&] { return http.Get(("/v1/runs/" + std::to_string(mine.front())).c_str()); });
      }
    });
  }
  for (auto& t : threads) t.join();
  const double loadSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  json out;
  std::vector<double> all;
  for (auto& [kind, v] : lat.byKind) {
    // The overall percentiles need the raw samples, since they cannot be worked out from those of
    // each kind.
    all.insert(all.end(), v.begin(), v.end());
    out["latency_ms"][kind] = {{"n", v.size()}, {"p50", percentile(v, 0.50)}, {"p99", percentile(v, 0.99)},
                               {"max", percentile(v, 1.0)}};
  }
  out["latency_ms"]["all"] = {{"n", all.size()}, {"p50", percentile(all, 0.50)}, {"p99", percentile(all, 0.99)}, {"max", percentile(all, 1.0)}};
  out["clients"] = clients;
  out["submitted"] = submitted.load();
  out["accepted_202"] = accepted.load();
  out["errors"] = errors.load();
  out["load_seconds"] = loadSeconds;
  out["requests_per_second"] = static_cast<double>(all.size()) / loadSeconds;
  std::cout << out.dump() << std::endl;
  if (!waitForVerdicts) return errors == 0 ? 0 : 1;

  // Every run answered 202 gets its verdict.
  httplib::Client http("127.0.0.1", port);
  http.set_read_timeout(30, 0);
  // One deadline for all the runs together: once it passes, the runs not yet asked about stay
  // "pending" without a request.
  const auto until = Clock::now() + std::chrono::minutes(30);
  std::map<std::string, int> verdicts;
  int honestVerified = 0, honestRejected = 0, forgedVerified = 0, forgedRejected = 0;
  std::set<int64_t> rejected;
  for (const auto& [id, forged] : ids) {
    std::string status = "pending";
    json body;
    while (status == "pending" && Clock::now() < until) {
      auto r = http.Get(("/v1/runs/" + std::to_string(id)).c_str());
      if (r && r->status == 200) {
        body = json::parse(r->body);
        status = body.value("status", "pending");
      }
      // A failed request leaves the status pending too, so it is retried after the same pause.
      if (status == "pending") std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ++verdicts[status == "rejected" ? "rejected:" + body.value("reason", "") : status];
    if (status == "rejected") rejected.insert(id);
    // Whatever is not verified, a run still pending at the deadline included, goes to the second
    // count of its pair.
    if (forged) (status == "verified" ? forgedVerified : forgedRejected)++;
    else if (status == "verified") ++honestVerified;
    else ++honestRejected;
  }
  const double allSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto top = http.Get("/v1/boards/classic/top?limit=100");
  int rejectedOnBoard = 0;
  if (top && top->status == 200)
    for (const auto& e : json::parse(top->body)["entries"]) rejectedOnBoard += rejected.count(e["run"].get<int64_t>()) ? 1 : 0;
  json v;
  v["verdicts"] = verdicts;
  v["honest_verified"] = honestVerified;
  v["honest_not_verified"] = honestRejected;
  v["forged_accepted"] = forgedVerified;
  v["forged_rejected"] = forgedRejected;
  v["rejected_on_board"] = rejectedOnBoard;
  v["seconds_until_all_proven"] = allSeconds;
  std::cout << v.dump() << std::endl;
  return forgedVerified == 0 && rejectedOnBoard == 0 && errors == 0 ? 0 : 1;
}
