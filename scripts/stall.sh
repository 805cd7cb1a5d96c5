#!/usr/bin/env bash
# Runs a command on a machine that stalls, on demand: the command runs in a process group of its
# own, and the whole group is frozen (SIGSTOP) for 100 to 150 ms at random gaps of 0.3 to 2 s
# until it ends. Processes the command started that left its group are frozen with it: the
# private JACK servers of the tests run under a keeper in a session of its own, and a stall that
# left the server running would not be the stall of a whole machine. They are found by a mark
# the script puts in the command's environment, which every process it starts inherits.
#
#   scripts/stall.sh build/bin/engine_real_port_tests --gtest_filter='RealPort.*'
#
# Exits with the command's status (128 + the signal when a signal ended it). Whatever ends the
# script (the command's end, Ctrl-C, SIGTERM, SIGHUP), nothing is left stopped: every frozen
# process is sent SIGCONT first, and a signal to the script is passed on to the command's group.
#
# STALL_SEED fixes the random gaps, to repeat a run; STALL_LOG=1 prints each freeze on stderr.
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

env = dict(os.environ)
env[MARK_NAME] = mark
child = subprocess.Popen(sys.argv[1:], env=env, process_group=0)
group = child.pid
frozen = False
passed_on = []

def on_signal(signum, _frame):
    passed_on.append(signum)

for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(s, on_signal)

def thaw():
    global frozen
    signal_all(group, signal.SIGCONT)
    frozen = False

def wait_for(seconds):
    """Waits up to `seconds` for the command to end; True when it has."""
    end = time.monotonic() + seconds
    while True:
        if passed_on:
            return child.poll() is not None
        left = end - time.monotonic()
        if left <= 0:
            return child.poll() is not None
        try:
            child.wait(timeout=min(left, 0.05))
            return True
        except subprocess.TimeoutExpired:
            pass

status = None
try:
    while True:
        if passed_on:
            thaw()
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
        frozen = True
        signal_all(group, signal.SIGSTOP)
        if log:
            print("stall.sh: frozen for %.0f ms" % (length * 1000), file=sys.stderr, flush=True)
        time.sleep(length)
        thaw()
finally:
    # Never leave anything stopped: a stopped process would hang its test, or hold a server.
    signal_all(group, signal.SIGCONT)

sys.exit(128 - status if status < 0 else status)
PYTHON

exec python3 -c "$stall_program" "$@"
