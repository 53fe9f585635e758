/*
 * Turns the argument vector into settings in c.options and a CommandMode that tells the caller
 * which kind of run follows. Options are read first, up to the first argument that is not one;
 * that argument is the source name, and one macro name may follow it. An error or a request for
 * the syntax returns at once, leaving in place whatever earlier arguments have set. Quotes are
 * stripped last, on the way to a compilation.
 */
#include "driver/options.h"

#include <algorithm>

#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "driver/option_symbols.h"
#include "platform/os_files.h"

namespace kc32 {

namespace {

// File-name settings hold at most 255 characters.
constexpr std::size_t kNameLimit = 255;

void set_name(std::string& name, std::string_view text) { name.assign(text.substr(0, kNameLimit)); }

void remove_quotes(std::string& s) { s.erase(std::remove(s.begin(), s.end(), '"'), s.end()); }

// "-x" is always an option. "/x" is one too, except where it is plainly an absolute path of
// this platform: a name with a further "/" in it, or one that exists.
bool is_option(const std::string& arg) {
    if (arg.empty()) return false;
    if (arg[0] == '-') return true;
    if (arg[0] != '/') return false;
    // "/src/a.s" therefore ends the options and becomes the source name, while "/v" is an option
    // unless a file or directory of that name exists.
    if (arg.find('/', 1) != std::string::npos) return false;
    return !os_path_exists(arg);
}

}  // namespace

CommandMode parse_options(Compilation& c, const std::vector<std::string>& args) {
    Options& o = c.options;
    std::size_t i = 1;
    for (; i < args.size() && is_option(args[i]); ++i) {
        const std::string& arg = args[i];
        // A lone "-" has no letter: the zero falls to the default case and is reported as invalid.
        char letter = arg.size() > 1 ? arg[1] : '\0';
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + 32);
        std::string_view text = arg.size() > 2 ? std::string_view(arg).substr(2) : std::string_view{};
        switch (letter) {
            case '!': o.no_prompt = true; break;
            case 'i': o.system_all = true; break;
            case 'q': o.quiet = true; break;
            case 'v': o.debug_info = true; break;
            case 'm':
                o.map = true;
                if (!text.empty()) set_name(o.map_name, text);
                break;
            // -s sets burn_in as well, so a test of burn_in alone is true for both options.
            case 's':
                o.separate = true;
                [[fallthrough]];
            case 'b':
                o.burn_in = true;
                if (!text.empty()) set_name(o.editor_name, text);
                break;
            case 'd': define_option_symbol(c, text); break;
            case '?':
                o.show_usage = true;
                return kShowUsage;
            case 'a':
            case 'c':
            case 'x':
            case '~':
                if (c.system_mode) {
                    if (letter == 'a') o.bound_output = true;
                    if (letter == 'c') o.config_in_system = true;
                    if (letter == 'x') o.x = true;
                    if (letter == '~') o.kind_254 = true;
                    break;
                }
                [[fallthrough]];
            default:
                report_msg_general(c, Msg::InvalidOption, {std::string_view(arg)});
                return kShowUsage;
        }
    }
    if (i >= args.size()) {
        if (args.size() <= 1) return kInteractive;
        print_line(c, "No source file specified");
        return kShowUsage;
    }
    // Options are no longer recognised from here on: in "kc32 a.s -v" the "-v" becomes the macro
    // name.
    set_name(o.source_name, args[i]);
    if (i + 1 < args.size()) {
        set_name(o.macro_name, args[i + 1]);
        if (i + 2 < args.size()) {
            print_line(c, "Too many parameters");
            return kShowUsage;
        }
    }
    remove_quotes(o.source_name);
    remove_quotes(o.macro_name);
    remove_quotes(o.map_name);
    remove_quotes(o.editor_name);
    const std::string& s = o.source_name;
    // Tested after the quotes are gone, so a quoted "*.s" or "@list" still selects the multi-file
    // run.
    if ((!s.empty() && s[0] == '@') || s.find_first_of("*?") != std::string::npos) return kCompileMany;
    return kCompileOne;
}

}  // namespace kc32
