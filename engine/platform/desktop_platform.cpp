#include "engine/platform/desktop_platform.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/platform/first_frame_probe.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/web_page.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace {
constexpr float kStickDeadZone = 0.12f;

float stick(int16_t raw) {
  float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  if (std::fabs(v) < kStickDeadZone) return 0.0f;
  // Rescale past the dead zone so a small push starts from 0, not from the threshold.
  return (v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone);
}
}  // namespace

std::unique_ptr<DesktopPlatform> DesktopPlatform::create(const DesktopOptions& o, std::string* error) {
  auto fail = [&](const std::string& w) -> std::unique_ptr<DesktopPlatform> { if (error) *error = w; return nullptr; };
#ifdef __EMSCRIPTEN__
  if (!web::inPage()) return fail("node has no page to draw in");
#endif
  // SDL holds the screen saver off by itself once video starts; here that is the game's
  // choice (setKeepScreenOn), so the desktop behaves as usual until the game asks. A
  // setting in the environment still wins.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
#ifdef __EMSCRIPTEN__
  // Without this SDL sleeps inside the buffer swap (through Asyncify, which the page does
  // not have), and the page stops.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
  // Controllers and sensors start after the first frame is shown (startPads): looking for
  // them costs the window's first frame several milliseconds on some machines.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("cannot start SDL video: ") + SDL_GetError());
  std::unique_ptr<DesktopPlatform> p(new DesktopPlatform());
#ifdef __EMSCRIPTEN__
  // The page's canvas: SDL sizes it at one pixel per CSS pixel, and web::fitCanvas sets
  // the pixel count it is really drawn at.
  uint32_t flags = SDL_WINDOW_RESIZABLE;
#else
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::string why;
  if (!detail::createGlWindow(o.title.c_str(), std::max(1, o.width), std::max(1, o.height), flags, &p->window_, &p->context_, &why)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(why);
  }
  p->fullscreen_ = o.fullscreen;
#ifdef __EMSCRIPTEN__
  web::announceShape(o.width, o.height);
  // The browser shows a frame per display refresh by itself (main_loop.h).
  p->pacer_.configure(FramePacer::Mode::None, 0.0, false);
#else
  // Vsync where the driver allows it: adaptive first, then plain.
  bool vsync = o.vsync && o.fpsCap != 0;
  if (vsync) {
    if (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0) vsync = false;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  if (o.fpsCap < 0) p->pacer_.configure(FramePacer::Mode::Display, p->displayRefreshRate(), vsync);
  else if (o.fpsCap > 0) p->pacer_.configure(FramePacer::Mode::Fixed, o.fpsCap, vsync);
  else p->pacer_.configure(FramePacer::Mode::None, 0.0, false);
#endif
  p->refreshSize();
  p->lastCounter_ = SDL_GetPerformanceCounter();
  return p;
}

void DesktopPlatform::startPads() {
  padsStarted_ = true;
  // Some machines have no controller support at all; a window without it still plays.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i)) { openController(i); break; }
  }
  SDL_InitSubSystem(SDL_INIT_SENSOR);
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) { accel_ = SDL_SensorOpen(i); break; }
}

