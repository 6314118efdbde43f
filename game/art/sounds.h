#pragma once
// Every sound and music piece of the game, synthesized from engine/audio/synth.h when
// first needed: no sound files ship with the game.
//
// Clips are mono except the music (stereo). Each sound is levelled to a peak of its own
// (loud hits near 0.9, ticks and loops lower); the source volumes set in the audio
// controller's builder balance them against each other and leave headroom, since the
// mixer hard-limits the sum at ±1. Everything is deterministic: the same clips on every
// start, whichever thread built them.
#include <array>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/shared/audio_name.h"

struct GameSounds {
  // The own clip of each AudioName's source, by value. Null for the sources that only
  // play clips from the tables: backMusic (a menuBgClips piece), carStart, speedUp,
  // crash, eatDaoJu and police.
  std::array<engine::AudioClipPtr, kAudioNameCount> sourceClips{};
  std::vector<engine::AudioClipPtr> startClips;     // 8, by car index
  std::vector<engine::AudioClipPtr> engineClips;    // 8 seamless hums, by car index
  std::vector<engine::AudioClipPtr> hitClips;       // 4: small, medium, large traffic car; rock or roadside
  std::vector<engine::AudioClipPtr> eatDaoJuClips;  // 5 pickup jingles
  std::vector<engine::AudioClipPtr> menuBgClips;    // 3 seamless stereo music loops
  std::vector<engine::AudioClipPtr> policeClips;    // 2 sirens: wail, yelp
  // For the traffic cars' own sources: the lane-change horn and the ambulance's siren.
  engine::AudioClipPtr horn;
  engine::AudioClipPtr ambulanceSiren;

  // Every clip above once, in a fixed order.
  std::vector<engine::AudioClipPtr> all() const;
};

// Every clip deferred (engine::AudioClip::deferred): the set is ready at once, and each
// clip is synthesized the first time it is played or looked at. Headless runs, which
// never hear anything, synthesize only what their game plays.
GameSounds deferredGameSounds();
// The same set with every clip made now, on `threads` worker threads (0: one per core,
// at most four); the result does not depend on the number of threads.
GameSounds synthesizeGameSounds(unsigned threads = 0);
// The process's one set, deferred, kept for the whole run; thread-safe.
const GameSounds& gameSounds();
// Makes every clip of the process's set that is not made yet, on worker threads, and
// returns when all are: the race scene calls it while it loads, since a race may play any
// sound at any moment and its frames must neither stop to synthesize nor allocate. The
// music is the exception: a piece is chosen only on the way into the hall (its loading
// window), so each piece is made when it is first chosen, and a session holds only the
// pieces it played (each a stereo loop of over 2 MB).
void makeGameSounds();
// Makes the process's clips but the music on one background thread, in the order the
// game first needs them (the hall's buttons, then the race), and returns at once; a clip
// wanted earlier is made by whoever wants it. The thread holds off for the first second,
// which belongs to the window and the first frames (the hall comes at about 3 s). Later calls do
// nothing. At exit the thread stops at the next clip.
void prefetchGameSounds();

// The parts on their own, for measurement.
GameSounds synthesizeEffects();                        // everything but the music
std::vector<engine::AudioClipPtr> synthesizeMusic();   // the three loops, in parallel
engine::AudioClipPtr synthesizeMusicPiece(int index);  // 0..2, on the calling thread
