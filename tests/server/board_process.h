#pragma once
// The real highway-board, started by a test on a free loopback port with its own store
// (a new SQLite file, or a fresh schema-less PostgreSQL database), stopped with SIGTERM,
// and an HTTP client to it; and the backends the suite runs on.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace boardtest {

// "sqlite" or "postgresql".
using Backend = std::string;

// The PostgreSQL the ctest fixture started (scripts/board_postgres.sh), or empty.
inline std::string postgresServerUrl() {
  std::ifstream in(BOARD_PG_STATE);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("url=", 0) == 0) return l.substr(4);
  return {};
}

// A database of its own for each store a test opens, on the fixture's server.
inline std::string freshPostgresDatabase(const std::string& server) {
  static int n = 0;
  char name[64];
  std::snprintf(name, sizeof name, "t%d_%d", static_cast<int>(getpid()), n++);
  const size_t slash = server.rfind('/');
  std::string cmd = "psql -q -v ON_ERROR_STOP=1 '";
  cmd += server;
  cmd += "' -c 'CREATE DATABASE ";
  cmd += name;
  cmd += "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return server.substr(0, slash + 1) + name;
}

inline std::filesystem::path freshFolder(const std::string& tag) {
  static int n = 0;
  auto p = std::filesystem::temp_directory_path() / ("highway-board-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// The --db URL of a new, empty store on `backend` (empty: the backend is not available here).
inline std::string freshStoreUrl(const Backend& backend, const std::filesystem::path& folder) {
  if (backend == "sqlite") return "sqlite:" + (folder / "board.sqlite3").string();
  const std::string server = postgresServerUrl();
  return server.empty() ? std::string() : freshPostgresDatabase(server);
}

// Skips (or, under CI, fails) a PostgreSQL case when no server was started.
#define BOARD_REQUIRE_BACKEND(url)                                                                          \
  do {                                                                                                      \
    if ((url).empty()) {                                                                                    \
      if (std::getenv("CI")) FAIL() << "no PostgreSQL for the board's tests (scripts/board_postgres.sh)"; \
      GTEST_SKIP() << "no PostgreSQL started (ctest starts one with scripts/board_postgres.sh)";           \
    }                                                                                                       \
  } while (0)

class BoardProcess {
 public:
  BoardProcess() = default;
  BoardProcess(const BoardProcess&) = delete;
  ~BoardProcess() { stop(); }

  // Starts highway-board with `args` (plus --port 0); false when it did not come up.
  bool start(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<std::string> all = {BOARD_BINARY, "--port", "0"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(BOARD_BINARY, argv.data());
      _exit(127);
    }
    close(out[1]);
    // The first line says where it listens.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    out_ = fdopen(out[0], "r");
    const size_t at = line.find("http://127.0.0.1:");
    if (at == std::string::npos) return false;
    port_ = std::stoi(line.substr(at + 17));
    return true;
  }

  // SIGTERM, then the exit status (-1: it had to be killed after 30 s).
  int stop() {
    if (pid_ <= 0) return exit_;
    kill(pid_, SIGTERM);
    exit_ = waitFor(30.0);
    pid_ = -1;
    if (out_) fclose(out_);
    out_ = nullptr;
    return exit_;
  }

  void killHard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitFor(30.0);
    pid_ = -1;
  }

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  int waitFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    while (waitpid(pid_, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &st, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  pid_t pid_ = -1;
  int port_ = 0;
  int exit_ = -1;
  FILE* out_ = nullptr;
};

struct Answer {
  int status = 0;
  nlohmann::json body;
  std::string raw;
};

class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", port) {
    http_.set_connection_timeout(5, 0);
    http_.set_read_timeout(30, 0);
  }
  Answer send(const std::string& method, const std::string& path, const std::string& body = {}, const std::string& token = {}) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    httplib::Result r = method == "GET"    ? http_.Get(path.c_str(), h)
                        : method == "POST" ? http_.Post(path.c_str(), h, body, "application/json")
                        : method == "PUT"  ? http_.Put(path.c_str(), h, body, "application/json")
                                           : http_.Delete(path.c_str(), h, body, "application/json");
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.raw = r->body;
    a.body = nlohmann::json::parse(r->body, nullptr, false);
    return a;
  }
  // A new player's token.
  std::string newPlayer() {
    auto a = send("POST", "/v1/players", "{}");
    return a.status == 201 ? a.body.value("token", "") : std::string();
  }
  // Polls the run until it is no longer pending (at most `seconds`).
  nlohmann::json waitForVerdict(int64_t id, double seconds = 120.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      auto a = send("GET", "/v1/runs/" + std::to_string(id));
      if (a.status == 200 && a.body.value("status", "") != "pending") return a.body;
      if (std::chrono::steady_clock::now() > until) return a.body;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  httplib::Client http_;
};

}  // namespace boardtest
