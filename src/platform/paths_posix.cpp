/*
 * Supplies the POSIX separator and a drive length of zero.
 */
#include "platform/paths.h"

namespace kc32 {

extern const char kPathSeparator = '/';

std::size_t drive_length(std::string_view) { return 0; }

}  // namespace kc32