DesktopPlatform::~DesktopPlatform() {
  // The game is over: the desktop may sleep again.
  if (keepScreenOn_) setKeepScreenOn(false);
  closeController();
  if (accel_) SDL_SensorClose(accel_);
  if (padsStarted_) {
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  if (context_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

double DesktopPlatform::displayRefreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0.0;
}

void DesktopPlatform::setKeepScreenOn(bool on) {
#ifdef __EMSCRIPTEN__
  web::keepAwake(on);
#endif
  if (on) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
  keepScreenOn_ = on;
}

void DesktopPlatform::refreshSize() {
  SDL_GetWindowSize(window_, &winW_, &winH_);
#ifdef __EMSCRIPTEN__
  // SDL's window is the canvas in CSS pixels, and its drawable size is that too; the
  // pixels really drawn are the canvas's own, which web::fitCanvas sets from the device
  // pixel ratio. Fingers arrive in CSS pixels and toPixels scales them to the drawing.
  web::fitCanvas();
  if (!web::canvasPixels(drawW_, drawH_)) SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
#else
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
#endif
  if (drawW_ <= 0 || drawH_ <= 0) { drawW_ = std::max(1, winW_); drawH_ = std::max(1, winH_); }
  if (winW_ <= 0 || winH_ <= 0) { winW_ = drawW_; winH_ = drawH_; }
}

Vec2 DesktopPlatform::toPixels(float x, float y) const {
  float sx = static_cast<float>(drawW_) / static_cast<float>(winW_);
  float sy = static_cast<float>(drawH_) / static_cast<float>(winH_);
  return Vec2(x * sx, (static_cast<float>(winH_) - y) * sy);
}

int DesktopPlatform::fingerSlot(int64_t id, bool create) {
  for (int i = 0; i < kFingers; ++i)
    if (fingerUsed_[i] && fingers_[i] == id) return i;
  if (!create) return -1;
  for (int i = 0; i < kFingers; ++i)
    if (!fingerUsed_[i]) { fingerUsed_[i] = true; fingers_[i] = id; return i; }
  return -1;
}

void DesktopPlatform::openController(int deviceIndex) {
  if (pad_) return;
  pad_ = SDL_GameControllerOpen(deviceIndex);
  if (pad_) padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
}

void DesktopPlatform::closeController() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  padId_ = -1;
}

void DesktopPlatform::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  refreshSize();
}

bool DesktopPlatform::rumble(float strength, int ms) {
#ifdef __EMSCRIPTEN__
  // A phone's browser vibrates; it has no strength to give.
  if (ms > 0 && strength > 0.0f) web::vibrate(ms);
#endif
  if (!pad_ || ms <= 0) return false;
  auto s = static_cast<uint16_t>(std::lround(clamp01(strength) * 65535.0f));
  return SDL_GameControllerRumble(pad_, s, s, static_cast<uint32_t>(ms)) == 0;
}

