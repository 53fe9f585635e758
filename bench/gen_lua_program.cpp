// Writes to standard output the Lua program that matches the Kel benchmark program of
// program_generator.h line for line: the same procedures with the same loops, conditions,
// string work, calls and comments, so that a one-pass compiler of a comparable language can be
// timed on the same work (luac5.4 -o).
//
//   gen_lua_program [procedures]
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int procedures = argc > 1 ? std::atoi(argv[1]) : 400;
    std::string s;
    s.reserve(static_cast<std::size_t>(procedures) * 700);
    s += "local greeting = \"hello\"\nlocal total = 0\n\n";
    for (int n = 1; n <= procedures; ++n) {
        const std::string id = std::to_string(n);
        s += "--[[\n * Work" + id + ": sums the first `count` values and collects every third\n";
        for (int k = 0; k < 12; ++k) s += " * index of the loop into a text, so that the caller can see what happened.\n";
        s += " ]]\n";
        for (int k = 0; k < 10; ++k) s += "-- step " + std::to_string(k) + " of the documented algorithm\n";
        s += "function Work" + id + "(count, name)\n";
        s += "  local i, sum\n  local text\n";
        s += "  sum = 0\n  text = \"\"\n";
        s += "  for i = 1, count do\n";
        s += "    if i % 3 == 0 and #text < 50 then\n";
        s += "      text = text .. name:sub(1, 2) .. tostring(i)\n";
        s += "    elseif i > 10 or sum == 7 then\n";
        s += "      sum = sum + (i << 2) - i * 3\n";
        s += "    else\n      sum = sum + 1\n    end\n";
        s += "  end\n";
        s += "  while sum > 100 do\n    sum = sum - 100\n  end\n";
        if (n > 1) s += "  sum = sum + Work" + std::to_string(n - 1) + "(2, text)\n";
        s += "  return sum + #text\nend\n\n";
    }
    s += "function Main()\n  total = Work" + std::to_string(procedures) + "(5, greeting)\n  print(greeting, total)\nend\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
    return 0;
}
