// Burn-in and separate interface files: with -b the compiled user interface goes into the
// editor's executable (its configuration area updated, the interface appended); with -s, or
// when that fails and the user agrees, into "yavui.dat" and "yavcfg.dat" beside it. A file that
// exists is never changed in place: a complete work file in its directory replaces it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kc32 {

struct Compilation;

// The compiled interface as the output step hands it over: the tables section, the publics
// list and the code image, which follow each other without padding.
struct InterfaceParts {
    std::span<const std::uint8_t> tables;
    std::span<const std::uint8_t> publics;
    std::span<const std::uint8_t> code;
};

// The pseudo-random sequence the work-file names come from, seeded once per run.
struct WorkNames {
    std::uint32_t state = 0;
    bool seeded = false;
};

// The interface size S: 0 when there are no key tables, no public entry and no code (nothing
// but the publics head); otherwise tables + publics + code.
std::uint32_t interface_size(const InterfaceParts& parts);

// The entry point: burns the interface in (-b) or writes the separate files (-s, or after a
// failed burn-in when the user agrees). False, after error 228, when neither was done.
bool write_interface(Compilation& c, const InterfaceParts& parts);

// The source name stored with an interface. An unattended installation (-q with -!) stores it
// in the sibling directory "ui" when its last directory begins with an upper-case letter.
std::string interface_source_name(std::string_view source_name, bool unattended);

// Where "yavui.dat" or "yavcfg.dat" goes for `editor_name`: inside it when it names a
// directory, else beside it ("" for the current directory).
std::string separate_file_path(std::string_view editor_name, std::string_view file_name);

// What the search of an executable for its configuration area found.
enum class AreaSearch {
    Found,
    NotFound,      // no signature
    OtherVersion,  // the signature is followed by another version
    CutOff,        // the file ends inside the area
    BadBaseSize,   // the recorded base size lies before the area's end or beyond the file
};

struct AreaLocation {
    AreaSearch result = AreaSearch::NotFound;
    std::size_t offset = 0;        // of the first signature
    std::uint32_t base_size = 0;   // as recorded (0 before the first burn-in)
};

// Finds the first signature and checks what follows it.
AreaLocation locate_area(std::span<const std::uint8_t> file);

}  // namespace kc32
