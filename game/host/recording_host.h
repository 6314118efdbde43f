#pragma once
// A host for tests: records every call (method name and argument) and answers only when
// the test says so, through NativeHost::answer.
#include <string>
#include <string_view>
#include <vector>

#include "game/host/native_host.h"

struct HostCall {
  std::string method;
  std::string arg;  // "" for none; an int array as its elements joined by ","
  bool operator==(const HostCall&) const = default;
};

class RecordingHost : public NativeHost {
 public:
  void internalShowVedioAds() override { record("internalShowVedioAds"); }
  void internalShowApp() override { record("internalShowApp"); }
  void internalMoreApp() override { record("internalMoreApp"); }
  void internalShowDialoge(std::string_view message) override { record("internalShowDialoge", message); }
  void internalVibrate() override { record("internalVibrate"); }
  void internalEscapseCanWork(std::string_view flag) override { record("internalEscapseCanWork", flag); }
  void internalUpdateLeaderBoard(std::span<const int> boardAndScore) override;
  void internalGoogleGetInstallReferrer() override { record("internalGoogleGetInstallReferrer"); }

  const std::vector<HostCall>& calls() const { return calls_; }
  int count(std::string_view method) const;
  // The last call of that method; null when there was none.
  const HostCall* last(std::string_view method) const;
  void clear() { calls_.clear(); }
  // A test answers with NativeHost::answer, as the host would.

 private:
  void record(std::string_view method, std::string_view arg = {}) { calls_.push_back({std::string(method), std::string(arg)}); }
  std::vector<HostCall> calls_;
};
