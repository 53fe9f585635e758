// Generates a source of `assignments` key assignments. Most bind a two-key sequence under a
// Ctrl or Alt prefix to one command; they draw on a pool of 900 sequences, each always with
// the same command, so that a repeat is allowed and silent. Every twentieth assignment is an
// action of two statements on a sequence of its own (Shift F1 to Shift F12, then a letter), and
// every two hundredth is followed by a small key definition. The key tables stay within their
// 8,192 bytes up to about 6,000 assignments.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kc32::bench {

inline std::string generate_key_program(int assignments) {
    constexpr std::array<std::string_view, 3> kCommands = {"BegLine()", "EndLine()", "Undo()"};
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kPool = 900;   // 50 prefixes (Ctrl A..Z, Alt A..X) with 18 second keys each
    constexpr int kSeconds = 18;
    std::string s;
    s.reserve(static_cast<std::size_t>(assignments) * 40);
    s += "proc Both()\n  BegLine()\n  EndLine()\nend\n";
    int own = 0;
    for (int i = 0; i < assignments; ++i) {
        if (i % 20 == 19) {
            s += "<Shift F" + std::to_string(own / 26 % 12 + 1) + "><" + kLetters[static_cast<std::size_t>(own % 26)] +
                 "> BegLine()\n  Both()\n";
            ++own;
        } else {
            const int key = i % kPool;
            const int prefix = key / kSeconds;
            s += std::string(prefix < 26 ? "<Ctrl " : "<Alt ") + kLetters[static_cast<std::size_t>(prefix % 26)] + "><" +
                 kLetters[static_cast<std::size_t>(key % kSeconds)] + "> " +
                 std::string(kCommands[static_cast<std::size_t>(key % 3)]) + "\n";
        }
        if (i % 200 == 199) s += "keydef Set" + std::to_string(i) + "\n  <F1> Both()\nend\n";
    }
    return s;
}

}  // namespace kc32::bench
