/*
 * Asks the player for a line of text through the browser's blocking prompt, in two calls: the
 * first shows the box, keeps the answer on Module and returns its byte length, and the second
 * copies the answer out and clears it. Builds without Emscripten never ask.
 */
#include "engine/platform/text_prompt.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>


// clang-format off
// The answer's length in UTF-8 bytes (kept for highway_prompt_take), or -1 for none.
EM_JS(int, highway_prompt, (const char* question, const char* current), {
  Module['highwayPromptAnswer'] = null;
  if (typeof window === 'undefined' || !window.prompt) return -1;
  var a = window.prompt(UTF8ToString(question), UTF8ToString(current));
  if (a === null) return -1;
  Module['highwayPromptAnswer'] = a;
  return lengthBytesUTF8(a);
});
EM_JS(void, highway_prompt_take, (char* to, int size), {
  stringToUTF8(Module['highwayPromptAnswer'] || "", to, size);
  Module['highwayPromptAnswer'] = null;
});
EM_JS(int, highway_can_prompt, (), {
  return (typeof window !== 'undefined' && window.prompt) ? 1 : 0;
});
// clang-format on
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
bool platformAsksText() { return highway_can_prompt() != 0; }

std::optional<std::string> askText(const std::string& question, const std::string& current) {
  const int n = highway_prompt(question.c_str(), current.c_str());
  if (n < 0) return std::nullopt;
  // One byte more than the answer, because stringToUTF8 ends the text with a zero inside the size
  // it is given. For "abc" n is 3, the buffer 4, and the resize drops the zero.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  highway_prompt_take(out.data(), n + 1);
  out.resize(static_cast<size_t>(n));
  return out;
}
#else
bool platformAsksText() { return false; }
std::optional<std::string> askText(const std::string&, const std::string&) { return std::nullopt; }
#endif

}  // namespace engine
