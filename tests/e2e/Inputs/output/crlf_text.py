"""Prints a text file written with CR LF line ends as plain lines between "<begin>" and
"<end>", so that FileCheck can compare the whole text; fails when any line does not end in
CR LF or a CR stands anywhere else. With --ends, every line is followed by "|", so that
trailing blanks are seen."""
import sys

args = sys.argv[1:]
mark = "|" if args[0] == "--ends" else ""
data = open(args[-1], "rb").read()
lines = data.split(b"\r\n")
if lines[-1] != b"":
    sys.exit("last line does not end in CR LF")
for number, line in enumerate(lines[:-1], 1):
    if b"\r" in line or b"\n" in line:
        sys.exit("line %d does not end in CR LF" % number)
sys.stdout.write("<begin>\n")
for line in lines[:-1]:
    sys.stdout.write(line.decode("latin-1") + mark + "\n")
sys.stdout.write("<end>\n")
