/*
 * Passes each answer through the filter, then queues it as owned strings, so the caller's views
 * need not outlive the call.
 */
#include "game/host/native_host.h"

#include <string>

#include "engine/platform/engine.h"

NativeHost::~NativeHost() {
  // Another host installed since then stays current.
  if (current_ == this) current_ = nullptr;
}

void NativeHost::answer(std::string_view method, std::string_view arg) {
  if (answerFilter && answerFilter(method, arg)) return;
  if (auto* eng = engine::Engine::current()) eng->queueMessage(std::string(kReceiver), std::string(method), std::string(arg));
}
