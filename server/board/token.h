#pragma once
// A player's bearer credential: 256 random bits from the kernel, shown to the player once
// and kept by the board only as its SHA-256 (the token has all the entropy a slow hash
// would add, so a plain digest is the standard form).
#include <string>
#include <string_view>

namespace board {

// 64 hex digits; throws std::runtime_error when the kernel gives no randomness.
std::string newToken();
// The stored form: hex SHA-256.
std::string tokenHash(std::string_view token);
// Hex SHA-256 of any bytes (a recording's digest, to take a retried upload once).
std::string sha256Hex(std::string_view bytes);
// A token as newToken makes them: anything else is refused before any lookup.
bool wellFormedToken(std::string_view token);

}  // namespace board
