#!/usr/bin/env bash
# Checks that a restructuring changed no behaviour: builds the release `highway` of a base
# commit and of a source tree, runs the same fixed set of seeded headless runs with both
# (bot races, the README's hall script, a scripted run through every window, the replay of
# a recorded window run, screenshots) and compares every trace, scene dump, summary, save
# file and screenshot byte for byte. Exits 1 if anything differs, 2 on a usage or build error.
#
# Usage: scripts/compare_outputs.sh BASE_REV [TREE]
#   BASE_REV  the commit the restructuring starts from (e.g. main, bf0bee7)
#   TREE      the source tree to check (default: the repository this script is in);
#             it is built with its own `cmake --preset release`
# The base build is cached in build/compare/<full hash>/ of this script's repository and
# reused; the outputs go to build/compare/run.*/{base,tree}, kept when something differs
# (or when KEEP=1). The run inputs are the files in tests/compare/ beside this script.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
fixtures="$here/tests/compare"
jobs=4

usage() { echo "usage: $0 BASE_REV [TREE]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
tree=$(cd "${2:-$here}" && pwd) || usage
base=$(git -C "$here" rev-parse --verify --quiet "$1^{commit}") || { echo "compare: no commit named '$1'" >&2; exit 2; }
[ -f "$tree/CMakePresets.json" ] || { echo "compare: $tree is not a source tree (no CMakePresets.json)" >&2; exit 2; }

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
cache="$here/build/compare"
mkdir -p "$cache"
start=$(date +%s)

# --- the two binaries ---------------------------------------------------------------------

# Builds the release highway of a source folder; the log goes to $2, the last lines are
# shown when the build fails.
build_release() {
  local src=$1 log=$2
  if ! (cd "$src" && cmake --preset release && cmake --build --preset release -j"$jobs" --target highway) >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "compare: the release build in $src failed (log: $log)" >&2
    exit 2
  fi
}

# The base commit's sources are an export (git archive), not a worktree: nothing to
# register in the repository, and the folder layout (src/build/release) matches a normal
# checkout, so ccache reuses the objects of an ordinary release build.
base_dir="$cache/$base"
(
  flock 9
  if [ ! -x "$base_dir/src/build/release/highway" ]; then
    echo "building $base (base) in $base_dir"
    rm -rf "$base_dir/src"
    mkdir -p "$base_dir/src"
    git -C "$here" archive "$base" | tar -x -C "$base_dir/src"
    build_release "$base_dir/src" "$base_dir/build.log"
  fi
) 9>"$cache/$base.lock"
base_bin="$base_dir/src/build/release/highway"

echo "building $tree (tree)"
tree_log="$cache/tree-build.$$.log"
build_release "$tree" "$tree_log"
rm -f "$tree_log"
tree_bin="$tree/build/release/highway"
[ -x "$tree_bin" ] || { echo "compare: $tree_bin was not built" >&2; exit 2; }

# --- the runs ------------------------------------------------------------------------------

# One line a run: its name, then the game's arguments after the common ones. Every run is
# headless and seeded, starts from a fresh save and writes its trace, summary and scene
# dump; a screenshot run also writes shot.png, a recorded one run.rec. @F@ stands for the
# fixture folder.
runs=(
  "race_seed1    --seed 1 --scene Scene_Game --autopilot --seconds 600"
  "race_seed3    --seed 3 --scene Scene_Game --autopilot --seconds 600"
  "race_seed7    --seed 7 --scene Scene_Game --autopilot --seconds 600"
  "race_seed11   --seed 11 --scene Scene_Game --autopilot --seconds 600"
  "bot_session   --seed 2 --autopilot --seconds 300"
  "hall_script   --seed 4 --seconds 40 --script @F@/hall.script --record run.rec"
  "whole_run     --seed 5 --seconds 140 --script @F@/whole_run.script --record run.rec"
  "replay        --replay @F@/window_run.rec"
  "shot_hall     --seed 6 --seconds 5.5 --screenshot shot.png --at 5"
  "shot_countdown --seed 5 --seconds 8 --script @F@/whole_run.script --screenshot shot.png --at 7.5"
  "shot_race30   --seed 1 --scene Scene_Game --seconds 30.5 --screenshot shot.png --at 30"
  "shot_tunnel   --seed 1 --scene Scene_Game --seconds 55.5 --screenshot shot.png --at 55"
  "shot_pause    --seed 5 --seconds 21 --script @F@/whole_run.script --screenshot shot.png --at 20.5"
  "shot_rate     --seed 5 --seconds 48 --script @F@/whole_run.script --screenshot shot.png --at 47.8"
  "shot_gameover --seed 5 --seconds 80.5 --script @F@/whole_run.script --screenshot shot.png --at 80"
)

out=$(mktemp -d "$cache/run.XXXXXX")

# Runs one named run with one binary into $out/<side>/<name>/. The summary's wall_seconds
# is the one field that is not a function of the inputs: it is cut out of summary.json (the
# untouched stdout stays in stdout.txt, which is not compared).
run_one() {
  local side=$1 bin=$2 name=$3; shift 3
  local dir="$out/$side/$name" args=() a
  mkdir -p "$dir"
  for a in "$@"; do args+=("${a//@F@/$fixtures}"); done
  local save=()
  [ "${args[0]}" = --replay ] || save=(--save "$dir/save.sqlite3")  # a replay keeps its save in memory
  (
    cd "$dir"
    set +e
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --headless "${save[@]}" --trace trace.jsonl \
      --dump-scene scene.json --summary "${args[@]}" >stdout.txt 2>stderr.txt
    echo $? >status.txt
    sed 's/"wall_seconds":[^,}]*,\{0,1\}//' stdout.txt >summary.json
  )
}

echo "running ${#runs[@]} runs with each binary, $jobs at a time"
for side in base tree; do
  bin=$base_bin
  [ $side = tree ] && bin=$tree_bin
  for spec in "${runs[@]}"; do
    # shellcheck disable=SC2086  # the run's arguments are split on spaces on purpose
    set -- $spec
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_one "$side" "$bin" "$@" &
  done
done
wait

# --- the comparison ------------------------------------------------------------------------

differs=0
# Where two files first differ: for a text output the line and column, with both lines
# shown around that column; cmp's byte offset for the others.
first_difference() {
  local a=$1 b=$2 said
  said=$(cmp "$a" "$b" 2>&1 || true)
  case "$said" in *EOF*) echo "${said#cmp: }" | sed "s|$out/||g"; return ;; esac
  case "$a" in
    *.jsonl|*.json|*.txt|*.rec)
      local n col from
      n=$(echo "$said" | sed -n 's/.* line \([0-9]*\).*/\1/p')
      if [ -n "$n" ]; then
        col=$(cmp <(sed -n "${n}p" "$a") <(sed -n "${n}p" "$b") 2>&1 | sed -n 's/.* byte \([0-9]*\).*/\1/p' || true)
        col=${col:-1}
        from=$(( col > 60 ? col - 60 : 1 ))
        echo "line $n, column $col"
        echo "      base: ...$(sed -n "${n}p" "$a" | cut -c"$from"-$((col + 100)))"
        echo "      tree: ...$(sed -n "${n}p" "$b" | cut -c"$from"-$((col + 100)))"
        return
      fi ;;
  esac
  echo "$said" | sed 's/.* differ: //'
}

