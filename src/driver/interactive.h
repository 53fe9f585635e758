// Console input and the dialogue of a run started without arguments: configure the editor,
// compile one macro, or show the command-line syntax.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kc32 {

struct Compilation;

// Reads one line of console input into `dest`, without its line end, keeping at most
// `max` - 1 characters (the rest of a longer line is read and dropped, so that it does not
// become the reply to the next question). False at end of input, `dest` then empty.
bool read_console_line(Compilation& c, std::size_t max, std::string& dest);

// Prints `prompt` (after an owed line break), sends the console output on and reads the
// reply. Returns its length: 0 for an empty reply and at end of input.
std::size_t ask_line(Compilation& c, std::size_t max, std::string& dest, std::string_view prompt);

// Asks for a file name, showing the current one in brackets when there is one. An empty
// reply or the end of input leaves `name` as it is and gives false; otherwise the reply
// replaces it.
bool ask_name(Compilation& c, std::string& name, std::string_view prompt);

// The menu shown when kc32 is started without arguments. True when the user chose a
// compilation (its names are now in c.options); false when the run is to end with nothing
// done (the syntax was shown, or the reply was empty or missing).
bool interactive_menu(Compilation& c);

}  // namespace kc32
