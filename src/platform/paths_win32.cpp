/*
 * Supplies the Windows separator and measures the drive part, a letter with its colon or a network
 * share.
 */
#include "platform/paths.h"

namespace kc32 {

extern const char kPathSeparator = '\\';

std::size_t drive_length(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && ascii_upper(path[0]) >= 'A' && ascii_upper(path[0]) <= 'Z') return 2;
    // A network share, "\\server\share": both names are the drive.
    if (path.size() > 2 && is_path_separator(path[0]) && is_path_separator(path[1]) && !is_path_separator(path[2])) {
        std::size_t server_end = 2;
        while (server_end < path.size() && !is_path_separator(path[server_end])) ++server_end;
        // Without a share name, as in "\\server" or "\\server\", the whole text is the drive.
        if (server_end + 1 >= path.size()) return path.size();
        std::size_t share_end = server_end + 1;
        while (share_end < path.size() && !is_path_separator(path[share_end])) ++share_end;
        return share_end;
    }
    return 0;
}

}  // namespace kc32
