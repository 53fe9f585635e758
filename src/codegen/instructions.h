// The instruction set of the editor's interpreter: every core instruction with its byte value
// and operand layout. The emitters name the values; the listing tool reads the layout.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kc32 {

// Opcode values. Bytes below 0x90 are built-in command numbers, 0xF8 to 0xFC prefixes of
// built-in numbers from 256 on.
enum Opcode : int {
    PUSHZERO = 0x90,
    PUSHONE = 0x91,
    INITSTR = 0x92,
    CALLEXT = 0x93,
    PARAMS = 0x95,
    FRAME = 0x96,
    RET = 0x97,
    HALT = 0x98,
    CALL = 0x99,
    EXTBEGIN = 0x9B,
    POP = 0x9C,
    PUSH = 0x9D,
    PUSHBYTE = 0x9E,
    PUSHINT = 0x9F,
    PUSHLONG = 0xA0,
    PUSHSTRVAL = 0xA1,
    PUSHSTRBUF = 0xA2,
    PUSHCSTRVAL = 0xA3,
    LDLITZERO = 0xA4,
    LDLITONE = 0xA5,
    LDLITBYTE = 0xA6,
    LDLITINT = 0xA7,
    LDLITLONG = 0xA8,
    LDLOCAL = 0xA9,
    ADDRLOCAL = 0xAA,
    LDLOCALB = 0xAB,
    LDGLOBAL = 0xAC,
    LDGLOBALB = 0xAD,
    ADDRGLOBAL = 0xAE,
    LDBYTE = 0xAF,
    STRLEN = 0xB0,
    LDIND = 0xB2,
    STLOCAL = 0xB3,
    STLOCALB = 0xB4,
    STGLOBAL = 0xB5,
    STGLOBALB = 0xB6,
    STIND = 0xB9,
    LDLITSTR = 0xBA,
    STSTR = 0xBC,
    STSTRREF = 0xBD,
    CATSTR = 0xBE,
    STCHR = 0xBF,
    STCHRREF = 0xC0,
    CATCHR = 0xC1,
    SUBSTR = 0xC2,
    STSUBSTR = 0xC4,
    STSUBSTRREF = 0xC5,
    QUERYINT = 0xC6,
    QUERYSTR = 0xC7,
    SETINT = 0xC8,
    SETSTR = 0xC9,
    TOGGLE = 0xCA,
    DUP = 0xCB,
    LOOP = 0xCC,
    SWAP = 0xCD,
    JMP = 0xCE,
    JT = 0xCF,
    JF = 0xD0,
    JMPS = 0xD1,
    JTS = 0xD2,
    JFS = 0xD3,
    MIN = 0xD4,
    MAX = 0xD5,
    INC = 0xD6,
    DEC = 0xD7,
    TOBOOL = 0xD8,
    ABS = 0xD9,
    BITNOT = 0xDA,
    NOT = 0xDB,
    NEG = 0xDC,
    MUL = 0xDD,
    MOD = 0xDE,
    DIV = 0xDF,
    ADD = 0xE0,
    SUB = 0xE1,
    BITAND = 0xE2,
    BITXOR = 0xE3,
    BITOR = 0xE4,
    SHL = 0xE5,
    SHR = 0xE6,
    INDEX = 0xE7,
    LT = 0xE9,
    GT = 0xEA,
    GE = 0xEB,
    LE = 0xEC,
    SLT = 0xED,
    SGT = 0xEE,
    SLE = 0xEF,
    SGE = 0xF0,
    EQ = 0xF1,
    NE = 0xF2,
    SEQ = 0xF3,
    SNE = 0xF4,
    CALLMENU = 0xF6,
    CALLMENUARG = 0xF7,
};

// First core instruction byte; first and last prefix of a two-byte built-in call.
inline constexpr int kFirstCoreOpcode = 0x90;
inline constexpr int kFirstBuiltinPrefix = 0xF8;
inline constexpr int kLastBuiltinPrefix = 0xFC;
// Prefix byte of built-in number n (n >= 256) is n / 256 + kBuiltinPrefixBias.
inline constexpr int kBuiltinPrefixBias = 247;

// What follows the opcode byte.
enum class Operands : std::uint8_t {
    None,
    S8,       // signed byte: literal or frame offset
    U8,       // unsigned byte: maximum length or setting index
    Addr8,    // image address below 256
    S16,      // 16-bit literal or frame offset
    U16,      // 16-bit size or bound
    Addr16,   // 16-bit image address
    S32,      // 32-bit literal
    S16U8,    // frame offset of a temporary, then a byte size
    String,   // 16-bit length, then that many bytes
    Disp8,    // jump displacement, relative to the field itself
    Disp16,
};

struct Instruction {
    std::string_view name;
    int value;
    Operands operands;
};

