#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it writes its save, again and again
on the same save, and checks the save after every kill:

  * PRAGMA integrity_check answers "ok";
  * every stored value is one the game wrote (a "saving" line of some run's --verbose log,
    or the save's state before the first run): nothing torn, nothing foreign;
  * every write the game reported done (its "saved" line) is there: each key holds the
    value of its last "saved" line, or of a "saving" line after it (a write under way
    when the process died may or may not have committed, nothing else may be lost);
  * every score-history entry has its run's recording, whole (its stream as long as its
    header says) and its own (the entry's score and car), and no recording sits at a place
    without an entry: the history text and the recordings change in one transaction. At
    the end every stored run is played back with --replay-best and must play to its end.

Each run plays a script made for the save's current state: bursts of settings toggles,
trips to the car window with its item buttons and the rate dialog, a race with camera
changes and steering (coins and buys land as the game offers them), then crashes and
restarts from the game-over window, each of which stores a history entry with its run's
recording.

  kill_test.py HIGHWAY [--kills N] [--seed S] [--max-wait SECONDS]

The kill moments spread over the time a whole script takes to play on this machine (a
first run, on a save of its own, measures it), so a slow sanitizer build is killed as
often mid-write as a release one.
"""
import argparse
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"^\[highway\] (saving|saved) (\S+) (?:(\d+) )?(int|text) ?(.*)$")


def read_save(path):
    """(integrity, {key: value}, {board: score}, {place: (version, data)}) of the save file."""
    if not os.path.exists(path):
        return "ok", {}, {}, {}
    db = sqlite3.connect(path, timeout=5)
    try:
        integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
        tables = {r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table'")}
        prefs = dict(db.execute("SELECT key, value FROM prefs")) if "prefs" in tables else {}
        board = dict(db.execute("SELECT board, score FROM leaderboard")) if "leaderboard" in tables else {}
        runs = {}
        if {"run_places", "recordings"} <= tables:
            runs = {p: (v, bytes(d)) for p, v, d in db.execute(
                "SELECT p.place, r.version, r.data FROM run_places p JOIN recordings r ON r.id = p.recording")}
            # A recording no place refers to is a leftover the game should have deleted.
            orphans = db.execute("SELECT count(*) FROM recordings WHERE id NOT IN (SELECT recording FROM run_places)").fetchone()[0]
            if orphans:
                integrity = f"{orphans} recordings belong to no place"
    finally:
        db.close()
    return integrity, prefs, board, runs


class Reader:
    """The recording's header fields, as the game writes them (LEB128 varints, zigzag
    signed ones, little-endian floats and doubles, texts with a varint length)."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("cut short")
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def varint(self):
        v, shift = 0, 0
        while True:
            b = self.take(1)[0]
            v |= (b & 0x7F) << shift
            if not b & 0x80:
                return v
            shift += 7
            if shift > 63:
                raise ValueError("varint too long")

    def signed(self):
        u = self.varint()
        return (u >> 1) ^ -(u & 1)

    def text(self):
        return self.take(self.varint()).decode("utf-8", "replace")


def recording_entry(data):
    """(score, car) of a whole recording; raises ValueError when it is torn."""
    r = Reader(data)
    if r.take(4) != b"HWRN":
        raise ValueError("no recording")
    r.signed(); r.varint(); r.take(8 * 3 + 4 * 4); r.signed(); r.signed()  # generator, clocks
    r.signed(); r.take(1)  # car, locks
    for _ in range(9):
        r.signed()
    r.varint(); r.text()  # flags, car name
    for _ in range(r.varint()):
        r.signed(); r.text()
    # The race's static fields: eight numbers, five floats, a flag, two 30-sample averages.
    for _ in range(8):
        r.signed()
    r.take(5 * 4 + 1)
    for _ in range(2):
        r.take(30 * 4); r.signed(); r.take(2 * 4)
    # The pooled cars' looks: shields, particle systems, flame pulses.
    for _ in range(r.varint()):
        r.take(8 * 4 + 1); r.signed(); r.signed()
    for _ in range(r.varint()):
        r.take(1 + 2 * 4); r.varint()
        r.take(r.varint() * 13 * 4)
    for _ in range(r.varint()):
        r.take(1 + 6 * 4)
    score, car = r.signed(), r.text()
    run_frame, frames = r.varint(), r.varint()
    r.take(8); r.text()
    if run_frame >= frames or r.varint() != len(data) - r.pos:
        raise ValueError("stream cut or frames out of range")
    return score, car


