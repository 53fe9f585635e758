/*
 * Turns a code image into listing text, one line per instruction, and only reads the image.
 * disassemble walks from offset 0 and advances by the length disassemble_one returns, so each
 * decoded length decides where the next decoding starts. disassemble_one tells built-in calls from
 * core instructions by the first byte, formats the operand by its kind and passes the parts to
 * put_line. Names of built-in calls come from the callback in the options; catalogue_builtin_name
 * has the matching signature and answers from a table built at its first call.
 */
#include "codegen/disassemble.h"

#include <array>
#include <cstdio>

#include "codegen/instructions.h"
#include "symbols/builtins.h"

namespace kc32 {

namespace {

// Five bytes take 14 characters with their spaces, so an opcode with a four-byte operand still
// fits.
constexpr std::size_t kBytesField = 15;
constexpr std::size_t kMnemonicField = 12;

std::string hex_byte(std::uint8_t b) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

std::string hex_address(long value) {
    char buf[16];
    // The mask keeps the text at four digits: a target of -2 shows as FFFE and 0x10004 as 0004.
    std::snprintf(buf, sizeof buf, "%04lX", value & 0xFFFFL);
    return buf;
}

// Assembles one listing line from its parts.
void put_line(std::string& out, int address, std::span<const std::uint8_t> bytes, std::string_view mnemonic,
              std::string_view operands) {
    std::string line = hex_address(address) + "  ";
    std::string field;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) field += ' ';
        field += hex_byte(bytes[i]);
    }
    // Only a short field is resized; resizing a longer one would cut bytes off.
    if (field.size() < kBytesField) field.resize(kBytesField, ' ');
    line += field;
    line += ' ';
    line += mnemonic;
    if (!operands.empty()) {
        // A mnemonic that fills or exceeds its field still gets one space before the operands.
        // Without operands nothing is padded, so the line has no trailing blanks.
        if (mnemonic.size() < kMnemonicField) line.append(kMnemonicField - mnemonic.size(), ' ');
        else line += ' ';
        line += operands;
    }
    line += '\n';
    out += line;
}

// Everything outside printable ASCII is escaped, so a literal cannot break its line: the bytes 41
// 22 0A become "A\"\x0A".
std::string quoted(std::span<const std::uint8_t> text) {
    std::string q = "\"";
    for (std::uint8_t ch : text) {
        if (ch == '"' || ch == '\\') {
            q += '\\';
            q += static_cast<char>(ch);
        } else if (ch >= 0x20 && ch < 0x7F) {
            q += static_cast<char>(ch);
        } else {
            q += "\\x" + hex_byte(ch);
        }
    }
    return q + "\"";
}

// Builds the value from the highest byte down, then sign-extends it from its width: FE FF with
// size 2 gives 0xFFFE and so -2. The caller must have checked that `size` bytes exist at `at`; one
// that wants an unsigned word masks the result.
std::int32_t read_le(std::span<const std::uint8_t> b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    if (size == 1) return static_cast<std::int8_t>(v);
    if (size == 2) return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

// Sets `mnemonic` and returns the operand text, which is empty when a name was found. The number
// has at least two digits but may have more: 300 gives "0x12C".
std::string builtin_text(int number, const DisassemblyOptions& o, std::string& mnemonic) {
    if (o.builtin_name != nullptr) {
        std::string_view name = o.builtin_name(number);
        if (!name.empty()) {
            mnemonic = name;
            return {};
        }
    }
    mnemonic = "BUILTIN";
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", number);
    return buf;
}

// Numbers a call can encode: one byte below the core instructions, or prefix and low byte.
constexpr int kBuiltinNumbers = (kLastBuiltinPrefix - kBuiltinPrefixBias + 1) * 256;

using BuiltinNameIndex = std::array<std::string_view, kBuiltinNumbers>;

// One pass fills two tables: `ordinary` with the preferred names and `any` with the first name of
// each number whatever its form. The entries are views, so the catalogue's text must outlive the
// index.
BuiltinNameIndex make_builtin_name_index() {
    BuiltinNameIndex ordinary{}, any{};
    for (const BuiltinCommand& b : builtin_catalogue()) {
        // Numbers outside the encodable range, negative ones included, would index past the
        // arrays.
        if (b.opcode < 0 || b.opcode >= kBuiltinNumbers) continue;
        auto n = static_cast<std::size_t>(b.opcode);
        std::string_view name = b.name;
        if (!name.empty() && name.back() == '+') name.remove_suffix(1);
        int form = b.form & FORM_MASK;
        // Testing for an empty slot makes the first matching record win over later ones with the
        // same number.
        if (ordinary[n].empty() && b.hint == nullptr && (form == FORM_ORDINARY || form == FORM_NO_ARGS))
            ordinary[n] = name;
        if (any[n].empty()) any[n] = name;
    }
    // Numbers without an ordinary record fall back to their first record; those with no record
    // stay empty.
    for (std::size_t n = 0; n < ordinary.size(); ++n)
        if (ordinary[n].empty()) ordinary[n] = any[n];
    return ordinary;
}

}  // namespace

