"""Runs a program on a pseudo-terminal, as a user at a terminal would, and types its replies.

Usage: python3 pty_run.py PROGRAM [ARGS...] < replies

Each line of standard input is one reply, typed (and echoed by the terminal) when the program
waits at a prompt: output that ends in ": ", "] " or "? ". Once the replies are used up, the
next prompt gets the end of input (Ctrl-D). What the program printed, terminal echo included,
goes to standard output with the terminal's CR LF turned back into LF; the exit code is the
program's (128 + the signal number when a signal ended it; 124 after a time-out).
"""

import os
import pty
import select
import signal
import sys
import time

PROMPT_ENDS = (b": ", b"] ", b"? ")
TIME_LIMIT = 60.0


def main():
    replies = [line.rstrip("\n") for line in sys.stdin.readlines()]
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execv(sys.argv[1], sys.argv[1:])
        finally:
            os._exit(127)

    out = bytearray()
    answered = 0  # how much of the output had been seen when the last reply was typed
    deadline = time.monotonic() + TIME_LIMIT
    timed_out = False
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            timed_out = True
            os.kill(pid, signal.SIGKILL)
            break
        ready, _, _ = select.select([fd], [], [], min(left, 0.5))
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO: the program has ended and closed the terminal
            break
        if not chunk:
            break
        out += chunk
        if len(out) > answered and out.endswith(PROMPT_ENDS):
            answered = len(out)
            if replies:
                os.write(fd, replies.pop(0).encode() + b"\n")
            else:
                os.write(fd, b"\x04")

    _, status = os.waitpid(pid, 0)
    os.close(fd)
    sys.stdout.buffer.write(bytes(out).replace(b"\r\n", b"\n"))
    sys.stdout.flush()
    if timed_out:
        sys.stdout.write("\ntimed out\n")
        return 124
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
