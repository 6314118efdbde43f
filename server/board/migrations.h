#pragma once
// The schema, version by version: a store applies, in one transaction each, the steps
// past the version it finds in schema_version. A step is never edited once released; a
// change is a new step at the end.
#include <string_view>
#include <vector>

namespace board {

struct Migration {
  int version;
  std::vector<std::string_view> statements;
};

const std::vector<Migration>& sqliteMigrations();
const std::vector<Migration>& postgresMigrations();

}  // namespace board
