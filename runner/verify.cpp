/*
 * Checks a loaded program by following its code from the places that can start it: the special
 * procedures, the publics, the actions in the key tables and the code named by menu records. Those
 * starting addresses go into one queue; decoding an address may add jump, call and menu targets to
 * it, and the walk ends when the queue is empty. A map with one mark per image byte is shared by
 * all paths, so joined code is decoded once and instructions that overlap are noticed. Faults do
 * not stop the check: each is added to the program's problem list with a file offset, and the list
 * is sorted at the end. The same walk also yields the instruction starts.
 */
#include "verify.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "codegen/disassemble.h"
#include "codegen/instructions.h"
#include "session.h"
#include "ui/config_variables.h"

namespace kcrun {

namespace {

using kc32::Operands;

// Pads to at least four digits, so a value below 256 begins with "00" and callers print a single
// byte with substr(2): 0x9F gives "009F", then "9F".
std::string hex4(long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04lX", v);
    return buf;
}

// A built-in number the compiler emits: a catalogue command, or one of the formatting steps
// of the output commands' items.
// The configuration commands: the numbered access (768 to 772) and the commands behind the
// configuration variables that Set and Query call.
bool known_builtin(int number) {
    if (!kc32::catalogue_builtin_name(number).empty() || number == 787 || number == 788 || number == 799 ||
        number == 800 || (number >= 768 && number <= 772))
        return true;
    for (const kc32::ConfigVariable& v : kc32::config_catalogue()) {
        // A variable set by command owns two consecutive numbers, storage and storage + 1; one
        // that is only queried by command owns just storage.
        if ((v.flags & kc32::kCfgSetByCommand) && (number == v.storage || number == v.storage + 1)) return true;
        if ((v.flags & kc32::kCfgQueryByCommand) && number == v.storage) return true;
    }
    return false;
}

// What each byte of the image turned out to be.
enum Mark : std::uint8_t { UNSEEN = 0, START = 1, INSIDE = 2 };

// State of one walk. marks and owner run parallel to the image and must have its size. walk()
// fills this as an aggregate, so p, marks, owner and work must stay the first four fields in this
// order.
struct Walk {
    Program& p;
    std::vector<std::uint8_t> marks;
    std::vector<int> owner;  // for INSIDE bytes: the start of their instruction
    struct Item {
        int address;
        int from;        // image address of the instruction that leads here, -1 for an entry
        std::size_t field;  // file offset of the field naming the address (entries)
        bool call;
    };
    // Targets wait here instead of being decoded by recursion, so a long chain of jumps or calls
    // does not deepen the stack.
    std::deque<Item> work;
    std::vector<int> menus_seen;

    std::size_t file_at(int image_address) const { return p.image_offset + static_cast<std::size_t>(image_address); }
    void problem(std::size_t offset, std::string text) { p.problems.push_back({offset, std::move(text)}); }
    int size() const { return static_cast<int>(p.image.size()); }
    // Does no bounds check: the caller must know that at + 1 is still inside the image.
    int u16(int at) const { return p.image[at] | (p.image[at + 1] << 8); }

    // Queues a starting address named by a field of the file rather than by an instruction. The
    // range check here and in target() is what lets run() index marks without testing again; with
    // an empty image every address is refused.
    void entry(int address, std::size_t field, const std::string& what) {
        if (address < 0 || address >= size()) {
            problem(field, what + " at " + std::to_string(address) + ", outside the code image of " +
                               std::to_string(size()) + " bytes");
            return;
        }
        work.push_back({address, -1, field, true});
    }

    // A bad destination is reported at the jumping instruction, because the destination itself has
    // no place in the file.
    void target(int from, int address, bool call) {
        const char* what = call ? "call" : "jump";
        if (address < 0 || address >= size()) {
            problem(file_at(from), std::string(what) + " at " + hex4(from) + " to " + std::to_string(address) +
                                       ", outside the code image");
            return;
        }
        work.push_back({address, from, 0, call});
    }

    // Checks the range of a data reference and neither marks nor queues anything. The last byte
    // may be the image's last: in an image of 100 bytes, 4 bytes at 96 pass and at 97 do not.
    void data(int at, int address, int bytes, const char* what) {
        if (address < 0 || address + bytes > size())
            problem(file_at(at), std::string(what) + " at " + hex4(at) + " names address " + hex4(address) +
                                     ", outside the code image");
    }

