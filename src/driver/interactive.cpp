#include "driver/interactive.h"

#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/usage.h"
#include "frontend/files.h"
#include "output/editor_contract.h"
#include "platform/ascii_case.h"

namespace kc32 {

namespace {

constexpr std::size_t kChoiceSize = 10;  // the menu reply: up to 9 characters
constexpr std::size_t kNameSize = 254;   // a name reply: up to 253 characters

// Completes the editor's name as the burn-in will: ".exe", and the first of the editor's
// base names when none is given.
void complete_editor_name(std::string& name) {
    complete_name(true, editor::kEditorExtension, editor::kEditorBaseNames[0], name);
}

// The name of the file the user chose; false when the reply was empty.
bool ask_file(Compilation& c, std::string& name, std::string_view prompt) {
    if (!ask_name(c, name, prompt)) return false;
    // Names never hold quotes: a quoted reply means the name inside, as on the command line.
    strip_quotes(name);
    return true;
}

}  // namespace

bool read_console_line(Compilation& c, std::size_t max, std::string& dest) {
    if (!io_read_line(c.io, dest)) {
        dest.clear();
        return false;
    }
    if (max > 0 && dest.size() > max - 1) dest.resize(max - 1);
    return true;
}

std::size_t ask_line(Compilation& c, std::size_t max, std::string& dest, std::string_view prompt) {
    print_after_pending(c, prompt);
    flush_console(c);
    read_console_line(c, max, dest);
    return dest.size();
}

bool ask_name(Compilation& c, std::string& name, std::string_view prompt) {
    print_after_pending(c, prompt);
    if (!name.empty()) {
        print_text(c, "[");
        print_text(c, name);
        print_text(c, "] ");
    }
    flush_console(c);
    std::string reply;
    if (!read_console_line(c, kNameSize, reply) || reply.empty()) return false;
    name = std::move(reply);
    return true;
}

bool interactive_menu(Compilation& c) {
    Options& o = c.options;
    for (;;) {
        print_line_after_pending(c, "B - Burnin/Configure editor");
        print_line_after_pending(c, "C - Compile stand-alone Macro");
        print_line_after_pending(c, "? - Show command-line parameters");
        print_line_after_pending(c, "");

        // Without prompting (-!, or output that is not a terminal) there is nobody to answer:
        // the syntax is shown.
        std::string reply = "?";
        if (!o.no_prompt && ask_line(c, kChoiceSize, reply, "Choice: ") == 0) return false;
        print_line_after_pending(c, "");

        switch (ascii_lower(reply[0])) {
            case '?':
                print_text(c, kUsageText);
                return false;
            case 'b':
                o.burn_in = true;
                if (!ask_file(c, o.source_name, "Filename of interface file: ")) return false;
                complete_editor_name(o.editor_name);
                // An empty reply keeps the default shown in brackets.
                ask_file(c, o.editor_name, "Filename of The Kerbosa Editor:  ");
                complete_editor_name(o.editor_name);
                return true;
            case 'c':
                return ask_file(c, o.source_name, "Name of source file to compile: ");
            default:
                break;  // anything else: the menu again
        }
    }
}

}  // namespace kc32
