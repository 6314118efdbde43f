#!/usr/bin/env python3
"""Plays headless sessions of many seeds (scripted, and the bot) with the real game and keeps every run
the save stored: OUT/<name>.bin (the bytes the save keeps in its recordings table) and OUT/<name>.json
(the coins and score the run ended with, from the game's own trace).
    make_recordings.py HIGHWAY OUT COUNT [JOBS]"""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Sessions as a player drives them: into the side, shields and fog lights, a repair, a
# restart; the seed changes the traffic, the road and the events.
TEMPLATES = [
    (36, "4 click PlayBtn\n{a} key Left down\n{c} click CancelBtn\n{m} click MenuBtn\n"),
    (36, "4 click PlayBtn\n{a} key Right down\n{c} click CancelBtn\n{m} click MenuBtn\n"),
    (50, "4 click PlayBtn\n{a} key Left down\n{c} click CancelBtn\n{r} click RestartBtn\n{r1} key Left up\n"
         "{s} key Right down\n{e} click MenuBtn\n"),
    # The bot: long runs, many of them over ten minutes.
    (2400, None),
    (108, "4 click PlayBtn\n9 click ProtectBtn\n19.6 click ProtectBtn\n30.2 click ProtectBtn\n35 click WudengBtn\n"
          "40.8 click ProtectBtn\n44 click PauseBtn\n45 click ResumeBtn\n64.5 click CancelBtn\n65.5 click RepaireBtn\n"
          "77 key Left down\n84 click RestartBtn\n99 click MenuBtn\n"),
]


def run_ends(trace):
    """(coins, integer score) at each run's end: where the score starts again."""
    ends, last = [], None
    with open(trace) as f:
        for line in f:
            j = json.loads(line)
            if "coins" not in j or "score" not in j:
                continue
            if last and j["score"] < last["score"]:
                ends.append((last["coins"], int(last["score"])))
            last = j
    if last:
        ends.append((last["coins"], int(last["score"])))
    return ends


def session(highway, out, k):
    seconds, template = TEMPLATES[k % len(TEMPLATES)]
    seed = 1000 + k
    a = 12 + (k // len(TEMPLATES)) % 4 * 0.25
    with tempfile.TemporaryDirectory() as d:
        save, trace = os.path.join(d, "save.sqlite3"), os.path.join(d, "t.jsonl")
        drive = ["--autopilot"]
        if template:
            with open(os.path.join(d, "play.txt"), "w") as f:
                f.write(template.format(a=a, c=a + 7.5, m=a + 8, r=a + 8, r1=a + 8.1, s=a + 18, e=a + 28))
            drive = ["--script", os.path.join(d, "play.txt")]
        p = subprocess.run([highway, "--headless", "--seconds", str(seconds), "--seed", str(seed), *drive, "--save", save,
                            "--trace", trace], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if p.returncode != 0:
            return 0
        ends = run_ends(trace)
        db = sqlite3.connect(save)
        rows = db.execute("SELECT p.place, r.data FROM run_places p JOIN recordings r ON r.id = p.recording ORDER BY p.place").fetchall()
        history = db.execute("SELECT value FROM prefs WHERE key LIKE '%scoreHistroy'").fetchone()
        db.close()
        kept = 0
        for place, data in rows:
            # The history text lists "score,car;" entries best first: the row's score.
            score = None
            if history:
                entries = [e for e in str(history[0]).split(";") if e]
                if place < len(entries):
                    try:
                        score = int(entries[place].split(",")[0])
                    except ValueError:
                        score = None
            match = [e for e in ends if e[1] == score]
            if not match:
                continue
            name = f"s{k:04d}_{place}"
            with open(os.path.join(out, name + ".bin"), "wb") as f:
                f.write(data)
            with open(os.path.join(out, name + ".json"), "w") as f:
                json.dump({"coins": match[0][0], "score": match[0][1], "seed": seed}, f)
            kept += 1
        return kept


def main():
    highway, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    os.makedirs(out, exist_ok=True)
    with ThreadPoolExecutor(jobs) as pool:
        kept = sum(pool.map(lambda k: session(highway, out, k), range(count)))
    print(f"{kept} recordings from {count} sessions in {out}")


if __name__ == "__main__":
    main()
