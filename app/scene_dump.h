#pragma once
// --dump-scene: every loaded scene object as JSON, for checks that look objects up by name.
#include <string>

namespace engine { class World; }

namespace app {
// Every loaded scene object as a JSON array: name, path, active flags, world position and
// the visible state of each component. An interface object also gets its "screenRect"
// [x, y, w, h] in pixels of a screenWidth x screenHeight window, y down from the top,
// as laid out (whether or not it is shown), so a check can tell what covers what. A
// label also tells its alignment ("hAlign", "vAlign"), the width its text is drawn
// ("textWidth", canvas units) and where that text lies ("textRect", as "screenRect"), so
// that overflow is measured, not guessed.
std::string dumpScene(const engine::World& world, int screenWidth, int screenHeight);
}  // namespace app
