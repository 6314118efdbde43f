#!/usr/bin/env python3
"""The game against a real highway-board on loopback: two players on this machine, each
with a save of their own, play scripted sessions, and each sees the other's proven run.

  * player A's session ends a run: its best run goes up with its recording, the board
    proves it by replaying it, and the save's outbox is empty;
  * player B drives a run with more coins: it ranks above A's on the board, and A's
    records window shows both on its WORLD page ("YOU: #2"), B's first;
  * A watches B's run from the WORLD page: the replay plays, and A's save is byte for byte
    what it was;
  * player C plays while the board is down: the session plays on as always, the run waits
    in the outbox; C is killed (SIGKILL) with the run still waiting, and the run is still
    there afterwards; once the board is up, C's next start uploads it and the board proves it.

  board_session_test.py HIGHWAY HIGHWAY_BOARD

Every request goes to 127.0.0.1; every process this test starts is stopped by it, each
with a time limit. The windowed sessions use SDL's offscreen driver (real time, unseen).
"""
import hashlib
import json
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request

HIGHWAY, BOARD = sys.argv[1], sys.argv[2]
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(url, timeout=5):
    with urllib.request.urlopen(url, timeout=timeout) as r:
        return json.loads(r.read())


def start_board(folder, port):
    proc = subprocess.Popen([BOARD, "--port", str(port), "--db", "sqlite:" + os.path.join(folder, "board.sqlite3")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    deadline = time.time() + 20
    while time.time() < deadline:
        try:
            get("http://127.0.0.1:%d/healthz" % port, timeout=1)
            return proc
        except Exception:
            if proc.poll() is not None:
                break
            time.sleep(0.1)
    proc.kill()
    raise SystemExit("highway-board did not start: " + (proc.stdout.read() if proc.stdout else ""))


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def play(save, script, seconds, *extra, window=False, timeout=120):
    args = [HIGHWAY, "--seed", extra_seed(extra), "--save", save, "--script", script, "--seconds", str(seconds), "--summary"]
    args += [a for a in extra if not a.startswith("seed=")]
    if not window:
        args.insert(1, "--headless")
    r = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=ENV)
    summary = json.loads(r.stdout.strip().splitlines()[-1]) if r.stdout.strip() else {}
    return r, summary


def extra_seed(extra):
    for a in extra:
        if a.startswith("seed="):
            return a[5:]
    return "5"


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def rows(save, sql):
    db = sqlite3.connect("file:%s?mode=ro" % save, uri=True)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


def wait_top(url, board, count, limit=60):
    deadline = time.time() + limit
    while time.time() < deadline:
        entries = get("%s/v1/boards/%s/top?limit=10" % (url, board))["entries"]
        if len(entries) >= count:
            return entries
        time.sleep(0.25)
    return get("%s/v1/boards/%s/top?limit=10" % (url, board))["entries"]


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def labels(dump, root):
    """The texts of the labels below the object whose path ends in `root`, by path."""
    out = {}
    with open(dump) as f:
        data = json.load(f)
    objects = data if isinstance(data, list) else data.get("objects", [])
    for o in objects:
        path = o.get("path", "")
        if root in path and o.get("activeInHierarchy"):
            for c in o.get("components", []):
                if c.get("type") == "Label":
                    out[path] = c.get("text")
    return out


# A run to its game over on seed 5 (21 coins), then the restart that stores it, then the hall.
RUN_A = """4 click PlayBtn
64 click ConfirmBtn
70 click RestartBtn
72 click PauseBtn
73 click MenuBtn
"""
# Seed 4's run: 24 coins.
RUN_B = """4 click PlayBtn
69 click ConfirmBtn
75 click RestartBtn
77 click PauseBtn
78 click MenuBtn
"""
WORLD = """4 click RecordsBtn
5 click PageBtn
"""
WATCH = """4 click RecordsBtn
5 click PageBtn
8 click WorldWatchBtn
"""


def ghost_checks(tmp, save, best_trace):
    """Another run (seed 4) races the ghost of the save's best run (seed 5): with the ghost on
    and off the traces are the same, and the ghost stands where the best run was."""
    on, off = os.path.join(tmp, "ghost-on.sqlite3"), os.path.join(tmp, "ghost-off.sqlite3")
    for copy in (on, off):
        with open(save, "rb") as src, open(copy, "wb") as dst:
            dst.write(src.read())
    db = sqlite3.connect(off)
    db.execute("INSERT OR REPLACE INTO prefs(key, value) VALUES('Highway_ghost', 0)")
    db.commit()
    db.close()
    script = write(tmp, "ghost.script", "4 click PlayBtn\n")
    traces, dump = {}, os.path.join(tmp, "ghost.json")
    for name, copy in (("on", on), ("off", off)):
        traces[name] = os.path.join(tmp, "ghost-%s.jsonl" % name)
        extra = ["--dump-scene", dump] if name == "on" else []
        # At 66 s: the best run ended in a crash at about 60 s, this one drives on past it.
        play(copy, script, 66, "--trace", traces[name], "seed=4", *extra)
    with open(traces["on"], "rb") as a, open(traces["off"], "rb") as b:
        check(a.read() == b.read(), "the traces are byte-identical with the ghost on and off")
    with open(dump) as f:
        objects = json.load(f)
    objects = objects if isinstance(objects, list) else objects.get("objects", [])
    ghost = [o for o in objects if o.get("name") == "Ghost"]
    gap = [c.get("text") for o in objects if o.get("name") == "GhostGap" for c in o.get("components", []) if c.get("type") == "Label"]
    with open(traces["on"]) as f:
        last = [json.loads(l) for l in f][-1]
    with open(best_trace) as f:
        best = {round(j["t"], 4): j for j in map(json.loads, f)}
    then = best.get(round(last["t"], 4), {})
    if check(len(ghost) == 1 and "position" in ghost[0] and "distance" in then, "the ghost is in the race"):
        gx, gy, gz = ghost[0]["position"]
        car = [o["position"][2] for o in objects if o.get("tag") == "Player" and o.get("activeInHierarchy") and "position" in o]
        lead = then["distance"] - last["distance"]
        gz -= car[0] if car else 0.0
        check(abs(gx - then["x"]) < 0.5, "the ghost's x is the best run's at the same race time (%.2f, %.2f)" % (gx, then["x"]))
        # The player's car stands still while the road scrolls under it.
        check(abs(lead) > 10 and abs(gz - lead) < 1.0, "the ghost is as far ahead as the best run was (%.2f, %.2f)" % (gz, lead))
        check(gap and ("AHEAD" in gap[0] if lead >= 0 else "BEHIND" in gap[0]), "the read-out says so: %s" % gap)


def main():
    with tempfile.TemporaryDirectory(prefix="highway-online-") as tmp:
        port = free_port()
        url = "http://127.0.0.1:%d" % port
        board = start_board(tmp, port)
        try:
            save_a, save_b = os.path.join(tmp, "a.sqlite3"), os.path.join(tmp, "b.sqlite3")
            t0 = time.time()
            trace_a = os.path.join(tmp, "a.jsonl")
            r, s = play(save_a, write(tmp, "a.script", RUN_A), 80, "--board", url, "--trace", trace_a)
            check(r.returncode == 0 and s.get("history") == 1, "player A's session ends its run (%s)" % r.stderr.strip()[-200:])
            top = wait_top(url, "classic", 1)
            check(len(top) == 1 and top[0]["coins"] == 21, "A's run is proven and on the classic board: %s" % top)
            print("     time from A's start to the proof on the board: %.2f s" % (time.time() - t0))
            best = rows(save_a, "SELECT coins, status, length(data) FROM board_best WHERE board = 'classic'")
            check(best and best[0][0] == 21 and best[0][1] in ("sent", "verified"), "A's save keeps its best run as sent: %s" % best)
            check(rows(save_a, "SELECT count(*) FROM board_outbox") == [(0,)], "A's outbox is empty")
            tokens = rows(save_a, "SELECT token FROM board_player")
            check(tokens and tokens[0][0] and tokens[0][0] not in r.stderr, "A's token is in the save and not in its output")

            ghost_checks(tmp, save_a, trace_a)

            r, s = play(save_b, write(tmp, "b.script", RUN_B), 86, "--board", url, "seed=4")
            check(r.returncode == 0 and s.get("history") == 1, "player B's session ends its run")
            top = wait_top(url, "classic", 2)
            check(len(top) == 2 and top[0]["coins"] == 24 and top[1]["coins"] == 21, "B's run ranks above A's: %s" % top)

            # A's WORLD page, in a window (real time, so the board's answers arrive), no
            # --board: the saved setting connects.
            dump = os.path.join(tmp, "world.json")
            r, s = play(save_a, write(tmp, "world.script", WORLD), 8, "--dump-scene", dump, window=True)
            check(r.returncode == 0, "A's records window opens its WORLD page (%s)" % r.stderr.strip()[-200:])
            texts = labels(dump, "ClassicColumn")
            you = [t for p, t in texts.items() if p.endswith("/You")]
            coins = [texts.get(p) for p in sorted(texts) if p.endswith("/Coins")]
            check(you == ["WORLD   YOU: #2"], "WORLD says YOU: #2 (%s)" % you)
            check(coins[:2] == ["24", "21"], "WORLD lists B's run, then A's (%s)" % coins)

            before = sha(save_a)
            shot = os.path.join(tmp, "watch.png")
            trace = os.path.join(tmp, "watch.jsonl")
            r, s = play(save_a, write(tmp, "watch.script", WATCH), 22, "--trace", trace, "--trace-every", "30", window=True)
            check(r.returncode == 0 and "different way" not in r.stderr, "A watches B's run (%s)" % r.stderr.strip()[-200:])
            with open(trace) as f:
                frames = [json.loads(l) for l in f]
            raced = [f for f in frames if f.get("scene") == "Scene_Game" and f.get("distance", 0) > 0]
            check(len(raced) > 0, "the watched run drives")
            check(sha(save_a) == before, "watching B's run leaves A's save byte-identical")
        finally:
            stop(board)

        # The board is down: C plays on; the run waits in the outbox across a SIGKILL.
        save_c = os.path.join(tmp, "c.sqlite3")
        down = "http://127.0.0.1:%d" % port
        args = [HIGHWAY, "--headless", "--seed", "5", "--save", save_c, "--script", write(tmp, "c.script", RUN_A),
                "--seconds", "100000", "--board", down]
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        waiting = []
        deadline = time.time() + 60
        while time.time() < deadline and not waiting:
            try:
                waiting = rows(save_c, "SELECT board FROM board_outbox")
            except sqlite3.Error:
                pass
            time.sleep(0.05)
        proc.kill()
        proc.wait()
        check(waiting == [("classic",)], "with the board down the run waits in C's outbox")
        check(rows(save_c, "SELECT count(*) FROM board_outbox") == [(1,)] and
              rows(save_c, "SELECT coins FROM board_best") == [(21,)], "the run is still there after SIGKILL")
        r, s = play(save_c, write(tmp, "hall.script", "# the hall only\n"), 5, "--board", down)
        check(r.returncode == 0 and s.get("exit") == "ok", "C starts and plays with the board down")

        board = start_board(tmp, port)
        try:
            # A window session: real time, so the outbox's wait after the failures passes.
            r, s = play(save_c, os.path.join(tmp, "hall.script"), 20, window=True)
            top = wait_top(url, "classic", 3, limit=30)
            check(len(top) == 3 and any(e["coins"] == 21 and e["run"] not in (top[0]["run"], top[1]["run"]) for e in top[1:]),
                  "C's waiting run reached the board once it was up: %s" % top)
            check(rows(save_c, "SELECT count(*) FROM board_outbox") == [(0,)], "C's outbox is empty")
        finally:
            stop(board)

    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
