#include "codegen/set_constants.h"

#include <string>

#include "codegen/code_buffer.h"
#include "codegen/emit.h"
#include "codegen/expressions.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "frontend/lexer.h"
#include "frontend/numbers.h"
#include "platform/ascii_case.h"
#include "symbols/symbols.h"

namespace kc32 {

namespace {

// The escape letters by position: 1 to 3 are the numeric escapes \d, \x and \o; a letter at
// position p from 8 on stands for the code p - 1 (\a is 7 ... \r is 13).
constexpr std::string_view kEscapeLetters = "dxoxxxxabtnvfr";

struct NumericEscape {
    int radix;
    int digits;  // exactly this many characters follow the letter
};
constexpr std::array<NumericEscape, 3> kNumericEscapes = {{{10, 3}, {16, 2}, {8, 3}}};

// The built-in that converts a character-set text at run time.
constexpr int kBuiltinChrSet = 854;


void change_bits(SetBytes& set, int first, int last, bool clear) {
    for (int code = first; code <= last; ++code) {
        auto& byte = set[static_cast<std::size_t>(code) / 8];
        const auto bit = static_cast<std::uint8_t>(1u << (code % 8));
        byte = clear ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
    }
}

}  // namespace

int next_set_char(std::string_view text, std::size_t& cursor) {
    const auto ch = static_cast<unsigned char>(text[cursor++]);
    if (ch != '\\') return ch;
    if (cursor >= text.size()) return -1;  // a backslash at the end
    const char letter = text[cursor++];
    const std::size_t position = kEscapeLetters.find(ascii_lower(letter));
    if (position == std::string_view::npos) return static_cast<unsigned char>(letter);
    if (position >= 7) return static_cast<int>(position);  // 1-based position minus 1
    const NumericEscape e = kNumericEscapes[position];
    const ConvertedNumber n = convert_number(e.radix, text.substr(cursor), e.digits);
    cursor += static_cast<std::size_t>(n.used);
    if (n.used != e.digits) return -1;
    return static_cast<std::int16_t>(n.value);
}

bool build_chr_set(std::string_view text, SetBytes& set) {
    std::size_t cursor = 0;
    bool clear = false;
    if (!text.empty() && text.front() == '~') {
        set.fill(0xFF);
        clear = true;
        ++cursor;
    }
    while (cursor < text.size()) {
        const int first = next_set_char(text, cursor);
        int last = first;
        // A dash at the end of the text is a plain character.
        if (cursor + 1 < text.size() && text[cursor] == '-') {
            ++cursor;
            last = next_set_char(text, cursor);
        }
        if (first < 0 || last < first || last > 255) return false;
        change_bits(set, first, last, clear);
    }
    return true;
}

bool build_tab_set(std::string_view text, SetBytes& set) {
    std::size_t cursor = 0;
    while (cursor < text.size()) {
        if (text[cursor] == ' ') {
            ++cursor;
            continue;
        }
        const ConvertedNumber n = convert_number(10, text.substr(cursor));
        const auto column = static_cast<std::int16_t>(n.value);
        if (column < 1 || column > 255) return false;
        change_bits(set, column, column, false);
        cursor += static_cast<std::size_t>(n.used);
    }
    return true;
}

void compile_set_constant(Compilation& c, int form, ExprDesc& d) {
    next_token(c);
    expect_lparen(c);
    const SourcePos at = current_pos(c);
    const int position = c.code.position;
    ExprDesc operand;
    compile_string_expression(c, operand);
    d.type = kTypeString;
    d.truth = 0;
    d.value = 0;
    d.size = static_cast<int>(kSetBytes);
    if (operand.constant) {
        // The text is converted here: its literal gives way to that of the set.
        const std::string text = operand.text.substr(0, static_cast<std::size_t>(operand.size));
        free_expr(operand);
        set_position(c, position);
        SetBytes set{};
        const bool valid = text.size() <= kMaxSetText &&
                           (form == kSetTab ? build_tab_set(text, set) : build_chr_set(text, set));
        if (!valid) report_msg_at(c, at, form == kSetTab ? Msg::InvalidTabSet : Msg::InvalidCharacterSet);
        expect_rparen(c);
        d.constant = 1;
        d.text.assign(reinterpret_cast<const char*>(set.data()), set.size());
        emit_string_literal(c, d.size, set.data());
        return;
    }
    if (form == kSetTab) report_msg_at(c, at, Msg::ConstantStringRequired);
    // ChrSet(text) into a 32-character temporary: the temporary's address goes below the text.
    emit_push(c);
    reserve_string_temp(c, d.size);
    emit_opcode(c, SWAP);
    emit_opcode(c, PUSHSTRVAL);
    emit_builtin(c, kBuiltinChrSet);
    expect_rparen(c);
    d.constant = 0;
    d.text.clear();
}

}  // namespace kc32