    // A menu record at `address` (named by the field at file offset `field`): it must be
    // whole, and the code of its items (actions, enabling and flags) and of its history is
    // walked like the procedures.
    void menu(std::size_t field, int address) {
        if (std::find(menus_seen.begin(), menus_seen.end(), address) != menus_seen.end()) return;
        // Recorded before the record is read, so a bad menu named from several places is reported
        // once, at the first of them, and a menu whose own action code calls it again is not
        // processed twice.
        menus_seen.push_back(address);
        Menu m;
        std::string error;
        if (address < 0 || address >= size() || !read_menu(p.image, static_cast<std::uint32_t>(address), m, error)) {
            // error is still empty when the range test failed, since read_menu was then not
            // called.
            problem(field, error.empty() ? "menu at " + std::to_string(address) + ", outside the code image" : error);
            return;
        }
        const std::string what = "menu " + (m.name.empty() ? hex4(address) : m.name);
        // A parsed Menu keeps no offsets of its parts, so faults in its code positions are
        // reported at the field that names the menu.
        if (m.history_code >= 0) entry(m.history_code, field, what + ": history code");
        for (const MenuItem& item : m.items) {
            if (item.flags_code >= 0) entry(item.flags_code, field, what + ": flags code of '" + item.text + "'");
            if (item.enabling >= 0) entry(item.enabling, field, what + ": enabling code of '" + item.text + "'");
            if (!item.has_action) continue;
            // Action codes from 256 up are image positions shifted by 256: 300 means the code at
            // position 44.
            if (item.action >= 256) entry(static_cast<int>(item.action - 256), field, what + ": action of '" + item.text + "'");
            else if (kc32::catalogue_builtin_name(static_cast<int>(item.action)).empty())
                problem(field, what + ": action " + std::to_string(item.action) + " of '" + item.text + "' is no built-in command");
        }
    }

