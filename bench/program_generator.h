// Generates a large Kel program for the benchmarks: procedures with loops, conditions,
// string work and calls, each with a documentation comment: about `procedures` x 46 lines.
#pragma once

#include <string>

namespace kc32::bench {

// Builds the source as one string: two globals, then numbered procedures with the same body, then
// Main, which calls the last of them. Each procedure after the first calls its predecessor, so a
// call names something already defined, and running Main goes down the whole chain to Work1. The
// count must be at least 1: with 0, Main would call Work0, which is not generated.
inline std::string generate_program(int procedures) {
    std::string s;
    s.reserve(static_cast<std::size_t>(procedures) * 700);
    s += "string greeting[40] = \"hello\"\ninteger total = 0\n\n";
    for (int n = 1; n <= procedures; ++n) {
        std::string id = std::to_string(n);
        s += "/*\n * Work" + id + ": sums the first `count` values and collects every third\n";
        for (int k = 0; k < 12; ++k) s += " * index of the loop into a text, so that the caller can see what happened.\n";
        s += " */\n";
        for (int k = 0; k < 10; ++k) s += "// step " + std::to_string(k) + " of the documented algorithm\n";
        s += "integer proc Work" + id + "(integer count, string name)\n";
        s += "  integer i, sum\n  string text[60]\n";
        s += "  sum = 0\n  text = \"\"\n";
        s += "  for i = 1 to count\n";
        s += "    if i mod 3 == 0 and length(text) < 50\n";
        s += "      text = text + name[1:2] + str(i)\n";
        s += "    elseif i > 10 or sum == 7\n";
        // The shift and the product leave just i: for i = 11, 44 - 33 adds 11.
        s += "      sum = sum + (i shl 2) - i * 3\n";
        s += "    else\n      sum = sum + 1\n    endif\n";
        s += "  endfor\n";
        s += "  while sum > 100\n    sum = sum - 100\n  endwhile\n";
        if (n > 1) s += "  sum = sum + Work" + std::to_string(n - 1) + "(2, text)\n";
        s += "  return(sum + length(text))\nend\n\n";
    }
    s += "proc Main()\n  total = Work" + std::to_string(procedures) + "(5, greeting)\n  Message(greeting; total)\nend\n";
    return s;
}

}  // namespace kc32::bench
