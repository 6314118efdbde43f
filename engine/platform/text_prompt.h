#pragma once
// A line of text asked of the player by the platform itself, where it has a way: the
// browser's prompt box on a web page. Elsewhere nothing: the game's own field takes the
// typed text (InputState::typed) instead.
#include <optional>
#include <string>

namespace engine {

// True when askText shows the platform's own box.
bool platformAsksText();
// The player's answer (empty when none was given or nothing can ask).
std::optional<std::string> askText(const std::string& question, const std::string& current);

}  // namespace engine
