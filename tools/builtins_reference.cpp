// builtins_reference: writes docs/builtins-reference.md, the users' reference of the built-in
// commands, from the catalogue. With --check FILE it compares FILE with what it would write
// instead, so a test fails when the document and the catalogue disagree.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "symbols/builtins.h"

namespace {

using kc32::BuiltinCommand;

// Both are flag bits in the same int as the passing mode, so they have to be tested and removed
// before the rest is read as a number: 0x8005 is mode 5 with an argument that may be empty, and
// 0x4014 is a temporary of 20 characters.
constexpr int kModeEmpty = 0x8000;   // the argument may be left empty
constexpr int kModeBuffer = 0x4000;  // a fresh temporary of the low byte's length is passed

// Matches the whole value, not single bits, so a combined type such as 0x5C12 needs its own case.
// A type with no case still gets a readable entry: 0x30 comes out as "type 0x30". The longest such
// text, with eight hex digits, takes 16 bytes with its zero and fits the buffer.
std::string type_name(int type) {
    switch (type) {
        case 0x12: return "integer";
        case 0x24: return "character";
        case 0x28: return "string";
        case 0xC12: return "integer variable";
        case 0xC28: return "string variable";
        case 0x42: return "procedure";
        case 0x100: return "register record";
        case 0x428: return "character set";
        case 0x800: return "variable";
        case 0x3000: return "key definition";
        case 0x4000: return "command map";
        case 0x5000: return "menu";
        case 0x5C12: return "menu or integer";
        case 0x6000: return "data";
        case 0x7000: return "help";
        default: {
            char buf[24];
            std::snprintf(buf, sizeof buf, "type 0x%X", static_cast<unsigned>(type));
            return buf;
        }
    }
}

// The empty flag becomes a suffix and is then cleared, because the switch compares the whole
// number: 0x8003 gives "word, may be empty", where an uncleared flag would end in the default
// case.
std::string passing_name(int mode) {
    std::string suffix = (mode & kModeEmpty) ? ", may be empty" : "";
    mode &= ~kModeEmpty;
    // Has to come before the switch, since the low byte is a length here and not a mode: 0x4050
    // gives "copy 80".
    if (mode & kModeBuffer) return "copy " + std::to_string(mode & 0xFF) + suffix;
    switch (mode) {
        case 1: return "accumulator" + suffix;
        case 2: return "byte" + suffix;
        case 3: return "word" + suffix;
        case 4: return "long" + suffix;
        case 5: return "strval" + suffix;
        case 7: return "value" + suffix;
        case 8: case 16: return "address" + suffix;
        case 11: return "strptr" + suffix;
        case 12: return "strref" + suffix;
        default: return "mode " + std::to_string(mode) + suffix;
    }
}

// A string result also shows its length from the catalogue entry; types without a case here fall
// back to the wording used for parameters.
std::string result_name(const BuiltinCommand& b) {
    switch (b.result) {
        case kc32::kTypeNone: return "none";
        case kc32::kTypeBool: return "truth value";
        case kc32::kTypeInteger: return "integer";
        case kc32::kTypeString: return "string (" + std::to_string(b.strlen) + ")";
        case kc32::kTypeChar: return "character";
        default: return type_name(b.result);
    }
}

// The parameter list, each as its type and passing; the optional ones in brackets.
std::string parameters(const BuiltinCommand& b) {
    // The form field also carries FORM_COUNTED, which reference() tests on its own, so only the
    // masked part is compared.
    const int form = b.form & kc32::FORM_MASK;
    if (form == kc32::FORM_ITEM_LIST) return "items, any number";
    // A range test: it relies on the numeric order of the forms, and one given a value between
    // these two would be listed as a configuration variable too.
    if (form >= kc32::FORM_QUERY && form <= kc32::FORM_TOGGLE_INT) return "configuration variable";
    const int n = kc32::param_count(b.params);
    if (n == 0) return "-";
    std::string out;
    // Parameters are numbered from 1; element 0 of params is not read here.
    for (int i = 1; i <= n; ++i) {
        std::string one = type_name(b.params[i].type) + " " + passing_name(b.params[i].mode);
        // Optional parameters are the last ones: with n = 3 and optional = 1, only i = 3 passes
        // the test and gets brackets.
        if (i > n - b.optional) one = "[" + one + "]";
        out += (i > 1 ? ", " : "") + one;
    }
    return out;
}

// Returns the page as one string, so that main can print it or compare it whole.
std::string reference() {
    std::ostringstream out;
    out << "# Built-in commands: reference\n\n"
           "Every built-in command a Kel program can call by name, in the catalogue's order (by\n"
           "name, without regard to case). This page is generated from the catalogue by\n"
           "`tools/builtins_reference.cpp`; a test fails when the two disagree. To bring it up to\n"
           "date:\n\n"
           "    cmake --build --preset debug --target kc32_builtins_reference\n"
           "    build/debug/tools/kc32_builtins_reference > docs/builtins-reference.md\n\n"
           "Built-ins that exist only in system sources (\".si\") are not listed. A name followed by\n"
           "\"with arguments\" is the same command called with an argument list; without one it\n"
           "takes none.\n\n"
           "- Parameters: in order, each as its type and how it is passed; optional ones (which may\n"
           "  be left out at the end) in brackets.\n"
           "  `word` and `long`: an integer as 16 or 32 bits, or for a variable its address;\n"
           "  `value`: pushed by value, or for a variable its address; `address`: the address of the\n"
           "  string or variable; `strval`: a copy of the text; `copy N`: a fresh temporary of N\n"
           "  characters that the command may fill; `strref`: the address and maximum length of a\n"
           "  string variable the command fills in; `strptr`: a pointer to the characters; `byte`:\n"
           "  one byte; `accumulator`: in the accumulator; `may be empty`: the argument may be left\n"
           "  empty between commas.\n"
           "- Result: `none`, `truth value` (0 or 1), `integer`, `string (N)` with the length of the\n"
           "  string that receives it, or `character`.\n"
           "- Counted: `yes` for the commands that take a repeat count.\n\n"
           "| name | parameters | result | counted |\n"
           "|---|---|---|---|\n";
    // Retired names are gathered apart during the same pass, because a list item written between
    // the rows would break the table.
    std::ostringstream retired;
    for (const BuiltinCommand& b : kc32::builtin_catalogue()) {
        // Tested before the hint, so an internal command appears in neither list, even if it has
        // one.
        if (b.internal) continue;
        std::string_view name = b.name;
        // A null hint means a supported command; an empty one still marks the name as retired, but
        // is listed without advice.
        if (b.hint) {
            retired << "- `" << name << "`" << (*b.hint ? std::string(": ") + b.hint : "") << "\n";
            continue;
        }
        std::string shown = "`" + std::string(name) + "`";
        // The catalogue marks the variant called with arguments by a final plus sign, which is
        // dropped here: "NAME+" is shown as `NAME` with arguments.
        if (name.ends_with('+')) shown = "`" + std::string(name.substr(0, name.size() - 1)) + "` with arguments";
        out << "| " << shown << " | " << parameters(b) << " | " << result_name(b) << " | "
            << ((b.form & kc32::FORM_COUNTED) ? "yes" : "no") << " |\n";
    }
    out << "\n## No longer supported\n\n"
           "These names are still recognised; calling one is error 227, whose message ends with the\n"
           "advice shown.\n\n"
        << retired.str();
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string text = reference();
    if (argc == 1) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--check") {
        // Binary mode keeps the comparison byte for byte, so a file with different line endings
        // counts as a mismatch.
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream have;
        have << in.rdbuf();
        // A file that cannot be opened leaves the stream failed and is reported like a mismatch,
        // with status 1; status 2 is kept for wrong usage.
        if (in && have.str() == text) return 0;
        std::fprintf(stderr,
                     "%s does not match the built-in catalogue: regenerate it with\n"
                     "  kc32_builtins_reference > docs/builtins-reference.md\n",
                     argv[2]);
        return 1;
    }
    std::fputs("usage: kc32_builtins_reference [--check FILE]\n", stderr);
    return 2;
}
