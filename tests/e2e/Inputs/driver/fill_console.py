"""Writes a source whose console text, up to the line "Writing output to file", fills the
console buffer (16384 bytes) to within a few bytes, so that this line is what makes the
buffer go out: at a moment when the compiled file is open.

Usage: fill_console.py KC32 SOURCE   (SOURCE is written; KC32 measures where the line falls)
"""
import subprocess
import sys

kc32, source = sys.argv[1:3]
want = 16370  # bytes before the line: the line's 31 bytes cross 16384


def write(last):
    lines = ['#message "%s"' % ("x" * 1000)] * 15 + ['#message "%s"' % ("y" * last), "proc Main()", "end"]
    with open(source, "w") as f:
        f.write("\n".join(lines) + "\n")


def offset():
    out = subprocess.run([kc32, source], stdout=subprocess.PIPE, check=True).stdout
    return out.index(b"Writing output to file")


write(500)
write(500 + want - offset())
got = offset()
print("line at %d" % got)
