/*
 * Interprets compiled macro code in one flat memory: the image from address 0, then a stack
 * region, then a ring of scratch strings. load_machine lays this out and must come first;
 * run_procedure then builds a frame and enters execute, which runs until a return to the host, a
 * halt or a fault. Values pass through an accumulator and an operand stack, two-operand arithmetic
 * popping its left side and taking the right from the accumulator. Faults are thrown by
 * Machine::fail and become Outcome::Failed in the outermost run, while call_nested and
 * builtin_nested let them pass.
 */
#include "machine.h"

#include <array>
#include <cstdio>

#include "codegen/disassemble.h"
#include "codegen/instructions.h"

namespace kcrun {

namespace {

// Bytes of each instruction before any string text; 0 for a byte that is no instruction.
constexpr std::array<std::uint8_t, 256> make_lengths() {
    std::array<std::uint8_t, 256> l{};
    // Built-ins come in two sizes: numbers below kFirstCoreOpcode are their own single byte, and
    // higher ones are a prefix byte and a low byte. The remaining lengths follow from the operands
    // in the instruction table.
    for (int op = 0; op < kc32::kFirstCoreOpcode; ++op) l[op] = 1;
    for (int op = kc32::kFirstBuiltinPrefix; op <= kc32::kLastBuiltinPrefix; ++op) l[op] = 2;
    for (const kc32::Instruction& i : kc32::kInstructions)
        l[i.value] = static_cast<std::uint8_t>(1 + kc32::operand_size(i.operands));
    return l;
}
// Worked out at compile time; execute looks up each opcode here before it reads an operand.
constexpr std::array<std::uint8_t, 256> kLengths = make_lengths();

std::string hex4(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

}  // namespace

// Positions count from 1. From "abcdef", start 5 and count 10 leave 2 characters available and
// give "ef"; a start outside the text or a count below 1 gives an empty string. The 64-bit
// parameters leave room for the sums with 32-bit values.
std::string substring(std::string_view s, std::int64_t start, std::int64_t count) {
    if (start < 1 || count < 1 || start > static_cast<std::int64_t>(s.size())) return {};
    const std::int64_t available = static_cast<std::int64_t>(s.size()) - start + 1;
    return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count < available ? count : available)));
}

// Does not return. The fault's address is taken from Machine::pc, so execute has to store its
// local pc there before a call that may end here.
void Machine::fail(std::string message) {
    error = std::move(message);
    error_pc = pc;
    throw RunFault{};
}

void Machine::check(std::uint32_t address, std::uint32_t bytes) {
    if (!valid(address, bytes))
        fail("address " + std::to_string(address) + " (" + std::to_string(bytes) + " bytes) outside memory");
}

void Machine::push(std::int32_t v) {
    // The test comes before sp moves, so a refused push leaves the stack as it was. memcpy lets
    // the word lie at any alignment.
    if (sp < stack_low + 4) fail("stack overflow");
    sp -= 4;
    std::memcpy(&mem[sp], &v, 4);
}

// Pops never reach into the frame's own words above its base.
std::int32_t Machine::pop() {
    if (sp + 4 > fp) fail("operand stack underflow");
    std::int32_t v;
    std::memcpy(&v, &mem[sp], 4);
    sp += 4;
    return v;
}

// The length word is checked before it is read, then the whole string. The result is a view into
// machine memory and changes with it, so a caller that stores before it has finished reading needs
// a copy.
std::string_view Machine::string_at(std::uint32_t address) {
    check(address, 2);
    const std::uint32_t length = mem[address] | (mem[address + 1] << 8);
    check(address, 2 + length);
    return {reinterpret_cast<const char*>(&mem[address + 2]), length};
}

