#pragma once
// What the score history keeps beside its entries: the recording of the run that made
// each one. The history (saved data) asks for the run that just ended through this small
// interface; the run recorder, above it, is the one implementation.
#include <string>
#include <string_view>

class RunArchive {
 public:
  virtual ~RunArchive() = default;
  // The stored form of the run that just ended with this history entry, taken away
  // (empty: none was recorded).
  virtual std::string takeFinishedRun(int score, std::string_view carName) = 0;
  // The stored form's version, kept beside it.
  virtual int formatVersion() const = 0;

  static inline RunArchive* current = nullptr;
};
