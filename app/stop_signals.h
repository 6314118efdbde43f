#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal closed) end a run the orderly way: the handler only notes the signal, the
// run finishes its frame, closes the store and prints its summary, and the process ends
// with 128 + the signal. A second signal while that is under way ends it at once.
namespace app {

class StopSignals {
 public:
  StopSignals() = default;
  ~StopSignals();  // the handlers in place before install() come back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // First thing in a run, and again once the window is open (a video layer may put in its
  // own handlers).
  void install();
  // The signal received since install(), or 0.
  static int received();

 private:
  bool installed_ = false;
};

}  // namespace app
