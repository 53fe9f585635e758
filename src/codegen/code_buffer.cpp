#include "codegen/code_buffer.h"

#include <cstring>
#include <new>
#include <utility>

#include "compilation.h"
#include "diagnostics/report.h"

namespace kc32 {

namespace {

// A request halved down to this size or below is given up.
constexpr int kSmallestRequest = 16;

// A position outside the emitted image can only come from a fault of the compiler itself.
bool inside_image(Compilation& c, int position, int size) {
    if (position >= 0 && position <= c.code.position - size) return true;
    report_internal(c, message_entry(Msg::FixupError).text);
    return false;
}

}  // namespace

void report_no_room(Compilation& c) { report_code_too_long(c); }

void report_bad_position(Compilation& c, int position) {
    if (position < 0)
        report_internal(c, message_entry(Msg::FixupError).text);
    else
        report_code_too_long(c);
}

ByteStorage allocate_zeroed(std::size_t size) {
    return ByteStorage(static_cast<std::uint8_t*>(std::calloc(size, 1)));
}

void allocate_code_buffer(Compilation& c, int request, ByteAllocator allocate) {
    ByteStorage storage = allocate(static_cast<std::size_t>(request));
    while (!storage) {
        request /= 2;
        // From 65504 the halving runs 32752, 16376 and so on down to 31; the next half, 15, is
        // given up without being tried. c.code is left as it was in that case.
        if (request <= kSmallestRequest) {
            report_out_of_memory(c);
            return;  // only reached when fatal errors do not end the run
        }
        storage = allocate(static_cast<std::size_t>(request));
    }
    c.code = CodeBuffer{std::move(storage), request, 0, -1};
}

CodeBuffer install_code_buffer(Compilation& c, int capacity, ByteAllocator allocate) {
    CodeBuffer fresh;
    fresh.storage = allocate(static_cast<std::size_t>(capacity));
    if (fresh.storage)
        fresh.capacity = capacity;
    else
        report_out_of_memory(c);
    // The swap happens even when the allocation failed: the new buffer then has null storage, so
    // room_for refuses its writes, and the caller still holds the old buffer to restore.
    return std::exchange(c.code, std::move(fresh));
}

CodeBuffer restore_code_buffer(Compilation& c, CodeBuffer saved) { return std::exchange(c.code, std::move(saved)); }

std::span<const std::uint8_t> code_image(const CodeBuffer& b) {
    if (!b.storage) return {};
    return {b.storage.get(), static_cast<std::size_t>(b.position)};
}

void emit_long(Compilation& c, std::int32_t value) {
    if (!has_room(c.code, 4)) {
        report_no_room(c);
        return;
    }
    const auto u = static_cast<std::uint32_t>(value);
    std::uint8_t* p = emission_detail::claim(c.code, 4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void emit_bytes(Compilation& c, int length, const void* data) {
    if (data == nullptr || length <= 0) return;
    if (!has_room(c.code, length)) {
        report_no_room(c);
        return;
    }
    std::memcpy(c.code.storage.get() + c.code.position, data, static_cast<std::size_t>(length));
    c.code.position += length;
}

void remove_code(Compilation& c, int at, int count) {
    // A negative count is turned into a size larger than the image, so inside_image rejects it for
    // whatever position is given.
    if (count == 0 || !inside_image(c, at, count < 0 ? c.code.position + 1 : count)) return;
    std::uint8_t* base = c.code.storage.get();
    // The ranges may overlap, hence memmove. With position 10, at 4 and count 2, the four bytes
    // from 6 move to 4 and position becomes 8.
    std::memmove(base + at, base + at + count, static_cast<std::size_t>(c.code.position - at - count));
    c.code.position -= count;
    c.code.last_instruction = -1;
}

void patch_byte(Compilation& c, int position, int value) {
    if (!inside_image(c, position, 1)) return;
    c.code.storage[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(value);
}

void patch_word(Compilation& c, int position, int value) {
    if (!inside_image(c, position, 2)) return;
    c.code.storage[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(value);
    c.code.storage[static_cast<std::size_t>(position) + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace kc32
