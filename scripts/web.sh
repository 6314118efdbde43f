#!/usr/bin/env bash
# Builds the browser version into build/web/ (index.html, highway.js, highway.wasm).
#
#   scripts/web.sh          install what is missing, build the libraries once, build the game
#   scripts/web.sh --test   the same, then the web tests (node and headless Chromium)
#
# Everything comes from Debian: the emscripten package is the compiler, and SDL2, Bullet and
# SQLite are built for WebAssembly from Debian's source packages. The libraries are built
# once into a cache folder outside the work tree (HIGHWAY_WEB_CACHE, default
# ~/.cache/highway/web), so a second build, or CI on the same machine, only builds the game.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RUN_TESTS=0
for a in "$@"; do
  case "$a" in
    --test) RUN_TESTS=1 ;;
    *) echo "usage: scripts/web.sh [--test]" >&2; exit 2 ;;
  esac
done

CACHE=${HIGHWAY_WEB_CACHE:-${HOME:-/root}/.cache/highway/web}
# Raise when a library's build recipe below changes: the cache is rebuilt from its sources.
RECIPE=2
PREFIX=$CACHE/prefix-$RECIPE
JOBS=${HIGHWAY_WEB_JOBS:-4}
mkdir -p "$CACHE"

# emcc's optimizer runs on node and needs Debian's acorn, which another node does not see;
# the generated scripts must not fetch on their own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
# The compiler cache of the web objects lives in the web cache too: a new HIGHWAY_WEB_CACHE
# is a cold build. (Debian's emscripten keeps its system libraries prebuilt and frozen.)
export CCACHE_DIR=$CACHE/ccache

step() { echo "== web: $* ($(date +%T))"; }

# --- packages and sources ------------------------------------------------------------------
step "packages"
EXTRA=(emscripten tcl dpkg-dev ccache python3-fonttools)
[ $RUN_TESTS -eq 1 ] && EXTRA+=(chromium)
scripts/setup.sh "${EXTRA[@]}"

SRC=$CACHE/src
need_source() { ! compgen -G "$SRC/$1-[0-9]*/" >/dev/null; }
if need_source libsdl2 || need_source bullet || need_source sqlite3; then
  step "Debian source packages"
  # apt-get source needs a deb-src line for the machine's suites.
  if ! grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    list=/etc/apt/sources.list.d/highway-deb-src.sources
    sudo_=(); [ "$(id -u)" -eq 0 ] || sudo_=(sudo)
    sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | sed 's/^Types:.*/Types: deb-src/' |
      "${sudo_[@]}" tee "$list" >/dev/null
    # A machine with a one-line sources.list: the same mirrors, as source lines.
    if [ ! -s "$list" ]; then
      "${sudo_[@]}" rm -f "$list"
      list=/etc/apt/sources.list.d/highway-deb-src.list
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list 2>/dev/null | "${sudo_[@]}" tee "$list" >/dev/null
    fi
    [ -s "$list" ] || { echo "error: no apt source to derive a deb-src entry from" >&2; exit 1; }
    "${sudo_[@]}" apt-get update -qq
  fi
  mkdir -p "$SRC"
  (cd "$SRC" && apt-get source -qq libsdl2 bullet sqlite3 >"$CACHE/sources.log" 2>&1) ||
    { tail -20 "$CACHE/sources.log"; exit 1; }
fi
src_dir() { compgen -G "$SRC/$1-[0-9]*/" | head -1 | sed 's:/$::'; }
SDL_SRC=$(src_dir libsdl2)
BULLET_SRC=$(src_dir bullet)
SQLITE_SRC=$(src_dir sqlite3)
for d in "$SDL_SRC" "$BULLET_SRC" "$SQLITE_SRC"; do
  [ -d "$d" ] || { echo "error: a library's source is missing in $SRC" >&2; exit 1; }
done

# --- libraries (each once, marked done by a stamp) -------------------------------------------
# Built for size: the first visit downloads them, and the game's frame is the browser's
# drawing far more than its code (floats come out the same at any optimisation level).
mkdir -p "$PREFIX/include" "$PREFIX/lib"
WORK=$CACHE/work-$RECIPE

