"""Interrupts a compilation while it writes its compiled file, and reports what is left.

Usage: interrupt.py KC32 SIGNAL SOURCE

strace holds the run's first write (the first bytes of the work file) back for a few seconds,
so the signal is sure to arrive while the work file exists; the run is then signalled by the
process id in the work file's name. Prints how the run ended and every file beside the source
that was not there before.
"""
import os
import re
import signal
import subprocess
import sys
import time

kc32, signame, source = sys.argv[1:4]
sig = getattr(signal, "SIG" + signame)
folder = os.path.dirname(os.path.abspath(source))
before = set(os.listdir(folder))

run = subprocess.Popen(
    ["strace", "-o", "/dev/null", "-e", "trace=write",
     "-e", "inject=write:delay_exit=2000000:when=1", kc32, "-q", source],
    stdout=subprocess.DEVNULL,
    # The run starts as from an interactive shell: a test runner may have its children ignore
    # SIGINT, and a run that finds a signal ignored leaves it so.
    preexec_fn=lambda: [signal.signal(s, signal.SIG_DFL)
                        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)])
work = None
deadline = time.monotonic() + 60
while work is None and time.monotonic() < deadline and run.poll() is None:
    work = next((n for n in os.listdir(folder) if n.endswith(".kc32tmp")), None)
    if work is None:
        time.sleep(0.005)
if work is None:
    print("no work file seen")
    sys.exit(1)
pid = int(re.search(r"\.(\d+)-[0-9a-f]+\.kc32tmp$", work).group(1))
os.kill(pid, sig)
status = run.wait(timeout=60)
print("ended by SIG%s" % signame if status == -sig else "ended with status %d" % status)
for name in sorted(set(os.listdir(folder)) - before):
    print("left: " + name)