for spec in "${runs[@]}"; do
  name=${spec%% *}
  files=$( (cd "$out/base/$name" && ls; cd "$out/tree/$name" && ls) | grep -v -x -e stdout.txt -e stderr.txt | sort -u)
  for f in $files; do
    a="$out/base/$name/$f" b="$out/tree/$name/$f"
    if [ ! -e "$a" ] || [ ! -e "$b" ]; then
      printf '%-32s DIFFERS: only in %s\n' "$name/$f" "$([ -e "$a" ] && echo base || echo tree)"
      differs=1
    elif cmp -s "$a" "$b"; then
      printf '%-32s same (%s bytes)\n' "$name/$f" "$(stat -c %s "$a")"
    else
      printf '%-32s DIFFERS: %s\n' "$name/$f" "$(first_difference "$a" "$b")"
      differs=1
    fi
  done
  # A run that failed in both builds compares "same" and proves nothing: say so.
  if [ "$(cat "$out/base/$name/status.txt")" != 0 ]; then
    echo "$name: the base run exited with status $(cat "$out/base/$name/status.txt"): $(head -c 300 "$out/base/$name/stderr.txt")"
    differs=1
  fi
done

echo "wall time $(( $(date +%s) - start )) s"
if [ $differs = 0 ] && [ "${KEEP:-0}" != 1 ]; then
  rm -rf "$out"
else
  echo "outputs kept in $out"
fi
if [ $differs = 0 ]; then
  echo "all outputs are the same as $base"
else
  echo "outputs differ from $base (or a run failed)"
fi
exit $differs
