#!/usr/bin/env bash
# What the window costs a player's machine: runs the real pipewell under a private Xvfb and reads the
# whole process's and each thread's CPU time from /proc while the title fades, while the intermission
# screen waits for its key (nothing pressed) and while a level plays (one key, then hands off).
# Prints min and median over RUNS runs for each renderer in DRIVERS, then how long Up takes from
# its key event to the changed picture (tools/latency). Never fails a build.
# usage: tools/bench-window.sh [build-dir]
#   env: RUNS=3 SECONDS_EACH=25 DRIVERS="default opengl software" PRESSES=40
build=${1:-build}
exe="$build/run/pipewell"
if [ ! -x "$exe" ] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "bench-window: needs $exe, Xvfb and xdotool; skipped"
  exit 0
fi
python3 - "$build/run" "${RUNS:-3}" "${SECONDS_EACH:-25}" "${DRIVERS:-default opengl software}" \
  "$build/tools/latency/pipewell-latency" "${PRESSES:-40}" <<'PY' || true
import os, shutil, statistics, subprocess, sys, tempfile, time

run_dir, runs, span, drivers = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4].split()
latency_tool, presses = sys.argv[5], sys.argv[6]
tck = os.sysconf("SC_CLK_TCK")

def threads(pid):
    """tid -> (name, cpu ticks, context switches) for every thread of the process."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            stat = open(f"/proc/{pid}/task/{tid}/stat").read()
            status = open(f"/proc/{pid}/task/{tid}/status").read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        f = stat.rsplit(")", 1)[1].split()
        sw = sum(int(l.split()[1]) for l in status.splitlines() if l.startswith("voluntary_ctxt_switches:"))
        out[int(tid)] = (name, int(f[11]) + int(f[12]), sw)
    return out

def process_ticks(pid):
    f = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(f[11]) + int(f[12])  # utime + stime of the whole process, live and ended threads alike

def role(pid, tid, name, first_child):
    if tid == pid: return "window"
    if tid == first_child: return "game"
    return "rest"

class Sample:
    def __init__(self, pid):
        self.t, self.total, self.th = time.monotonic(), process_ticks(pid), threads(pid)

def measure(pid, windows):
    """windows: list of (start, end) seconds from now; returns % of a core and wake-ups/s per role."""
    t0 = time.monotonic()
    cpu = {"whole": 0.0, "window": 0.0, "game": 0.0, "rest": 0.0}
    wakes = {"window": 0.0, "game": 0.0}
    secs = 0.0
    for a, b in windows:
        time.sleep(max(0.0, t0 + a - time.monotonic()))
        s0 = Sample(pid)
        time.sleep(max(0.0, t0 + b - time.monotonic()))
        s1 = Sample(pid)
        dt = s1.t - s0.t
        secs += dt
        cpu["whole"] += (s1.total - s0.total) / tck
        # The game's thread starts after the window and its renderer (whose helpers may carry the
        # program's name too): the newest thread of that name.
        first_child = max((t for t in s1.th if t != pid and s1.th[t][0] == "pipewell"), default=None)
        for tid, (name, ticks, sw) in s1.th.items():
            r = role(pid, tid, name, first_child)
            _, t_old, sw_old = s0.th.get(tid, (name, 0, 0))
            cpu[r] += (ticks - t_old) / tck
            if r in wakes: wakes[r] += sw - sw_old
    return {k: 100 * v / secs for k, v in cpu.items()}, {k: v / secs for k, v in wakes.items()}

def start_x():
    """A private X server; its display name once it is ready (it writes the number when it is)."""
    for _ in range(5):
        r, w = os.pipe()
        xv = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=[w], stderr=subprocess.DEVNULL)
        os.close(w)
        got = b""
        while not got.endswith(b"\n"):
            part = os.read(r, 64)
            if not part: break
            got += part
        os.close(r)
        if got.strip(): return xv, ":" + got.decode().strip()
        xv.kill(); xv.wait()
    raise RuntimeError("no X server would start")

def one_run(driver, latency=False):
    work = tempfile.mkdtemp(prefix="pw-bench-window-")
    shutil.copytree(run_dir, work, dirs_exist_ok=True)  # its own score table, whatever happens
    xv, disp = start_x()
    env = dict(os.environ, DISPLAY=disp)
    env.pop("WAYLAND_DISPLAY", None)
    if driver != "default": env["SDL_RENDER_DRIVER"] = driver
    p = subprocess.Popen([os.path.join(work, "pipewell")], cwd=work, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The title fades in at once and out again after its hold; the intermission then fades in.
        fades = measure(p.pid, [(0.5, 2.0), (3.4, 4.9)])
        time.sleep(3.0)
        waiting = measure(p.pid, [(0.0, span)])
        subprocess.run(["xdotool", "mousemove", "640", "512", "key", "space"], env=env, check=False)
        time.sleep(7.0)  # the level opening's fades and its picture
        if latency:
            out = subprocess.run([latency_tool, presses, "Up"], env=env, capture_output=True, text=True)
            return (out.stdout + out.stderr).strip()
        playing = measure(p.pid, [(0.0, span)])
        return {"title fades": fades, "intermission": waiting, "a level playing": playing}
    finally:
        p.terminate()
        try: p.wait(5)
        except subprocess.TimeoutExpired: p.kill(); p.wait()
        xv.terminate(); xv.wait()
        shutil.rmtree(work, ignore_errors=True)

for driver in drivers:
    results = [one_run(driver) for _ in range(runs)]
    print(f"== renderer: {driver}   ({runs} runs; % of one core; wake-ups per second)")
    print(f"{'moment':<16} {'whole min/med':>14} {'window':>8} {'game':>8} {'rest':>8} {'win wk/s':>9} {'game wk/s':>10}")
    for moment in results[0]:
        cpu = [res[moment][0] for res in results]
        wk = [res[moment][1] for res in results]
        med = lambda key, xs=cpu: statistics.median(x[key] for x in xs)
        print(f"{moment:<16} {min(x['whole'] for x in cpu):6.1f} /{med('whole'):6.1f} {med('window'):8.1f} "
              f"{med('game'):8.1f} {med('rest'):8.1f} {statistics.median(x['window'] for x in wk):9.0f} "
              f"{statistics.median(x['game'] for x in wk):10.0f}")
    if os.access(latency_tool, os.X_OK):
        print("latency:", one_run(driver, latency=True))
    sys.stdout.flush()
PY
exit 0
