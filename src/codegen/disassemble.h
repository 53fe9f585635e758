// The listing of a code image: one line per instruction with its address, its bytes, its
// mnemonic and operands, and where a jump goes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kc32 {

// The catalogue name of built-in command `number`, or an empty view when there is none.
using BuiltinNameFn = std::string_view (*)(int number);

// The catalogue's name for built-in command `number`: the first record in name order that
// calls it as an ordinary command (a with-arguments variant shows without its "+"), else the
// first record of that number, else empty.
std::string_view catalogue_builtin_name(int number);

struct DisassemblyOptions {
    int base = 0;                          // image address of the first byte
    BuiltinNameFn builtin_name = nullptr;  // without it a call shows as "BUILTIN 0xNN"
};

// Lists the instruction at `offset` of `image` as one line appended to `out` and returns its
// length in bytes. Line layout: the address as four hexadecimal digits, two spaces, the
// instruction's bytes (a string literal's text not included) in a 15-character field, a space,
// the mnemonic in a 12-character field, and the operands:
//   signed literals and frame offsets in decimal, sizes, lengths and indices in decimal,
//   image addresses as four hexadecimal digits, a jump as "-> " and its target address,
//   a string literal's text between double quotes with \" \\ and \xNN escapes.
// A byte that starts no instruction is ".byte 0xNN"; an instruction cut off by the end of
// the image shows the bytes that are there and "<truncated>". An offset outside the image
// lists nothing and gives 0.
int disassemble_one(std::span<const std::uint8_t> image, int offset, const DisassemblyOptions& options,
                    std::string& out);

// Lists every instruction of `image`.
std::string disassemble(std::span<const std::uint8_t> image, const DisassemblyOptions& options = {});

}  // namespace kc32
