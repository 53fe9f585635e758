// kcdump: decodes packed text lines. Image addresses are shown as four hexadecimal digits,
// like the lines of the disassembly; texts between double quotes.
#include "kcdump_help.h"
#include "kcdump_text.h"

#include <cstdio>

#include "ui/text_packing.h"

namespace {

using kcdump::hex;
using kcdump::quoted;

// Ten fixed bytes come before the title's length byte: flags at 1, height at 3, width at 4, x at 6
// and y at 8, with bytes 0 and 5 reserved.
constexpr std::size_t kHelpHeaderSize = 10;

// The part of the image from `address` on, or false when `address` lies outside it.
bool image_from(std::span<const std::uint8_t> image, long address, std::span<const std::uint8_t>& rest) {
    // The sign is tested first because a negative address would turn into a huge size. An address
    // equal to the image size passes and gives an empty rest.
    if (address < 0 || static_cast<std::size_t>(address) > image.size()) return false;
    rest = image.subspan(static_cast<std::size_t>(address));
    return true;
}

// Low byte first. The caller must already know that both bytes are there.
unsigned u16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

}  // namespace

std::size_t print_packed_lines(std::span<const std::uint8_t> bytes, long offset, const std::string& where,
                               std::vector<std::string>& problems) {
    std::vector<std::string> lines;
    std::size_t used = 0;
    std::string problem;
    // Nothing is printed unless the lines unpack; a failure leaves one problem and a return of 0.
    // The offset is used only for the heading, since `bytes` already starts at the lines.
    if (!kc32::unpack_text_lines(bytes, lines, used, problem)) {
        problems.push_back(where + ": " + problem);
        return 0;
    }
    std::printf("  packed lines at %s: %zu lines in %zu bytes\n", hex(static_cast<unsigned long>(offset), 4).c_str(),
                lines.size(), used);
    for (std::size_t i = 0; i < lines.size(); ++i)
        std::printf("  line %zu: %s\n", i + 1, quoted(lines[i]).c_str());
    return used;
}

void print_help_section(std::span<const std::uint8_t> image, long address, std::vector<std::string>& problems) {
    const std::string where = "help section at " + hex(static_cast<unsigned long>(address), 4);
    std::span<const std::uint8_t> rest;
    // The order of these tests matters: the title's length byte is read only once 11 bytes are
    // known to exist. A title of 5 bytes then needs 16 bytes in all.
    if (!image_from(image, address, rest) || rest.size() < kHelpHeaderSize + 1 ||
        rest.size() < kHelpHeaderSize + 1 + rest[kHelpHeaderSize]) {
        problems.push_back(where + ": its header runs past the image");
        return;
    }
    const std::size_t title_length = rest[kHelpHeaderSize];
    const auto title = rest.subspan(kHelpHeaderSize + 1, title_length);
    std::string zeros;
    // Nonzero reserved bytes are only remarked on in the output; decoding goes on.
    if (rest[0] != 0 || rest[5] != 0) zeros = " (reserved bytes not zero)";
    std::printf("help %s: flags 0x%s, height %u, width %u, x %u, y %u, title %s%s\n",
                hex(static_cast<unsigned long>(address), 4).c_str(), hex(u16(rest, 1), 4).c_str(), rest[3], rest[4],
                u16(rest, 6), u16(rest, 8), quoted(title).c_str(), zeros.c_str());
    // The lines follow the title directly, so with a 5-byte title they start 16 bytes after the
    // section's address.
    const std::size_t text = kHelpHeaderSize + 1 + title_length;
    print_packed_lines(rest.subspan(text), address + static_cast<long>(text), where, problems);
}

void print_data_section(std::span<const std::uint8_t> image, long address, std::vector<std::string>& problems) {
    const std::string where = "data section at " + hex(static_cast<unsigned long>(address), 4);
    std::span<const std::uint8_t> rest;
    // An address exactly at the image's end is let through, and the unpacker then gets an empty
    // span.
    if (!image_from(image, address, rest)) {
        problems.push_back(where + ": outside the image");
        return;
    }
    std::printf("data %s:\n", hex(static_cast<unsigned long>(address), 4).c_str());
    print_packed_lines(rest, address, where, problems);
}