    // Decodes straight-line code from `start` until control cannot fall through.
    void run(const Item& item) {
        int at = item.address;
        // A start or jump may land on a fresh byte or on a known instruction start, but not on an
        // operand byte. Entries are reported at their naming field, jumps and calls at the
        // instruction that made them.
        if (marks[at] == INSIDE) {
            std::size_t where = item.from < 0 ? item.field : file_at(item.from);
            problem(where, std::string(item.call ? "call" : "jump") + (item.from < 0 ? "" : " at " + hex4(item.from)) +
                               " lands at " + hex4(at) + ", inside the instruction at " + hex4(owner[at]));
            return;
        }
        while (at < size()) {
            // This also ends loops: a backward jump leads to a byte already marked START.
            if (marks[at] == START) return;  // joined code already checked
            // Reached by falling through from the previous instruction, as a landing on such a
            // byte was handled before the loop.
            if (marks[at] == INSIDE) {
                problem(file_at(at), "instruction at " + hex4(owner[at]) + " overlaps the instruction at " + hex4(at));
                return;
            }
            const int op = p.image[at];
            int length = 1;
            const kc32::Instruction* ins = nullptr;
            if (op < kc32::kFirstCoreOpcode) {
                if (!known_builtin(op)) {
                    problem(file_at(at), "byte " + hex4(op).substr(2) + " at " + hex4(at) + " is no built-in command");
                    return;
                }
            } else if (op >= kc32::kFirstBuiltinPrefix && op <= kc32::kLastBuiltinPrefix) {
                length = 2;
                if (at + 2 > size()) {
                    problem(file_at(at), "built-in call at " + hex4(at) + " cut off by the end of the image");
                    return;
                }
                // The prefix byte supplies the high part of the number: kBuiltinPrefixBias + 3
                // followed by 0 gives 3 * 256 + 0 = 768.
                int number = (op - kc32::kBuiltinPrefixBias) * 256 + p.image[at + 1];
                if (!known_builtin(number)) {
                    problem(file_at(at), "built-in number " + std::to_string(number) + " at " + hex4(at) + " is unknown");
                    return;
                }
            } else {
                ins = kc32::find_instruction(op);
                if (!ins) {
                    problem(file_at(at), "byte " + hex4(op).substr(2) + " at " + hex4(at) + " is no instruction");
                    return;
                }
                length = 1 + kc32::operand_size(ins->operands);
                // A string's length word is read only once the fixed part is known to fit. If it
                // does not fit, length stays as it is and the next test reports the cut.
                if (at + length <= size() && ins->operands == Operands::String) length += u16(at + 1);
                if (at + length > size()) {
                    problem(file_at(at), std::string(ins->name) + " at " + hex4(at) + " cut off by the end of the image");
                    return;
                }
            }
            // Claims the operand bytes. Meeting a START means another path decoded an instruction
            // there, so the two readings conflict.
            for (int i = 1; i < length; ++i) {
                if (marks[at + i] == START) {
                    problem(file_at(at + i), "instruction at " + hex4(at) + " overlaps the instruction at " + hex4(at + i));
                    return;
                }
                marks[at + i] = INSIDE;
                owner[at + i] = at;
            }
            // Set only after the operands passed, so an instruction that is cut off or runs into
            // another's start never counts as a start.
            marks[at] = START;
            const int next = at + length;
            if (ins) {
                // Built-ins leave ins null and simply continue with the next instruction.
                switch (ins->value) {
                    case kc32::RET:
                    case kc32::HALT:
                        return;
                    case kc32::JMP:
                        // Displacements are signed and count from the byte after the opcode: a JMP
                        // at 0x0100 with operand 0x0010 goes to 0x0111, with 0xFFFE (-2) to
                        // 0x00FF. Nothing falls through, so this path ends here.
                        target(at, at + 1 + static_cast<std::int16_t>(u16(at + 1)), false);
                        return;
                    case kc32::JMPS:
                        target(at, at + 1 + static_cast<std::int8_t>(p.image[at + 1]), false);
                        return;
                    case kc32::JT:
                    case kc32::JF:
                        // Both ways are followed: the target is queued and decoding continues
                        // behind the instruction.
                        target(at, at + 1 + static_cast<std::int16_t>(u16(at + 1)), false);
                        break;
                    case kc32::JTS:
                    case kc32::JFS:
                    case kc32::LOOP:
                        target(at, at + 1 + static_cast<std::int8_t>(p.image[at + 1]), false);
                        break;
                    case kc32::CALL:
                        // Unlike jumps, the operand is an absolute image address. The call is
                        // taken to return, so decoding goes on after it.
                        target(at, u16(at + 1), true);
                        break;
                    case kc32::CALLMENU:
                    case kc32::CALLMENUARG:
                        menu(file_at(at), u16(at + 1));
                        break;
                    case kc32::CALLEXT:
                        data(at, u16(at + 1), 5, "CALLEXT");
                        break;
                    case kc32::LDGLOBAL:
                    case kc32::STGLOBAL:
                        // data() takes the name as a C string, so instruction names must be
                        // zero-terminated.
                        data(at, u16(at + 1), 4, ins->name.data());
                        break;
                    case kc32::LDGLOBALB:
                    case kc32::STGLOBALB:
                        // The short form has an unsigned one-byte address, so it reaches only
                        // addresses 0 to 255.
                        data(at, p.image[at + 1], 4, ins->name.data());
                        break;
                    case kc32::ADDRGLOBAL:
                        // The instruction does not tell how much will be accessed, so just the
                        // first byte is required to exist.
                        data(at, u16(at + 1), 1, "ADDRGLOBAL");
                        break;
                    default:
                        break;
                }
            }
            at = next;
        }
        // Every decoded instruction was checked to fit, so at equals the image size here: the last
        // one can fall through and nothing follows it.
        problem(file_at(size() > 0 ? size() - 1 : 0), "code runs off the end of the image");
    }
};

// Checks the structure of the key tables and queues the code their actions name. Positions here
// are relative to the section; problem() adds base to make them file offsets.
struct TableCheck {
    Walk& w;
    const std::vector<std::uint8_t>& t;
    std::size_t base;  // file offset of the tables section

