#pragma once
// A sound source: one clip of its own plus short clips layered over it.
//
// Time: a source advances only when the mixer updates (once per frame, by the frame's
// unscaled time), in a window and headless alike, so game code sees the same is-playing
// and positions either way. A voice started or moved (play, playOneShot, setTime) during a
// frame is heard from that frame's mixer update on and starts advancing from the next
// one; a 1 s clip started in frame 1 plays through frame 60 and has stopped after frame 61.
//
// Rules decided here:
//  - isPlaying() is true while the source's own clip or any layered clip sounds, so a
//    caller that waits for "not playing" also waits for a layered crash or pickup sound.
//    Muted voices count as sounding (they run on silently); paused ones do not.
//  - play() restarts the source's own clip from the beginning (or from a position set
//    with setTime() while stopped) and leaves layered clips alone; it also lifts a pause.
//  - stop() ends the own clip and every layered clip and puts the position back to 0.
//  - pause() freezes the own clip and the layered ones where they are; unPause()
//    continues them. A paused source reports isPlaying() false and time() where it froze.
//  - setClip() with a different clip stops the own clip (layered clips go on).
//  - Disabling the component or deactivating its object stops the source (both kinds of
//    voice), and play calls on a source that is not active and enabled do nothing.
//  - Up to kMaxOneShots layered clips sound at once; another one replaces the one that
//    has played longest.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

class Mixer;

class AudioSource : public Component {
 public:
  static constexpr int kMaxOneShots = 4;

  AudioSource() = default;
  ~AudioSource() override;

  // --- settings ---
  void setClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const { return main_.clip; }
  bool loop = false;
  // A muted source keeps playing and advancing, silently.
  bool mute = false;
  // 0..1; scales the own clip and the layered ones.
  void setVolume(float v);
  float volume() const { return volume_; }
  // Playback rate of both kinds of voice, 0..8 (1 = as recorded); also shifts the sound.
  void setPitch(float p);
  float pitch() const { return pitch_; }

  // --- playback ---
  void play();
  void stop();
  void pause();
  void unPause();
  // Plays `clip` once over whatever the source plays, at volume() * volumeScale, without
  // touching the source's own clip.
  void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Position of the own clip in seconds. Setting it moves a playing or paused clip there;
  // on a stopped source it is where the next play() begins. Clamped into the clip.
  float time() const;
  void setTime(float seconds);
  // How many layered clips sound now.
  int oneShotCount() const;

  // --- component ---
  void onDisable() override;
  void onDestroy() override;
  const char* typeName() const override { return "AudioSource"; }
  void describe(JsonWriter& out) const override;

 private:
  friend class Mixer;
  struct Voice {
    AudioClipPtr clip;
    double frame = 0.0;     // play position in clip frames
    float gain = 1.0f;      // one-shot volume scale
    bool active = false;
    bool fresh = false;     // started or moved since the last mixer update
    int slot = -1;          // the mixer's render voice, -1 when it has none
    uint32_t serial = 0;    // bumped when the position jumps
  };

  void registerLive();
  void unregisterLive();
  void startVoice(Voice& v, double frame);
  void resumeVoices();
  // Mixer side, main thread: moves every voice on by dt seconds.
  void advance(float dt);
  static bool advanceVoice(Voice& v, double framesStep, bool looping);
  static std::vector<AudioSource*>& live();

  Voice main_;
  std::array<Voice, kMaxOneShots> shots_{};
  double pendingStart_ = 0.0;  // frames; used by the next play() on a stopped source
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool paused_ = false;
  bool registered_ = false;
};

}  // namespace engine
