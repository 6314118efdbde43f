#include "game/game.h"

#include <string>

#include "engine/core/json.h"
#include "engine/platform/engine.h"

namespace game {

namespace {
std::string g_startScene;
}

bool registerScenes(engine::Engine&) { return false; }
const char* firstScene() { return "Scene_Loading"; }
void writeTraceFields(engine::JsonWriter&) {}
RunStats runStats() { return {}; }
bool setAdsAnswer(std::string_view) { return false; }
void setStartScene(std::string_view scene) { g_startScene = std::string(scene); }

}  // namespace game
