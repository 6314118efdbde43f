// The C++ side of the web page's services (web_page.h); web/page.js provides the
// Module.highway* functions these call, and node provides none of them.
#ifdef __EMSCRIPTEN__
#include "engine/platform/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/store/sqlite_db.h"

#include <algorithm>
#include <cmath>

// clang-format off
EM_JS(int, highway_in_page, (), {
  return (typeof window !== 'undefined' && typeof document !== 'undefined') ? 1 : 0;
});
EM_JS(void, highway_vibrate, (int ms), {
  if (typeof navigator !== 'undefined' && navigator.vibrate) { try { navigator.vibrate(ms); } catch (e) {} }
});
EM_JS(void, highway_keep_awake, (int on), {
  if (Module['highwayKeepAwake']) Module['highwayKeepAwake'](on !== 0);
});
// Reading also zeroes the count, so each press is handed out once. The "| 0" turns a property that
// was never set into 0.
EM_JS(int, highway_take_back_presses, (), {
  var n = Module['highwayBackPresses'] | 0;
  Module['highwayBackPresses'] = 0;
  return n;
});
// The pointer arrives as a byte address, and out >> 2 makes it an index of 4-byte floats: address
// 4096 is HEAPF32[1024]. Without a reading, out stays unwritten.
EM_JS(int, highway_tilt, (float* out), {
  var t = Module['highwayTilt'];
  if (!t) return 0;
  HEAPF32[(out >> 2) + 0] = t[0];
  HEAPF32[(out >> 2) + 1] = t[1];
  HEAPF32[(out >> 2) + 2] = t[2];
  return 1;
});
// Leaves out as it was when the page sets no limit, so the defaults the caller put there stand.
EM_JS(int, highway_max_pixels, (int* out), {
  var m = Module['highwayMaxPixels'];
  if (!m) return 0;
  HEAP32[(out >> 2) + 0] = m[0] | 0;
  HEAP32[(out >> 2) + 1] = m[1] | 0;
  return 1;
});
EM_JS(int, highway_away_count, (), {
  return Module['highwayAwayCount'] | 0;
});
EM_JS(int, highway_away_now, (), {
  return Module['highwayAwayNow'] ? 1 : 0;
});
EM_JS(void, highway_paused, (int paused), {
  if (Module['highwayPaused']) Module['highwayPaused'](paused !== 0);
});
EM_JS(void, highway_saves_committed, (), {
  if (Module['highwaySavesCommitted']) Module['highwaySavesCommitted']();
});
EM_JS(void, highway_shape, (int w, int h), {
  if (Module['highwayShape']) Module['highwayShape'](w, h);
});
EM_JS(void, highway_scene, (const char* name), {
  if (Module['highwayScene']) Module['highwayScene'](UTF8ToString(name));
});
EM_JS(void, highway_ended, (), {
  if (Module['highwayEnded']) Module['highwayEnded']();
});
// clang-format on

namespace engine::web {

namespace {
// The drawing budget: the race holds 60 fps in software WebGL at about this many pixels.
constexpr int kMaxLongSide = 1280;
constexpr int kMaxShortSide = 720;
constexpr const char* kCanvas = "#canvas";
}  // namespace

bool inPage() { return highway_in_page() != 0; }
void vibrate(int ms) { if (ms > 0) highway_vibrate(ms); }
void keepAwake(bool on) { highway_keep_awake(on ? 1 : 0); }
int takeBackPresses() { return highway_take_back_presses(); }

bool tilt(Vec3& g) {
  float v[3];
  if (!highway_tilt(v)) return false;
  g = Vec3(v[0], v[1], v[2]);
  return true;
}

// The scale is the smallest of three: the device pixel ratio and the two caps. A 1920x1080 page at
// ratio 2 gives min(2, 1280/1920, 720/1080) = 0.667, so 1280x720. An upright 400x800 page at ratio
// 3 gives min(3, 1280/800, 720/400) = 1.6, so 640x1280.
void fitCanvas() {
  double cssW = 0, cssH = 0;
  // A canvas that is missing or laid out below one CSS pixel keeps its size, and the divisions
  // below never see a zero.
  if (emscripten_get_element_css_size(kCanvas, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 1 || cssH < 1) return;
  int budget[2] = {kMaxLongSide, kMaxShortSide};
  highway_max_pixels(budget);  // the page may lift the cap (0) for measurements
  double scale = emscripten_get_device_pixel_ratio();
  // Both limits must be positive to count: a zero in either one lifts the whole cap and leaves the
  // plain device pixel ratio.
  if (budget[0] > 0 && budget[1] > 0)
    scale = std::min({scale, budget[0] / std::max(cssW, cssH), budget[1] / std::min(cssW, cssH)});
  const int w = std::max(1, static_cast<int>(std::lround(cssW * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * scale)));
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
  // Setting a canvas's size clears it even when the numbers are the same, so it is set only on a
  // real change.
  if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
}

// Like tilt, writes its outputs only on success, so a caller's earlier values survive a false.
bool canvasPixels(int& width, int& height) {
  int w = 0, h = 0;
  if (emscripten_get_canvas_element_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1) return false;
  width = w;
  height = h;
  return true;
}

int awayCount() { return highway_away_count(); }
bool awayNow() { return highway_away_now() != 0; }
// Doubles as the stores' commit listener, registered below during static initialisation, so its
// signature has to fit setCommitListener.
void savesCommitted() { highway_saves_committed(); }
void announceShape(int width, int height) { highway_shape(width, height); }
void announceScene(const char* name) { highway_scene(name); }
void announcePaused(bool paused) { highway_paused(paused ? 1 : 0); }
void announceEnd() { highway_ended(); }

namespace {
// Every commit of the stores reaches the page from the start, before any store opens.
[[maybe_unused]] const bool kListening = (sqlite::setCommitListener(savesCommitted), true);
}  // namespace

}  // namespace engine::web
#endif
