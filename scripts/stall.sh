#!/usr/bin/env bash
# Runs a command on a machine that stalls, on demand: the command runs in a process group of its
# own, and at random gaps of 0.3 to 2 s the whole group stops running for 100 to 150 ms, until it
# ends. Processes the command started that left its group stall with it: the private JACK servers
# of the tests run under a keeper in a session of its own, and a stall that left the server
# running would not be the stall of a whole machine. They are found by a mark the script puts in
# the command's environment, which every process it starts inherits.
#
#   scripts/stall.sh build/bin/engine_real_port_tests --gtest_filter='RealPort.*'
#
# How a stall is made (STALL_HOW):
#   starve   (the default) as a loaded machine does it: every thread of those processes is moved
#            onto one processor while a real-time busy loop holds that processor, then moved back.
#            Nothing is signalled: every wait in them simply wakes late. Needs the right to run a
#            real-time thread (root, or CAP_SYS_NICE).
#   signals  SIGSTOP, then SIGCONT. Harsher than any machine: Linux ends a timed wait with EINTR
#            when its process is stopped and continued, so the stopped JACK server refuses a client
#            it was opening, and libjack then takes the refusal for the server's end and frees
#            every client of the process; a test that opens JACK clients may fail under it where
#            no stall of a machine could fail it.
#
# Exits with the command's status (128 + the signal when a signal ended it). Whatever ends the
# script (the command's end, Ctrl-C, SIGTERM, SIGHUP), nothing is left stopped or held on one
# processor, and a signal to the script is passed on to the command's group. The busy loop ends
# by itself after the stall's length, even if the script is killed outright.
#
# STALL_SEED fixes the random gaps, to repeat a run; STALL_LOG=1 prints each stall on stderr.
set -euo pipefail

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

read -r -d '' stall_program <<'PYTHON' || true
import os, random, signal, subprocess, sys, time

MARK_NAME = "QUINTORA_STALL_MARK"
mark = "%d-%d" % (os.getpid(), random.SystemRandom().getrandbits(48))
entry = ("%s=%s" % (MARK_NAME, mark)).encode() + b"\0"
rng = random.Random(os.environ.get("STALL_SEED"))
log = os.environ.get("STALL_LOG") == "1"
how = os.environ.get("STALL_HOW", "starve")
if how not in ("starve", "signals"):
    sys.exit("stall.sh: STALL_HOW is starve or signals, not %s" % how)
all_cpus = sorted(os.sched_getaffinity(0))
if how == "starve":
    if len(all_cpus) < 2:
        sys.exit("stall.sh: starving needs two processors; use STALL_HOW=signals")
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
        os.sched_setscheduler(0, os.SCHED_OTHER, os.sched_param(0))
    except PermissionError:
        sys.exit("stall.sh: no right to run a real-time thread; use STALL_HOW=signals")


def marked():
    """The processes that carry this run's mark: the command's whole tree, wherever it went."""
    found = []
    me = os.getpid()
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == me:
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if entry in f.read() + b"\0":
                    found.append(int(name))
        except OSError:
            pass  # gone, or not ours
    return found


def threads(pids):
    out = []
    for pid in pids:
        try:
            out.extend(int(t) for t in os.listdir("/proc/%d/task" % pid))
        except OSError:
            pass
    return out


def signal_all(group, sig):
    try:
        os.killpg(group, sig)
    except ProcessLookupError:
        pass
    for pid in marked():
        try:
            os.kill(pid, sig)
        except (ProcessLookupError, PermissionError):
            pass


class Starved:
    """One stall made by starving: the marked threads held on one processor a busy loop owns."""

    def __init__(self, length):
        self.cpu = rng.choice(all_cpus)
        self.saved = {}
        # Never on the processor it starves, or it could not move the threads back.
        os.sched_setaffinity(0, [c for c in all_cpus if c != self.cpu])
        deadline = time.monotonic() + length
        self.hog = os.fork()
        if self.hog == 0:
            try:
                os.sched_setaffinity(0, [self.cpu])
                os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
                while time.monotonic() < deadline:
                    pass
            finally:
                os._exit(0)
        for tid in threads(marked()):
            try:
                self.saved[tid] = os.sched_getaffinity(tid)
                os.sched_setaffinity(tid, [self.cpu])
            except OSError:
                pass

    def end(self):
        # Threads started during the stall inherited the one processor: they get them all back.
        for tid in set(self.saved) | set(threads(marked())):
            try:
                os.sched_setaffinity(tid, self.saved.get(tid, all_cpus))
            except OSError:
                pass
        os.waitpid(self.hog, 0)
        os.sched_setaffinity(0, all_cpus)


env = dict(os.environ)
env[MARK_NAME] = mark
child = subprocess.Popen(sys.argv[1:], env=env, process_group=0)
group = child.pid
passed_on = []


def on_signal(signum, _frame):
    passed_on.append(signum)


for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(s, on_signal)


def wait_for(seconds):
    """Waits up to `seconds` for the command to end, or for a signal to pass on; True when it ended."""
    end = time.monotonic() + seconds
    while not passed_on:
        left = end - time.monotonic()
        if left <= 0:
            break
        try:
            child.wait(timeout=min(left, 0.05))
            return True
        except subprocess.TimeoutExpired:
            pass
    return child.poll() is not None


stall = None
status = None
try:
    while True:
        if passed_on:
            sig = passed_on.pop(0)
            try:
                os.killpg(group, sig)
            except ProcessLookupError:
                pass
            status = child.wait()
            break
        if wait_for(rng.uniform(0.3, 2.0)):
            status = child.returncode
            break
        if passed_on:
            continue
        length = rng.uniform(0.100, 0.150)
        if how == "starve":
            stall = Starved(length)
            time.sleep(length)
            stall.end()
            stall = None
        else:
            signal_all(group, signal.SIGSTOP)
            time.sleep(length)
            signal_all(group, signal.SIGCONT)
        if log:
            print("stall.sh: a stall of %.0f ms" % (length * 1000), file=sys.stderr, flush=True)
finally:
    # Never leave anything stopped or held: it would hang its test, or hold a server.
    if stall is not None:
        stall.end()
    if how == "signals":
        signal_all(group, signal.SIGCONT)

sys.exit(128 - status if status < 0 else status)
PYTHON

exec python3 -c "$stall_program" "$@"
