#include <windows.h>

#include <string>
#include <vector>

#include "platform/interrupts.h"
#include "platform/wide_text.h"

namespace kc32 {

namespace {

// The system calls the console handler on a thread of its own: the table and every hold are
// guarded by one lock, which a thread may take again while it holds it.
struct Guard {
    CRITICAL_SECTION section;
    Guard() { ::InitializeCriticalSection(&section); }
};

CRITICAL_SECTION& guard() {
    static Guard g;
    return g.section;
}

std::vector<std::wstring>& tracked() {
    static std::vector<std::wstring> names;
    return names;
}

// Removes the work files and keeps the lock, so that the run makes no further one; the
// system's own handler, next in line, then ends the process as the interrupt does.
BOOL WINAPI on_interrupt(DWORD) {
    ::EnterCriticalSection(&guard());
    for (const std::wstring& name : tracked()) ::DeleteFileW(name.c_str());
    tracked().clear();
    return FALSE;
}

}  // namespace

void remove_work_files_on_interrupt() {
    guard();
    ::SetConsoleCtrlHandler(on_interrupt, TRUE);
}

InterruptsHeld::InterruptsHeld() { ::EnterCriticalSection(&guard()); }

InterruptsHeld::~InterruptsHeld() { ::LeaveCriticalSection(&guard()); }

void track_work_file(std::string_view native_name) {
    InterruptsHeld held;
    tracked().push_back(widen(native_name));
}

void untrack_work_file(std::string_view native_name) {
    InterruptsHeld held;
    std::erase(tracked(), widen(native_name));
}

}  // namespace kc32
