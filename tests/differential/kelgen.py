"""Random well-typed Kel programs with the output they must print.

A program is built as a small tree of statements and expressions; the tree is written out as
Kel source and run by the interpreter below, which follows the language as docs/language.md
and docs/kcrun.md describe it: 32-bit wrapping integers, division truncating toward zero,
shift counts taken as unsigned and capped at 32 (modulo 32), strings of at most 255
characters cut on assignment to their variable's length, slices counted from 1.
"""
import random

MASK = 0xFFFFFFFF


def wrap(v):
    v &= MASK
    return v - (1 << 32) if v & 0x80000000 else v


def shift_count(n):
    n &= MASK
    return min(n, 32) % 32


def div(a, b):
    if b == -1:
        return wrap(-a)
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def mod(a, b):
    if b == -1:
        return 0
    return a - div(a, b) * b


def substring(s, start, count):
    if start < 1 or count < 1 or start > len(s):
        return ""
    return s[start - 1:start - 1 + count]


def resolve_string(f, e):
    """(the variable's cell, None) when string expression f names a variable itself, so that
    its value is the variable's address; else (None, the value)."""
    resolve = getattr(f, "resolve", None)
    return resolve(e) if resolve else (None, f(e))


INT_BINARY = {
    "+": lambda a, b: wrap(a + b),
    "-": lambda a, b: wrap(a - b),
    "*": lambda a, b: wrap(a * b),
    "&": lambda a, b: a & b,
    "|": lambda a, b: wrap(a | b),
    "^": lambda a, b: wrap(a ^ b),
    "shl": lambda a, b: wrap(a << shift_count(b)),
    "shr": lambda a, b: a >> shift_count(b),
    "min": min,
    "max": max,
}
COMPARE = {
    "<": lambda a, b: a < b, "<=": lambda a, b: a <= b, ">": lambda a, b: a > b,
    ">=": lambda a, b: a >= b, "==": lambda a, b: a == b, "<>": lambda a, b: a != b,
}


class Halt(Exception):
    pass


class Break(Exception):
    pass


class Continue(Exception):
    pass


def body_pass(body, e):
    """Runs one pass of a loop's body: False when the body left the loop with break."""
    try:
        body(e)
    except Continue:
        pass
    except Break:
        return False
    return True


class Return(Exception):
    def __init__(self, value):
        self.value = value


class Cell:
    def __init__(self, kind, value, size=255):
        self.kind, self.value, self.size = kind, value, size


def make_cell(kind, value, size, readonly, counter):
    c = Cell(kind, value, size)
    c.readonly, c.is_counter = readonly, counter
    return c


