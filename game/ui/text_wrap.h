#pragma once
// A text broken into lines at its spaces so that each line, drawn as `style` draws, fits
// `width` canvas units (a word longer than that stays whole on its own line).
#include <string>
#include <string_view>

namespace engine {
class Label;
}

std::string wrapToWidth(const engine::Label& style, std::string_view text, float width);
