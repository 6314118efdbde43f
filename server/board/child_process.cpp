/*
 * Starts a program with its standard streams on three pipes, feeds and drains them in one poll
 * loop, then reaps it and reports how it ended and what it used. The registry of running children
 * ties the two entry points together: runLimited adds a child under the mutex as it forks and
 * removes it after the wait, while killRunningChildren marks the registry stopped and kills what
 * is in it. runLimited blocks its caller while the child runs, so children that are to run side by
 * side need a thread each.
 */
#include "server/board/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

namespace board {

namespace {

std::mutex g_childrenMutex;
std::set<pid_t> g_children;
bool g_stopped = false;  // after killRunningChildren no child starts

constexpr size_t kErrTail = 2048;

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

void killRunningChildren() {
  std::lock_guard lock(g_childrenMutex);
  g_stopped = true;
  // Each child leads its own process group, so the negative id reaches its descendants in that
  // group too. The waiting runLimited calls do the reaping.
  for (pid_t p : g_children) ::kill(-p, SIGKILL);
}

ChildResult runLimited(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const ChildLimits& limits) {
  ChildResult r;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    r.error = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    r.error = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    r.error = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The soft limit sends SIGXCPU; the hard one, a second later, sends SIGKILL to a child that
  // caught or ignored it.
  rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 1)};
  rlimit mem{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  rlimit core{0, 0};

  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  {
    // Held across fork and insert, so that a shutdown either stops the fork or finds the child in
    // the set.
    std::lock_guard lock(g_childrenMutex);
    pid = g_stopped ? -1 : fork();
    if (g_stopped) errno = ECANCELED;
    if (pid == 0) {
      // A verifier killed outright takes its replay with it; a group of its own, so that
      // a kill reaches whatever the replay started too.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::setpgid(0, 0);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // The server's sockets and database files stay the server's.
      ::syscall(SYS_close_range, 3u, ~0u, 0u);
      ::setrlimit(RLIMIT_CPU, &cpu);
      if (limits.memoryBytes > 0) ::setrlimit(RLIMIT_AS, &mem);
      ::setrlimit(RLIMIT_CORE, &core);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    if (pid > 0) {
      ::setpgid(pid, pid);  // as the child does: whichever runs first
      g_children.insert(pid);
    }
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    r.error = std::string("fork: ") + std::strerror(errno);
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return r;
  }
  r.started = true;
  int inFd = in[1], outFd = out[0], errFd = err[0];
  ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) closeQuietly(inFd);
  char buf[16384];
  // Only the output pipes keep the loop going: it ends when both reach end of file, even if input
  // is left unwritten.
  while (outFd >= 0 || errFd >= 0) {
    const double left = limits.wallSeconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0.0) {
      r.timedOut = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    int iIn = -1, iOut = -1, iErr = -1;
    if (inFd >= 0) { iIn = n; fds[n++] = {inFd, POLLOUT, 0}; }
    if (outFd >= 0) { iOut = n; fds[n++] = {outFd, POLLIN, 0}; }
    if (errFd >= 0) { iErr = n; fds[n++] = {errFd, POLLIN, 0}; }
    // Adding 1 rounds up: with 0.4 ms left the timeout is 1, where 0 would make poll return at
    // once and spin.
    const int ready = ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(left * 1000.0) + 1);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (iIn >= 0 && fds[iIn].revents) {
      const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) closeQuietly(inFd);
    }
    if (iOut >= 0 && fds[iOut].revents) {
      const ssize_t got = ::read(outFd, buf, sizeof buf);
      // Output past maxOutput is still read but dropped, since a full pipe would block the child.
      // The size is tested before the append, so out can end up to one buffer past the bound.
      if (got <= 0) closeQuietly(outFd);
      else if (r.out.size() < limits.maxOutput) r.out.append(buf, static_cast<size_t>(got));
    }
    if (iErr >= 0 && fds[iErr].revents) {
      const ssize_t got = ::read(errFd, buf, sizeof buf);
      if (got <= 0) {
        closeQuietly(errFd);
      } else {
        r.errTail.append(buf, static_cast<size_t>(got));
        if (r.errTail.size() > kErrTail) r.errTail.erase(0, r.errTail.size() - kErrTail);
      }
    }
  }
  // Closed before the wait, so that a child still reading stdin sees its end and can exit.
  closeQuietly(inFd);
  closeQuietly(outFd);
  closeQuietly(errFd);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(g_childrenMutex);
    g_children.erase(pid);
  }
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.peakRssKb = usage.ru_maxrss;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
    // A SIGKILL counts as the CPU limit only if the time used bears it out: with a limit of 20,
    // one at 21 s does, one at 3 s came from elsewhere.
    r.cpuLimit = r.signal == SIGXCPU || (r.signal == SIGKILL && !r.timedOut && r.cpuSeconds >= limits.cpuSeconds);
  }
  return r;
}

}  // namespace board