std::string_view catalogue_builtin_name(int number) {
    // Built once, at the first call; later calls only index it.
    static const BuiltinNameIndex index = make_builtin_name_index();
    if (number < 0 || number >= kBuiltinNumbers) return {};
    return index[static_cast<std::size_t>(number)];
}

// The result is 0 only for an offset outside the image. Every other path consumes at least one
// byte, which the loop in disassemble relies on to end.
int disassemble_one(std::span<const std::uint8_t> image, int offset, const DisassemblyOptions& o, std::string& out) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= image.size()) return 0;
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t left = image.size() - at;
    const int address = o.base + offset;
    const std::uint8_t op = image[at];
    // Clamped to what is left, because a subspan reaching past the image is undefined behaviour.
    auto bytes = [&](std::size_t n) { return image.subspan(at, n < left ? n : left); };

    // Built-in calls: one byte below the core instructions, or a prefix and the low byte.
    if (op < kFirstCoreOpcode) {
        std::string mnemonic;
        std::string operands = builtin_text(op, o, mnemonic);
        put_line(out, address, bytes(1), mnemonic, operands);
        return 1;
    }
    if (op >= kFirstBuiltinPrefix && op <= kLastBuiltinPrefix) {
        if (left < 2) {
            put_line(out, address, bytes(1), "BUILTIN", "<truncated>");
            return 1;
        }
        std::string mnemonic;
        // Reverses the split made by emit_builtin: a prefix of kBuiltinPrefixBias + 1 followed by
        // 2C is 1 * 256 + 44 = 300.
        std::string operands = builtin_text((op - kBuiltinPrefixBias) * 256 + image[at + 1], o, mnemonic);
        put_line(out, address, bytes(2), mnemonic, operands);
        return 2;
    }

    const Instruction* ins = find_instruction(op);
    if (ins == nullptr) {
        // An unknown byte counts as one byte long, so decoding resumes at the very next byte.
        put_line(out, address, bytes(1), ".byte", "0x" + hex_byte(op));
        return 1;
    }
    // The opcode and its fixed operand; the text of a string literal comes on top of this.
    const std::size_t size = 1 + static_cast<std::size_t>(operand_size(ins->operands));
    if (left < size) {
        put_line(out, address, bytes(left), ins->name, "<truncated>");
        return static_cast<int>(left);
    }

    std::string operands;
    const std::size_t field = at + 1;
    switch (ins->operands) {
        case Operands::None: break;
        case Operands::S8:
        case Operands::S16:
        // size - 1 is the operand width, so one statement serves all three signed forms.
        case Operands::S32: operands = std::to_string(read_le(image, field, static_cast<int>(size - 1))); break;
        case Operands::U8: operands = std::to_string(image[field]); break;
        // read_le sign-extends, so the mask is what turns FF FF into 65535 instead of -1.
        case Operands::U16: operands = std::to_string(read_le(image, field, 2) & 0xFFFF); break;
        case Operands::Addr8: operands = hex_address(image[field]); break;
        case Operands::Addr16: operands = hex_address(read_le(image, field, 2)); break;
        case Operands::S16U8:
            operands = std::to_string(read_le(image, field, 2)) + ", " + std::to_string(image[field + 2]);
            break;
        case Operands::Disp8:
        case Operands::Disp16: {
            // A displacement counts from its own field, not from the next instruction. With base 0
            // and the opcode at 0x10 the field is at 0x11, so a byte of 05 leads to 0016 and FF
            // leads back to 0010.
            long target = static_cast<long>(o.base) + static_cast<long>(field) +
                          read_le(image, field, static_cast<int>(size - 1));
            operands = "-> " + hex_address(target);
            break;
        }
        case Operands::String: {
            auto length = static_cast<std::size_t>(read_le(image, field, 2) & 0xFFFF);
            // The size check above ensures left >= size, so this unsigned subtraction cannot wrap.
            if (left - size < length) {
                put_line(out, address, bytes(size), ins->name, "<truncated>");
                return static_cast<int>(left);
            }
            put_line(out, address, bytes(size), ins->name, quoted(image.subspan(at + size, length)));
            // The text counts in the length although its bytes are not listed; otherwise it would
            // be decoded as instructions.
            return static_cast<int>(size + length);
        }
    }
    put_line(out, address, bytes(size), ins->name, operands);
    return static_cast<int>(size);
}

std::string disassemble(std::span<const std::uint8_t> image, const DisassemblyOptions& options) {
    std::string out;
    for (std::size_t offset = 0; offset < image.size();)
        offset += static_cast<std::size_t>(disassemble_one(image, static_cast<int>(offset), options, out));
    return out;
}

}  // namespace kc32
