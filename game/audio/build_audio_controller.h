#pragma once
// Creates the long-lived audio object: "AudioController" with the controller and one
// child object per AudioName carrying its sound source, the clips put in place. The
// loading scene calls it once, when AudioController::instance is not set; the object
// marks itself to survive scene loads on its first frame.
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/sounds.h"

// With the process's synthesized sounds (gameSounds(), built on first use).
engine::GameObject* buildAudioController(engine::World& world);
// With a given set of clips.
engine::GameObject* buildAudioController(engine::World& world, const GameSounds& sounds);
