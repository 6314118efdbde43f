// The browser's client: each request is the page's fetch; answers wait in a list on the
// JavaScript side until poll() takes them, so callbacks run between frames as natively.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <map>
#include <string>

#include "engine/net/http_client.h"

// clang-format off
EM_JS(void, highway_fetch, (int id, const char* method, const char* url, const char* body, int bodyLen,
                            const char* contentType, const char* bearer, int timeoutMs), {
  var done = Module['highwayHttpDone'] || (Module['highwayHttpDone'] = []);
  var m = UTF8ToString(method), u = UTF8ToString(url), b = UTF8ToString(bearer);
  var init = { method: m, headers: {}, cache: 'no-store' };
  if (m === 'POST' || m === 'PUT') {
    init.body = HEAPU8.slice(body, body + bodyLen);
    init.headers['Content-Type'] = UTF8ToString(contentType);
  }
  if (b) init.headers['Authorization'] = 'Bearer ' + b;
  var ctrl = (typeof AbortController !== 'undefined') ? new AbortController() : null;
  if (ctrl) { init.signal = ctrl.signal; setTimeout(function() { ctrl.abort(); }, timeoutMs); }
  if (typeof fetch === 'undefined') { done.push({ id: id, status: 0, body: new Uint8Array(0), error: 'no fetch' }); return; }
  fetch(u, init).then(function(r) {
    return r.arrayBuffer().then(function(buf) { done.push({ id: id, status: r.status, body: new Uint8Array(buf), error: "" }); });
  }).catch(function(e) { done.push({ id: id, status: 0, body: new Uint8Array(0), error: String(e && e.name || e) }); });
});
// The first waiting answer's id, status and body length (1), or 0 when none waits.
EM_JS(int, highway_http_peek, (int* out), {
  var done = Module['highwayHttpDone'];
  if (!done || !done.length) return 0;
  HEAP32[(out >> 2) + 0] = done[0].id;
  HEAP32[(out >> 2) + 1] = done[0].status;
  HEAP32[(out >> 2) + 2] = done[0].body.length;
  return 1;
});
// Copies the first waiting answer's body to `to` and drops it from the list.
EM_JS(void, highway_http_take, (char* to), {
  var a = Module['highwayHttpDone'].shift();
  HEAPU8.set(a.body, to);
});
// clang-format on

namespace engine {

namespace {

class FetchClient : public HttpClient {
 public:
  void send(HttpRequest r, Done done) override {
    const int id = next_++;
    waiting_[id] = std::move(done);
    highway_fetch(id, r.method.c_str(), r.url.c_str(), r.body.data(), static_cast<int>(r.body.size()), r.contentType.c_str(),
                  r.bearer.c_str(), static_cast<int>(r.timeoutSeconds * 1000.0));
  }

  void poll() override {
    int head[3];
    while (highway_http_peek(head)) {
      HttpResponse res;
      res.status = head[1];
      res.body.resize(static_cast<size_t>(head[2]));
      highway_http_take(res.body.data());
      if (res.status == 0) res.error = "no answer";
      auto it = waiting_.find(head[0]);
      if (it == waiting_.end()) continue;
      Done done = std::move(it->second);
      waiting_.erase(it);
      if (done) done(res);
    }
  }

  int pending() const override { return static_cast<int>(waiting_.size()); }
  // A page cannot wait: its answers come between frames only.
  void drain(double) override { poll(); }

 private:
  int next_ = 1;
  std::map<int, Done> waiting_;
};

}  // namespace

std::unique_ptr<HttpClient> HttpClient::create() { return std::make_unique<FetchClient>(); }

}  // namespace engine
#endif
