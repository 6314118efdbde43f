// highway-board: the online board. Players upload their runs with the recording; the
// verifiers replay each with the game's own code and only what the game reproduces goes on
// a board. --role api serves the HTTP API, --role verify proves runs, --role all (the
// default) does both in one process; several of each can share one PostgreSQL.
#include <httplib.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

#include "server/board/api.h"
#include "server/board/child_process.h"
#include "server/board/listen_backlog.h"
#include "server/board/store.h"
#include "server/board/verifier_pool.h"

namespace {

std::string besideThisProgram(const char* name) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  return (self.parent_path() / name).string();
}

std::string hostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "host";
  return buf;
}

// What the verifier program says it proves: it must be this board's game.
std::string verifierVersion(const std::string& program) {
  board::ChildLimits l;
  l.cpuSeconds = 5;
  l.wallSeconds = 10.0;
  l.memoryBytes = 0;
  auto r = board::runLimited(program, {"--version"}, {}, l);
  if (!r.started || r.exitCode != 0) return {};
  std::string v = r.out;
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

bool underSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"highway-board: the online board of Highway, every run proven by replaying it"};
  std::string host = "127.0.0.1", db = "sqlite:board.sqlite3", role = "all", web, verifier = besideThisProgram("highway-verify");
  int port = 8080, threads = 256, verifiers = std::max(1u, std::thread::hardware_concurrency() / 2);
  double lease = 120.0, wall = 60.0;
  int cpu = 20, memoryMb = 1024;
  board::ApiSettings api;
  api.gameVersion = std::string("highway ") + HIGHWAY_VERSION;
  bool noLimits = false;
  cli.set_version_flag("--version", api.gameVersion);
  cli.add_option("--host", host, "address to listen on (default 127.0.0.1)");
  cli.add_option("--port", port, "port to listen on (default 8080; 0: any free one, printed)")->check(CLI::Range(0, 65535));
  cli.add_option("--db", db, "sqlite:PATH (default sqlite:board.sqlite3) or postgresql://USER:PASSWORD@HOST:PORT/DB");
  cli.add_option("--role", role, "api, verify or all (default)")->check(CLI::IsMember({"api", "verify", "all"}));
  cli.add_option("--web", web, "also serve this folder (the browser build, build/web) at /")->check(CLI::ExistingDirectory);
  cli.add_option("--threads", threads, "HTTP worker threads: one per open connection (default 256)")->check(CLI::Range(1, 4096));
  cli.add_option("--verifiers", verifiers, "replays at once (default: half the cores)")->check(CLI::Range(1, 1024));
  cli.add_option("--verifier", verifier, "the replay program (default: highway-verify beside this one)");
  cli.add_option("--lease", lease, "seconds a verifier holds a run before another may take it (default 120)")->check(CLI::Range(1.0, 86400.0));
  cli.add_option("--verify-cpu", cpu, "CPU seconds one replay may use (default 20)")->check(CLI::Range(1, 3600));
  cli.add_option("--verify-wall", wall, "wall-clock seconds one replay may take (default 60)")->check(CLI::Range(1.0, 3600.0));
  cli.add_option("--verify-memory-mb", memoryMb, "address space of one replay in MiB (default 1024; 0: no limit)")->check(CLI::Range(0, 1 << 20));
  cli.add_option("--rate-address", api.perAddress.perMinute, "requests a minute from one address (default 1200, bursts of 200)");
  cli.add_option("--rate-runs", api.runsPerPlayer.perMinute, "runs a minute one player may submit (default 20, bursts of 20)");
  cli.add_option("--rate-players", api.newPlayers.perMinute, "players a minute one address may create (default 10, bursts of 10)");
  cli.add_flag("--no-rate-limits", noLimits, "no rate limits (load tests on loopback)");
  cli.add_flag("--access-log", api.accessLog, "a line per request on stderr (method, path, status; never a header)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (noLimits) api.perAddress.perMinute = api.newPlayers.perMinute = api.runsPerPlayer.perMinute = api.namesPerPlayer.perMinute = 0;
  api.webDir = web;

  // Signals are taken by one thread (below); every other thread is made with them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<board::Store> store;
  try {
    store = board::openStore(db);
  } catch (const std::exception& e) {
    std::cerr << "highway-board: --db " << board::redactedUrl(db) << ": " << e.what() << "\n";
    return 1;
  }
  board::Metrics metrics;

  std::unique_ptr<board::VerifierPool> pool;
  if (role != "api") {
    const std::string v = verifierVersion(verifier);
    if (v != api.gameVersion) {
      std::cerr << "highway-board: --verifier " << verifier << ": "
                << (v.empty() ? std::string("cannot be run") : "proves " + v + ", not " + api.gameVersion) << "\n";
      return 1;
    }
    board::VerifierSettings vs;
    vs.workers = verifiers;
    vs.program = verifier;
    vs.gameVersion = api.gameVersion;
    vs.limits.cpuSeconds = cpu;
    vs.limits.wallSeconds = wall;
    // The sanitizers reserve terabytes of address space: there only the CPU and the clock limit.
    vs.limits.memoryBytes = underSanitizer() ? 0 : static_cast<int64_t>(memoryMb) << 20;
    vs.leaseMs = static_cast<int64_t>(lease * 1000.0);
    vs.ownerPrefix = hostName() + ":" + std::to_string(getpid());
    pool = std::make_unique<board::VerifierPool>(*store, metrics, vs);
    pool->start();
  }

  httplib::Server svr;
  std::unique_ptr<board::Api> apiHandlers;
  std::atomic<bool> stopping{false};
  std::thread signalThread([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (sig == 0) return;
    stopping = true;
    std::cerr << "highway-board: stopping (signal " << sig << ")\n";
    if (pool) pool->stop();
    svr.stop();
  });

  int status = 0;
  if (role != "verify") {
    apiHandlers = std::make_unique<board::Api>(*store, metrics, api, [&] { if (pool) pool->wake(); });
    apiHandlers->install(svr);
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    svr.set_read_timeout(5, 0);
    svr.set_write_timeout(5, 0);
    svr.set_keep_alive_timeout(5);
    svr.set_keep_alive_max_count(1000);
    svr.set_tcp_nodelay(true);
    const int bound = port == 0 ? svr.bind_to_any_port(host) : (svr.bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
      std::cerr << "highway-board: cannot listen on " << host << ":" << port << "\n";
      status = 1;
    } else {
      if (!board::widenListenBacklog(bound, 1024)) std::cerr << "highway-board: the connection queue stays at the library's 5\n";
      std::cout << "highway-board: listening on http://" << host << ":" << bound << " (" << store->backend() << ", role " << role
                << (web.empty() ? "" : ", serving " + web) << ")" << std::endl;
      if (!stopping) svr.listen_after_bind();
    }
  } else {
    std::cout << "highway-board: verifying (" << store->backend() << ", " << verifiers << " at once)" << std::endl;
  }
  // The verifier role waits for its signal; the API role is here after svr.stop().
  if (status != 0) pthread_kill(signalThread.native_handle(), SIGTERM);
  signalThread.join();
  if (pool) {
    pool->stop();
    const auto r = metrics.replays();
    std::cerr << "highway-board: " << r.count << " replays, " << r.cpuSeconds << " CPU s, " << r.playSeconds
              << " s of play proven, at most " << r.peakRssKb / 1024 << " MB for one\n";
  }
  std::cerr << "highway-board: stopped\n";
  return status;
}
