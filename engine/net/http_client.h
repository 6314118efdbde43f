#pragma once
// Requests to a web service off the frame: natively on a worker thread of the client's own,
// in the browser through the page's fetch. A request is queued at once; its answer is
// handed to its callback later, on the thread that calls poll() (the main thread, between
// frames), so game code never waits on the network and never sees another thread.
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpRequest {
  std::string method = "GET";
  std::string url;          // http://host[:port]/path or https://...
  std::string body;         // sent with POST and PUT
  std::string contentType = "application/json";
  std::string bearer;       // the credential for Authorization: Bearer, when not empty
  double timeoutSeconds = 10.0;
};

struct HttpResponse {
  int status = 0;     // 0: no answer came (no connection, a timeout, a bad address)
  std::string body;
  std::string error;  // why no answer came, for the log (never holds the credential)
  bool ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
 public:
  using Done = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;

  // Queues the request; `done` runs from a later poll().
  virtual void send(HttpRequest request, Done done) = 0;
  // Runs the callbacks of the requests answered since the last call.
  virtual void poll() = 0;
  // Requests whose callback has not run yet.
  virtual int pending() const = 0;
  // Polls until nothing is pending or `seconds` have passed (the end of a short headless
  // session lets its last upload finish).
  virtual void drain(double seconds) = 0;

  // This platform's client.
  static std::unique_ptr<HttpClient> create();
};

}  // namespace engine