void DesktopPlatform::pollEvents(InputState& in, bool& quit) {
  in.platform = PlatformKind::Desktop;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: quit = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            in.focused = false;
            // A finger held while the window went away would stay down for good.
            if (mouseDown_) { in.touchUp(0); mouseDown_ = false; }
            for (int i = 0; i < kFingers; ++i)
              if (fingerUsed_[i]) { in.touchUp(i + 1); fingerUsed_[i] = false; }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: in.focused = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: refreshSize(); break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: pacer_.setDisplayRate(displayRefreshRate()); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) setFullscreen(!fullscreen_);
        in.setKey(static_cast<int>(e.key.keysym.scancode), true);
        break;
      case SDL_KEYUP: in.setKey(static_cast<int>(e.key.keysym.scancode), false); break;
      case SDL_TEXTINPUT: in.addText(e.text.text); break;
      // The mouse is finger 0; mouse events that SDL makes up from touches are skipped,
      // the touches arrive on their own.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        in.touchDown(0, toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        in.touchDown(0, toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        in.touchUp(0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION: {
        int slot = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        in.touchDown(slot + 1, toPixels(e.tfinger.x * static_cast<float>(winW_), e.tfinger.y * static_cast<float>(winH_)));
        break;
      }
      case SDL_FINGERUP: {
        int slot = fingerSlot(e.tfinger.fingerId, false);
        if (slot < 0) break;
        fingerUsed_[slot] = false;
        in.touchUp(slot + 1);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (e.cdevice.which == padId_) {
          closeController();
          in.padButtons.reset();
          in.padAxes.fill(0.0f);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        if (e.cbutton.which != padId_) break;
        int b = e.cbutton.button;
        if (b < 0 || b >= static_cast<int>(PadButton::Count)) break;
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (down && !in.padButtons.test(b)) in.padPressed.set(b);
        in.padButtons.set(b, down);
        break;
      }
      default: break;
    }
  }
  // Axes are read as a state, not as events: nothing is missed when events pile up.
  in.padConnected = pad_ != nullptr;
  if (pad_) {
    auto ax = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad_, a); };
    in.padAxes[static_cast<size_t>(PadAxis::LeftX)] = stick(ax(SDL_CONTROLLER_AXIS_LEFTX));
    in.padAxes[static_cast<size_t>(PadAxis::LeftY)] = -stick(ax(SDL_CONTROLLER_AXIS_LEFTY));
    in.padAxes[static_cast<size_t>(PadAxis::RightX)] = stick(ax(SDL_CONTROLLER_AXIS_RIGHTX));
    in.padAxes[static_cast<size_t>(PadAxis::RightY)] = -stick(ax(SDL_CONTROLLER_AXIS_RIGHTY));
    in.padAxes[static_cast<size_t>(PadAxis::TriggerLeft)] = clamp01(ax(SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f);
    in.padAxes[static_cast<size_t>(PadAxis::TriggerRight)] = clamp01(ax(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f);
  }
  if (accel_) {
    float g[3] = {0, 0, 0};
    // SDL reports m/s^2 pointing away from the ground; the game reads g the other way
    // round (flat on a table is z = -1).
    if (SDL_SensorGetData(accel_, g, 3) == 0) in.acceleration = -Vec3(g[0], g[1], g[2]) / SDL_STANDARD_GRAVITY;
  }
#ifdef __EMSCRIPTEN__
  // The tab's back gesture is the back key (Escape), pressed for one frame.
  if (backHeld_) in.setKey(SDL_SCANCODE_ESCAPE, false);
  backHeld_ = web::takeBackPresses() > 0;
  if (backHeld_) in.setKey(SDL_SCANCODE_ESCAPE, true);
  Vec3 g;
  if (web::tilt(g)) in.acceleration = g;
  // Focus is the page's word: hidden, blurred, put away or turned the wrong way. A hidden
  // tab runs no frames at all, so a leaving that ended before the next frame still shows
  // as one frame out of focus: the race pauses the same whether the player was away for
  // a second or an hour.
  in.focused = !awayPending_ && !web::awayNow();
  awayPending_ = false;
#endif
  refreshSize();
  in.screenWidth = drawW_;
  in.screenHeight = drawH_;
}

double DesktopPlatform::frameSeconds() {
  uint64_t now = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
  // The time the player was away is no game time: the first frame back is an ordinary one,
  // not a jump of a third of a second into the traffic.
  if (const int away = web::awayCount(); away != awaySeen_) {
    awaySeen_ = away;
    awayPending_ = true;
    lastCounter_ = now;
    return 1.0 / 60.0;
  }
#endif
  double s = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  // The first frame has no previous one; a stall (a dragged window) is capped by the loop.
  if (s <= 0.0) return 1.0 / 60.0;
  // Whole tenths of a millisecond: a run's recording keeps each frame's time as a small
  // integer, and the replay must see the very same double.
  const double tenths = std::round(s * 10000.0);
  return tenths > 0.0 ? tenths / 10000.0 : 1.0 / 60.0;
}

void DesktopPlatform::present() {
  SDL_GL_SwapWindow(window_);
  // In a browser the frame shows when its callback returns, paced by the browser.
#ifndef __EMSCRIPTEN__
  // Waiting for the frame keeps the queue one frame deep. A driver without working vsync (a
  // software renderer, an offscreen window) otherwise accepts frames far faster than it
  // draws them, and input, sound and the picture drift seconds apart.
  glFinish();
  noteFrameShown();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double sleep = pacer_.afterPresent(static_cast<double>(SDL_GetPerformanceCounter()) / freq);
  if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
#endif
  if (!padsStarted_) startPads();
}

}  // namespace engine