    unsigned u16(std::size_t at) const { return t[at] | (t[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16); }
    void problem(std::size_t at, std::string text) { w.problem(base + at, std::move(text)); }

    // A list of keys at `at` inside the table body [body, end); prefixes lead one level down.
    void list(std::size_t at, std::size_t body, std::size_t end, int depth) {
        // The smallest list takes 3 bytes: a zero name length and a two-byte key count.
        if (at + 3 > end) return problem(at, "key list runs past its table");
        const std::size_t name = t[at];
        const std::size_t head = at + 1 + name;
        if (head + 2 > end) return problem(at, "key list runs past its table");
        const std::size_t count = u16(head);
        if (head + 2 + 6 * count > end) return problem(head, "key list of " + std::to_string(count) + " keys runs past its table");
        for (std::size_t i = 0; i < count; ++i) {
            // All key words come first, then all four-byte actions, 6 bytes a key. With an empty
            // name at 4, head is 5; for 3 keys the actions stand at 13, 17 and 21 and the list
            // ends at 25.
            const std::size_t field = head + 2 + 2 * count + 4 * i;
            const std::uint32_t action = u32(field);
            if (action & kPrefixLink) {
                // Limiting prefixes to one level also bounds the recursion when a link leads back
                // to its own list.
                if (depth > 0) {
                    problem(field, "prefix inside a list of second keys");
                    continue;
                }
                // Links count from the table body, not from the current list. The test next < body
                // catches a sum that wraps where size_t has 32 bits.
                const std::size_t next = body + (action & ~kPrefixLink);
                if (next < body || next >= end) {
                    problem(field, "prefix link " + std::to_string(action & ~kPrefixLink) + " leaves its table");
                    continue;
                }
                list(next, body, end, depth + 1);
            } else if (action >= kImageAction) {
                // entry() expects a file offset, so base is added here, while problem() adds it
                // itself.
                w.entry(static_cast<int>(action - kImageAction), base + field, "key action");
            } else if (kc32::catalogue_builtin_name(static_cast<int>(action)).empty()) {
                problem(field, "key action " + std::to_string(action) + " is no built-in command");
            }
        }
    }

    void all() {
        if (t.empty()) return;
        if (t.size() < 2) return problem(0, "tables section shorter than its table count");
        const unsigned count = u16(0);
        std::size_t at = 2;
        for (unsigned i = 0; i < count; ++i) {
            // Each table is found through the length of the one before, so a bad table ends the
            // check of the section.
            if (at + 4 > t.size()) return problem(at, "key table " + std::to_string(i) + " runs past the section");
            // The low 15 bits are the length, which includes the 4-byte header: 0x8020 means 32
            // bytes, 28 of them body. A length below 4 would put the end before the body.
            const std::size_t length = u16(at) & 0x7FFF;
            if (length < 4 || at + length > t.size())
                return problem(at, "key table " + std::to_string(i) + ": length " + std::to_string(length) +
                                       " does not fit the section");
            list(at + 4, at + 4, at + length, 0);
            at += length;
        }
        if (at != t.size()) problem(at, std::to_string(t.size() - at) + " bytes after the last key table");
    }
};

// Gathers the starting points first, then decodes until the queue is empty. New problems are
// appended to p.problems.
Walk walk(Program& p) {
    Walk w{p, std::vector<std::uint8_t>(p.image.size(), UNSEEN), std::vector<int>(p.image.size(), 0), {}};
    static const char* const names[3] = {"Main", "WhenLoaded", "WhenPurged"};
    for (std::size_t i = 0; i < 3; ++i)
        if (p.specials[i] != -1) w.entry(p.specials[i], p.specials_offset + 4 * i, names[i]);
    // The fourth special position names a menu record, not code, so it is read as a menu; its
    // field lies 3 * 4 = 12 bytes after the first.
    if (p.specials[3] != -1) w.menu(p.specials_offset + 12, p.specials[3]);
    for (const PublicProc& e : p.publics) {
        if (e.kind == 1 && e.position == 0xFFFF && p.specials[0] == -1) continue;  // no Main
        w.entry(e.position, e.offset + 2, "public '" + e.name + "'");
    }
    TableCheck{w, p.tables, p.tables_offset}.all();
    // run() may add items while this loop drains them. It still ends: a byte becomes START at most
    // once, only such an instruction queues a target, and each menu is expanded once.
    while (!w.work.empty()) {
        Walk::Item item = w.work.front();
        w.work.pop_front();
        w.run(item);
    }
    return w;
}

}  // namespace

// Keeps the problems already in p and adds those of the walk. The sort is stable, so at equal
// offsets the earlier ones stay in front.
void verify_program(Program& p) {
    // A settings file holds no code: its special positions are those of the interface that
    // goes with it, in another file.
    if (p.kind != FileKind::SettingsData) walk(p);
    std::stable_sort(p.problems.begin(), p.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
}

// Walks a copy, because the walk appends to the problem list and the caller's program is const.
// The result is ascending and holds only instructions reached from a starting point; bytes never
// reached are left out.
std::vector<int> instruction_starts(const Program& program) {
    Program copy = program;
    Walk w = walk(copy);
    std::vector<int> starts;
    for (std::size_t i = 0; i < w.marks.size(); ++i)
        if (w.marks[i] == START) starts.push_back(static_cast<int>(i));
    return starts;
}

}  // namespace kcrun
