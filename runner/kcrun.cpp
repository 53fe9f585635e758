/*
 * Turns a command line into an exit code. run_kcrun answers help, --list-builtins and --check
 * itself; other command lines go through parse into an Options, which run_macro carries out.
 * run_macro loads and verifies the compiled file, takes in the settings and text files, and then
 * joins an Editor, a Machine and a Session for the run. Buffers reach the disk after a run that
 * did not fail, so a fault in the macro leaves the text files as they were. Messages go to `err`,
 * and the status tells a failed run (1) from unusable input or output (2).
 */
#include "kcrun.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "editor.h"
#include "frontend/numbers.h"
#include "keys.h"
#include "output/macro_reader.h"
#include "platform/ascii_case.h"
#include "platform/os_files.h"
#include "machine.h"
#include "program.h"
#include "session.h"
#include "verify.h"

namespace kcrun {

namespace {

constexpr const char* kUsage =
    "usage: kcrun MACRO [--proc NAME | --keys KEYS] [--menu PATH]... [--arg VALUE]... [--steps N]\n"
    "             [--settings FILE] [--write | -o DIR] [FILE]...\n"
    "       kcrun --check FILE...\n"
    "       kcrun --list-builtins\n"
    "  MACRO          a compiled macro file (or interface file) to run\n"
    "  --proc NAME    run the public procedure NAME instead of Main\n"
    "  --arg VALUE    pass VALUE to the procedure (a number, else a string); repeatable\n"
    "  --steps N      stop after N instructions (default 100000000)\n"
    "  --settings F   take the configuration settings from F (a settings file, a compiled user\n"
    "                 interface or an editor executable)\n"
    "  --keys TEXT    press the keys of TEXT, e.g. \"<Ctrl K><F1> <F2>\", instead of running Main\n"
    "  --menu PATH    choose menu items, e.g. \"File>Save\"; without --keys or --proc, from the menu bar\n"
    "  FILE           text files loaded into buffers, the first one current\n"
    "  --write        write changed buffers back to their files after a successful run\n"
    "  -o DIR         write every buffer into DIR after a successful run\n"
    "  --check        check the structure of compiled files and report what is wrong\n"
    "  --list-builtins  list the built-in commands kcrun models\n";

std::string hex(std::size_t v) {
    // At least four digits, more when the offset needs them. The longest result, "0x" with sixteen
    // digits and the terminator, takes 19 of the 24 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%04zX", v);
    return buf;
}

// Goes through the whole list even after a bad file, and the worst result decides the status: 2
// for an unreadable file outranks 1 for a file with problems, in whichever order they come.
int check_files(const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
    int status = 0;
    for (const std::string& name : files) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!kc32::read_whole_file(name, bytes, error)) {
            std::fprintf(err, "kcrun: %s: %s\n", name.c_str(), error.c_str());
            status = 2;
            continue;
        }
        const std::string base = std::filesystem::path(name).filename().string();
        // The flag depends on the file's base name alone, with case ignored, so "cfg/YAVCFG.DAT"
        // sets it too.
        Program p = load_program(bytes, kc32::equal_no_case(base, "yavcfg.dat"));
        // Verification builds on a file that loaded without problems. It adds what it finds to the
        // same list, which is why the list is tested again below.
        if (p.problems.empty()) verify_program(p);
        if (p.problems.empty()) {
            std::fprintf(out, "%s: %s, %zu bytes of code: ok\n", name.c_str(), file_kind_name(p.kind), p.image.size());
            continue;
        }
        for (const Problem& problem : p.problems)
            std::fprintf(err, "kcrun: %s: offset %zu (%s): %s\n", name.c_str(), problem.offset, hex(problem.offset).c_str(),
                         problem.text.c_str());
        // A 2 from an earlier unreadable file must not be lowered to 1.
        if (status == 0) status = 1;
    }
    return status;
}

// What parse gathers for run_macro. An empty `proc`, `settings` or `out_dir` counts as not given;
// `keys` has its own flag, so that an empty --keys text is reported instead of passed over.
struct Options {
    std::string macro;
    std::string proc;
    std::vector<std::string> arguments;
    std::vector<std::string> files;
    std::uint64_t steps = kDefaultStepLimit;
    std::string keys;
    bool has_keys = false;
    // One flat list without marks between paths: "--menu File>Save --menu Quit" gives File, Save,
    // Quit.
    std::vector<std::string> selections;  // of all --menu paths, in order
    std::string settings;
    bool write = false;
    std::string out_dir;
};

