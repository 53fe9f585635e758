#include "driver/run.h"

#include <memory>
#include <new>

#include "codegen/map_file.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/report.h"
#include "driver/compile_many.h"
#include "driver/declarations.h"
#include "driver/interactive.h"
#include "driver/option_symbols.h"
#include "driver/options.h"
#include "driver/usage.h"
#include "frontend/files.h"
#include "frontend/keywords.h"
#include "frontend/source.h"
#include "output/bound_interface.h"
#include "output/debug_info.h"
#include "output/compiled_macro.h"
#include "platform/dir_search.h"
#include "platform/os_files.h"
#include "symbols/symbols.h"
#include "ui/key_tables.h"
#include "ui/menus.h"

namespace kc32 {

namespace {

// Preloads the names every program knows, builds the catalogue indices and the keyword table.
void start_up(Compilation& c) {
    init_predefined(c);
    init_keywords(c);
    reset_fixup_table(c.global_fixups);
    if (!c.io.stdout_is_char_device) c.options.no_prompt = true;
}

bool has_extension(std::string_view name) {
    std::size_t slash = name.find_last_of("/\\");
    std::size_t dot = name.find_last_of('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// The source name gets its default extension when it has none, then the usual completion.
void complete_source_name(Compilation& c) {
    Options& o = c.options;
    std::string_view ext = (o.burn_in || o.separate) ? ".ui" : o.system_all ? ".si" : ".s";
    if (!has_extension(o.source_name)) o.source_name.append(ext);
    complete_name(false, ext, "", o.source_name);
}

// The map file and the bound-interface pair are kept only when the whole run succeeded: after
// an error, or a failed write of any output, none of them remains.
void keep_outputs(Compilation& c) {
    if (c.diag.error_count != 0 || c.diag.highest_severity == 2) return;
    if (c.options.bound_output) keep_bound_interface(c);
    if (c.driver.bound_debug_slot >= 0) keep_file(c, c.driver.bound_debug_slot);
    keep_map_file(c);
}

// With -a the compiled file is not written; a system source compiled with -v still gets its
// debugger information, alone, in a file of the ".mac" name, kept when the whole run succeeds.
void write_bound_debug_info(Compilation& c) {
    if (c.diag.error_count > 0 || !c.system_mode || !c.options.debug_info) return;
    std::string name = c.options.macro_name;
    complete_name(true, ".mac", "", name);
    const int slot = open_file(c, kOpenWrite, name, true);
    if (slot < 0) return;
    if (write_debug_info(c, slot)) c.driver.bound_debug_slot = slot;
}

void compilation_sequence(Compilation& c) {
    Options& o = c.options;
    if ((o.burn_in || o.separate) && c.symbols.ui_macro) c.symbols.ui_macro->value = 1;

    allocate_code_buffer(c);
    complete_source_name(c);
    c.driver.source_handle = open_source(c, o.source_name);
    c.driver.source_opened = true;
    print_line_after_pending(c, "");
    show_file(c, 0);

    complete_name(true, o.bound_output ? ".c" : ".mac", o.source_name, o.macro_name);
    if (o.bound_output) complete_name(true, ".h", o.source_name, o.header_name);
    if (o.map) {
        complete_name(false, ".map", o.source_name, o.map_name);
        create_map_file(c);
    }

    compile_declarations(c);
    build_publics(c);
    write_key_tables(c);
    close_scope(c, true);
    resolve_global_fixups(c);
    fill_menu_key_names(c);
    if (o.bound_output) {
        write_bound_interface(c);
        write_bound_debug_info(c);
    }
    map_summary(c);
    if (!o.bound_output) write_compiled_macro(c);
    keep_outputs(c);
}

// After errors no compiled macro file of this name may remain from an earlier run.
void remove_outdated_macro(Compilation& c) {
    const std::string& name = c.options.macro_name;
    if (!os_remove_if_present(name)) report_msg_general(c, Msg::ErrorErasingFile, {name});
}

}  // namespace

void shutdown(Compilation& c) {
    DriverState& d = c.driver;
    if (c.diag.closing) return;
    c.diag.closing = true;
    close_all_files(c);
    if (!d.macro_opened && d.source_opened && !c.options.burn_in && c.diag.highest_severity == 2 &&
        !c.options.macro_name.empty())
        remove_outdated_macro(c);
    if (c.console.line_break_pending) {
        c.console.line_break_pending = false;
        print_newline(c);
    }
    flush_console(c);
}

namespace {

// The phases of a run. A run that gets to its end returns here and is closed by the caller;
// only an early end (a fatal report) unwinds, as FatalStop, to run().
void run_phases(Compilation& c, const std::vector<std::string>& args) {
    start_up(c);
    switch (parse_options(c, args)) {
        case kInteractive:
            if (interactive_menu(c)) compilation_sequence(c);
            return;
        case kCompileMany:
            compile_many(c);
            return;
        case kShowUsage:
            print_text(c, kUsageText);
            if (c.diag.highest_severity == 0) c.diag.highest_severity = 2;
            return;
        case kCompileOne:
            compilation_sequence(c);
            return;
    }
}

// One run in `c`, which the caller made fresh.
int run_in(Compilation& c, const std::vector<std::string>& args) {
    // Directories are read at most once in a run, and only when a name is not found as written.
    DirectoryCacheScope directories(c.files.directories);
    try {
        try {
            run_phases(c, args);
        } catch (const std::bad_alloc&) {
            report_out_of_memory(c);
        }
    } catch (const FatalStop&) {
    }
    shutdown(c);
    return c.diag.highest_severity;
}

// The Compilation of the process's run: kept reachable to the end, see run_process.
Compilation* process_compilation = nullptr;

}  // namespace

int run(const std::vector<std::string>& args, Io& io) {
    Compilation c(io);
    return run_in(c, args);
}

int run_process(const std::vector<std::string>& args, Io& io) {
    process_compilation = new Compilation(io);
    const int code = run_in(*process_compilation, args);
    // The files are released as always: anything still open is closed and unfinished work
    // files are removed. The rest of the records (symbols, tables, buffers) are left to the
    // exit, which takes them back at once: freeing them one by one costs up to a twentieth of
    // a whole run's instructions.
    std::destroy_at(&process_compilation->files);
    return code;
}

}  // namespace kc32
