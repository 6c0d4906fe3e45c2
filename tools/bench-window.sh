#!/usr/bin/env bash
# What the window costs a player's machine: runs the real pipewell under a private Xvfb and reads
# from /proc, for the whole process and for each thread, the CPU time and the voluntary context
# switches (wake-ups) while the title stands, while the intermission screen waits for its key
# (nothing pressed), while a level plays (one key, then hands off) and with the options screen
# open over it; at the intermission also the resident memory (VmRSS, and its high-water mark
# VmHWM) and the number of threads. Then how long Up
# takes from its key event to the changed picture (tools/latency), in runs of its own.
# Prints min and median over RUNS runs for each renderer in DRIVERS: "default" is the program's own
# choice (software GL under Xvfb), the others are forced with SDL_RENDER_DRIVER. Also how long a
# start takes to a window mapped on the screen (median of 10). Never fails a build.
# usage: tools/bench-window.sh [build-dir]
#   env: RUNS=3 SECONDS_EACH=20 DRIVERS="default software opengl" PRESSES=100
build=${1:-build}
exe="$build/run/pipewell"
if [ ! -x "$exe" ] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "bench-window: needs $exe, Xvfb and xdotool; skipped"
  exit 0
fi
python3 - "$build/run" "${RUNS:-3}" "${SECONDS_EACH:-20}" "${DRIVERS:-default software opengl}" \
  "$build/tools/latency/pipewell-latency" "${PRESSES:-100}" <<'PY' || true
import os, re, shutil, statistics, subprocess, sys, tempfile, time

run_dir, runs, span, drivers = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4].split()
latency_tool, presses = sys.argv[5], sys.argv[6]
tck = os.sysconf("SC_CLK_TCK")
# Threads a GL driver starts for itself (Mesa's llvmpipe workers, its queue helpers, the shader
# cache): counted in the whole, but not as "the busiest thread", which is a thread of ours.
GL_THREAD = re.compile(r"llvmpipe|lp:|gallium|gdrv|disk\$|:sh|shader|glsl|radeonsi|:cs")

def threads(pid):
    """tid -> (name, cpu ticks, voluntary switches) for every thread of the process."""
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

def memory(pid):
    """(VmRSS MB, VmHWM MB, threads) of the whole process."""
    got = {}
    for l in open(f"/proc/{pid}/status").read().splitlines():
        k, _, v = l.partition(":")
        got[k] = v.split()[0] if v.split() else "0"
    return int(got.get("VmRSS", 0)) / 1024, int(got.get("VmHWM", 0)) / 1024, int(got.get("Threads", 0))

def process_ticks(pid):
    f = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(f[11]) + int(f[12])  # utime + stime of the whole process, live and ended threads alike

class Sample:
    def __init__(self, pid):
        self.t, self.total, self.th = time.monotonic(), process_ticks(pid), threads(pid)

def measure(pid, windows):
    """windows: list of (start, end) seconds from now. Returns % of a core per role, wake-ups/s of
    the window's thread, the game's thread and the busiest other thread of ours, and its name."""
    t0 = time.monotonic()
    cpu = {"whole": 0.0, "window": 0.0, "game": 0.0, "rest": 0.0}
    wakes = {}
    secs = 0.0
    names = {}
    for a, b in windows:
        time.sleep(max(0.0, t0 + a - time.monotonic()))
        s0 = Sample(pid)
        time.sleep(max(0.0, t0 + b - time.monotonic()))
        s1 = Sample(pid)
        secs += s1.t - s0.t
        cpu["whole"] += (s1.total - s0.total) / tck
        # The game's thread starts after the window and its renderer (whose helpers may carry the
        # program's name too): the newest thread of that name.
        game = max((t for t in s1.th if t != pid and s1.th[t][0] == "pipewell"), default=None)
        for tid, (name, ticks, sw) in s1.th.items():
            r = "window" if tid == pid else "game" if tid == game else "rest"
            _, t_old, sw_old = s0.th.get(tid, (name, 0, 0))
            cpu[r] += (ticks - t_old) / tck
            key = r if r != "rest" else tid
            wakes[key] = wakes.get(key, 0) + sw - sw_old
            names[key] = name
    per = {k: v / secs for k, v in wakes.items()}
    ours = {k: v for k, v in per.items() if k not in ("window", "game") and not GL_THREAD.search(names[k])}
    busiest = max(ours, key=ours.get, default=None)
    gl = sum(v for k, v in per.items() if k not in ("window", "game") and GL_THREAD.search(names[k]))
    return {"cpu": {k: 100 * v / secs for k, v in cpu.items()},
            "wk": {"window": per.get("window", 0.0), "game": per.get("game", 0.0),
                   "other": per.get(busiest, 0.0) if busiest is not None else 0.0, "gl": gl},
            "other_name": names.get(busiest, "-")}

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