// Cuts the text to max_length without an error: "hello" with a maximum of 3 is stored as "hel"
// with length 3. A negative maximum stores an empty string.
void Machine::store_string(std::uint32_t address, std::string_view text, int max_length) {
    std::size_t n = text.size();
    if (max_length < 0) max_length = 0;
    if (n > static_cast<std::size_t>(max_length)) n = static_cast<std::size_t>(max_length);
    check(address, static_cast<std::uint32_t>(2 + n));
    if (n > 0) std::memmove(&mem[address + 2], text.data(), n);  // the source may overlap the destination
    // The length is written after the text has moved, because an overlapping source may lie on
    // these two bytes.
    mem[address] = static_cast<std::uint8_t>(n & 0xFF);
    mem[address + 1] = static_cast<std::uint8_t>(n >> 8);
}

// The slots are used in a ring, so a string lasts until kScratchSlots more calls have been made;
// an address kept longer shows another text. Two bytes of the slot hold the length, and longer
// texts are cut.
std::uint32_t Machine::scratch_string(std::string_view text) {
    const std::uint32_t at = scratch_base + static_cast<std::uint32_t>(next_scratch) * kScratchSlotBytes;
    next_scratch = (next_scratch + 1) % kScratchSlots;
    store_string(at, text, kScratchSlotBytes - 2);
    return at;
}

// Sets up zeroed memory with an empty stack: sp and fp both at its top, so a pop without a push is
// caught as underflow. The step limit and the hooks are not touched here.
void load_machine(Machine& m, const std::vector<std::uint8_t>& image, std::uint32_t stack_bytes) {
    m.image_size = static_cast<std::uint32_t>(image.size());
    m.stack_low = kStackBase;
    m.stack_high = kStackBase + stack_bytes;
    m.scratch_base = m.stack_high;
    m.mem.assign(m.scratch_base + kScratchSlots * kScratchSlotBytes, 0);
    std::copy(image.begin(), image.end(), m.mem.begin());
    m.sp = m.stack_high;
    m.fp = m.stack_high;
    // Later runs on this machine do not reset the count, so WhenLoaded, the main procedure and
    // nested actions share one step limit.
    m.steps = 0;
}

