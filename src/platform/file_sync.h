// What replacing a file the user cannot rebuild (the editor's executable) needs beyond an
// ordinary output file.
#pragma once

#include <string_view>

namespace kc32 {

// Forces the open file's data to the disk; false when the system reports a failure.
bool os_flush_to_disk(int fd);

// Gives the open file `fd` the permission bits of the existing file `from` (so a replaced
// executable stays executable). True when done or when the platform has no such bits.
bool os_copy_mode(std::string_view from, int fd);

}  // namespace kc32