class Gen:
    """Builds one program. Expressions are (text, evaluator) pairs: the evaluator takes the
    environment (a dict of Cells) and returns the value."""

    def __init__(self, seed):
        self.r = random.Random(seed)
        self.procs = []      # (name, kind 'int'/'str'/'none', params, pure)
        self.quiet = False   # generating a procedure that expressions call: no output
        self.can_continue = False  # inside a loop that continue can go on with
        self.lines = []
        self.counter = 0

    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    # ---- expressions ----
    def int_literal(self):
        r = self.r
        v = r.choice([0, 1, 2, 3, 7, -1, -5, 100, 127, 128, -128, -129, 255, 1000, 32767, 32768,
                      -32768, -32769, 65535, 0x7FFFFFFF, -0x80000000, r.randint(-50, 50),
                      r.randint(-2**31, 2**31 - 1)])
        text = str(v) if v >= 0 else f"({v})" if v != -0x80000000 else "(-2147483647 - 1)"
        return text, (lambda env, v=v: v)

    def int_expr(self, env, depth):
        r = self.r
        ints = [n for n, c in env.items() if c.kind == "int"]
        strs = [n for n, c in env.items() if c.kind == "str"]
        if depth <= 0 or r.random() < 0.25:
            if ints and r.random() < 0.6:
                n = r.choice(ints)
                return n, (lambda e, n=n: e[n].value)
            return self.int_literal()
        choice = r.randrange(14)
        if choice <= 3:
            op = r.choice(list(INT_BINARY))
            (ta, fa), (tb, fb) = self.int_expr(env, depth - 1), self.int_expr(env, depth - 1)
            f = INT_BINARY[op]
            if op in ("min", "max"):
                return f"{op}({ta}, {tb})", (lambda e: f(fa(e), fb(e)))
            return f"({ta} {op} {tb})", (lambda e: f(fa(e), fb(e)))
        if choice == 4:
            op = r.choice(["/", "mod"])
            (ta, fa), (tb, fb) = self.int_expr(env, depth - 1), self.int_expr(env, depth - 1)
            g = div if op == "/" else mod
            # (b | 1) is never 0: no division by zero.
            return f"({ta} {op} ({tb} | 1))", (lambda e: g(fa(e), wrap(fb(e) | 1)))
        if choice == 5:
            op = r.choice(["-", "~", "not", "+"])
            ta, fa = self.int_expr(env, depth - 1)
            f = {"-": lambda a: wrap(-a), "~": lambda a: wrap(~a), "not": lambda a: int(a == 0),
                 "+": lambda a: a}[op]
            sep = " " if op == "not" else ""
            return f"({op}{sep}{ta})", (lambda e: f(fa(e)))
        if choice == 6:
            ta, fa = self.int_expr(env, depth - 1)
            return f"abs({ta})", (lambda e: wrap(abs(fa(e))))
        if choice == 7:
            tc, fc = self.condition(env, depth - 1)
            (ta, fa), (tb, fb) = self.int_expr(env, depth - 1), self.int_expr(env, depth - 1)
            return f"iif({tc}, {ta}, {tb})", (lambda e: fa(e) if fc(e) else fb(e))
        if choice == 8:
            tc, fc = self.condition(env, depth - 1)
            return f"({tc})", (lambda e: int(bool(fc(e))))
        if choice == 9:
            ts, fs = self.str_expr(env, depth - 1)
            return f"length({ts})", (lambda e: len(fs(e)))
        if choice == 10:
            ts, fs = self.str_expr(env, depth - 1)
            return f"asc({ts} + \"z\")", (lambda e: ord((fs(e) + "z")[:255][0]))
        if choice == 11:
            ta, fa = self.int_expr(env, depth - 1)
            items, tests = [], []
            for _ in range(r.randint(1, 3)):
                lo = r.randint(-5, 20)
                if r.random() < 0.5:
                    items.append(str(lo) if lo >= 0 else f"({lo})")
                    tests.append((lo, lo))
                else:
                    hi = lo + r.randint(0, 6)
                    items.append(f"{lo}..{hi}" if lo >= 0 else f"({lo})..{hi}")
                    tests.append((lo, hi))
            return f"({ta} in {', '.join(items)})", (
                lambda e: int(any(lo <= fa(e) <= hi for lo, hi in tests)))
        if choice == 12:
            calls = [p for p in self.procs if p[1] == "int" and p[3]]
            if calls:
                return self.call_expr(r.choice(calls), env, depth)
        return self.int_expr(env, 0)

    def condition(self, env, depth):
        r = self.r
        c = r.randrange(5)
        if c <= 1:
            op = r.choice(list(COMPARE))
            (ta, fa), (tb, fb) = self.int_expr(env, depth - 1), self.int_expr(env, depth - 1)
            f = COMPARE[op]
            return f"({ta} {op} {tb})", (lambda e: int(f(fa(e), fb(e))))
        if c == 2:
            op = r.choice(list(COMPARE))
            (ta, fa), (tb, fb) = self.str_expr(env, depth - 1), self.str_expr(env, depth - 1)
            f = COMPARE[op]
            return f"({ta} {op} ({tb}))", (lambda e: int(f(fa(e).encode("latin-1"), fb(e).encode("latin-1"))))
        if c == 3 and depth > 0:
            op = r.choice(["and", "or"])
            (ta, fa), (tb, fb) = self.condition(env, depth - 1), self.condition(env, depth - 1)
            if op == "and":
                return f"({ta} and {tb})", (lambda e: int(bool(fa(e)) and bool(fb(e))))
            return f"({ta} or {tb})", (lambda e: int(bool(fa(e)) or bool(fb(e))))
        if c == 4 and depth > 0:
            ta, fa = self.condition(env, depth - 1)
            return f"(not {ta})", (lambda e: int(not fa(e)))
        ta, fa = self.int_expr(env, depth - 1)
        return f"({ta} <> 0)", (lambda e: int(fa(e) != 0))

    def str_literal(self):
        r = self.r
        n = r.choice([0, 1, 1, 2, 3, 5, 8])
        s = "".join(r.choice("abcXYZ 019-_") for _ in range(n))
        return f"\"{s}\"", (lambda e, s=s: s)

    def str_expr(self, env, depth):
        r = self.r
        strs = [n for n, c in env.items() if c.kind == "str"]
        svars = [n for n in strs if not env[n].readonly]
        if depth <= 0 or r.random() < 0.25:
            if strs and r.random() < 0.6:
                n = r.choice(strs)
                f = (lambda e, n=n: e[n].value)
                f.resolve = (lambda e, n=n: (e[n], None))
                return n, f
            return self.str_literal()
        c = r.randrange(9)
        if c <= 1:
            (ta, fa), (tb, fb) = self.str_expr(env, depth - 1), self.str_expr(env, depth - 1)
            return f"{ta} + ({tb})", (lambda e: (fa(e) + fb(e))[:255])
        if c == 2 and strs:
            n = r.choice(strs)
            form = r.randrange(3)
            ti, fi = self.small_int(env, depth - 1)
            if form == 0:
                return f"{n}[{ti}]", (lambda e: substring(e[n].value, fi(e), 1))
            tj, fj = self.small_int(env, depth - 1)
            if form == 1:
                return f"{n}[{ti}:{tj}]", (lambda e: substring(e[n].value, fi(e), fj(e)))
            return f"{n}[{ti}..{tj}]", (lambda e: substring(e[n].value, fi(e), fj(e) - fi(e) + 1))
        if c == 3:
            ta, fa = self.int_expr(env, depth - 1)
            return f"str({ta})", (lambda e: str(fa(e)))
        if c == 4:
            ta, fa = self.int_expr(env, depth - 1)
            return f"chr(33 + (({ta}) & 63))", (lambda e: chr(33 + (fa(e) & 63)))
        if c == 5:
            ta, fa = self.str_expr(env, depth - 1)
            return f"Upper({ta})", (lambda e: "".join(ch.upper() if "a" <= ch <= "z" else ch for ch in fa(e)))
        if c == 6:
            ta, fa = self.str_expr(env, depth - 1)
            (ti, fi), (tj, fj) = self.small_int(env, depth - 1), self.small_int(env, depth - 1)
            return f"SubStr({ta}, {ti}, {tj})", (lambda e: substring(fa(e), fi(e), fj(e)))
        if c == 7:
            tc, fc = self.condition(env, depth - 1)
            (ta, fa), (tb, fb) = self.str_expr(env, depth - 1), self.str_expr(env, depth - 1)
            f = (lambda e: fa(e) if fc(e) else fb(e))
            f.resolve = (lambda e: resolve_string(fa if fc(e) else fb, e))
            return f"iif({tc}, {ta}, {tb})", f
        calls = [p for p in self.procs if p[1] == "str" and p[3]]
        if calls:
            return self.call_expr(r.choice(calls), env, depth)
        return self.str_literal()

    def small_count(self, env):
        ta, fa = self.int_expr(env, 1)
        return f"(({ta}) & 3) - 1", (lambda e: (fa(e) & 3) - 1)

    def small_int(self, env, depth):
        r = self.r
        if r.random() < 0.6:
            v = r.randint(-1, 12)
            return (str(v) if v >= 0 else f"({v})"), (lambda e, v=v: v)
        ta, fa = self.int_expr(env, depth)
        return f"(({ta}) & 15)", (lambda e: fa(e) & 15)

    def call_expr(self, proc, env, depth):
        name, kind, params, _ = proc
        texts, fns = [], []
        for ptype, _pname in params:
            if ptype == "int":
                t, f = self.int_expr(env, depth - 1)
            else:
                t, f = self.str_expr(env, depth - 1)
            texts.append(t)
            fns.append((ptype, f))
        fn = self.functions[name]
        return f"{name}({', '.join(texts)})", (lambda e: fn([(pt, f(e)) for pt, f in fns]))

    # ---- statements: each returns (lines, runner) ----
    def block(self, env, depth, loop_depth, n):
        parts = [self.statement(env, depth, loop_depth) for _ in range(n)]
        lines = [l for p in parts for l in p[0]]
        runs = [p[1] for p in parts]

        def run(e):
            for f in runs:
                f(e)
        return lines, run

    def printable(self, env, depth):
        items, fns = [], []
        for _ in range(self.r.randint(1, 3)):
            if self.r.random() < 0.5:
                t, f = self.int_expr(env, depth)
                items.append(t)
                fns.append(lambda e, f=f: str(f(e)))
            else:
                t, f = self.str_expr(env, depth)
                items.append(f"({t})")
                fns.append(f)
        return items, fns

    def statement(self, env, depth, loop_depth):
        r = self.r
        ints = [n for n, c in env.items() if c.kind == "int" and not c.readonly]
        strs = [n for n, c in env.items() if c.kind == "str" and not c.readonly]
        if not self.quiet and depth > 0 and r.random() < 0.01:
            tc, fc = self.condition(env, 1)

            def stop(e):
                if fc(e):
                    raise Halt()
            return [f"if {tc}", "  halt", "endif"], stop
        c = r.randrange(12 if depth > 0 else 4)
        if c == 0 and self.quiet:
            c = 1  # procedures called inside expressions print nothing
        if c == 0:
            items, fns = self.printable(env, 2)
            out = self.out
            sep = ', " ", '
            # The items are joined in a 255-character temporary.
            return [f"Message({sep.join(items)})"], (lambda e: out.append(" ".join(f(e) for f in fns)[:255]))
        if c == 1 and ints:
            n = r.choice(ints)
            t, f = self.int_expr(env, 3)

            def run(e):
                e[n].value = f(e)
            return [f"{n} = {t}"], run
        if c == 2 and strs:
            n = r.choice(strs)
            t, f = self.str_expr(env, 3)

            def run(e):
                e[n].value = f(e)[:e[n].size]
            return [f"{n} = {t}"], run
        if c == 3 and strs:
            n = r.choice(strs)
            ti, fi = self.small_int(env, 1)
            form = r.randrange(3)
            t, f = self.str_expr(env, 2)
            if form == 0:
                target, count = f"{n}[{ti}]", (lambda e: 1)
            else:
                tj, fj = self.small_int(env, 1)
                # The count reaches the run time as a number whose size is the length: the
                # ".." form hands over start - end - 1.
                if form == 1:
                    target, count = f"{n}[{ti}:{tj}]", (lambda e: abs(fj(e)))
                else:
                    target, count = f"{n}[{ti}..{tj}]", (lambda e: abs(fi(e) - fj(e) - 1))

            def run(e):
                start, cnt, value = fi(e), count(e), f(e)
                s = e[n].value
                first = max(start, 1)
                if first > len(s) + 1:
                    s = s + " " * (min(first, 256) - 1 - len(s))
                    first = len(s) + 1
                end = min(first - 1 + cnt, len(s))
                e[n].value = (s[:first - 1] + value + s[end:])[:e[n].size]
            # The ".." form with start - end - 1 >= 0 would not be a length: keep it natural.
            return [f"{target} = {t}"], run
        if c == 4:
            tc, fc = self.condition(env, 2)
            (tl, fl) = self.block(env, depth - 1, loop_depth, r.randint(1, 3))
            lines = [f"if {tc}"] + ["  " + l for l in tl]
            branches = [(fc, fl)]
            for _ in range(r.randint(0, 2)):
                tc2, fc2 = self.condition(env, 2)
                tl2, fl2 = self.block(env, depth - 1, loop_depth, r.randint(1, 2))
                lines += [f"elseif {tc2}"] + ["  " + l for l in tl2]
                branches.append((fc2, fl2))
            otherwise = None
            if r.random() < 0.5:
                te, fe = self.block(env, depth - 1, loop_depth, r.randint(1, 2))
                lines += ["else"] + ["  " + l for l in te]
                otherwise = fe
            lines.append("endif")

            def run(e):
                for fcond, fbody in branches:
                    if fcond(e):
                        fbody(e)
                        return
                if otherwise:
                    otherwise(e)
            return lines, run
        if c in (5, 6, 7, 8):
            return self.loop(env, depth, loop_depth, c)
        if c == 9:
            t, f = self.int_expr(env, 2)
            whens, lines = [], [f"case {t}"]
            for _ in range(r.randint(1, 3)):
                items, tests = [], []
                for _ in range(r.randint(1, 2)):
                    lo = r.randint(-3, 10)
                    if r.random() < 0.6:
                        items.append(str(lo) if lo >= 0 else f"({lo})")
                        tests.append((lo, lo))
                    else:
                        hi = lo + r.randint(0, 5)
                        items.append((str(lo) if lo >= 0 else f"({lo})") + f"..{hi}")
                        tests.append((lo, hi))
                tb, fb = self.block(env, depth - 1, loop_depth, r.randint(1, 2))
                lines += ["  when " + ", ".join(items)] + ["    " + l for l in tb]
                whens.append((tests, fb))
            otherwise = None
            if r.random() < 0.5:
                tb, otherwise = self.block(env, depth - 1, loop_depth, 1)
                lines += ["  otherwise"] + ["    " + l for l in tb]
            lines.append("endcase")

            def run(e):
                v = f(e)
                for tests, fb in whens:
                    if any(lo <= v <= hi for lo, hi in tests):
                        fb(e)
                        return
                if otherwise:
                    otherwise(e)
            return lines, run
        if c == 10 and loop_depth > 0:
            tc, fc = self.condition(env, 1)
            # A continue inside repeat belongs to the loop around it.
            word = r.choice(["break", "continue"]) if self.can_continue else "break"
            exc = Break if word == "break" else Continue

            def run(e):
                if fc(e):
                    raise exc()
            return [f"if {tc}", f"  {word}", "endif"], run
        if c == 11 and not self.quiet:
            procs = [p for p in self.procs if p[1] == "none"]
            if procs:
                return self.call_statement(r.choice(procs), env)
        return self.statement(env, 0, loop_depth)

    def call_statement(self, proc, env):
        name, _kind, params, _ = proc
        texts, args = [], []
        for ptype, _pname in params:
            if ptype in ("int", "str"):
                t, f = (self.int_expr if ptype == "int" else self.str_expr)(env, 2)
                texts.append(t)
                args.append((ptype, f))
            else:
                kind = "int" if ptype == "var int" else "str"
                cands = [n for n, c in env.items() if c.kind == kind and not c.readonly and not c.is_counter]
                if not cands:
                    return self.statement(env, 0, 0)
                n = self.r.choice(cands)
                texts.append(n)
                args.append((ptype, n))
        fn = self.functions[name]

        def value(pt, f, e):
            if pt == "int":
                return pt, f(e)
            if pt == "str":
                # A string is passed by its address: a variable given for a value parameter
                # (also as the branch an iif chose) is seen with every change the procedure
                # makes to it by another name.
                cell, v = resolve_string(f, e)
                return ("var str", cell) if cell else (pt, v)
            return pt, e[f]

        def run(e):
            fn([value(pt, f, e) for pt, f in args])
        return [f"{name}({', '.join(texts)})"], run

    def loop(self, env, depth, loop_depth, c):
        r = self.r
        k = self.counter_var(env)
        limit = r.randint(0, 4)
        outer_continue = self.can_continue
        if c != 6:
            self.can_continue = True
        body_lines, body = self.block(env, depth - 1, loop_depth + 1, r.randint(1, 3))
        self.can_continue = outer_continue
        ind = ["  " + l for l in body_lines]
        if c == 5:
            lines = [f"{k} = 0", f"while {k} < {limit}", f"  {k} = {k} + 1"] + ind + ["endwhile"]

            def run(e):
                kc = e[k]
                kc.value = 0
                while kc.value < limit:
                    kc.value += 1
                    if not body_pass(body, e):
                        break
            return lines, run
        if c == 6:
            lines = [f"{k} = 0", "repeat", f"  {k} = {k} + 1"] + ind + [f"until {k} >= {limit}"]

            def run(e):
                kc = e[k]
                kc.value = 0
                while True:
                    kc.value += 1
                    try:
                        body(e)
                    except Break:
                        break
                    if kc.value >= limit:
                        break
            return lines, run
        if c == 7:
            start, step = r.randint(-2, 3), r.choice([None, 1, 2, 3])
            down = r.random() < 0.3
            end = start - limit if down else start + limit
            by = f" by {step}" if step else ""
            lines = [f"for {k} = {start} {'downto' if down else 'to'} {end}{by}"] + ind + ["endfor"]

            def run(e):
                kc = e[k]
                kc.value = start
                s = step or 1
                while (kc.value >= end) if down else (kc.value <= end):
                    if not body_pass(body, e):
                        break
                    kc.value = kc.value - s if down else kc.value + s
            return lines, run
        if r.random() < 0.4:
            # do n times: the count is evaluated once; n <= 0 runs nothing.
            tn, fn = (str(limit), (lambda e: limit)) if r.random() < 0.5 else self.small_count(env)
            lines = [f"do {tn} times"] + ind + ["enddo"]

            def run(e):
                n = fn(e)
                while n > 0:
                    if not body_pass(body, e):
                        break
                    n -= 1
            # The counter variable is declared but unused here; give it a value all the same.
            return [f"{k} = 0"] + lines, (lambda e: (setattr(e[k], "value", 0), run(e)))
        lines = [f"{k} = 0", "loop", f"  {k} = {k} + 1", f"  if {k} > {limit}", "    break", "  endif"] + ind + ["endloop"]

        def run(e):
            kc = e[k]
            kc.value = 0
            while True:
                kc.value += 1
                if kc.value > limit:
                    break
                if not body_pass(body, e):
                    break
        return lines, run

    def counter_var(self, env):
        name = self.fresh("k")
        cell = Cell("int", 0)
        cell.readonly = True   # the body must not assign the loop counter
        cell.is_counter = True
        env[name] = cell
        self.declared.append(f"integer {name}")
        return name

    # ---- procedures and the program ----
    def procedure(self, globals_env):
        r = self.r
        name = self.fresh("P")
        kind = r.choice(["int", "str", "none", "none"])
        pure = kind != "none"
        ptypes = ["int", "str"] if pure else ["int", "str", "var int", "var str"]
        params = [(r.choice(ptypes), self.fresh("a")) for _ in range(r.randint(0, 3))]
        env = {}
        if not pure:
            env.update(globals_env)
        decl = []
        for ptype, pname in params:
            cell = Cell("int" if "int" in ptype else "str", 0 if "int" in ptype else "")
            cell.readonly = ptype == "str"     # a value string parameter cannot be assigned
            cell.is_counter = False
            env[pname] = cell
            decl.append({"int": "integer", "str": "string", "var int": "var integer", "var str": "var string"}[ptype] + " " + pname)
        self.declared = []
        self.quiet = pure
        local_specs = self.locals(env)
        body_lines, body = self.block(env, 2, 0, r.randint(1, 4))
        self.quiet = False
        ret_text, ret_fn = ("", None)
        if kind == "int":
            ret_text, ret_fn = self.int_expr(env, 2)
        elif kind == "str":
            ret_text, ret_fn = self.str_expr(env, 2)
        head = {"int": "integer proc", "str": "string proc", "none": "proc"}[kind]
        lines = [f"{head} {name}({', '.join(decl)})"] + ["  " + d for d in local_specs + self.declared]
        lines += ["  " + l for l in body_lines]
        if kind != "none":
            lines.append(f"  return({ret_text})")
        lines.append("end")
        names = [p[1] for p in params]
        # Locals start from their declared values at every call; a procedure that may change
        # globals shares their cells.
        local_init = {n: (c.kind, c.value, c.size, c.readonly, c.is_counter)
                      for n, c in env.items() if n not in globals_env and n not in names}

        def call(values):
            frame = dict(globals_env) if not pure else {}
            for (ptype, v), pname in zip(values, names):
                if ptype.startswith("var"):
                    frame[pname] = v
                else:
                    frame[pname] = make_cell(env[pname].kind, v, 255, env[pname].readonly, False)
            for n, (k, v, size, ro, ctr) in local_init.items():
                frame[n] = make_cell(k, v, size, ro, ctr)
            body(frame)
            result = ret_fn(frame) if ret_fn else None
            if kind == "str":
                result = result[:255]
            return result
        self.functions[name] = call
        self.procs.append((name, kind, params, pure))
        self.lines += lines + [""]

    def locals(self, env):
        r = self.r
        decl = []
        for _ in range(r.randint(1, 2)):
            n = self.fresh("i")
            v = r.randint(-9, 9)
            c = Cell("int", v)
            c.readonly = c.is_counter = False
            env[n] = c
            decl.append(f"integer {n} = {v}" if v >= 0 else f"integer {n} = ({v})")
        for _ in range(r.randint(0, 2)):
            n = self.fresh("s")
            size = r.choice([1, 3, 10, 40, 255])
            text = "".join(r.choice("pqr ") for _ in range(r.randint(0, 4)))[:size]
            c = Cell("str", text, size)
            c.readonly = c.is_counter = False
            env[n] = c
            decl.append(f"string {n}[{size}] = \"{text}\"")
        return decl

    def program(self):
        r = self.r
        self.functions = {}
        self.out = []
        globals_env = {}
        for _ in range(r.randint(1, 3)):
            n = self.fresh("g")
            v = r.randint(-1000, 1000)
            c = Cell("int", v)
            c.readonly = c.is_counter = False
            globals_env[n] = c
            self.lines.append(f"integer {n} = {v}" if v >= 0 else f"integer {n} = ({v})")
        for _ in range(r.randint(1, 2)):
            n = self.fresh("t")
            size = r.choice([2, 5, 20, 255])
            text = "".join(r.choice("mno") for _ in range(r.randint(0, 3)))[:size]
            c = Cell("str", text, size)
            c.readonly = c.is_counter = False
            globals_env[n] = c
            self.lines.append(f"string {n}[{size}] = \"{text}\"")
        self.lines.append("")
        self.initial = {n: c.value for n, c in globals_env.items()}
        for _ in range(r.randint(0, 4)):
            self.procedure(globals_env)
        env = dict(globals_env)
        self.declared = []
        local_specs = self.locals(env)
        body_lines, body = self.block(env, 3, 0, r.randint(3, 8))
        items, fns = [], []
        for n, c in globals_env.items():
            items.append(n)
            fns.append(lambda e, c=c: str(c.value))
        self.lines += ["proc Main()"] + ["  " + d for d in local_specs + self.declared]
        self.lines += ["  " + l for l in body_lines]
        sep = ', " ", '
        self.lines += [f"  Message(\"end \", {sep.join(items)})", "end"]
        try:
            body(env)
            self.out.append(("end " + " ".join(f(env) for f in fns))[:255])
        except Halt:
            pass
        return "\n".join(self.lines) + "\n", "".join(o + "\n" for o in self.out)


def generate(seed):
    """The source of program `seed` and the output it must print."""
    return Gen(seed).program()


if __name__ == "__main__":
    import sys
    src, out = generate(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    sys.stdout.write(src)
    sys.stdout.write("--- expected ---\n" + out)