namespace {

// The instruction loop. Locals and parameters lie in the stack region, globals in the image;
// the frame of a call holds, from its base up: the parameter area's size (set by PARAMS),
// the caller's frame base and the return address; the parameters follow at +12.
Outcome execute(Machine& m) {
    // The raw pointer is good only while m.mem keeps its size, so nothing called from the loop may
    // resize it.
    std::uint8_t* const mem = m.mem.data();
    const std::uint32_t image = m.image_size;
    // pc and the accumulator live in locals during the loop. They must be copied to `m` before a
    // hook that reads them is called, and pc before a check that can fail; after a hook, acc is
    // read back.
    std::uint32_t pc = m.pc;
    std::int32_t acc = m.acc;
    auto s8 = [&](std::uint32_t at) { return static_cast<std::int32_t>(static_cast<std::int8_t>(mem[at])); };
    auto u16 = [&](std::uint32_t at) { return static_cast<std::uint32_t>(mem[at] | (mem[at + 1] << 8)); };
    // Operands are stored low byte first; going through int16_t extends the sign, so FF FF reads
    // as -1.
    auto s16 = [&](std::uint32_t at) { return static_cast<std::int32_t>(static_cast<std::int16_t>(u16(at))); };
    auto s32 = [&](std::uint32_t at) {
        std::int32_t v;
        std::memcpy(&v, mem + at, 4);
        return v;
    };
    // A frame slot: checked against the stack region (locals cannot name image bytes).
    auto local = [&](std::int32_t offset, std::uint32_t bytes) {
        // Adding the offset as unsigned wraps to the right address for negative ones: -8 gives fp
        // - 8, where locals lie, and +12 gives the parameter nearest the base. The end is compared
        // in 64 bits so that it cannot wrap.
        const std::uint32_t a = m.fp + static_cast<std::uint32_t>(offset);
        if (a < m.stack_low || static_cast<std::uint64_t>(a) + bytes > m.stack_high) {
            m.pc = pc;
            m.fail("frame offset " + std::to_string(offset) + " outside the stack");
        }
        return a;
    };
    auto global = [&](std::uint32_t a) {
        if (a + 4 > image) {
            m.pc = pc;
            m.fail("global address " + hex4(a) + " outside the image");
        }
        return a;
    };
    auto load = [&](std::uint32_t a) {
        std::int32_t v;
        std::memcpy(&v, mem + a, 4);
        return v;
    };
    auto store = [&](std::uint32_t a, std::int32_t v) { std::memcpy(mem + a, &v, 4); };
    // Does the same as Machine::push but stores pc first, so that an overflow is reported at the
    // right instruction.
    auto push = [&](std::int32_t v) {
        if (m.sp < m.stack_low + 4) {
            m.pc = pc;
            m.fail("stack overflow");
        }
        m.sp -= 4;
        std::memcpy(mem + m.sp, &v, 4);
    };
    auto pop = [&]() {
        if (m.sp + 4 > m.fp) {
            m.pc = pc;
            m.fail("operand stack underflow");
        }
        std::int32_t v;
        std::memcpy(&v, mem + m.sp, 4);
        m.sp += 4;
        return v;
    };
    auto address = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    // Arithmetic is done on unsigned values and turned back here, because signed overflow is
    // undefined in C++ while unsigned wraps.
    auto wrap = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    auto bits = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    // Offsets count from the operand, not from the next instruction: at 0x100 an offset of 5 leads
    // to 0x106, and -1 leads back to the jump itself. The 1-byte form below counts the same way.
    auto jump16 = [&](std::uint32_t at) { return at + 1 + static_cast<std::uint32_t>(s16(at + 1)); };
    auto jump8 = [&](std::uint32_t at) { return at + 1 + static_cast<std::uint32_t>(s8(at + 1)); };

    for (;;) {
        if (++m.steps > m.step_limit) {
            m.pc = pc;
            m.fail("step limit of " + std::to_string(m.step_limit) + " instructions reached");
        }
        // This also catches bad jumps, calls and return addresses, which are not checked where
        // they are taken. A jump to before address 0 wraps to a large number and fails here.
        if (pc >= image) {
            m.pc = pc;
            m.fail("execution left the code image");
        }
        const std::uint8_t op = mem[pc];
        const std::uint32_t length = kLengths[op];
        if (length == 0) {
            m.pc = pc;
            m.fail("byte " + hex4(op).substr(2) + " is no instruction");
        }
        // From here on the instruction's operand bytes are known to lie in the image, so the cases
        // read them without checks of their own.
        if (pc + length > image) {
            m.pc = pc;
            m.fail("instruction cut off by the end of the image");
        }
        if (op < kc32::kFirstCoreOpcode || op >= kc32::kFirstBuiltinPrefix) {
            // The prefix gives the high part of the number: one that is 1 above the bias, followed
            // by byte 32, means built-in 1 * 256 + 32 = 288.
            const int number = op < kc32::kFirstCoreOpcode ? op : (op - kc32::kBuiltinPrefixBias) * 256 + mem[pc + 1];
            m.pc = pc;
            m.acc = acc;
            // The hook returns false for a built-in it does not model, which is reported like a
            // missing hook, by name if the catalogue has one.
            if (!m.builtin || !m.builtin(m, number, m.builtin_context)) {
                std::string_view name = kc32::catalogue_builtin_name(number);
                m.fail("not supported by kcrun: " + (name.empty() ? "built-in " + std::to_string(number) : std::string(name)));
            }
            if (m.pc != pc || m.halt_requested) return Outcome::Halted;  // a built-in that ends the macro
            acc = m.acc;
            pc += length;
            continue;
        }
        switch (op) {
            case kc32::PUSHZERO: push(0); break;
            case kc32::PUSHONE: push(1); break;
            case kc32::INITSTR: {
                const std::uint32_t a = local(s16(pc + 1), 2);
                mem[a] = 0;
                mem[a + 1] = 0;
                break;
            }
            // Replaces the 0 that CALL pushed at the frame's base with the byte size of the
            // parameters, which RET needs to drop them.
            case kc32::PARAMS: {
                const std::uint32_t a = local(0, 4);
                store(a, static_cast<std::int32_t>(u16(pc + 1)));
                break;
            }
            // Makes room for locals below the frame's base and clears it, so numbers start as 0
            // and strings as empty, whatever earlier calls left there.
            case kc32::FRAME: {
                const std::uint32_t size = u16(pc + 1);
                if (m.sp < m.stack_low + size) {
                    m.pc = pc;
                    m.fail("stack overflow");
                }
                m.sp -= size;
                std::memset(mem + m.sp, 0, size);
                break;
            }
            // The called procedure removes its own parameters: with the base at 1000 and 8 bytes
            // of parameters, sp becomes 1020. A result stays in the accumulator. The frame's words
            // are ordinary memory, so the size read from them is checked before sp takes it.
            case kc32::RET: {
                const std::uint32_t base = m.fp;
                if (base + 12 > m.stack_high) {
                    m.pc = pc;
                    m.fail("return without a frame");
                }
                const std::uint32_t params = static_cast<std::uint32_t>(load(base));
                const std::uint32_t caller = static_cast<std::uint32_t>(load(base + 4));
                const std::uint32_t back = static_cast<std::uint32_t>(load(base + 8));
                if (static_cast<std::uint64_t>(base) + 12 + params > m.stack_high) {
                    m.pc = pc;
                    m.fail("parameter area runs past the stack");
                }
                m.sp = base + 12 + params;
                m.fp = caller;
                // The frame was built by run_procedure or call_nested, so control goes back to the
                // C++ caller and not to an image address.
                if (back == kReturnToHost) {
                    m.pc = pc;
                    m.acc = acc;
                    return Outcome::Returned;
                }
                pc = back;
                continue;
            }
            // Unlike RET this unwinds nothing: sp and fp stay where the halted procedure had them.
            case kc32::HALT:
                m.pc = pc;
                m.acc = acc;
                return Outcome::Halted;
            // The pushes fix the frame layout RET relies on: return address at +8, the caller's
            // base at +4 and a parameter size of 0 at the base until PARAMS sets it. The return
            // address is pc + 3, just past this instruction.
            case kc32::CALL: {
                push(static_cast<std::int32_t>(pc + 3));
                push(static_cast<std::int32_t>(m.fp));
                push(0);
                m.fp = m.sp;
                pc = u16(pc + 1);
                continue;
            }
            case kc32::CALLMENU:
            case kc32::CALLMENUARG: {
                // The argument text of CALLMENUARG (in the accumulator) is not used.
                m.pc = pc;
                if (!m.menu) m.fail(std::string("not supported by kcrun: ") + (op == kc32::CALLMENU ? "CALLMENU" : "CALLMENUARG"));
                m.menu(m, u16(pc + 1), m.builtin_context);
                // A menu action that halted the macro has to stop this loop as well, or the code
                // after the call would still run.
                if (m.halt_requested) return Outcome::Halted;
                acc = m.acc;
                break;
            }
            // One hook serves all five instructions: the opcode tells it what to do and the
            // operand byte which setting is meant. A value passes in and out through the
            // accumulator.
            case kc32::QUERYINT:
            case kc32::QUERYSTR:
            case kc32::SETINT:
            case kc32::SETSTR:
            case kc32::TOGGLE: {
                m.pc = pc;
                m.acc = acc;
                if (!m.setting) m.fail("not supported by kcrun: " + std::string(kc32::find_instruction(op)->name));
                m.setting(m, op, mem[pc + 1], m.builtin_context);
                acc = m.acc;
                break;
            }
            case kc32::POP: acc = pop(); break;
            case kc32::PUSH:
            case kc32::PUSHLONG:
            case kc32::PUSHSTRVAL: push(acc); break;
            case kc32::PUSHBYTE: push(acc & 0xFF); break;
            // Keeps the low 16 bits with their sign, so 40000 is pushed as -25536; PUSHBYTE above
            // keeps 8 bits without one, so 511 is pushed as 255.
            case kc32::PUSHINT: push(static_cast<std::int16_t>(acc)); break;
            // Copies the string into a temporary of the current frame and pushes the address of
            // the copy, so changes made through it leave the source alone. The last operand byte
            // is the longest text kept, and the slot needs two bytes more for the length.
            case kc32::PUSHSTRBUF:
            case kc32::PUSHCSTRVAL: {
                const std::uint32_t size = mem[pc + 3];
                const std::uint32_t temp = local(s16(pc + 1), 2 + size);
                m.pc = pc;
                std::string text(m.string_at(address(acc)));
                m.store_string(temp, text, static_cast<int>(size));
                push(static_cast<std::int32_t>(temp));
                break;
            }
            case kc32::LDLITZERO: acc = 0; break;
            case kc32::LDLITONE: acc = 1; break;
            case kc32::LDLITBYTE: acc = s8(pc + 1); break;
            case kc32::LDLITINT: acc = s16(pc + 1); break;
            case kc32::LDLITLONG: acc = s32(pc + 1); break;
            case kc32::LDLOCAL: acc = load(local(s16(pc + 1), 4)); break;
            case kc32::LDLOCALB: acc = load(local(s8(pc + 1), 4)); break;
            case kc32::ADDRLOCAL: acc = static_cast<std::int32_t>(m.fp + static_cast<std::uint32_t>(s16(pc + 1))); break;
            case kc32::LDGLOBAL: acc = load(global(u16(pc + 1))); break;
            case kc32::LDGLOBALB: acc = load(global(mem[pc + 1])); break;
            case kc32::ADDRGLOBAL: acc = static_cast<std::int32_t>(u16(pc + 1)); break;
            case kc32::LDBYTE:
                m.pc = pc;
                m.check(address(acc), 1);
                acc = mem[address(acc)];
                break;
            case kc32::STRLEN:
                m.pc = pc;
                m.check(address(acc), 2);
                acc = static_cast<std::int32_t>(u16(address(acc)));
                break;
            case kc32::LDIND:
                m.pc = pc;
                acc = m.load32(address(acc));
                break;
            case kc32::STLOCAL: store(local(s16(pc + 1), 4), acc); break;
            case kc32::STLOCALB: store(local(s8(pc + 1), 4), acc); break;
            case kc32::STGLOBAL: store(global(u16(pc + 1)), acc); break;
            case kc32::STGLOBALB: store(global(mem[pc + 1]), acc); break;
            // The target address was pushed before the value was computed. The value stays in the
            // accumulator, ready for further use.
            case kc32::STIND: {
                const std::uint32_t a = address(pop());
                m.pc = pc;
                m.store32(a, acc);
                break;
            }
            // The literal is used where it lies in the image: the accumulator gets the address of
            // its length word, and execution goes on behind the text. "abc" at 0x100 gives address
            // 0x101 and the next instruction at 0x106.
            case kc32::LDLITSTR: {
                const std::uint32_t n = u16(pc + 1);
                if (pc + 3 + n > image) {
                    m.pc = pc;
                    m.fail("string literal cut off by the end of the image");
                }
                acc = static_cast<std::int32_t>(pc + 1);
                pc += 3 + n;
                continue;
            }
            // In the plain forms the maximum length is an operand and the source is in the
            // accumulator. In the REF forms the accumulator holds the maximum and the source lies
            // on the stack above the destination, so it must be popped first. Either way the
            // destination's address is left in the accumulator.
            case kc32::STSTR:
            case kc32::STCHR:
            case kc32::STSTRREF:
            case kc32::STCHRREF: {
                const bool ref = op == kc32::STSTRREF || op == kc32::STCHRREF;
                const bool chr = op == kc32::STCHR || op == kc32::STCHRREF;
                int max_length = ref ? acc : mem[pc + 1];
                const std::int32_t source = ref ? pop() : acc;
                const std::uint32_t dest = address(pop());
                m.pc = pc;
                if (chr) {
                    const char c = static_cast<char>(source & 0xFF);
                    m.store_string(dest, std::string_view(&c, 1), max_length);
                } else {
                    m.store_string(dest, m.string_at(address(source)), max_length);
                }
                acc = static_cast<std::int32_t>(dest);
                break;
            }
            case kc32::CATSTR:
            case kc32::CATCHR: {
                const int max_length = mem[pc + 1];
                const std::uint32_t dest = address(pop());
                m.pc = pc;
                // A copy, since appending needs a string of its own and the source may be the
                // destination itself. The joined text is cut on storing: "abc" and "def" with a
                // maximum of 5 give "abcde".
                std::string text(m.string_at(dest));
                if (op == kc32::CATCHR) text += static_cast<char>(acc & 0xFF);
                else text += m.string_at(address(acc));
                m.store_string(dest, text, max_length);
                acc = static_cast<std::int32_t>(dest);
                break;
            }
            // The source, start and count were pushed in that order and come off in reverse; the
            // destination is in the accumulator and stays there. substring returns a new string,
            // so source and destination may be the same.
            case kc32::SUBSTR: {
                const std::int32_t count = pop();
                const std::int32_t start = pop();
                const std::uint32_t source = address(pop());
                m.pc = pc;
                std::string_view s = m.string_at(source);
                m.store_string(address(acc), substring(s, start, count), mem[pc + 1]);
                break;
            }
            // Replaces part of a string in place. The stack holds start, count and destination,
            // with the source on top in the REF form, so the order of the pops matters.
            case kc32::STSUBSTR:
            case kc32::STSUBSTRREF: {
                const bool ref = op == kc32::STSUBSTRREF;
                const int max_length = ref ? acc : mem[pc + 1];
                const std::int32_t source = ref ? pop() : acc;
                const std::uint32_t dest = address(pop());
                std::int32_t count = pop();
                std::int32_t start = pop();
                m.pc = pc;
                const std::string value(m.string_at(address(source)));
                std::string s(m.string_at(dest));
                // A negative count is the ".." form's negated length.
                std::int64_t n = count < 0 ? -static_cast<std::int64_t>(count) : count;
                std::int64_t first = start < 1 ? 1 : start;
                // A start beyond the end fills the gap with blanks: start 5 in "ab" makes it "ab"
                // and two blanks before the value is added. Limiting the start to 256 keeps that
                // padding to 255 characters.
                if (first > static_cast<std::int64_t>(s.size()) + 1) {
                    if (first > 256) first = 256;
                    s.resize(static_cast<std::size_t>(first - 1), ' ');
                }
                // In "abcdef" with start 2 and count 3, `end` is 1 + 3 = 4, so the value "XY"
                // gives "a" + "XY" + "ef". A count that runs past the end replaces the rest of the
                // string.
                std::int64_t end = first - 1 + n;  // last replaced position
                if (end > static_cast<std::int64_t>(s.size())) end = static_cast<std::int64_t>(s.size());
                std::string out = s.substr(0, static_cast<std::size_t>(first - 1)) + value +
                                  s.substr(static_cast<std::size_t>(end));
                m.store_string(dest, out, max_length);
                acc = static_cast<std::int32_t>(dest);
                break;
            }
            case kc32::DUP: {
                if (m.sp + 4 > m.fp) {
                    m.pc = pc;
                    m.fail("operand stack underflow");
                }
                push(load(m.sp));
                break;
            }
            case kc32::LOOP: {
                // The repeat count of a counted built-in lies on the stack: count down, and
                // drop it when it is used up.
                if (m.sp + 4 > m.fp) {
                    m.pc = pc;
                    m.fail("operand stack underflow");
                }
                // The count is lowered after a pass, so 3 jumps back twice and then falls through.
                // A count of 1 or less, zero and negatives included, does not jump at all.
                const std::int32_t left = load(m.sp) - 1;
                if (left > 0) {
                    store(m.sp, left);
                    pc = jump8(pc);
                    continue;
                }
                m.sp += 4;
                break;
            }
            // Exchanges the top of the stack with the accumulator; the depth of the stack does not
            // change.
            case kc32::SWAP: {
                if (m.sp + 4 > m.fp) {
                    m.pc = pc;
                    m.fail("operand stack underflow");
                }
                const std::int32_t top = load(m.sp);
                store(m.sp, acc);
                acc = top;
                break;
            }
            case kc32::JMP: pc = jump16(pc); continue;
            case kc32::JMPS: pc = jump8(pc); continue;
            // The conditional jumps leave the accumulator as it is, so the tested value can still
            // be used on both paths.
            case kc32::JT:
                if (acc != 0) { pc = jump16(pc); continue; }
                break;
            case kc32::JF:
                if (acc == 0) { pc = jump16(pc); continue; }
                break;
            case kc32::JTS:
                if (acc != 0) { pc = jump8(pc); continue; }
                break;
            case kc32::JFS:
                if (acc == 0) { pc = jump8(pc); continue; }
                break;
            case kc32::MIN: { const std::int32_t l = pop(); acc = l < acc ? l : acc; break; }
            case kc32::MAX: { const std::int32_t l = pop(); acc = l > acc ? l : acc; break; }
            case kc32::INC: acc = wrap(bits(acc) + 1); break;
            case kc32::DEC: acc = wrap(bits(acc) - 1); break;
            case kc32::TOBOOL: acc = acc != 0; break;
            // The smallest 32-bit value has no positive counterpart and stays as it is.
            case kc32::ABS: acc = acc < 0 ? wrap(0u - bits(acc)) : acc; break;
            case kc32::BITNOT: acc = ~acc; break;
            case kc32::NOT: acc = acc == 0; break;
            case kc32::NEG: acc = wrap(0u - bits(acc)); break;
            case kc32::MUL: acc = wrap(bits(pop()) * bits(acc)); break;
            case kc32::DIV:
            case kc32::MOD: {
                const std::int32_t l = pop();
                if (acc == 0) {
                    m.pc = pc;
                    m.fail("division by zero");
                }
                // Dividing the smallest value by -1 overflows, which is undefined in C++ and stops
                // the program on some processors, so -1 is handled without a division. Other
                // quotients round toward zero: -7 by 2 gives -3, remainder -1.
                if (acc == -1) acc = op == kc32::DIV ? wrap(0u - bits(l)) : 0;  // the smallest value wraps
                else acc = op == kc32::DIV ? l / acc : l % acc;
                break;
            }
            case kc32::ADD: acc = wrap(bits(pop()) + bits(acc)); break;
            case kc32::SUB: acc = wrap(bits(pop()) - bits(acc)); break;
            case kc32::BITAND: acc = pop() & acc; break;
            case kc32::BITXOR: acc = pop() ^ acc; break;
            case kc32::BITOR: acc = pop() | acc; break;
            case kc32::SHL: acc = wrap(bits(pop()) << shift_count(acc)); break;
            // Shifts the signed value, so a negative number stays negative, while SHL works on the
            // unsigned bits.
            case kc32::SHR: acc = pop() >> shift_count(acc); break;
            // Turns an array's address and an index from 0 into an element's address: base 0x200
            // and index 3 give 0x20C. Comparing as unsigned lets one test refuse negative indexes
            // as well as those that are too large.
            case kc32::INDEX: {
                const std::uint32_t bound = u16(pc + 1);
                const std::uint32_t base = address(pop());
                if (static_cast<std::uint32_t>(acc) >= bound) {
                    m.pc = pc;
                    m.fail("array index " + std::to_string(acc) + " outside 0 to " + std::to_string(static_cast<int>(bound) - 1));
                }
                acc = static_cast<std::int32_t>(base + 4 * static_cast<std::uint32_t>(acc));
                break;
            }
            // The left side is on the stack and the right side in the accumulator; the result is 1
            // or 0, as the conditional jumps expect.
            case kc32::LT: acc = pop() < acc; break;
            case kc32::GT: acc = pop() > acc; break;
            case kc32::GE: acc = pop() >= acc; break;
            case kc32::LE: acc = pop() <= acc; break;
            case kc32::EQ: acc = pop() == acc; break;
            case kc32::NE: acc = pop() != acc; break;
            case kc32::SLT:
            case kc32::SGT:
            case kc32::SLE:
            case kc32::SGE:
            case kc32::SEQ:
            case kc32::SNE: {
                const std::uint32_t left = address(pop());
                m.pc = pc;
                const std::string_view a = m.string_at(left), b = m.string_at(address(acc));
                // Byte by byte by the characters' codes; a prefix sorts first.
                const std::size_t n = a.size() < b.size() ? a.size() : b.size();
                // memcmp compares unsigned bytes, so characters from 128 up sort after the ASCII
                // ones. "ab" and "abc" agree in their first 2 bytes, and the shorter length then
                // makes the first one less.
                int c = std::memcmp(a.data(), b.data(), n);
                if (c == 0) c = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
                switch (op) {
                    case kc32::SLT: acc = c < 0; break;
                    case kc32::SGT: acc = c > 0; break;
                    case kc32::SLE: acc = c <= 0; break;
                    case kc32::SGE: acc = c >= 0; break;
                    case kc32::SEQ: acc = c == 0; break;
                    default: acc = c != 0; break;
                }
                break;
            }
            // Reached by an opcode that has a length in the table but no case above, so its name
            // can be given in the message.
            default: {
                m.pc = pc;
                const kc32::Instruction* ins = kc32::find_instruction(op);
                m.fail(std::string("not supported by kcrun: ") + (ins ? std::string(ins->name) : "byte " + hex4(op)));
            }
        }
        // Cases that set pc themselves leave by `continue`, since this step would otherwise be
        // added to their target.
        pc += length;
    }
}

}  // namespace

