/*
 * Finds the path of the running executable, and starts a child process and waits for its exit
 * code. Text goes to the system through widen and comes back through narrow, and the argument
 * vector becomes one quoted command line.
 */
#include <windows.h>

#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/wide_text.h"

namespace kc32 {

std::string own_executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A count equal to the buffer size means the path was cut, so the buffer doubles from 260
        // up to 33280 before giving up.
        if (n < path.size()) {
            path.resize(n);
            return narrow(path);
        }
        // Cut short: the buffer was too small.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

int run_child(std::string_view program, const std::vector<std::string>& args, int& error) {
    error = 0;
    std::wstring application = widen(program);
    // CreateProcessW may write into the command line, so it needs a modifiable buffer.
    std::wstring line = widen(quote_command_line(args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // The child shares our console and standard handles; our own files are not inherited.
    if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &child)) {
        error = static_cast<int>(::GetLastError());
        return -1;
    }
    ::CloseHandle(child.hThread);
    DWORD code = 0;
    const bool waited = ::WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                        ::GetExitCodeProcess(child.hProcess, &code);
    // The error is read before CloseHandle can overwrite it.
    if (!waited) error = static_cast<int>(::GetLastError());
    ::CloseHandle(child.hProcess);
    return waited ? static_cast<int>(code) : -1;
}

}  // namespace kc32
