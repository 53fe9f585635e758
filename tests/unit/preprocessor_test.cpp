#include "codegen/preprocessor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kc32 {
namespace {

// Directive names are found in any case, and only whole: a prefix, an extension, a shorter
// name padded with a zero byte, or an 8-bit byte names no directive.
TEST(FindDirective, NamesInAnyCaseAndNothingElse) {
    struct Case {
        std::string_view name;
        int expected;
    };
    const Case cases[] = {
        {"include", kDirInclude},
        {"INCLUDE", kDirInclude},
        {"InClUdE", kDirInclude},
        {"define", kDirDefine},
        {"ifdef", kDirIfdef},
        {"IFNDEF", kDirIfndef},
        {"ifexist", kDirIfexist},
        {"ifnexist", kDirIfnexist},
        {"If", kDirIf},
        {"else", kDirElse},
        {"endif", kDirEndif},
        {"error", kDirError},
        {"warning", kDirWarning},
        {"warn", kDirWarn},
        {"message", kDirMessage},
        {"", -1},
        {"i", -1},
        {"includ", -1},     // a prefix
        {"includes", -1},   // an extension
        {"ifnexists", -1},  // longer than any directive
        {"warnings", -1},
        {"\xC9\xC6", -1},  // "IF" with bit 7 set: 8-bit bytes have no case
        {"\xE9" "f", -1},
        {"if ", -1},
        {std::string_view("if\0", 3), -1},
    };
    for (const Case& k : cases) EXPECT_EQ(find_directive(k.name), k.expected) << '"' << k.name << '"';
}

}  // namespace
}  // namespace kc32