// Pushes the arguments from first to last and then the same three words as CALL, with
// kReturnToHost as the return address. Of two arguments the second is at +12 and the first at +16.
// RET drops the size that PARAMS states, so the arguments should match what the procedure
// declares. After Failed, the message and address are in `m`.
Outcome run_procedure(Machine& m, std::uint32_t entry, const std::vector<std::int32_t>& arguments) {
    try {
        m.pc = entry;
        for (std::int32_t a : arguments) m.push(a);
        m.push(static_cast<std::int32_t>(kReturnToHost));
        m.push(static_cast<std::int32_t>(m.fp));
        m.push(0);
        m.fp = m.sp;
        return execute(m);
    } catch (const RunFault&) {
        return Outcome::Failed;
    }
}

// For a built-in started from outside a run; the guard is needed because builtin_nested lets a
// fault pass through.
Outcome run_builtin(Machine& m, int number) {
    return guarded_run(m, [&] { return builtin_nested(m, number); });
}

// Runs a procedure without arguments from within a hook while an outer run waits. A fault is not
// caught here and so ends the outer run too.
Outcome call_nested(Machine& m, std::uint32_t entry) {
    const std::uint32_t pc = m.pc;
    // Each level is another call of execute on the host's own stack, so the depth is limited here,
    // apart from the limit of the machine's stack.
    if (m.nesting >= kMaxNesting) m.fail("menus and command maps nested more than " + std::to_string(kMaxNesting) + " deep");
    ++m.nesting;
    m.pc = entry;
    m.push(static_cast<std::int32_t>(kReturnToHost));
    m.push(static_cast<std::int32_t>(m.fp));
    m.push(0);
    m.fp = m.sp;
    Outcome o = execute(m);
    --m.nesting;
    // After a return the old pc is put back, because execute takes a changed pc after a built-in
    // as the end of the macro. After a halt the flag carries the stop through the outer loops.
    if (o == Outcome::Halted) m.halt_requested = true;
    else m.pc = pc;
    return o;
}

Outcome builtin_nested(Machine& m, int number) {
    if (!m.builtin || !m.builtin(m, number, m.builtin_context)) {
        std::string_view name = kc32::catalogue_builtin_name(number);
        m.fail("not supported by kcrun: " + (name.empty() ? "built-in " + std::to_string(number) : std::string(name)));
    }
    // The built-in may itself have run code that halted, so the flag is passed on for the caller
    // to stop as well.
    return m.halt_requested ? Outcome::Halted : Outcome::Returned;
}

}  // namespace kcrun
