// The code buffer: the byte image of a compiled macro (code and global data), and the raw
// emit operations every code generator writes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <span>

namespace kc32 {

struct Compilation;

// Code storage comes from calloc: a large fresh block is then zero without being written,
// and its pages are only touched as code fills them.
struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using ByteStorage = std::unique_ptr<std::uint8_t[], FreeBytes>;

struct CodeBuffer {
    ByteStorage storage;  // capacity bytes
    std::int32_t capacity = 0;
    std::int32_t position = 0;           // bytes emitted; image address of the next byte
    std::int32_t last_instruction = -1;  // opcode position of the newest instruction, or -1
};

// Capacity asked for at start-up.
inline constexpr int kCodeBufferRequest = 65504;

// Returns `size` zeroed bytes, or null when the memory is not there.
using ByteAllocator = ByteStorage (*)(std::size_t size);
ByteStorage allocate_zeroed(std::size_t size);

// Gives c.code its storage: the request is halved until an allocation succeeds; a request
// halved to 16 bytes or less is "Out of Memory". Position 0, no last instruction.
void allocate_code_buffer(Compilation& c, int request = kCodeBufferRequest,
                          ByteAllocator allocate = allocate_zeroed);

// Puts a fresh empty buffer of `capacity` bytes in place of c.code and returns the one it
// replaced; restore_code_buffer puts that one back and returns the buffer used meanwhile.
CodeBuffer install_code_buffer(Compilation& c, int capacity, ByteAllocator allocate = allocate_zeroed);
CodeBuffer restore_code_buffer(Compilation& c, CodeBuffer saved);

// The bytes emitted so far.
std::span<const std::uint8_t> code_image(const CodeBuffer& b);

// Raw emission (emit_byte, emit_word, emit_opcode and the peephole hooks on the newest
// instruction) is inline in codegen/code_emission.h, which needs the Compilation record.
void emit_long(Compilation& c, std::int32_t value);
void emit_bytes(Compilation& c, int length, const void* data);  // null data writes nothing

// The hooks on the buffer itself, for the expression code that asks after every operand:
// the opcode of the newest instruction, or -1.
inline int last_opcode(const CodeBuffer& b) {
    if (b.last_instruction < 0 || b.last_instruction >= b.position) return -1;
    return b.storage[static_cast<std::size_t>(b.last_instruction)];
}
// True when `size` more bytes fit. The capacity is 0 while there is no storage, and the
// position is never negative, so one comparison decides.
inline bool has_room(const CodeBuffer& b, int size) { return b.position <= b.capacity - size; }
// The write that does not fit: "Macro too long", which ends the run.
[[gnu::cold, gnu::noinline]] void report_no_room(Compilation& c);
// set_position's cases that are reported: a negative position or one beyond the capacity.
[[gnu::cold, gnu::noinline]] void report_bad_position(Compilation& c, int position);

// Removes `count` emitted bytes at `at`, moving the later ones down; the last-instruction
// mark is cleared. Recorded positions behind `at` are the caller's to move.
void remove_code(Compilation& c, int at, int count);

// Patching bytes already emitted (positions below the current position); code_byte_at,
// which reads one, is in codegen/code_emission.h.
void patch_byte(Compilation& c, int position, int value);
void patch_word(Compilation& c, int position, int value);

}  // namespace kc32