def history(prefs):
    """[(score, car)] of the stored history text, in order."""
    out = []
    for piece in str(prefs.get("Trivox_scoreHistroy", "")).split(";")[:-1]:
        score, _, car = piece.partition(",")
        out.append((int(score), car))
    return out


def check_runs(prefs, runs):
    """What is wrong between the history and its recordings (empty: nothing)."""
    entries = history(prefs)
    wrong = []
    for place, entry in enumerate(entries):
        if place not in runs:
            wrong.append(f"entry {place + 1} {entry} has no recording")
            continue
        version, data = runs[place]
        try:
            got = recording_entry(data)
        except ValueError as e:
            wrong.append(f"entry {place + 1}: its recording is torn ({e})")
            continue
        if got != entry:
            wrong.append(f"entry {place + 1} {entry} holds the recording of {got}")
    for place in runs:
        if place >= len(entries):
            wrong.append(f"a recording at place {place + 1} has no history entry")
    return wrong


def flag(prefs, key, default):
    return prefs.get(key, default) == 1


def make_script(prefs, rng):
    """A script whose every click meets an active button, given the save's state."""
    music = flag(prefs, "Trivox_music", 1)
    sound = flag(prefs, "Trivox_sound", 1)
    vibrate = flag(prefs, "Trivox_vibrate", 1)
    tilt = flag(prefs, "Trivox_controlmode", 0)
    lines = []
    t = 4.0

    def at(dt, what):
        nonlocal t
        t += dt
        lines.append(f"{t:.3f} {what}")

    for burst in range(rng.randint(3, 6)):
        at(0.2, "click SetBtn")
        for _ in range(rng.randint(10, 40)):
            pick = rng.randrange(4)
            if pick == 0:
                at(0.02, "click " + ("MusicBtn" if music else "MusicEnableBtn"))
                music = not music
            elif pick == 1:
                at(0.02, "click " + ("SoundBtn" if sound else "SoundEnableBtn"))
                sound = not sound
            elif pick == 2:
                at(0.02, "click " + ("VibrationBtn" if vibrate else "VibrationEnableBtn"))
                vibrate = not vibrate
            else:
                at(0.02, "click " + ("Control_02EnableBtn" if tilt else "Control_01EnableBtn"))
                tilt = not tilt
        at(0.1, "click BackBtn")
        # The car window: browse and try every item (each buys when the gold allows).
        at(0.2, "click CarBtn")
        for _ in range(rng.randint(2, 8)):
            at(0.05, "click " + rng.choice(["BuyBtnFog", "BuyBtnProtect", "BuyBtnRepair", "RightBtn", "LeftBtn"]))
        at(0.1, "click BackBtn")
    if not flag(prefs, "Trivox_rateAppAddGold", 0):
        at(0.2, "click RateBtn")
        at(0.3, "click ConfirmBtn")
    # A race: camera framings (saved) and steering through whatever coins lie ahead.
    at(0.5, "click PlayBtn")
    at(9.0, "key Left down")
    for _ in range(rng.randint(20, 60)):
        at(0.1, "key C down")
        at(0.05, "key C up")
        at(0.05, "key " + rng.choice(["Left", "Right"]) + " " + rng.choice(["down", "up"]))
    # Into the side and out through the game-over window, again and again: each restart
    # (the rate dialog is done with by now) stores a history entry with its recording.
    at(0.05, "key Right up")
    at(0.05, "key Left down")
    for _ in range(rng.randint(2, 4)):
        at(13.5, "click RestartBtn")
        at(0.5, "key Left down")
    at(13.5, "click MenuBtn")
    return "\n".join(lines) + "\n"