def fresh_run(prefix, driver):
    """A copy of the run folder of its own (its own score table, settings and GL answer, whatever
    happens), a private X server, and the environment the game runs in there."""
    work = tempfile.mkdtemp(prefix=prefix)
    shutil.copytree(run_dir, work, dirs_exist_ok=True)
    xv, disp = start_x()
    env = dict(os.environ, DISPLAY=disp, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("SDL_RENDER_DRIVER", None)
    if driver != "default": env["SDL_RENDER_DRIVER"] = driver
    return work, xv, disp, env

def one_run(driver, latency=False):
    work, xv, disp, env = fresh_run("pw-bench-window-", driver)
    p = subprocess.Popen([os.path.join(work, "pipewell")], cwd=work, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if latency:
            time.sleep(6.0)
            subprocess.run(["xdotool", "mousemove", "640", "512", "key", "space"], env=env, check=False)
            time.sleep(7.0)  # the level opening's fades and its picture
            out = subprocess.run([latency_tool, presses, "Up"], env=env, capture_output=True, text=True)
            m = re.search(r"median ([0-9.]+) ms, 90th percentile ([0-9.]+) ms, 99th percentile ([0-9.]+) ms", out.stdout)
            return (float(m.group(1)), float(m.group(2)), float(m.group(3))) if m else None
        # The title fades in at once and stands until about 3 s; the intermission then fades in.
        title = measure(p.pid, [(1.9, 2.7)])
        time.sleep(3.4)
        waiting = measure(p.pid, [(0.0, span)])
        mem = memory(p.pid)
        subprocess.run(["xdotool", "mousemove", "640", "512", "key", "space"], env=env, check=False)
        time.sleep(7.0)
        playing = measure(p.pid, [(0.0, span)])
        # The options screen over the level: the machine stands still, nothing should wake.
        subprocess.run(["xdotool", "key", "F1"], env=env, check=False)
        time.sleep(1.0)
        options = measure(p.pid, [(0.0, span)])
        subprocess.run(["xdotool", "key", "Escape"], env=env, check=False)
        return {"moments": {"the title": title, "intermission": waiting, "a level playing": playing,
                            "options open": options}, "mem": mem}
    finally:
        p.terminate()
        try: p.wait(5)
        except subprocess.TimeoutExpired: p.kill(); p.wait()
        xv.terminate(); xv.wait()
        shutil.rmtree(work, ignore_errors=True)

def start_times(driver, n=10):
    """Milliseconds from starting the program to its window mapped on the screen, n runs after a
    first one that leaves what a first start leaves (the kept GL answer); (median, min)."""
    import ctypes, select
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    for f in ("XPending", "XConnectionNumber", "XFlush", "XCloseDisplay"): getattr(x, f).argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    work, xv, disp, env = fresh_run("pw-bench-start-", driver)
    d = x.XOpenDisplay(disp.encode())
    times = []
    try:
        x.XSelectInput(d, x.XDefaultRootWindow(d), 1 << 19)  # SubstructureNotifyMask: a window mapped
        x.XFlush(d)
        ev = ctypes.create_string_buffer(192)
        for i in range(n + 1):
            while x.XPending(d): x.XNextEvent(d, ev)
            t0 = time.monotonic()
            p = subprocess.Popen([os.path.join(work, "pipewell")], cwd=work, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            got = None
            while got is None and time.monotonic() - t0 < 10:
                select.select([x.XConnectionNumber(d)], [], [], 0.5)
                while got is None and x.XPending(d):
                    x.XNextEvent(d, ev)
                    if ctypes.c_int.from_buffer(ev).value == 19: got = 1000 * (time.monotonic() - t0)  # MapNotify
            p.terminate(); p.wait()
            if i > 0 and got is not None: times.append(got)
    finally:
        x.XCloseDisplay(d)
        xv.terminate(); xv.wait()
        shutil.rmtree(work, ignore_errors=True)
    return (statistics.median(times), min(times)) if times else None

def mm(xs, fmt="{:.1f}"):
    xs = [x for x in xs if x is not None]
    if not xs: return "-"
    return (fmt + " / " + fmt).format(min(xs), statistics.median(xs))

for driver in drivers:
    results = [one_run(driver) for _ in range(runs)]
    print(f"== renderer: {driver}   ({runs} runs, min / median; CPU in % of one core; wake-ups per second)")
    rss = [r["mem"][0] for r in results]; hwm = [r["mem"][1] for r in results]; nth = [r["mem"][2] for r in results]
    print(f"at the intermission: VmRSS {mm(rss)} MB, VmHWM {mm(hwm)} MB, threads {mm(nth, '{:.0f}')}")
    print(f"{'moment':<16} {'CPU whole':>13} {'window':>6} {'game':>6} {'rest':>6} "
          f"{'wk window':>13} {'wk game':>13} {'wk other':>11} {'wk GL':>7}  busiest other")
    for moment in results[0]["moments"]:
        ms = [r["moments"][moment] for r in results]
        c = lambda k: statistics.median(x["cpu"][k] for x in ms)
        w = lambda k: [x["wk"][k] for x in ms]
        print(f"{moment:<16} {mm([x['cpu']['whole'] for x in ms]):>13} {c('window'):6.1f} {c('game'):6.1f} {c('rest'):6.1f} "
              f"{mm(w('window'), '{:.0f}'):>13} {mm(w('game'), '{:.0f}'):>13} {statistics.median(w('other')):11.0f} "
              f"{statistics.median(w('gl')):7.0f}  {ms[-1]['other_name']}")
    st = start_times(driver)
    if st: print(f"start to a visible window: median {st[0]:.1f} ms, best {st[1]:.1f} ms (10 starts after a first)")
    if os.access(latency_tool, os.X_OK):
        lat = [one_run(driver, latency=True) for _ in range(runs)]
        ok = [x for x in lat if x is not None]
        print(f"Up, key to changed pixels: median {mm([x[0] for x in ok])} ms, p90 {mm([x[1] for x in ok])} ms, "
              f"p99 {mm([x[2] for x in ok])} ms"
              f" ({len(ok)} of {runs} runs measured)")
    sys.stdout.flush()
PY
exit 0