// Works from left to right; the first bare argument is the macro and later ones are text files.
// `error` must be empty on entry, because the result at the end is whether it still is.
bool parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value whatever it looks like, so "--arg -5" passes -5.
        // Moving `i` on keeps the loop from reading the value again as an option.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--proc") {
            if (!value(o.proc)) return false;
        } else if (a == "--arg") {
            std::string v;
            if (!value(v)) return false;
            o.arguments.push_back(v);
        } else if (a == "--steps") {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            // strtoull reports overflow through errno and does not clear it on success, so an old
            // error would otherwise reject a good number. Text after the digits, as in "12x",
            // shows in `*end`.
            errno = 0;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end != 0 || errno != 0 || n == 0 || v[0] == '-') {
                error = "--steps needs a positive number, not '" + v + "'";
                return false;
            }
            o.steps = n;
        } else if (a == "--keys") {
            if (!value(o.keys)) return false;
            o.has_keys = true;
        } else if (a == "--menu") {
            std::string v;
            if (!value(v)) return false;
            // For "File>Save" the first round finds '>' at 4 and takes "File", and the second
            // starts at 5, finds no more and takes "Save". "File>" and ">Save" give an empty item
            // and are refused.
            for (std::size_t from = 0;;) {
                const std::size_t end = v.find('>', from);
                const std::string item = v.substr(from, end == std::string::npos ? std::string::npos : end - from);
                if (item.empty()) {
                    error = "--menu needs item texts separated by '>', not '" + v + "'";
                    return false;
                }
                o.selections.push_back(item);
                if (end == std::string::npos) break;
                from = end + 1;
            }
        } else if (a == "--settings") {
            if (!value(o.settings)) return false;
        } else if (a == "--write") {
            o.write = true;
        } else if (a == "-o") {
            if (!value(o.out_dir)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here; it is taken as a file name.
            error = "unknown option " + a;
            return false;
        } else if (o.macro.empty()) {
            o.macro = a;
        } else {
            o.files.push_back(a);
        }
    }
    // These checks wait until the whole line is read, since options may come in any order. The
    // first conflict found is the one reported.
    if (o.macro.empty()) error = "no macro file given";
    else if (o.has_keys && !o.proc.empty()) error = "--keys and --proc exclude each other";
    else if (o.write && !o.out_dir.empty()) error = "--write and -o exclude each other";
    return error.empty();
}

// Writes `text` to `path` through a work file renamed over it, so a failure leaves no
// partial file.
bool write_whole(const std::string& path, const std::string& text, std::string& error) {
    // The work file lies beside its target, so the rename stays within one directory.
    const std::string work = path + ".kcrun-tmp";
    std::FILE* f = std::fopen(work.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its own result counts as well, because buffered bytes may fail to reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = std::strerror(errno);
    } else if (!kc32::os_rename(work, path)) {
        // The platform's rename replaces an existing file on every system; the C library's
        // refuses to on Windows.
        ok = false;
        error = "cannot replace the file";
    }
    if (!ok) std::remove(work.c_str());
    return ok;
}

