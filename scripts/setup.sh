#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing; extra package
# names given as arguments are installed the same way (the fuzz build asks for clang). The
# game's board client and the board server need cpp-httplib and nlohmann-json, the server
# libpqxx too; its tests a PostgreSQL server.
set -euo pipefail
PACKAGES=(build-essential cmake pkg-config libsdl2-dev libepoxy-dev libglm-dev libbullet-dev
          libsqlite3-dev libstb-dev fonts-dejavu-core fonts-wqy-microhei libcli11-dev googletest libgtest-dev
          libbenchmark-dev python3 libcpp-httplib-dev nlohmann-json3-dev libpqxx-dev postgresql "$@")
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: packages missing (${missing[*]}) and neither root nor sudo is available to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
