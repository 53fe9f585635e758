// Interrupted runs: an interrupt (SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl+C, Ctrl+Break and
// the closing of the console on Windows) removes the work files the run has open, then ends
// the process as that interrupt would have, so that the caller sees the conventional status.
// On POSIX the names are copied into a fixed table when the files are created, so that the
// signal handler needs nothing but unlink.
#pragma once

#include <string_view>

namespace kc32 {

// Installs the handlers; on POSIX a signal that was ignored when the process started stays
// ignored (as under nohup, or for a background job without job control).
void remove_work_files_on_interrupt();

// Holds interrupts back while it lives, so that creating a work file and recording its name
// (or renaming it and forgetting the name) happen as one step. Holds may nest.
struct InterruptsHeld {
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// Records a work file to remove when the run is interrupted; a name that does not fit the
// table is not recorded (the file is then only removed by the run itself).
void track_work_file(std::string_view native_name);

// Forgets a work file that was renamed onto its target or removed.
void untrack_work_file(std::string_view native_name);

}  // namespace kc32
