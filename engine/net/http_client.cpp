// The native client: one worker thread sends the queued requests in order through
// cpp-httplib, each with its own connection and time limits.
#ifndef __EMSCRIPTEN__
#include "engine/net/http_client.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// "http://host:port/path?q" -> ("http://host:port", "/path?q"); false for anything else.
bool splitUrl(const std::string& url, std::string& origin, std::string& path) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  const std::string kind = url.substr(0, scheme);
  if (kind != "http" && kind != "https") return false;
  const size_t slash = url.find('/', scheme + 3);
  origin = url.substr(0, slash);
  path = slash == std::string::npos ? "/" : url.substr(slash);
  return origin.size() > scheme + 3;
}

// A job moves from queue_ through the worker to answered_, and poll() then runs its callback on
// the caller's thread. mutex_ guards both queues, pending_ and stopping_; it is held neither
// during a request nor during a callback.
class ThreadClient : public HttpClient {
 public:
  ThreadClient() : worker_([this] { work(); }) {}
  ~ThreadClient() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // Waits for the request in progress, if there is one. Requests still queued are dropped and
    // their callbacks never run.
    worker_.join();
  }

  void send(HttpRequest request, Done done) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({std::move(request), std::move(done), {}});
      ++pending_;
    }
    // The worker and drain() wait on the same condition variable, so waking just one thread could
    // miss the worker.
    wake_.notify_all();
  }

  void poll() override {
    std::deque<Job> done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Taking the whole list lets callbacks run unlocked; they may call send() or pending(),
      // which lock this non-recursive mutex. Answers arriving meanwhile wait for the next poll().
      done.swap(answered_);
    }
    for (auto& job : done) {
      // The count drops before the callback, which may send the next request itself.
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --pending_;
      }
      if (job.done) job.done(job.response);
    }
  }

  int pending() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
  }

  void drain(double seconds) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      // Must come before the lock below, since poll() takes the same mutex.
      poll();
      std::unique_lock<std::mutex> lock(mutex_);
      if (pending_ == 0) return;
      // Time is checked only while waiting for an answer, so a slow callback can overrun the
      // limit. On a timeout the remaining requests stay pending.
      if (answered_.empty() && wake_.wait_until(lock, until, [this] { return !answered_.empty(); }) == false) return;
    }
  }

 private:
  struct Job {
    HttpRequest request;
    Done done;
    HttpResponse response;
  };

  static HttpResponse perform(const HttpRequest& req) {
    HttpResponse out;
    std::string origin, path;
    if (!splitUrl(req.url, origin, path)) {
      out.error = "not an http or https address";
      return out;
    }
    httplib::Client cli(origin);
    const auto whole = std::chrono::duration<double>(req.timeoutSeconds);
    const auto sec = std::chrono::duration_cast<std::chrono::seconds>(whole);
    // The fraction left after whole seconds: 2.5 gives 2 s and 500000 us.
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(whole - sec);
    // Each phase gets the full limit separately, so a request can take longer than timeoutSeconds
    // in total.
    cli.set_connection_timeout(sec.count(), usec.count());
    cli.set_read_timeout(sec.count(), usec.count());
    cli.set_write_timeout(sec.count(), usec.count());
    cli.set_keep_alive(false);
    httplib::Headers headers;
    if (!req.bearer.empty()) headers.emplace("Authorization", "Bearer " + req.bearer);
    httplib::Result res{nullptr, httplib::Error::Unknown};
    if (req.method == "GET") res = cli.Get(path.c_str(), headers);
    else if (req.method == "POST") res = cli.Post(path.c_str(), headers, req.body, req.contentType.c_str());
    else if (req.method == "PUT") res = cli.Put(path.c_str(), headers, req.body, req.contentType.c_str());
    else if (req.method == "DELETE") res = cli.Delete(path.c_str(), headers);
    else {
      out.error = "unsupported method " + req.method;
      return out;
    }
    // False only when no response arrived; a 404 continues below with its status and body.
    if (!res) {
      out.error = httplib::to_string(res.error());
      return out;
    }
    out.status = res->status;
    out.body = std::move(res->body);
    return out;
  }

  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Tested before the queue, so stopping wins over waiting jobs.
        if (stopping_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job.response = perform(job.request);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_.push_back(std::move(job));
      }
      wake_.notify_all();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_, answered_;
  int pending_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // last: it starts once everything above it exists
};

}  // namespace

std::unique_ptr<HttpClient> HttpClient::create() { return std::make_unique<ThreadClient>(); }

}  // namespace engine
#endif
