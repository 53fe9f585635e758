// kcrun: the interpreter of compiled Kel code. One address space of 32-bit addresses:
// the code image from 0 (code and global data, writable), the stack from kStackBase (frames
// and the operand stack, growing down), and a ring of scratch strings for results that
// built-ins hand back in the accumulator. Every access is checked; a fault ends the run with
// a message, never a crash.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kcrun {

inline constexpr std::uint32_t kStackBase = 0x10000;
inline constexpr std::uint32_t kDefaultStackBytes = 1u << 20;
inline constexpr std::uint64_t kDefaultStepLimit = 100'000'000;
inline constexpr int kScratchSlots = 16;
inline constexpr int kScratchSlotBytes = 2 + 1024;
// The return address that hands control back to the runner.
inline constexpr std::uint32_t kReturnToHost = 0xFFFFFFFFu;
// How deep menus and command maps may open each other: each level is a run of the interpreter
// on the runner's own stack.
inline constexpr int kMaxNesting = 256;

struct Machine;

// Runs built-in command `number`; false when the runner does not model it.
using BuiltinHandler = bool (*)(Machine& m, int number, void* context);
// Carries out configuration instruction `op` (QUERYINT ... TOGGLE) on setting `index`; the
// accumulator holds the value to set and receives the result.
using SettingHandler = void (*)(Machine& m, int op, int index, void* context);
// Opens the menu whose record lies at image address `menu`; its result goes to the accumulator.
using MenuHandler = void (*)(Machine& m, std::uint32_t menu, void* context);

enum class Outcome { Returned, Halted, Failed };

struct Machine {
    std::vector<std::uint8_t> mem;
    std::uint32_t image_size = 0;
    std::uint32_t stack_low = 0, stack_high = 0;  // [low, high): the stack's bytes
    std::uint32_t scratch_base = 0;
    int next_scratch = 0;
    std::uint32_t pc = 0, sp = 0, fp = 0;
    std::int32_t acc = 0;
    std::uint64_t steps = 0, step_limit = kDefaultStepLimit;
    BuiltinHandler builtin = nullptr;
    MenuHandler menu = nullptr;
    SettingHandler setting = nullptr;
    void* builtin_context = nullptr;  // handed to both handlers
    // Set by a handler whose nested run halted: the whole run ends.
    bool halt_requested = false;
    int nesting = 0;  // runs started by handlers (menus, command maps) inside runs
    // Set when a run fails: what went wrong, and the address of the instruction.
    std::string error;
    std::uint32_t error_pc = 0;

    // --- checked access, for the built-ins and the runner ---
    bool valid(std::uint32_t address, std::uint32_t bytes) const {
        const std::uint64_t end = static_cast<std::uint64_t>(address) + bytes;
        return end <= image_size || (address >= stack_low && end <= mem.size());
    }
    [[noreturn]] void fail(std::string message);
    void check(std::uint32_t address, std::uint32_t bytes);
    std::int32_t load32(std::uint32_t a) {
        check(a, 4);
        std::int32_t v;
        std::memcpy(&v, &mem[a], 4);
        return v;
    }
    void store32(std::uint32_t a, std::int32_t v) {
        check(a, 4);
        std::memcpy(&mem[a], &v, 4);
    }
    void push(std::int32_t v);
    std::int32_t pop();
    // The string at `address` (its length field first).
    std::string_view string_at(std::uint32_t address);
    // Stores `text` as a string at `address`, cut to `max_length`.
    void store_string(std::uint32_t address, std::string_view text, int max_length);
    // A fresh scratch string holding `text` (cut to 1024 bytes); returns its address.
    std::uint32_t scratch_string(std::string_view text);
};

// Prepares `m` for `image` with a stack of `stack_bytes`.
void load_machine(Machine& m, const std::vector<std::uint8_t>& image, std::uint32_t stack_bytes = kDefaultStackBytes);

// Calls the procedure at image address `entry` with `arguments` pushed in order, and runs
// until it returns, the macro halts or a fault. The accumulator holds the result.
Outcome run_procedure(Machine& m, std::uint32_t entry, const std::vector<std::int32_t>& arguments);

// The characters of `s` from position `start` (the first is 1), at most `count` of them; empty
// when start or count is below 1 or start lies past the end. Slices and SubStr share it.
std::string substring(std::string_view s, std::int64_t start, std::int64_t count);

// Runs built-in command `number` as a key bound to it would: without arguments.
Outcome run_builtin(Machine& m, int number);

// From inside a run (a built-in or a menu handler): runs the procedure at `entry`, or built-in
// `number` without arguments. A fault ends the run around it; Halted when the macro halted.
Outcome call_nested(Machine& m, std::uint32_t entry);
Outcome builtin_nested(Machine& m, int number);

// Runs `body`, which may call the nested forms above, as a run of its own: a fault gives Failed
// with the machine's error set.
template <class Body>
Outcome guarded_run(Machine& m, Body body);
// The fault of a run, caught by the guarded forms only.
struct RunFault {};
template <class Body>
Outcome guarded_run(Machine&, Body body) {
    try {
        return body();
    } catch (const RunFault&) {
        return Outcome::Failed;
    }
}

// Shift counts as the compiler's constant folding takes them: unsigned, at most 32, modulo 32.
inline int shift_count(std::int32_t count) {
    std::uint32_t n = static_cast<std::uint32_t>(count);
    if (n > 32) n = 32;
    return static_cast<int>(n % 32);
}

}  // namespace kcrun
