#pragma once
// The stored runs the records window offers to watch. The replay module, above the hall,
// is the one implementation; without it no row has a play button.
#include <string>
#include <vector>

class RunLibrary {
 public:
  virtual ~RunLibrary() = default;
  // One flag per score-history row: its stored run can be watched.
  virtual std::vector<bool> playableRows() = 0;
  // One name per score-history row: the car its stored run was driven with, as the
  // recording tells it; empty where no playable recording does.
  virtual std::vector<std::string> rowCars() = 0;
  // Makes the next race the watching of history row `place` (0 = the best), with the
  // records window back at its end; false when that run cannot be played (told on stderr).
  virtual bool prepareWatching(int place) = 0;

  static inline RunLibrary* current = nullptr;
};
