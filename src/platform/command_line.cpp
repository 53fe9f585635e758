#include "platform/command_line.h"

namespace kc32 {

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// One argument after the first: as it is when it needs no quotes; otherwise between quotes,
// with each quote escaped and the backslashes before a quote (or before the closing one)
// doubled.
void append_argument(std::string& line, std::string_view arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        line.append(arg);
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char ch : arg) {
        if (ch == '\\') {
            ++backslashes;
            continue;
        }
        if (ch == '"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, '\\');
        backslashes = 0;
        line += ch;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::string quote_command_line(const std::vector<std::string>& args) {
    std::string line;
    if (args.empty()) return line;
    std::string program;
    for (char ch : args[0])
        if (ch != '"') program += ch;
    if (program.empty() || program.find_first_of(" \t") != std::string::npos)
        line.append("\"").append(program).append("\"");
    else
        line.append(program);
    for (std::size_t i = 1; i < args.size(); ++i) {
        line += ' ';
        append_argument(line, args[i]);
    }
    return line;
}

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    // The program's name: up to the closing quote, or to the first blank; no escapes.
    std::string program;
    if (i < line.size() && line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) program += line[i];
        if (i < line.size()) ++i;
    } else {
        for (; i < line.size() && !is_blank(line[i]); ++i) program += line[i];
    }
    args.push_back(std::move(program));
    for (;;) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !is_blank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';  // "" inside quotes is one quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || !is_blank(line[i]))) arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace kc32
