#pragma once
// Who drives the frames. On the desktop, headless and under node the loop is ours: it runs
// frames until the engine quits. A browser tab owns its thread and draws only when a
// callback returns, so there each frame runs from the browser's animation frame instead,
// and the frame pacer's sleep and wait are the browser's business.
#include <functional>

#include "engine/platform/engine.h"

namespace engine {

// Runs frames until the engine quits, then calls `finished`. Returns false when all of that
// happened before it returned; true in a browser tab, where it returns at once and the
// frames, then `finished`, follow from the browser (whatever they use must outlive the call).
bool runUntilQuit(Engine& engine, std::function<void()> finished);

}  // namespace engine