// Input is checked before the machine starts, each fault returning 2. Ending by a halt counts as
// success just as a plain return does; Outcome::Failed alone gives 1.
int run_macro(const Options& o, std::FILE* out, std::FILE* err) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!kc32::read_whole_file(o.macro, bytes, error)) {
        std::fprintf(err, "kcrun: %s: %s\n", o.macro.c_str(), error.c_str());
        return 2;
    }
    Program p = load_program(bytes);
    if (!p.problems.empty()) {
        const Problem& first = p.problems.front();
        std::fprintf(err, "kcrun: %s: offset %zu (%s): %s\n", o.macro.c_str(), first.offset, hex(first.offset).c_str(),
                     first.text.c_str());
        return 2;
    }
    std::vector<std::uint16_t> keys;
    // --menu starts a run at the menu bar when it stands alone. Beside --keys or --proc its items
    // just wait in the session, and the test after the run reports one that is left over.
    const bool menu_bar = !o.selections.empty() && !o.has_keys && o.proc.empty();
    if (o.has_keys && !parse_key_list(o.keys, keys, error)) {
        std::fprintf(err, "kcrun: --keys: %s\n", error.c_str());
        return 2;
    }
    verify_program(p);  // the key tables and the code are used only when they are sound
    if (!p.problems.empty()) {
        const Problem& first = p.problems.front();
        std::fprintf(err, "kcrun: %s: offset %zu (%s): %s\n", o.macro.c_str(), first.offset, hex(first.offset).c_str(),
                     first.text.c_str());
        return 2;
    }
    // default_key_list walks the tables section, so it comes after verify_program. A negative
    // result means that there is no table other than key definitions.
    if (o.has_keys && default_key_list(p) < 0) {
        std::fprintf(err, "kcrun: %s: no key assignments\n", o.macro.c_str());
        return 2;
    }
    // specials[0] is Main, [1] WhenLoaded and [2] WhenPurged. A negative position means that there
    // is no such procedure, and the range test below turns it into a message.
    std::int32_t entry = p.specials[0];
    std::string entry_name = "Main";
    if (!o.proc.empty() && !kc32::equal_no_case(o.proc, "Main")) {
        // Public procedures are searched first, leaving out entries of kind 1, and the last match
        // wins because the loop runs on. The two special names are looked up in `specials` only
        // when no public procedure has the name.
        entry = -1;
        entry_name = o.proc;
        for (const PublicProc& e : p.publics)
            if (e.kind != 1 && kc32::equal_no_case(e.name, o.proc)) entry = e.position;
        if (entry == -1 && kc32::equal_no_case(o.proc, "WhenLoaded")) entry = p.specials[1];
        if (entry == -1 && kc32::equal_no_case(o.proc, "WhenPurged")) entry = p.specials[2];
    }
    // Runs that start from keys or from the menu bar need no entry procedure, so a file without
    // Main is accepted for them.
    if (!o.has_keys && !menu_bar && (entry < 0 || entry >= static_cast<std::int32_t>(p.image.size()))) {
        std::fprintf(err, "kcrun: %s: no procedure %s to run\n", o.macro.c_str(), entry_name.c_str());
        return 2;
    }

    Editor editor;
    editor.out = out;
    editor.err = err;
    // The settings: those of the file given, else those the macro file carries, else the
    // factory's.
    std::vector<std::uint8_t> settings = p.settings;
    // A file named with --settings has to supply settings: having none is an error here, while a
    // macro file without them is normal.
    if (!o.settings.empty()) {
        std::vector<std::uint8_t> file;
        if (!kc32::read_whole_file(o.settings, file, error)) {
            std::fprintf(err, "kcrun: %s: %s\n", o.settings.c_str(), error.c_str());
            return 2;
        }
        const std::string base = std::filesystem::path(o.settings).filename().string();
        settings = load_program(file, kc32::equal_no_case(base, "yavcfg.dat")).settings;
        if (settings.empty()) {
            std::fprintf(err, "kcrun: %s: holds no configuration settings\n", o.settings.c_str());
            return 2;
        }
    }
    // A block of another length, such as the empty one of a macro without settings, is not copied,
    // and the editor keeps the factory settings it was built with.
    if (settings.size() == editor.settings.size()) std::copy(settings.begin(), settings.end(), editor.settings.begin());
    // Buffers keep the order of the command line. Editor::current starts at 0, which makes the
    // first file the current one.
    for (const std::string& f : o.files) {
        std::vector<std::uint8_t> text;
        if (!kc32::read_whole_file(f, text, error)) {
            std::fprintf(err, "kcrun: %s: %s\n", f.c_str(), error.c_str());
            return 2;
        }
        editor.buffers.push_back(make_buffer(f, std::string(text.begin(), text.end())));
    }
    Machine m;
    // Has to come before the arguments are placed, as it sizes the memory and sets the stack
    // pointer they are stored from. The editor and session are locals of this function and so
    // outlast the runs that use them.
    load_machine(m, p.image);
    m.step_limit = o.steps;
    attach_editor(m, editor);
    Session session(p, m);
    session.keys.assign(keys.begin(), keys.end());
    session.selections.assign(o.selections.begin(), o.selections.end());
    attach_session(m, editor, session);

    // Arguments: numbers as they are, other texts as strings placed at the top of the stack.
    std::vector<std::int32_t> values;
    // An argument is a number only if the conversion uses up its whole text. For "-12" the part
    // "12" is converted and `used` must be 2, the length less the sign; anything else is passed as
    // a string.
    for (const std::string& a : o.arguments) {
        kc32::ConvertedNumber n = kc32::convert_number(0, a);
        bool negative = !a.empty() && a[0] == '-';
        if (negative) n = kc32::convert_number(0, std::string_view(a).substr(1));
        if (!a.empty() && n.used == static_cast<int>(a.size()) - (negative ? 1 : 0) && n.used > 0) {
            // Negating in unsigned arithmetic keeps the smallest 32-bit value from overflowing.
            values.push_back(negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n.value)) : n.value);
            continue;
        }
        const std::string text = a.substr(0, 255);
        // Room for the two length bytes and the text, rounded up to a multiple of 4 so that the
        // stack stays in whole words: "ab" takes 4 bytes, "abc" takes 8.
        m.sp -= static_cast<std::uint32_t>((2 + text.size() + 3) & ~std::size_t{3});
        m.store_string(m.sp, text, 255);
        values.push_back(static_cast<std::int32_t>(m.sp));
    }
    // Frame slots and returns are checked against stack_high, so lowering it keeps them out of the
    // texts just stored, which the procedure reaches by the addresses in `values`.
    m.stack_high = m.sp;  // the argument texts stay below the top

    Outcome outcome = Outcome::Returned;
    // WhenLoaded runs before the requested work, except when it is itself the requested procedure,
    // which would run it twice. If it halts or fails, the steps below are skipped, as they need
    // Outcome::Returned.
    if (p.specials[1] >= 0 && p.specials[1] < static_cast<std::int32_t>(p.image.size()) && entry != p.specials[1])
        outcome = run_procedure(m, static_cast<std::uint32_t>(p.specials[1]), {});
    if (outcome == Outcome::Returned && !o.has_keys && !menu_bar)
        outcome = run_procedure(m, static_cast<std::uint32_t>(entry), values);
    // Keys go through the key tables, menu paths through the menu bar; both run as one run of
    // the machine, so a fault in a nested action ends it.
    if (outcome == Outcome::Returned && o.has_keys) outcome = guarded_run(m, [&] { return press_keys(session); });
    if (outcome == Outcome::Returned && menu_bar) outcome = guarded_run(m, [&] { return choose_from_menu_bar(session); });
    // A menu item left over means the run did not go the way the command line asked, so even a
    // halted or returned run becomes a failure. Setting error_pc to kReturnToHost makes the
    // message below leave out the code address.
    if (outcome != Outcome::Failed && !session.selections.empty()) {
        m.pc = kReturnToHost;
        m.error = "the --menu selection '" + session.selections.front() + "' was not used";
        m.error_pc = kReturnToHost;
        outcome = Outcome::Failed;
    }
    // Puts the macro's output ahead of the error text when both streams end in the same place.
    std::fflush(out);
    if (outcome == Outcome::Failed) {
        if (m.error_pc == kReturnToHost)  // a fault of the keys or menus given, not of an instruction
            std::fprintf(err, "kcrun: %s: %s\n", o.macro.c_str(), m.error.c_str());
        else
            std::fprintf(err, "kcrun: %s: at %s: %s\n", o.macro.c_str(), hex(m.error_pc).c_str(), m.error.c_str());
        return 1;
    }
    int status = 0;
    if (!o.out_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.out_dir, ec);
        if (ec) {
            std::fprintf(err, "kcrun: %s: %s\n", o.out_dir.c_str(), ec.message().c_str());
            return 2;
        }
    }
    // --write takes changed buffers only, -o takes changed and unchanged ones alike, and a buffer
    // without a name is passed over. With "-o out" the buffer "src/a.txt" goes to "out/a.txt". A
    // failed write sets the status but does not keep the others from being written.
    for (Buffer& b : editor.buffers) {
        if (b.name.empty()) continue;
        std::string target;
        if (o.write && b.modified) target = b.name;
        if (!o.out_dir.empty())
            target = (std::filesystem::path(o.out_dir) / std::filesystem::path(b.name).filename()).string();
        if (target.empty()) continue;
        if (!write_whole(target, buffer_text(b), error)) {
            std::fprintf(err, "kcrun: %s: %s\n", target.c_str(), error.c_str());
            status = 2;
        }
    }
    return status;
}

}  // namespace

// `args` starts with the first real argument, not the program's name. Help, --list-builtins and
// --check are recognised in first place only; further on, parse has no such options.
int run_kcrun(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // Usage that was asked for is output with status 0; usage shown because nothing was given
        // is an error with status 2.
        std::fputs(kUsage, args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--list-builtins") {
        for (const std::string& name : modelled_builtins()) std::fprintf(out, "%s\n", name.c_str());
        return 0;
    }
    if (args[0] == "--check") {
        std::vector<std::string> files(args.begin() + 1, args.end());
        if (files.empty()) {
            std::fprintf(err, "kcrun: --check needs a file\n%s", kUsage);
            return 2;
        }
        return check_files(files, out, err);
    }
    Options o;
    std::string error;
    if (!parse(args, o, error)) {
        std::fprintf(err, "kcrun: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    return run_macro(o, out, err);
}

}  // namespace kcrun
