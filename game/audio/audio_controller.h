#pragma once
// The game's music and sound effects: one controller for the whole process, living on an
// object that survives scene loads, with one child sound source per AudioName. Other code
// reaches it through AudioController::instance.
//
// Sound effects are gated here by the saved sound flag (GameDate::isSounding); the music
// operations are not, their callers consult the music flag.
#include <array>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "game/shared/audio_name.h"

class AudioController : public engine::Component, public engine::Singleton<AudioController> {
 public:
  // --- clip tables (filled by the builder) ---
  std::vector<engine::AudioClipPtr> startClips;     // engine start, one per car, car-index order
  std::vector<engine::AudioClipPtr> engineClips;    // engine hum, one per car, loaded into "speedUp"
  std::vector<engine::AudioClipPtr> hitClips;       // crash sounds, at least 4
  std::vector<engine::AudioClipPtr> eatDaoJuClips;  // pickup sounds, at least 5
  std::vector<engine::AudioClipPtr> menuBgClips;    // music pieces, at least 3
  std::vector<engine::AudioClipPtr> policeClips;    // sirens, at least 1
  // Which crash sound comes next; the player's car sets it just before playing crash:
  // 0..2 by the traffic car's type, 3 for a rock or the roadside.
  int playWhichHit = 0;

  // --- sound effects ---
  // The calls other subsystems make are virtual only so that a test can stand a recording
  // controller in (tests/support/recording_doubles.h); the game has this one.
  // Nothing while sound is off; otherwise each value by its own rule (see the .cpp).
  // A value outside the enumeration is ignored.
  virtual void playClip(AudioName name);
  virtual void stopClip(AudioName name);
  // Everything but the music, the shop sounds, the pickup sound and the error sound.
  virtual void stopAllClip();
  // Mute or unmute the stopAllClip sources plus the pickup source.
  void muteClipTrue();
  void muteClipFalse();

  // --- music (not gated by the music flag) ---
  // Starts the music piece; a paused piece continues where it froze.
  virtual void musicPlay();
  virtual void musicStop();
  void musicPause();
  // Puts a random piece of menuBgClips into the music source without starting it.
  void ChangeMusicClip();
  // Reads the music flag from the store; when on, a random piece starts.
  virtual void CheckMusicState();

  // --- lookups ---
  // The source of a value, or null when the object or its source is missing.
  engine::AudioSource* source(AudioName name) const;

  // --- component ---
  void start() override;
  void update() override;
  const char* typeName() const override { return "AudioController"; }
  void describe(engine::JsonWriter& out) const override;

  // The values stopAllClip stops, in its order; muting adds eatDaoJu.
  static const std::array<AudioName, 25> kStopAllOrder;

 private:
  void setMuted(bool muted);
  // Plays `clip` once over the source's own sound; a missing clip is skipped.
  static void once(engine::AudioSource& s, const std::vector<engine::AudioClipPtr>& table, int index);

  std::array<engine::AudioSource*, kAudioNameCount> sources_{};
  bool keptAlive_ = false;
};