inline constexpr std::array<Instruction, 95> kInstructions = {{
    {"PUSHZERO", PUSHZERO, Operands::None},
    {"PUSHONE", PUSHONE, Operands::None},
    {"INITSTR", INITSTR, Operands::S16},
    {"CALLEXT", CALLEXT, Operands::Addr16},
    {"PARAMS", PARAMS, Operands::U16},
    {"FRAME", FRAME, Operands::U16},
    {"RET", RET, Operands::None},
    {"HALT", HALT, Operands::None},
    {"CALL", CALL, Operands::Addr16},
    {"EXTBEGIN", EXTBEGIN, Operands::None},
    {"POP", POP, Operands::None},
    {"PUSH", PUSH, Operands::None},
    {"PUSHBYTE", PUSHBYTE, Operands::None},
    {"PUSHINT", PUSHINT, Operands::None},
    {"PUSHLONG", PUSHLONG, Operands::None},
    {"PUSHSTRVAL", PUSHSTRVAL, Operands::None},
    {"PUSHSTRBUF", PUSHSTRBUF, Operands::S16U8},
    {"PUSHCSTRVAL", PUSHCSTRVAL, Operands::S16U8},
    {"LDLITZERO", LDLITZERO, Operands::None},
    {"LDLITONE", LDLITONE, Operands::None},
    {"LDLITBYTE", LDLITBYTE, Operands::S8},
    {"LDLITINT", LDLITINT, Operands::S16},
    {"LDLITLONG", LDLITLONG, Operands::S32},
    {"LDLOCAL", LDLOCAL, Operands::S16},
    {"ADDRLOCAL", ADDRLOCAL, Operands::S16},
    {"LDLOCALB", LDLOCALB, Operands::S8},
    {"LDGLOBAL", LDGLOBAL, Operands::Addr16},
    {"LDGLOBALB", LDGLOBALB, Operands::Addr8},
    {"ADDRGLOBAL", ADDRGLOBAL, Operands::Addr16},
    {"LDBYTE", LDBYTE, Operands::None},
    {"STRLEN", STRLEN, Operands::None},
    {"LDIND", LDIND, Operands::None},
    {"STLOCAL", STLOCAL, Operands::S16},
    {"STLOCALB", STLOCALB, Operands::S8},
    {"STGLOBAL", STGLOBAL, Operands::Addr16},
    {"STGLOBALB", STGLOBALB, Operands::Addr8},
    {"STIND", STIND, Operands::None},
    {"LDLITSTR", LDLITSTR, Operands::String},
    {"STSTR", STSTR, Operands::U8},
    {"STSTRREF", STSTRREF, Operands::None},
    {"CATSTR", CATSTR, Operands::U8},
    {"STCHR", STCHR, Operands::U8},
    {"STCHRREF", STCHRREF, Operands::None},
    {"CATCHR", CATCHR, Operands::U8},
    {"SUBSTR", SUBSTR, Operands::U8},
    {"STSUBSTR", STSUBSTR, Operands::U8},
    {"STSUBSTRREF", STSUBSTRREF, Operands::None},
    {"QUERYINT", QUERYINT, Operands::U8},
    {"QUERYSTR", QUERYSTR, Operands::U8},
    {"SETINT", SETINT, Operands::U8},
    {"SETSTR", SETSTR, Operands::U8},
    {"TOGGLE", TOGGLE, Operands::U8},
    {"DUP", DUP, Operands::None},
    {"LOOP", LOOP, Operands::Disp8},
    {"SWAP", SWAP, Operands::None},
    {"JMP", JMP, Operands::Disp16},
    {"JT", JT, Operands::Disp16},
    {"JF", JF, Operands::Disp16},
    {"JMPS", JMPS, Operands::Disp8},
    {"JTS", JTS, Operands::Disp8},
    {"JFS", JFS, Operands::Disp8},
    {"MIN", MIN, Operands::None},
    {"MAX", MAX, Operands::None},
    {"INC", INC, Operands::None},
    {"DEC", DEC, Operands::None},
    {"TOBOOL", TOBOOL, Operands::None},
    {"ABS", ABS, Operands::None},
    {"BITNOT", BITNOT, Operands::None},
    {"NOT", NOT, Operands::None},
    {"NEG", NEG, Operands::None},
    {"MUL", MUL, Operands::None},
    {"MOD", MOD, Operands::None},
    {"DIV", DIV, Operands::None},
    {"ADD", ADD, Operands::None},
    {"SUB", SUB, Operands::None},
    {"BITAND", BITAND, Operands::None},
    {"BITXOR", BITXOR, Operands::None},
    {"BITOR", BITOR, Operands::None},
    {"SHL", SHL, Operands::None},
    {"SHR", SHR, Operands::None},
    {"INDEX", INDEX, Operands::U16},
    {"LT", LT, Operands::None},
    {"GT", GT, Operands::None},
    {"GE", GE, Operands::None},
    {"LE", LE, Operands::None},
    {"SLT", SLT, Operands::None},
    {"SGT", SGT, Operands::None},
    {"SLE", SLE, Operands::None},
    {"SGE", SGE, Operands::None},
    {"EQ", EQ, Operands::None},
    {"NE", NE, Operands::None},
    {"SEQ", SEQ, Operands::None},
    {"SNE", SNE, Operands::None},
    {"CALLMENU", CALLMENU, Operands::Addr16},
    {"CALLMENUARG", CALLMENUARG, Operands::Addr16},
}};

// The instruction with this byte value, or null for a byte that is not a core instruction.
constexpr const Instruction* find_instruction(int value) {
    for (const Instruction& i : kInstructions)
        if (i.value == value) return &i;
    return nullptr;
}

// Bytes taken by the operands of an instruction, not counting a string literal's text.
constexpr int operand_size(Operands o) {
    switch (o) {
        case Operands::None: return 0;
        case Operands::S8:
        case Operands::U8:
        case Operands::Addr8:
        case Operands::Disp8: return 1;
        case Operands::S16:
        case Operands::U16:
        case Operands::Addr16:
        case Operands::Disp16:
        case Operands::String: return 2;
        case Operands::S16U8: return 3;
        case Operands::S32: return 4;
    }
    return 0;
}

}  // namespace kc32
