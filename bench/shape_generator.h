// Generates Kel programs of one shape each, sized by a count, to watch how the cost of a
// compilation grows with its input: many `if` in one procedure, procedures calling the next one
// (declared forward) or the previous one, a `case` with many branches, many `goto` labels, and
// many includes of one small file.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kc32::bench {

enum class Shape { SequentialIfs, ForwardCalls, CaseBranches, GotoLabels, Includes, BackwardCalls };

struct ShapeInfo {
    Shape shape;
    std::string_view name;
    int largest;  // the largest count whose code still fits the image
};

// The shapes with the largest count each admits: beyond it the code image (65,504 bytes) is
// full. Every count at or below it compiles without a diagnostic.
inline constexpr std::array<ShapeInfo, 6> kShapes = {{
    {Shape::SequentialIfs, "ifs", 3454},
    {Shape::ForwardCalls, "forward_calls", 5954},
    {Shape::CaseBranches, "case_branches", 2056},
    {Shape::GotoLabels, "goto_labels", 1984},
    {Shape::Includes, "includes", 13099},
    {Shape::BackwardCalls, "backward_calls", 5954},
}};

// The file every line of the include shape includes, and its text.
inline constexpr std::string_view kIncludedName = "step.inc";
inline constexpr std::string_view kIncludedText = "  x = x + 1\n";

inline std::string generate_shape(Shape shape, int n) {
    std::string s;
    s.reserve(static_cast<std::size_t>(n) * 40 + 64);
    const auto num = [](int k) { return std::to_string(k); };
    switch (shape) {
        case Shape::SequentialIfs:
            s += "proc Main()\n  integer x\n  x = 0\n";
            for (int k = 1; k <= n; ++k) s += "  if x == " + num(1000 + k) + "\n    x = x + " + num(k) + "\n  endif\n";
            s += "end\n";
            break;
        case Shape::ForwardCalls:
            // Each procedure calls the one defined after it, so every call waits for its target.
            for (int k = 1; k <= n; ++k) s += "forward proc P" + num(k) + "(integer n)\n";
            for (int k = 1; k <= n; ++k) {
                s += "proc P" + num(k) + "(integer n)\n";
                if (k < n) s += "  P" + num(k + 1) + "(n + 1)\n";
                s += "end\n";
            }
            s += "proc Main()\n  P1(0)\nend\n";
            break;
        case Shape::BackwardCalls:
            // The control: each procedure calls the one defined before it.
            for (int k = 1; k <= n; ++k) {
                s += "proc P" + num(k) + "(integer n)\n";
                if (k > 1) s += "  P" + num(k - 1) + "(n + 1)\n";
                s += "end\n";
            }
            s += "proc Main()\n  P" + num(n) + "(0)\nend\n";
            break;
        case Shape::CaseBranches:
            s += "proc Main()\n  integer x\n  x = 0\n  case x\n";
            for (int k = 1; k <= n; ++k) s += "    when " + num(k) + "\n      x = 2\n";
            s += "  endcase\nend\n";
            break;
        case Shape::GotoLabels:
            // Every label is jumped to from before it and from after it.
            s += "proc Main()\n  integer x\n  x = 0\n";
            for (int k = 1; k <= n; ++k) {
                s += "  if x == 1\n    goto l" + num(k) + "\n  endif\n";
                s += "  x = x * " + num(1000 + k) + " + 1\n";
                s += "l" + num(k) + ":\n";
                s += "  if x == 2\n    goto l" + num(k) + "\n  endif\n";
            }
            s += "end\n";
            break;
        case Shape::Includes:
            s += "proc Main()\n  integer x\n  x = 0\n";
            for (int k = 1; k <= n; ++k) s += "#include \"" + std::string(kIncludedName) + "\"\n";
            s += "end\n";
            break;
    }
    return s;
}

}  // namespace kc32::bench