def parse_log(text):
    """[(kind, table, key, value)] in the order the game logged them."""
    out = []
    for line in text.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        kind, key, board, vtype, value = m.groups()
        if key == "leaderboard":
            out.append((kind, "leaderboard", int(board), int(value)))
        else:
            out.append((kind, "prefs", key, int(value) if vtype == "int" else value))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("highway")
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-wait", type=float, default=0.0, help="latest kill, seconds after start (0: measured)")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="highway-kill-")
    save = os.path.join(work, "prefs.sqlite3")
    script = os.path.join(work, "script.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")

    written = {"prefs": {}, "leaderboard": {}}  # every value the game ever tried to write
    last_done = {"prefs": {}, "leaderboard": {}}  # value of the last "saved" line per key
    in_flight = {"prefs": {}, "leaderboard": {}}  # "saving" values after that line
    total_saved = 0
    stored_runs = 0
    failures = []
    started = time.time()

    max_wait = args.max_wait
    if max_wait <= 0:
        text = make_script({}, random.Random(args.seed))
        with open(script, "w") as f:
            f.write(text)
        end = float(text.splitlines()[-1].split()[0]) + 0.5
        t0 = time.time()
        subprocess.run([args.highway, "--headless", "--seconds", str(end), "--save", os.path.join(work, "measure.sqlite3"),
                        "--script", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=True)
        max_wait = time.time() - t0

    for kill in range(1, args.kills + 1):
        _, prefs, _, _ = read_save(save)
        with open(script, "w") as f:
            f.write(make_script(prefs, rng))
        log_path = os.path.join(work, "stderr.txt")
        with open(log_path, "wb") as log:
            proc = subprocess.Popen(
                [args.highway, "--headless", "--seconds", "100000", "--seed", str(kill), "--save", save, "--script", script, "--verbose"],
                stdout=subprocess.DEVNULL, stderr=log, env=env)
            time.sleep(rng.uniform(0.0, max_wait))
            ended_by_itself = proc.poll() is not None
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        with open(log_path, errors="replace") as f:
            text = f.read()
        if ended_by_itself:
            failures.append(f"kill {kill}: the game ended by itself ({proc.returncode}): {text[-500:]}")
            break
        for kind, table, key, value in parse_log(text):
            written[table].setdefault(key, set()).add(value)
            if kind == "saving":
                in_flight[table].setdefault(key, []).append(value)
            else:
                total_saved += 1
                last_done[table][key] = value
                in_flight[table][key] = []

        integrity, prefs, board, runs = read_save(save)
        if integrity != "ok":
            failures.append(f"kill {kill}: integrity_check says {integrity}")
        failures += [f"kill {kill}: {w}" for w in check_runs(prefs, runs)]
        stored_runs = max(stored_runs, len(runs))
        for table, stored in (("prefs", prefs), ("leaderboard", board)):
            for key, value in stored.items():
                if value not in written[table].get(key, set()):
                    failures.append(f"kill {kill}: {table} {key} = {value!r}, a value the game never wrote")
            for key, value in last_done[table].items():
                allowed = [value] + in_flight[table].get(key, [])
                if stored.get(key) not in allowed:
                    failures.append(f"kill {kill}: {table} {key} = {stored.get(key)!r}, but the game reported {value!r} saved")
        # What is stored now is what the next run starts from.
        for table, stored in (("prefs", prefs), ("leaderboard", board)):
            for key, value in stored.items():
                last_done[table][key] = value
                in_flight[table][key] = []
        if failures:
            break

    # The recordings are not only whole: each plays back to its end, the save untouched.
    _, prefs, _, runs = read_save(save)
    if not failures:
        with open(save, "rb") as f:
            before = f.read()
        for rank in range(1, len(runs) + 1):
            r = subprocess.run([args.highway, "--replay-best", str(rank), "--save", save], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env, text=True)
            if r.returncode != 0:
                failures.append(f"--replay-best {rank} of the last save ended with {r.returncode}: {r.stderr[-300:]}")
        with open(save, "rb") as f:
            if f.read() != before:
                failures.append("watching the stored runs changed the save")
    if not failures and stored_runs == 0:
        failures.append("no run ever stored its recording: the scripts never reached a history entry")

    elapsed = time.time() - started
    survived = kill if not failures else kill - 1
    print(f"kill test: {survived} of {args.kills} kills survived, {total_saved} reported writes checked, "
          f"up to {stored_runs} stored runs beside the history, "
          f"kills within {max_wait:.2f} s of start, {elapsed:.0f} s in all")
    for f in failures[:20]:
        print("FAIL:", f)
    if not failures:
        subprocess.run(["rm", "-rf", work])
    else:
        print("save and logs kept in", work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
