#include "platform/interrupts.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace kc32 {

namespace {

constexpr std::array<int, 3> kInterrupts = {SIGINT, SIGTERM, SIGHUP};

// More than the compiler's file slots: every open work file has a place.
constexpr std::size_t kTrackedFiles = 16;

struct TrackedFile {
    volatile std::sig_atomic_t used = 0;  // set only once the name is complete
    char name[PATH_MAX];
};

std::array<TrackedFile, kTrackedFiles> tracked;

// The holds in force, and the signal mask before the first of them.
int holds = 0;
sigset_t mask_before_holds;

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kInterrupts) sigaddset(&set, sig);
    return set;
}

// Async-signal-safe: unlink, then the default action of the signal once the handler returns
// (SA_RESETHAND restored it, and the signal stays blocked until then).
extern "C" void on_interrupt(int sig) {
    int saved_errno = errno;
    for (TrackedFile& f : tracked)
        if (f.used) ::unlink(f.name);
    ::raise(sig);
    errno = saved_errno;
}

}  // namespace

void remove_work_files_on_interrupt() {
    for (int sig : kInterrupts) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = on_interrupt;
        sigemptyset(&act.sa_mask);
        for (int other : kInterrupts) sigaddset(&act.sa_mask, other);
        act.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &act, nullptr);
    }
}

InterruptsHeld::InterruptsHeld() {
    if (holds++ > 0) return;
    sigset_t set = interrupt_set();
    ::sigprocmask(SIG_BLOCK, &set, &mask_before_holds);
}

InterruptsHeld::~InterruptsHeld() {
    if (--holds == 0) ::sigprocmask(SIG_SETMASK, &mask_before_holds, nullptr);
}

void track_work_file(std::string_view native_name) {
    if (native_name.size() >= PATH_MAX) return;
    for (TrackedFile& f : tracked) {
        if (f.used) continue;
        std::memcpy(f.name, native_name.data(), native_name.size());
        f.name[native_name.size()] = '\0';
        f.used = 1;
        return;
    }
}

void untrack_work_file(std::string_view native_name) {
    for (TrackedFile& f : tracked)
        if (f.used && native_name == f.name) f.used = 0;
}

}  // namespace kc32
