# Prints the debugger information of a compiled file one record a line, independently of
# kc32's own reader: the head's first ten bytes, whether the rest of it is zero, then each
# record as "LENGTH|TEXT|" (the length byte in decimal). A length byte that announces more
# bytes than follow is reported and fails.
import sys

data = open(sys.argv[1], "rb").read()
at = data.find(b"\xff\xffGruxi", 1)  # the compiled file itself begins with the same bytes
if at < 0:
    print("no debugger information")
    sys.exit(1)
head = data[at:at + 50]
print("head", head[:10].hex(" "), "zero" if head[10:] == bytes(40) else "not zero")
i = at + 50
while i < len(data):
    n = data[i]
    text = data[i + 1:i + 1 + n]
    if len(text) < n:
        print("record at %d overruns the file" % i)
        sys.exit(1)
    print("%d|%s|" % (n, text.decode("latin-1")))
    i += 1 + n
