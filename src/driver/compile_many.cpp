#include "driver/compile_many.h"

#include <algorithm>

#include "compilation.h"
#include "diagnostics/console.h"
#include "diagnostics/format.h"
#include "diagnostics/report.h"
#include "frontend/files.h"
#include "frontend/source.h"
#include "platform/dir_search.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace kc32 {

namespace {

// The directory every child writes its compiled file into: the second argument itself when
// it names a directory, otherwise its directory part; "" leaves each child's file beside its
// source.
std::string output_directory(const std::string& macro_name) {
    if (macro_name.empty()) return {};
    return is_directory(macro_name) ? directory_prefix(macro_name) : directory_of(macro_name);
}

// The source argument of the child that compiles `name`, or "" (after a report) when the
// name cannot be handed to a child as one file. A child takes an argument beginning with "-"
// as an option and one beginning with "@" or holding "*" or "?" as many files again, which
// could start children without end: "./" in front makes the first two plain names; the others
// are refused, as is a name the child would have to cut.
std::string child_source(Compilation& c, const std::string& prefix, const std::string& name) {
    if (name.find_first_of(std::string_view("*?\0", 3)) != std::string::npos) {
        report_msg_general(c, Msg::NotASingleFileName, {name});
        return {};
    }
    std::string source = prefix + name;
    if (source[0] == '-' || source[0] == '@') source.insert(0, {'.', separator_in(source)});
    if (source.size() > static_cast<std::size_t>(kMaxFileName)) {
        report_msg_general(c, Msg::FileNameTooLong, {source});
        return {};
    }
    return source;
}

// A child's exit code as this run counts it: 0, 1 or 2; anything else (a child ended by a
// signal, or one that failed in a way of its own) is a failure.
int child_severity(int code) { return code >= 0 && code <= 2 ? code : 2; }

}  // namespace

void compile_many(Compilation& c) {
    const Options& o = c.options;
    print_line(c, "Compiling multiple files...");
    std::vector<std::string> names = gather_files(c, o.source_name);
    // Nothing to compile is a fatal error: the report ends the run.
    if (names.empty()) report_msg_general(c, Msg::NoFilesMatching, {o.source_name});

    // The names of a list file are taken as written (relative to the current directory); those
    // a search finds live in the directory of the pattern.
    const bool list = !o.source_name.empty() && o.source_name[0] == '@';
    const std::string prefix = list ? std::string() : directory_of(o.source_name);
    const std::string out_dir = output_directory(o.macro_name);

    std::vector<std::string> args;
    args.push_back(c.io.self_path);
    args.insert(args.end(), o.pass_through.begin(), o.pass_through.end());
    args.push_back("-q");
    const std::size_t source_at = args.size();
    args.emplace_back();
    if (!out_dir.empty()) args.push_back(out_dir);

    int worst = 0;
    for (const std::string& name : names) {
        args[source_at] = child_source(c, prefix, name);
        if (args[source_at].empty()) continue;
        // The child writes to the same console: what this run printed goes out first.
        flush_console(c);
        int error = 0;
        int code = run_child(c.io.self_path, args, error);
        if (code == -1) {
            print_text(c, format_message("error %d on %s\n", {error, c.io.self_path}));
            worst = 2;
            break;
        }
        worst = std::max(worst, child_severity(code));
    }
    // A failed file fails the whole run, so that a script learns of it.
    c.diag.highest_severity = std::max(c.diag.highest_severity, worst);
}

}  // namespace kc32
