#pragma once
// The few C++20 library pieces that older standard libraries lack, filled in where they
// are missing and left alone where they exist. libc++ 13 (the emscripten package's, so the
// web build's) has coroutines only under std::experimental, and from_chars for integers but
// not for float and double. Include this instead of <coroutine> or <charconv>.
#include <charconv>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// clang 14 warns at every coroutine that it found the traits there; that is this branch's
// very point, and a std::coroutine_traits beside them would be an error.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
// The compiler finds the traits in std::experimental by itself; the names the code spells
// in std are the very same templates.
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 200000
#include <cerrno>
#include <cstdlib>
#include <string>

namespace std {
namespace compat_detail {

// The text from_chars accepts (no leading '+' or blanks, no hexadecimal, an exponent only
// when the format allows one), read by strtod on exactly that text in the C locale.
template <class T>
from_chars_result floatFromChars(const char* first, const char* last, T& value, chars_format fmt) {
  const char* p = first;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  auto word = [&](const char* w) {
    const char* q = p;
    for (; *w; ++w, ++q)
      if (q == last || lower(*q) != *w) return false;
    p = q;
    return true;
  };
  if (p != last && *p == '-') ++p;
  const char* body = p;
  if (word("infinity") || word("inf")) {
  } else if (word("nan")) {
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (*q == '_' || (*q >= '0' && *q <= '9') || (lower(*q) >= 'a' && lower(*q) <= 'z'))) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
  } else {
    bool digits = false;
    while (p != last && *p >= '0' && *p <= '9') { ++p; digits = true; }
    if (p != last && *p == '.') {
      ++p;
      while (p != last && *p >= '0' && *p <= '9') { ++p; digits = true; }
    }
    if (!digits) return {first, errc::invalid_argument};
    if ((static_cast<int>(fmt) & static_cast<int>(chars_format::scientific)) && p != last && lower(*p) == 'e') {
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (q != last && *q >= '0' && *q <= '9') {
        while (q != last && *q >= '0' && *q <= '9') ++q;
        p = q;
      }
    }
  }
  if (p == body) return {first, errc::invalid_argument};
  const string text(first, p);
  errno = 0;
  char* end = nullptr;
  T v = sizeof(T) == sizeof(float) ? static_cast<T>(strtof(text.c_str(), &end)) : static_cast<T>(strtod(text.c_str(), &end));
  if (errno == ERANGE) return {p, errc::result_out_of_range};
  value = v;
  return {p, errc()};
}

}  // namespace compat_detail

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  return compat_detail::floatFromChars(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  return compat_detail::floatFromChars(first, last, value, fmt);
}

}  // namespace std
#endif
