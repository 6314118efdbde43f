#pragma once
// What the game asks of the web page it runs in (web/page.js answers): the browser's
// vibration, the screen wake lock, the tab's back gesture, the device's motion, the size
// the canvas is drawn at, and writing the save folder through to IndexedDB. Only the web
// build has these; under node (headless runs) the page is absent and each is a no-op.
#ifdef __EMSCRIPTEN__
#include "engine/core/math.h"

namespace engine::web {

// True in a browser tab, false under node.
bool inPage();
// The browser's vibration call, for ms milliseconds.
void vibrate(int ms);
// Holds a screen wake lock while on (the page asks again whenever the tab comes back).
void keepAwake(bool on);
// Back gestures of the tab since the last call (the page turns each into a history step
// that it takes back at once, so the tab stays).
int takeBackPresses();
// The device's acceleration including gravity in g, in the screen's axes (x right, y up,
// flat on a table z = -1), as the desktop's accelerometer gives it; false before the
// first motion event (a desktop browser never sends one).
bool tilt(Vec3& g);
// Sizes the canvas's pixels from its size on the page and the device pixel ratio, capped
// so that the drawing stays within the page's budget (about 1280x720); the browser scales
// the picture up to the page.
void fitCanvas();
// The canvas's drawing size in pixels (what GL draws into); false when there is no canvas.
bool canvasPixels(int& width, int& height);
// How often the player has left the page since it loaded (the tab hidden, the window's
// focus lost, the page put away, the phone turned the wrong way for the game).
int awayCount();
// Whether the player is away right now (the page is hidden, out of focus or turned).
bool awayNow();
// The store committed: the page writes the save folder through to IndexedDB.
void savesCommitted();
// The game's own window size (the page asks an upright phone to turn for a wide one).
void announceShape(int width, int height);
// The scene now showing, for the page (and the tests that watch it).
void announceScene(const char* name);
// Whether the game's time stands still (a paused race), for the page and its tests.
void announcePaused(bool paused);
// The game's frames have ended: the page says so and goes back in the tab's history.
void announceEnd();

}  // namespace engine::web
#endif
