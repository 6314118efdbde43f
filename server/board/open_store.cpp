#include "server/board/store.h"

namespace board {

std::unique_ptr<Store> openStore(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) {
    std::string path = url.substr(7);
    // sqlite:PATH?sync=normal: commits wait for the operating system, not for the disk (a
    // killed server loses nothing; a machine that loses power may lose the last runs).
    bool full = true;
    if (const size_t q = path.find('?'); q != std::string::npos) {
      const std::string option = path.substr(q + 1);
      path.resize(q);
      if (option == "sync=normal") full = false;
      else if (option != "sync=full") throw StoreError("sqlite: the one option is ?sync=full (the default) or ?sync=normal");
    }
    if (path.empty()) throw StoreError("sqlite: needs a file path (sqlite:board.sqlite3)");
    return openSqliteStore(path, full);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPostgresStore(url);
  throw StoreError("--db takes sqlite:PATH or postgresql://...");
}

std::string redactedUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t at = url.find('@', scheme + 3);
  if (at == std::string::npos) return url;
  const size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace board
