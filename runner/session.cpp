#include "session.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"

namespace kcrun {

namespace {

constexpr std::uint8_t kMenuMarker = 0xF7;
constexpr std::uint16_t kMenuEscape = 0x0010, kMenuBar = 0x0020, kMenuHistoryCode = 0x0002, kMenuShowKeys = 0x0100,
                         kMenuCheckBoxes = 0x0200;
constexpr std::uint32_t kItemFlagsCode = 0x10000000, kItemInfo = 0x1000000, kItemEnabling = 0x4000000,
                        kItemNumericEnabling = 0x8000000, kItemAction = 0x2000000;

std::string hex4(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// Reads little-endian fields in order, remembering whether one ran past the image.
struct Reader {
    const std::vector<std::uint8_t>& image;
    std::size_t at;
    bool ok = true;
    unsigned u8() {
        if (at + 1 > image.size()) return ok = false, 0;
        return image[at++];
    }
    unsigned u16() {
        const unsigned lo = u8();
        return lo | (u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::string text() {
        const std::size_t n = u8();
        if (at + n > image.size()) return ok = false, std::string();
        std::string t(reinterpret_cast<const char*>(image.data() + at), n);
        at += n;
        return t;
    }
    void skip(std::size_t n) {
        if (at + n > image.size()) ok = false;
        else at += n;
    }
};

int position(unsigned word) { return word == 0xFFFF ? -1 : static_cast<int>(word); }

// Runs the code at image position `at` and gives its result (the accumulator).
std::int32_t evaluate(Session& s, int at) {
    call_nested(s.m, static_cast<std::uint32_t>(at));
    return s.m.acc;
}

// Runs an action code: a built-in without arguments or the code at its position.
Outcome run_action(Session& s, std::uint32_t action) {
    if (action < kImageAction) return builtin_nested(s.m, static_cast<int>(action));
    return call_nested(s.m, action - kImageAction);
}

// Runs a command (the action of a key or a menu item): inside a process, a built-in that its
// command map lists runs the map's entry instead, and the prologue and epilogue hooks run
// around it.
Outcome run_command(Session& s, std::uint32_t action) {
    if (s.processes.empty()) return run_action(s, action);
    const CommandMap map = s.processes.back().map;
    auto hook = [&](int which) {
        return map.hooks[which] < 0 ? Outcome::Returned : call_nested(s.m, static_cast<std::uint32_t>(map.hooks[which]));
    };
    if (hook(kHookPrologue) != Outcome::Returned) return Outcome::Halted;
    if (action < kImageAction)
        for (const auto& [command, mapped] : map.entries)
            if (static_cast<std::uint32_t>(command) == action) {
                action = mapped;
                break;
            }
    if (run_action(s, action) != Outcome::Returned) return Outcome::Halted;
    return hook(kHookEpilogue);
}

// The first key lists to search, in order: the key definition of the innermost command map,
// the enabled key definitions (the latest first), the default table.
std::vector<long> first_key_lists(const Session& s) {
    std::vector<long> lists;
    if (!s.processes.empty() && s.processes.back().key_list >= 0) lists.push_back(s.processes.back().key_list);
    for (auto it = s.enabled.rbegin(); it != s.enabled.rend(); ++it) lists.push_back(*it);
    const long d = default_key_list(s.program);
    if (d >= 0) lists.push_back(d);
    return lists;
}

// The key list of the table at `offset` in the tables section, -1 when no table starts there.
long table_list(const Program& p, std::int32_t offset) {
    return find_table_list(p, [offset](std::size_t at, unsigned) { return static_cast<std::int32_t>(at) == offset; });
}

bool process_running(const Session& s) { return s.processes.empty() ? !s.top_ended : !s.processes.back().ended; }

}  // namespace

bool read_menu(const std::vector<std::uint8_t>& image, std::uint32_t at, Menu& menu, std::string& error) {
    Reader r{image, at};
    if (r.u8() != kMenuMarker || !r.ok) {
        error = "no menu at " + hex4(at);
        return false;
    }
    menu.flags = static_cast<std::uint16_t>(r.u16());
    const unsigned count = r.u8();
    r.skip(1 + 1 + 2 + 2);  // width, history byte, x, y
    menu.name = r.text();
    menu.title = r.text();
    r.skip(count * ((menu.flags & kMenuBar) ? 2u : 1u));  // the hot keys
    if (menu.flags & kMenuHistoryCode) menu.history_code = position(r.u16());
    for (unsigned i = 0; i < count && r.ok; ++i) {
        MenuItem item;
        item.flags = r.u32();
        if (item.flags & kItemFlagsCode) item.flags_code = position(r.u16());
        r.skip(1);  // the hot key's place
        item.text = r.text();
        if (item.flags & kItemInfo) r.text();
        if (item.flags & kItemEnabling) {
            item.enabling = position(r.u16());
            item.numeric_enabling = (item.flags & kItemNumericEnabling) != 0;
            r.skip(1);
        }
        if (item.flags & kItemAction) {
            item.has_action = true;
            item.action = r.u16();
            if (menu.flags & kMenuShowKeys) r.skip(2);
        }
        menu.items.push_back(std::move(item));
    }
    if (!r.ok) {
        error = "menu at " + hex4(at) + " runs past the end of the image";
        return false;
    }
    return true;
}

bool read_command_map(const std::vector<std::uint8_t>& image, std::uint32_t at, CommandMap& map, std::string& error) {
    Reader r{image, at};
    const unsigned count = r.u16();
    for (int& hook : map.hooks) hook = position(r.u16());
    map.flags = static_cast<std::int16_t>(r.u16());
    map.keydef_word = position(r.u16());
    std::vector<int> commands;
    for (unsigned i = 0; i < count && r.ok; ++i) commands.push_back(static_cast<int>(r.u8()));
    for (unsigned i = 0; i < count && r.ok; ++i) map.entries.push_back({commands[i], r.u16()});
    if (!r.ok) {
        error = "command map at " + hex4(at) + " runs past the end of the image";
        return false;
    }
    return true;
}

Outcome press_keys(Session& s) {
    while (!s.keys.empty() && process_running(s)) {
        std::vector<long> lists = first_key_lists(s);
        KeyAction action;
        for (long list : lists) {
            action = find_key(s.program, list, s.keys.front());
            if (action.kind != KeyAction::None) break;
        }
        s.keys.pop_front();
        ++s.keys_pressed;
        // A prefix key waits for the second key in its own list.
        if (action.kind == KeyAction::Prefix && !s.keys.empty()) {
            action = find_key(s.program, static_cast<long>(action.value), s.keys.front());
            s.keys.pop_front();
            ++s.keys_pressed;
        }
        std::uint32_t code = 0;
        if (action.kind == KeyAction::Prefix) break;  // the last key: waits for a second one
        if (action.kind == KeyAction::Builtin) code = action.value;
        else if (action.kind == KeyAction::Code) code = action.value + kImageAction;
        else if (!s.processes.empty() && s.processes.back().map.hooks[kHookDefault] >= 0)
            code = static_cast<std::uint32_t>(s.processes.back().map.hooks[kHookDefault]) + kImageAction;
        else {
            s.m.pc = kReturnToHost;  // no instruction is at fault
            s.m.fail("key " + std::to_string(s.keys_pressed) + " of --keys is not bound");
        }
        if (run_command(s, code) != Outcome::Returned) return Outcome::Halted;
    }
    return Outcome::Returned;
}

Outcome choose_from_menu_bar(Session& s) {
    while (!s.selections.empty()) {
        s.m.pc = kReturnToHost;  // the user opens it, no instruction
        std::int32_t bar = s.editor && s.editor->menu_bar ? s.editor->menu_bar & 0xFFFF : s.program.specials[3];
        if (bar < 0) s.m.fail("no menu bar to choose from: neither SetMenuBar nor MainMenu gave one");
        s.m.menu(s.m, static_cast<std::uint32_t>(bar), s.m.builtin_context);
        if (s.m.halt_requested) return Outcome::Halted;
    }
    return Outcome::Returned;
}

std::int32_t enable_keydef(Session& s, std::int32_t table, bool enable) {
    const long list = table_list(s.program, table & 0xFFFF);
    if (list < 0) s.m.fail("no key definition at table offset " + std::to_string(table & 0xFFFF));
    auto found = std::find(s.enabled.begin(), s.enabled.end(), list);
    const bool was = found != s.enabled.end();
    if (was) s.enabled.erase(found);
    if (enable) s.enabled.push_back(list);
    return enable ? 1 : was;
}

std::int32_t process_command_map(Session& s, std::uint32_t at) {
    Session::Process p;
    std::string error;
    if (!read_command_map(s.program.image, at & 0xFFFF, p.map, error)) s.m.fail(error);
    if (p.map.keydef_word >= 0) {
        const std::int32_t offset = s.m.load32(static_cast<std::uint32_t>(p.map.keydef_word)) & 0xFFFF;
        p.key_list = table_list(s.program, offset);
        if (p.key_list < 0) s.m.fail("command map at " + hex4(at) + ": no key definition at table offset " + std::to_string(offset));
    }
    s.processes.push_back(p);
    auto hook = [&](int which) {
        const int h = s.processes.back().map.hooks[which];
        return h < 0 ? Outcome::Returned : call_nested(s.m, static_cast<std::uint32_t>(h));
    };
    Outcome o = hook(kHookStartup);
    if (o == Outcome::Returned) o = press_keys(s);
    if (o == Outcome::Returned) o = hook(kHookCleanup);
    const bool ended = s.processes.back().ended;
    s.processes.pop_back();
    return ended ? 1 : 0;
}

void end_process(Session& s) {
    if (s.processes.empty()) s.top_ended = true;
    else s.processes.back().ended = true;
}

namespace {

// A menu takes the next selection: an item's text (compared without regard to case) or "#n",
// the n-th item. With none left it is left with Escape (result 0), unless it forbids that.
void open_menu(Machine& m, std::uint32_t address, void* context) {
    Session& s = *static_cast<Editor*>(context)->session;
    Menu menu;
    std::string error;
    if (!read_menu(s.program.image, address & 0xFFFF, menu, error)) m.fail(error);
    const std::string shown = menu.name.empty() ? "at " + hex4(address & 0xFFFF) : menu.name;
    if (s.selections.empty()) {
        if (!(menu.flags & kMenuEscape)) m.fail("menu " + shown + " cannot be left with Escape, and no --menu selection is left");
        m.acc = 0;
        return;
    }
    const std::string want = s.selections.front();
    s.selections.pop_front();
    std::size_t chosen = menu.items.size();
    for (std::size_t i = 0; i < menu.items.size() && chosen == menu.items.size(); ++i) {
        const bool by_number = want.size() > 1 && want[0] == '#' && want.substr(1) == std::to_string(i + 1);
        if (by_number || kc32::equal_no_case(menu.items[i].text, want)) chosen = i;
    }
    if (chosen == menu.items.size()) m.fail("menu " + shown + " has no item '" + want + "'");
    const MenuItem& item = menu.items[chosen];
    std::uint32_t flags = item.flags;
    if (item.flags_code >= 0) flags = static_cast<std::uint32_t>(evaluate(s, item.flags_code));
    if (m.halt_requested) return;
    if (flags & kMenuSkipOrDivide) m.fail("item '" + item.text + "' of menu " + shown + " cannot be chosen");
    // A numeric enabling value of 0 greys the item out; in a menu with check boxes it is the
    // tick instead, and the item can be chosen either way.
    if (item.enabling >= 0 && item.numeric_enabling && !(menu.flags & kMenuCheckBoxes)) {
        const std::int32_t enabled = evaluate(s, item.enabling);
        if (m.halt_requested) return;
        if (enabled == 0) m.fail("item '" + item.text + "' of menu " + shown + " is disabled");
    }
    if (item.has_action && run_command(s, item.action) != Outcome::Returned) return;
    m.acc = static_cast<std::int32_t>(chosen + 1);
}

}  // namespace

void attach_session(Machine& m, Editor& editor, Session& s) {
    editor.session = &s;
    s.editor = &editor;
    m.menu = open_menu;
}

}  // namespace kcrun
