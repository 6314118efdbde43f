/*
 * Plays, stops and mutes the game's sounds through a table of audio sources indexed by AudioName.
 * start() fills the table from named child objects; until then, or where a child is missing,
 * lookups give null and the calls do nothing. playClip and stopClip choose a rule per name, while
 * the music methods all work on the backMusic source.
 */
#include "game/audio/audio_controller.h"

#include "engine/core/json.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "game/data/game_date.h"

using engine::AudioSource;
using A = AudioName;

// Shared by stopAllClip and setMuted, so a name added here is both stopped and muted. The array
// size must change with the list, because unfilled entries would become value 0, the slot that
// describe() reads as music.
const std::array<AudioName, 25> AudioController::kStopAllOrder{
    A::readyGo,  A::go,       A::daojishi3, A::daojishi2,  A::daojishi1,   A::carStart, A::penqi,
    A::speedUp,  A::accelerate, A::decelerate, A::getGold, A::getMagnet,  A::crash,    A::carPass1,
    A::carPass2, A::carPass3, A::driveFog,  A::gameOver,   A::protect,     A::brake,    A::warning,
    A::goldAdd,  A::switchSpeed, A::police, A::fuHuoTimeCountDown};

// ------------------------------------------------------------------ lifecycle

void AudioController::start() {
  registerInstance();
  for (int i = 0; i < kAudioNameCount; ++i) {
    // The name table must follow the numbering of AudioName, as the same index picks both the
    // child's name and its slot.
    engine::GameObject* o = gameObject().findDeep(kAudioSourceNames[static_cast<size_t>(i)]);
    sources_[static_cast<size_t>(i)] = o ? o->getComponent<AudioSource>() : nullptr;
  }
}

void AudioController::update() {
  // The music started in the hall must go on into the race and back.
  if (keptAlive_) return;
  gameObject().setDontDestroyOnLoad(true);
  keptAlive_ = true;
}

AudioSource* AudioController::source(AudioName name) const {
  // The range is checked before indexing, so a bad value cast to AudioName gives null rather than
  // a read outside the array.
  if (!isAudioName(audioIndex(name))) return nullptr;
  return sources_[static_cast<size_t>(name)];
}

// ------------------------------------------------------------------ sound effects

void AudioController::once(AudioSource& s, const std::vector<engine::AudioClipPtr>& table, int index) {
  // Callers pass car numbers and random picks unchecked, so a short or empty table means silence
  // here.
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return;
  s.playOneShot(table[static_cast<size_t>(index)]);
}

void AudioController::playClip(AudioName name) {
  // Only starting is gated. stopClip ignores the flag, so a sound already running can still be
  // ended after sound is turned off.
  if (!GameDate::isSounding) return;
  AudioSource* sp = source(name);
  if (!sp) return;
  AudioSource& s = *sp;
  switch (name) {
    case A::backMusic:
      return;  // the music operations drive it

    case A::readyGo:
    case A::go:
    case A::brake:
      if (!s.isPlaying()) s.play();
      return;

    case A::carStart:
      if (!s.isPlaying()) once(s, startClips, GameDate::drivenCarIndex());
      return;

    case A::speedUp: {
      if (s.isPlaying()) return;
      const int car = GameDate::drivenCarIndex();
      // Checked before the clip is replaced, so a car without an engine sound leaves the source
      // untouched.
      if (car < 0 || static_cast<size_t>(car) >= engineClips.size()) return;
      s.setClip(engineClips[static_cast<size_t>(car)]);
      s.play();
      return;
    }

    case A::accelerate:
    case A::decelerate:
      if (s.isPlaying()) return;
      // Keeps sounding until stopClip, which also clears the loop flag.
      s.loop = true;
      s.play();
      return;

    case A::getGold:
      // Called every frame while coins roll: let each chime ring for 0.1 s first.
      if (s.isPlaying() && s.time() <= 0.1f) return;
      s.loop = false;
      s.play();
      return;

    case A::crash:
      if (s.isPlaying()) return;
      s.loop = false;
      once(s, hitClips, playWhichHit);
      return;

    case A::driveFog:
    case A::gameOver:
    case A::protect:
      if (s.isPlaying()) return;
      s.loop = false;
      s.play();
      return;

    case A::eatDaoJu:
      // No isPlaying check here, so quick pickups each get their own sound.
      once(s, eatDaoJuClips, engine::Random::shared().range(0, 5));
      return;

    case A::police:
      once(s, policeClips, engine::Random::shared().range(0, static_cast<int>(policeClips.size())));
      return;

    // These start again on each call, even while already playing.
    default:  // buy, buyCar, buyCanNotBuy, getMagnet, passes, warning, goldAdd, switchSpeed,
              // countdown digits, penqi, fuHuoTimeCountDown, error
      s.play();
      return;
  }
}

void AudioController::stopClip(AudioName name) {
  AudioSource* s = source(name);
  if (!s) return;
  switch (name) {
    case A::accelerate:
    case A::decelerate:
    case A::getGold:
    case A::crash:
    case A::driveFog:
    case A::gameOver:
    case A::protect:
      s->loop = false;
      s->stop();
      return;
    // Requests to stop these are ignored; music is ended through musicStop. The pickup sound is
    // not listed, so it is stopped by the default case, although stopAllClip leaves it alone.
    case A::backMusic:
    case A::buy:
    case A::buyCar:
    case A::buyCanNotBuy:
    case A::getMagnet:
    case A::error:
      return;
    default:
      s->stop();
      return;
  }
}

void AudioController::stopAllClip() {
  for (AudioName n : kStopAllOrder)
    if (AudioSource* s = source(n)) s->stop();
}

void AudioController::setMuted(bool muted) {
  for (AudioName n : kStopAllOrder)
    if (AudioSource* s = source(n)) s->mute = muted;
  if (AudioSource* s = source(A::eatDaoJu)) s->mute = muted;
}

void AudioController::muteClipTrue() { setMuted(true); }
void AudioController::muteClipFalse() { setMuted(false); }

// ------------------------------------------------------------------ music

void AudioController::musicPlay() {
  AudioSource* s = source(A::backMusic);
  if (!s) return;
  // Resuming from the pause window continues the piece rather than starting it over.
  if (s->isPaused()) s->unPause();
  else s->play();
}

void AudioController::musicStop() {
  if (AudioSource* s = source(A::backMusic)) s->stop();
}

void AudioController::musicPause() {
  if (AudioSource* s = source(A::backMusic)) s->pause();
}

void AudioController::ChangeMusicClip() {
  AudioSource* s = source(A::backMusic);
  if (!s) return;
  const int i = engine::Random::shared().range(0, 3);
  // With fewer than three pieces the pick can miss the table, and the current clip then stays.
  if (static_cast<size_t>(i) < menuBgClips.size()) s->setClip(menuBgClips[static_cast<size_t>(i)]);
}

void AudioController::CheckMusicState() {
  // When the flag is off this just returns; music already playing is not stopped.
  if (!GameDate::readMusic()) return;
  ChangeMusicClip();
  if (AudioSource* s = source(A::backMusic)) s->play();
}

// ------------------------------------------------------------------ dump

void AudioController::describe(engine::JsonWriter& out) const {
  out.field("playWhichHit", playWhichHit);
  int found = 0;
  for (auto* s : sources_) found += s ? 1 : 0;
  out.field("sources", found);
  // Relies on backMusic having the value 0.
  const AudioSource* music = sources_[0];
  if (music && music->clip()) out.field("music", music->clip()->name());
}