if [ ! -f "$PREFIX/sdl2.done" ]; then
  step "SDL2 from $(basename "$SDL_SRC") (its configure takes minutes)"
  # No threads: the page has none, and SDL's audio then runs from the browser's callback.
  emcmake cmake -S "$SDL_SRC" -B "$WORK/sdl2" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF >"$WORK-sdl2.log" 2>&1 ||
    { tail -30 "$WORK-sdl2.log"; exit 1; }
  cmake --build "$WORK/sdl2" -j"$JOBS" >>"$WORK-sdl2.log" 2>&1 || { tail -30 "$WORK-sdl2.log"; exit 1; }
  cmake --install "$WORK/sdl2" >>"$WORK-sdl2.log" 2>&1
  touch "$PREFIX/sdl2.done"
fi

if [ ! -f "$PREFIX/bullet.done" ]; then
  step "Bullet from $(basename "$BULLET_SRC")"
  # Only the three libraries the engine links, in float as on the desktop.
  emcmake cmake -S "$BULLET_SRC" -B "$WORK/bullet" -DCMAKE_BUILD_TYPE=MinSizeRel -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=OFF >"$WORK-bullet.log" 2>&1 ||
    { tail -30 "$WORK-bullet.log"; exit 1; }
  cmake --build "$WORK/bullet" -j"$JOBS" --target BulletDynamics BulletCollision LinearMath >>"$WORK-bullet.log" 2>&1 ||
    { tail -30 "$WORK-bullet.log"; exit 1; }
  find "$WORK/bullet" -name 'lib*.a' \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' \) \
    -exec cp {} "$PREFIX/lib/" \;
  mkdir -p "$PREFIX/include/bullet"
  (cd "$BULLET_SRC/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
  touch "$PREFIX/bullet.done"
fi

if [ ! -f "$PREFIX/sqlite3.done" ]; then
  step "SQLite from $(basename "$SQLITE_SRC")"
  # The amalgamation is generated by the tree's own tools (tclsh) on this machine, then
  # compiled for WebAssembly. One thread; WAL works on the in-memory file system.
  mkdir -p "$WORK/sqlite3"
  (cd "$WORK/sqlite3" && "$SQLITE_SRC/configure" --disable-tcl >"$WORK-sqlite3.log" 2>&1 &&
     make -j"$JOBS" sqlite3.c >>"$WORK-sqlite3.log" 2>&1) || { tail -30 "$WORK-sqlite3.log"; exit 1; }
  emcc -Os -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=2 \
    -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_AUTHORIZATION \
    -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_MAX_EXPR_DEPTH=0 \
    -c "$WORK/sqlite3/sqlite3.c" -o "$WORK/sqlite3/sqlite3.o" >>"$WORK-sqlite3.log" 2>&1
  emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3/sqlite3.o"
  cp "$WORK/sqlite3/sqlite3.h" "$PREFIX/include/"
  touch "$PREFIX/sqlite3.done"
fi

# Header-only libraries come from the machine's packages; /usr/include itself must stay out
# of a WebAssembly build.
# Copied once: fresh copies would be newer than every object and rebuild the whole game.
if [ ! -f "$PREFIX/headers.done" ]; then
  cp -r /usr/include/CLI /usr/include/glm "$PREFIX/include/"
  touch "$PREFIX/headers.done"
fi

# --- the game ---------------------------------------------------------------------------------
step "game"
mkdir -p build
# Warnings are errors under CI, as in the native build.
werror=OFF
[ -n "${CI:-}" ] && werror=ON
# For size, as the libraries (a race frame's simulation is microseconds either way).
emcmake cmake -S . -B build/web-obj -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-Os -DNDEBUG" \
  -DHIGHWAY_WEB_PREFIX="$PREFIX" -DHIGHWAY_WERROR="$werror" \
  -DHIGHWAY_TESTS=OFF -DHIGHWAY_BENCH=OFF >build/web-configure.log 2>&1 || { tail -30 build/web-configure.log; exit 1; }
cmake --build build/web-obj -j"$JOBS" --target highway >build/web-build.log 2>&1 ||
  { grep -E "error|warning: unused" build/web-build.log | head -40; tail -5 build/web-build.log; exit 1; }
# The page, its icons, the service worker (with the files' hashes) and compressed copies.
node web/finish_build.js web build/web

if [ $RUN_TESTS -eq 1 ]; then
  step "tests"
  # A sanitizer build as the native side reports leaks at exit, which are not the point here.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  node --test tests/web/
fi
