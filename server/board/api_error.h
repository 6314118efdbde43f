#pragma once
// An answer that is not the happy one: its HTTP status, a code a program can test and a
// sentence a person can read ({"error": ..., "code": ...}).
#include <string>

namespace board {

struct ApiError {
  int status = 400;
  std::string code;
  std::string message;
};

}  // namespace board
