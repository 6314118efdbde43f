#!/usr/bin/env python3
"""Fault runs of the board (scripts, not tests; their figures go in the notes). Loopback only.

  board_faults.py api-kills [--db URL] [--kills 100]
      SIGKILL the API process again and again while clients submit runs; afterwards every
      run that was answered 202 must be in the database.
  board_faults.py verifier-kill [--db URL] [--lease 10]
      a verifier leases a run and is killed mid-job; another verifier must prove the run
      within the lease.
  board_faults.py postgres-restart
      restart PostgreSQL (its own throwaway cluster) under load; the server must reconnect
      and nothing acknowledged may be lost.

Needs the release build (build/release/highway-board, highway-verify) and, for real runs,
recordings made by bench/board_load.sh (build/board_load/recordings)."""
import argparse
import base64
import glob
import http.client
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BOARD = os.path.join(ROOT, "build/release/highway-board")
VERIFY = os.path.join(ROOT, "build/release/highway-verify")
VERSION = "highway 0.1.0"


class Server:
    def __init__(self, db, *args):
        self.proc = subprocess.Popen([BOARD, "--port", "0", "--db", db, *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        self.port = int(line.split("127.0.0.1:")[1].split()[0]) if "127.0.0.1:" in line else None

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(timeout=60)


def request(port, method, path, body=None, token=None, timeout=10):
    try:
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        c.request(method, path, body=json.dumps(body) if body is not None else ("{}" if method == "POST" else None),
                  headers=headers)
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, json.loads(data) if data else {}
    except (OSError, http.client.HTTPException, ValueError):
        return 0, {}


def real_runs():
    runs = []
    for f in sorted(glob.glob(os.path.join(ROOT, "build/board_load/recordings/*.bin"))):
        meta = json.load(open(f[:-4] + ".json"))
        runs.append((base64.b64encode(open(f, "rb").read()).decode(), meta["coins"], meta["score"]))
    return runs


def wait_verdict(port, run_id, seconds):
    until = time.time() + seconds
    while time.time() < until:
        status, body = request(port, "GET", f"/v1/runs/{run_id}")
        if status == 200 and body.get("status") != "pending":
            return body
        time.sleep(0.1)
    return {}


def api_kills(db, kills):
    tokens, acked, lock = [], {}, threading.Lock()
    attempts = [0]
    for round_no in range(kills):
        server = Server(db, "--role", "api", "--no-rate-limits")
        if not tokens:
            tokens = [request(server.port, "POST", "/v1/players")[1]["token"] for _ in range(8)]
        stop = threading.Event()

        def submit(token):
            while not stop.is_set():
                junk = base64.b64encode(os.urandom(1500)).decode()
                with lock:
                    attempts[0] += 1
                status, body = request(server.port, "POST", "/v1/runs",
                                       {"board": "classic", "version": VERSION, "coins": 1, "score": 1, "recording": junk},
                                       token, timeout=2)
                if status == 202:
                    with lock:
                        acked[body["id"]] = junk

        threads = [threading.Thread(target=submit, args=(t,)) for t in tokens]
        for t in threads:
            t.start()
        time.sleep(random.uniform(0.05, 0.4))
        server.kill()
        stop.set()
        for t in threads:
            t.join()
    server = Server(db, "--role", "api", "--no-rate-limits")
    lost = [i for i in acked if request(server.port, "GET", f"/v1/runs/{i}")[0] != 200]
    server.stop()
    print(json.dumps({"fault": "api-kills", "kills": kills, "submissions": attempts[0], "acknowledged": len(acked),
                      "lost": len(lost)}))
    return 0 if not lost else 1


def verifier_kill(db, lease):
    runs = real_runs()
    if not runs:
        print("verifier-kill: no recordings (run bench/board_load.sh once)", file=sys.stderr)
        return 2
    api = Server(db, "--role", "api", "--no-rate-limits")
    token = request(api.port, "POST", "/v1/players")[1]["token"]
    rec, coins, score = max(runs, key=lambda r: len(r[0]))
    status, body = request(api.port, "POST", "/v1/runs",
                           {"board": "classic", "version": VERSION, "coins": coins, "score": score, "recording": rec}, token)
    assert status == 202, body
    run_id = body["id"]
    # The first verifier's replays take 30 s: it is surely mid-job when it is killed.
    with tempfile.TemporaryDirectory() as d:
        slow = os.path.join(d, "slow-verify")
        with open(slow, "w") as f:
            f.write(f'#!/bin/sh\n[ "$1" = --version ] && exec {VERIFY} --version\nsleep 30\nexec {VERIFY}\n')
        os.chmod(slow, 0o755)
        first = subprocess.Popen([BOARD, "--role", "verify", "--db", db, "--verifiers", "1", "--lease", str(lease),
                                  "--verifier", slow], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = time.time()
        time.sleep(2.0)
        first.kill()
        killed = time.time()
        first.wait()
        second = subprocess.Popen([BOARD, "--role", "verify", "--db", db, "--verifiers", "1", "--lease", str(lease)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        verdict = wait_verdict(api.port, run_id, lease * 3 + 30)
        proven = time.time()
        second.send_signal(signal.SIGTERM)
        second.wait()
    api.stop()
    # The killed verifier leased the run within its first moments: the run is proven once
    # that lease has run out and the second verifier has replayed it.
    within = proven - started <= lease + 5.0
    ok = verdict.get("status") == "verified" and within
    print(json.dumps({"fault": "verifier-kill", "lease_seconds": lease, "status": verdict.get("status"),
                      "seconds_from_kill_to_proof": round(proven - killed, 2),
                      "seconds_from_first_verifier_start_to_proof": round(proven - started, 2), "within_lease": within}))
    return 0 if ok else 1


def postgres_restart():
    state = tempfile.mktemp(prefix="board-pg-state-")
    subprocess.run([os.path.join(ROOT, "scripts/board_postgres.sh"), "start", state, "--fsync"], check=True,
                   stdout=subprocess.DEVNULL)
    url = [l[4:] for l in open(state).read().splitlines() if l.startswith("url=")][0]
    runs = real_runs() or [(base64.b64encode(b"no run").decode(), 0, 0)]
    server = Server(url, "--no-rate-limits", "--verifiers", "4")
    tokens = [request(server.port, "POST", "/v1/players")[1]["token"] for _ in range(8)]
    acked, refused, lock, stop = {}, [0], threading.Lock(), threading.Event()
    first_503, back = [None], [None]

    def submit(k, token):
        n = 0
        while not stop.is_set():
            rec, coins, score = runs[(k * 997 + n) % len(runs)]
            n += 1
            status, body = request(server.port, "POST", "/v1/runs",
                                   {"board": "classic", "version": VERSION, "coins": coins, "score": score,
                                    "recording": rec}, token, timeout=10)
            with lock:
                if status == 202:
                    acked[body["id"]] = (coins, score)
                    if first_503[0] and not back[0]:
                        back[0] = time.time()
                else:
                    refused[0] += 1
                    if status == 503 and not first_503[0]:
                        first_503[0] = time.time()
            time.sleep(0.1)

    threads = [threading.Thread(target=submit, args=(k, t)) for k, t in enumerate(tokens)]
    for t in threads:
        t.start()
    time.sleep(4)
    restart_at = time.time()
    subprocess.run([os.path.join(ROOT, "scripts/board_postgres.sh"), "restart", state], check=True, stdout=subprocess.DEVNULL)
    restarted = time.time()
    time.sleep(6)
    stop.set()
    for t in threads:
        t.join()
    print(json.dumps({"acknowledged_so_far": len(acked)}), flush=True)
    lost = []
    for i in acked:
        status, body = request(server.port, "GET", f"/v1/runs/{i}")
        if status != 200:
            lost.append(i)
    # Every acknowledged run is proven in the end (one deadline for all of them).
    deadline = time.time() + 900
    pending = sum(1 for i in acked if wait_verdict(server.port, i, max(1, deadline - time.time())).get("status")
                  not in ("verified", "rejected"))
    server.stop()
    subprocess.run([os.path.join(ROOT, "scripts/board_postgres.sh"), "stop", state], check=False)
    print(json.dumps({"fault": "postgres-restart", "acknowledged": len(acked), "refused_while_down": refused[0],
                      "restart_seconds": round(restarted - restart_at, 2),
                      "first_202_after_restart_s": round(back[0] - restarted, 2) if back[0] else None,
                      "lost": len(lost), "never_proven": pending}))
    return 0 if not lost and not pending else 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("fault", choices=["api-kills", "verifier-kill", "postgres-restart"])
    ap.add_argument("--db")
    ap.add_argument("--kills", type=int, default=100)
    ap.add_argument("--lease", type=float, default=10.0)
    a = ap.parse_args()
    folder = tempfile.mkdtemp(prefix="board-faults-")
    db = a.db or "sqlite:" + os.path.join(folder, "board.sqlite3")
    if a.fault == "api-kills":
        return api_kills(db, a.kills)
    if a.fault == "verifier-kill":
        return verifier_kill(db, a.lease)
    return postgres_restart()


if __name__ == "__main__":
    sys.exit(main())
