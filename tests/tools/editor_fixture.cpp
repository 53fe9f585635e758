// Writes a stand-in for the editor's executable, for the burn-in tests: filler bytes with one
// configuration area (signature, version, factory defaults) at a known offset, optionally with
// an interface already burned in after it.
//
//   kc32_editor_fixture OUT [--before N] [--after N] [--version N] [--base N]
//                           [--interface N] [--cut N] [--no-area]
//
// --before, --after  filler bytes before and after the area (100 and 50)
// --version          the area's version (the compiler's by default)
// --base             the base size recorded in the area (0, as before any burn-in)
// --interface        append N bytes of an earlier interface ('I' bytes), recording the base
//                    size before it and N as the interface length
// --cut              keep only the first N bytes of the file
// --no-area          filler only
// Filler byte i is i % 251: it never holds 0xFF, so it holds no signature.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/config_area.h"

namespace {

bool number(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 0);
    return end && *end == '\0' && out >= 0;
}

void filler(std::vector<std::uint8_t>& out, long long count) {
    for (long long i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(out.size() % 251));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: kc32_editor_fixture OUT [--before N] [--after N] [--version N] [--base N] "
                   "[--interface N] [--cut N] [--no-area]\n",
                   stderr);
        return 2;
    }
    long long before = 100, after = 50, version = -1, base = -1, interface = 0, cut = -1;
    bool area_wanted = true;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-area") {
            area_wanted = false;
            continue;
        }
        long long* target = arg == "--before"      ? &before
                            : arg == "--after"     ? &after
                            : arg == "--version"   ? &version
                            : arg == "--base"      ? &base
                            : arg == "--interface" ? &interface
                            : arg == "--cut"       ? &cut
                                                   : nullptr;
        if (!target || i + 1 >= argc || !number(argv[i + 1], *target)) {
            std::fprintf(stderr, "kc32_editor_fixture: bad argument '%s'\n", argv[i]);
            return 2;
        }
        ++i;
    }

    std::vector<std::uint8_t> out;
    filler(out, before);
    if (area_wanted) {
        kc32::AreaBytes area = kc32::factory_area();
        if (version >= 0) kc32::put_area_u16(area, kc32::kAreaVersionAt, static_cast<int>(version));
        const long long executable = before + static_cast<long long>(area.size()) + after;
        if (interface > 0) {
            kc32::put_area_u32(area, kc32::kAreaBaseSizeAt, static_cast<std::uint32_t>(executable));
            kc32::put_area_u32(area, kc32::kAreaInterfaceLengthAt, static_cast<std::uint32_t>(interface));
        }
        if (base >= 0) kc32::put_area_u32(area, kc32::kAreaBaseSizeAt, static_cast<std::uint32_t>(base));
        out.insert(out.end(), area.begin(), area.end());
    }
    filler(out, after);
    out.insert(out.end(), static_cast<std::size_t>(interface), 'I');
    if (cut >= 0 && static_cast<std::size_t>(cut) < out.size()) out.resize(static_cast<std::size_t>(cut));

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "kc32_editor_fixture: cannot write '%s'\n", argv[1]);
        return 2;
    }
    return 0;
}
