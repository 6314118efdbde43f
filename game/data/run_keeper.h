#pragma once
// What an online board keeps of a run as it ends. Given the run's coins, score and
// recording, the keeper answers with the writes that go into the save in the same
// transaction as the run's history entry (the run it may submit and its place in the
// outbox). The board client, above the saved data, is the one implementation; with no
// board none is installed and the save gets exactly what it got before.
#include <string_view>
#include <vector>

#include "engine/store/settings_store.h"

class RunKeeper {
 public:
  virtual ~RunKeeper() = default;
  virtual std::vector<engine::SettingsStore::Statement> keepFinishedRun(int coins, int score, std::string_view car,
                                                                        std::string_view recording, int version) = 0;

  static inline RunKeeper* current = nullptr;
};
