#include "platform/os_files.h"

#include "platform/dir_search.h"
#include "platform/paths.h"

namespace kc32 {

std::string os_path(std::string_view path) { return resolve_case(native_path(path)); }

}  // namespace kc32
