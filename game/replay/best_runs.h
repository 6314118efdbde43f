#pragma once
// The recordings of the ten best runs as the save keeps them, beside the score history:
// which history rows can be watched, and a row's recording for the replayer. A row whose
// recording is damaged, of an unknown format, too large or not the row's run is not
// offered, and the reason goes to stderr once. Rows are listed from their recordings'
// headers; a recording is loaded whole only to be watched, and never when over its cap.
#include <optional>
#include <string>
#include <vector>

#include "game/replay/run_recording.h"
#include "game/ui/hall/run_library.h"

namespace replay {

// One flag per history row: true when its recording can be played.
std::vector<bool> playableRows();
// One name per history row: the car its playable recording was driven with, or empty.
std::vector<std::string> rowCars();
// History row `place` (0 = the best) as a recording; null with the reason when it cannot be
// (the caller says it).
std::optional<RunRecording> loadBestRun(int place, std::string& why);
// The records window's stored runs (what RunLibrary::current is once the game runs).
RunLibrary& library();
// The race controller tells the recorder of each run's start, and the records window
// finds the stored runs.
void listenToRunStarts();

}  // namespace replay
