// Declarations compiled in-process: the bytes they leave in the image, the Symbols they make
// and the diagnostics they give.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/debug_lines.h"
#include "codegen/declarations.h"
#include "codegen/emit.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "compilation.h"
#include "diagnostics/console.h"
#include "driver/declarations.h"
#include "driver/run.h"
#include "frontend/keywords.h"
#include "frontend/lexer.h"
#include "frontend/source.h"
#include "frontend/tokens.h"
#include "image_bytes.h"
#include "symbols/symbols.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::Bytes;

// One compilation with its console captured.
struct Session {
    // Declared before io and c, and so destroyed after them, because io keeps a pointer to it. c
    // in turn is built on io and must follow it.
    std::string out;
    Io io;
    Compilation c{io};

    // io.capture holds the address of this object's own string, so a copied or moved Session would
    // keep writing to the old one. The tests therefore hold a Session by unique_ptr or as a plain
    // local.
    Session() {
        io.capture = &out;
        c.options.quiet = true;
        init_predefined(c);
        init_keywords(c);
        allocate_code_buffer(c);
    }
    // Opens `path` as the main source (its extension decides system mode).
    void open(const std::string& path) {
        c.options.source_name = path;
        open_source(c, path);
    }
    // Takes the bytes from the code buffer itself, so tests compare what the declarations left
    // there after entry sequences were shortened or headings taken back.
    Bytes bytes() const {
        return testing_support::image_bytes(c.code);
    }
    const Symbol& global(std::string_view name) const {
        const Symbol* s = c.symbols.global.find(name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    const Symbol& local(std::string_view name) const {
        const Symbol* s = c.symbols.local.find(name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    // Flushes first so that text still waiting in the console is included. The captured text is
    // returned whole and is not cleared, so a later call gives the earlier lines again.
    std::string text() {
        flush_console(c);
        return out;
    }
    // The numbers of the diagnostics of at least `lowest` reported so far, in order.
    std::vector<int> reported(int lowest = 0) {
        // A diagnostic line starts with its label padded to 7, a space and 4 digits, the first
        // of which is the class.
        std::string all = text();
        std::vector<int> numbers;
        std::size_t at = 0;
        while (at < all.size()) {
            std::size_t end = all.find('\n', at);
            // The last line may lack a newline; it then runs to the end of the text.
            if (end == std::string::npos) end = all.size();
            std::string_view line(all.data() + at, end - at);
            // Other console lines, such as the "<ended>" marker, start with none of these labels
            // and are passed over.
            bool labelled = line.starts_with("Note ") || line.starts_with("Warning ") || line.starts_with("Error ");
            if (labelled && line.size() >= 12) {
                // Drops the class digit: in "Error   2336" the four digits start at index 8, so
                // three from index 9 give 336. The size check above guarantees that they are
                // there.
                int n = std::stoi(std::string(line.substr(9, 3)));
                if (n >= lowest) numbers.push_back(n);
            }
            at = end + 1;
        }
        return numbers;
    }
};

// GoogleTest builds a new fixture for each test, so symbols and code start empty. The order of the
// members matters: c refers into *s, so s must be made first and must not be replaced during a
// test. Use start to call one compiler function by hand, compile for a source expected to run
// through, and run_fresh for several sources in one test or for errors that stop the run.
struct DeclarationsTest : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<Session> s = std::make_unique<Session>();
    Compilation& c = s->c;

    // Opens the source and reads its first token, for calling one compiler directly.
    void start(std::string_view source, std::string_view name = "t.s") {
        s->open(dir.write(name, source));
        next_token(c);
    }
    // Runs the top-level loop over the whole source in the fixture's compilation.
    void compile(std::string_view source, std::string_view name = "t.s") {
        s->open(dir.write(name, source));
        compile_declarations(c);
    }
    // A fresh compilation of a whole source; fatal errors end it as they end a run.
    std::unique_ptr<Session> run_fresh(std::string_view source, std::string_view name = "t.s") {
        // A Session of its own keeps the code, symbols and reports of one source apart from those
        // of another. The marker added on FatalStop lets a test tell a run that was stopped from
        // one that reported an error and went on.
        auto r = std::make_unique<Session>();
        r->open(dir.write(name, source));
        try {
            compile_declarations(r->c);
        } catch (const FatalStop&) {
            r->out += "<ended>";
        }
        return r;
    }
    Bytes bytes() const { return s->bytes(); }
    const Symbol& global(std::string_view name) const { return s->global(name); }
    const Symbol& local(std::string_view name) const { return s->local(name); }
    std::vector<int> reported(int lowest = 0) { return s->reported(lowest); }
};

using Pairs = std::vector<ParamPair>;
// Copies the viewed list into a vector so that it can be compared as a whole. The first pair holds
// the number of parameters; one pair for each parameter follows, with its type and the way it is
// passed.
Pairs pairs(ParamDescriptorList list) { return Pairs(list.begin(), list.end()); }

// The parentheses select the constructor taking a count and a value; braces would be read as a
// list of elements.
Bytes zeros(int n) { return Bytes(static_cast<std::size_t>(n), 0); }
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Procedure code -----------------------------------------------------------------------

TEST_F(DeclarationsTest, EmptyProcedureIsRetAloneAtItsAddress) {
    // The integer before the procedure takes four bytes, so P's address of 4 shows that it is
    // really set and not just left at zero.
    compile("integer g\nproc P()\nend\n");
    EXPECT_EQ(bytes(), concat({zeros(4), {RET}}));
    const Symbol& p = global("P");
    EXPECT_EQ(p.address, 4);
    EXPECT_EQ(p.kind, kKindProcedure);
    EXPECT_EQ(p.size, 0);
    EXPECT_TRUE(p.params.empty());
    EXPECT_EQ(p.flags & (SYM_PLACED | SYM_DEFINED), SYM_PLACED | SYM_DEFINED);
    EXPECT_TRUE(reported(100).empty());
}

TEST_F(DeclarationsTest, ParametersTakeSlotsFromTwelveUpwardsLastFirst) {
    start("(integer a, string s, var string v)");
    // start leaves "(" as the current token. The list compiler expects the token after it and
    // stops on ")" without passing it.
    next_token(c);
    ParamDescriptorList list;
    // Four bytes each for the integer and the string and eight for the var string make 16.
    // Addresses are given out from the last parameter back: v fills 12 and 16, s gets 20 and a
    // gets 24.
    EXPECT_EQ(compile_parameter_list(c, list), 16);
    EXPECT_EQ(c.lex.current.code, tok::RParen);
    EXPECT_EQ(local("v").address, 16);  // slots 12 and 16, addressed by the higher
    EXPECT_EQ(local("s").address, 20);
    EXPECT_EQ(local("a").address, 24);
    EXPECT_EQ(local("s").type, kTypeStringParam);
    EXPECT_EQ(local("v").type, kTypeVarString);
    EXPECT_EQ(local("a").flags, kInitialisedFlags);
    EXPECT_EQ(pairs(list), (Pairs{{3, 0}, {kTypeInteger, 7}, {kTypeStringParam, 15}, {kTypeVarString, 16}}));
}

TEST_F(DeclarationsTest, BodyAfterForwardHeadingKeepsTheHeadingsList) {
    // The body repeats the list: it views the same pairs instead of storing them again.
    compile("forward proc P(integer a, string s)\nproc Q(integer b)\nend\nproc P(integer a, string s)\nend\n");
    const Symbol& p = global("P");
    EXPECT_EQ(pairs(p.params), (Pairs{{2, 0}, {kTypeInteger, 7}, {kTypeStringParam, 15}}));
    // Other names but the same types: the pairs hold no names, so this list still matches P's and
    // can share its storage.
    start("(integer x, string y)");
    next_token(c);
    ParamDescriptorList again;
    EXPECT_EQ(compile_parameter_list(c, again, p.params), 8);
    EXPECT_EQ(again.data(), p.params.data());
    // The next list declares x and y again, so the local names from the first one have to go.
    c.symbols.local.clear();
    start("(integer x, string y : word)", "u.s");
    next_token(c);
    ParamDescriptorList other;
    compile_parameter_list(c, other, p.params);
    // The word modifier changes the second parameter's pair, so the earlier list no longer fits
    // and a separate one is stored.
    EXPECT_NE(other.data(), p.params.data());
    EXPECT_EQ(pairs(other), (Pairs{{2, 0}, {kTypeInteger, 7}, {kTypeStringParam, kPassWord}}));
}

TEST_F(DeclarationsTest, ProcedureWithParametersStartsWithParams) {
    compile("proc P(integer a, string s, var string v)\nend\n");
    // The operand of PARAMS is the byte count of the parameters, low byte first: 4 + 4 + 8 = 16.
    // Without locals there is no FRAME.
    EXPECT_EQ(bytes(), (Bytes{PARAMS, 16, 0, RET}));
    // For a procedure, size holds the bytes its parameters take; the list has four pairs because
    // the count comes first.
    EXPECT_EQ(global("P").size, 16);
    EXPECT_EQ(global("P").params.size(), 4u);
}

TEST_F(DeclarationsTest, ExternalParametersDefaultToLongAndStrrefAndTakeModifiers) {
    start("(integer a : word, string s : strref, var string v, var integer n, string t : CSTRVAL)");
    next_token(c);
    // Set by hand in place of compiling a whole external block. It changes the default way of
    // passing: a plain var integer becomes kPassLong here.
    c.decl.external_block = true;
    ParamDescriptorList list;
    // The var string takes eight bytes and the other four parameters four each, 24 in all. Counted
    // from the end, t is at 12, n at 16, v fills 20 and 24, s is at 28 and a at 32.
    EXPECT_EQ(compile_parameter_list(c, list), 24);
    EXPECT_EQ(pairs(list), (Pairs{{5, 0},
                                  {kTypeInteger, kPassWord},
                                  {kTypeStringParam, kPassStrPtr},  // strref cannot be written
                                  {kTypeVarString, kPassStrRef},
                                  {kTypeVarInteger, kPassLong},
                                  {kTypeStringParam, kPassCStrVal}}));
    EXPECT_EQ(local("t").address, 12);
    EXPECT_EQ(local("n").address, 16);
    EXPECT_EQ(local("v").address, 24);
    EXPECT_EQ(local("s").address, 28);
    EXPECT_EQ(local("a").address, 32);
    // Parameters in an external block are also marked as referenced, unlike those of an ordinary
    // procedure, which carry kInitialisedFlags alone.
    EXPECT_EQ(local("a").flags, kInitialisedFlags | SYM_REFERENCED);
    EXPECT_EQ(reported(), std::vector<int>{230});
}

TEST_F(DeclarationsTest, TableTypedParametersOnlyInSystemMode) {
    // The .si extension turns on system mode. With an .s source the keydef parameter is an invalid
    // type, as the test of bad lists shows.
    start("(keydef k, cmdmap m, helpdef h, datadef d)", "t.si");
    next_token(c);
    ParamDescriptorList list;
    EXPECT_EQ(compile_parameter_list(c, list), 16);
    EXPECT_EQ(pairs(list), (Pairs{{4, 0},
                                  {kTypeKeyDefParam, 7},
                                  {kTypeCmdMapParam, 7},
                                  {kTypeHelpDefParam, 7},
                                  {kTypeDataDefParam, 7}}));
    // Inside the procedure the parameter has the kind of the table it stands for, while its pair
    // in the list holds a separate parameter type.
    EXPECT_EQ(local("k").kind, kKindKeyDef);
    EXPECT_EQ(local("m").kind, kKindCmdMap);
    EXPECT_EQ(local("h").kind, kKindHelp);
    EXPECT_EQ(local("d").kind, kKindData);
}

TEST_F(DeclarationsTest, BadParameterListsEndTheRun) {
    struct Case {
        const char* source;
        const char* message;
    };
    // Positions are line and column counted from 1 and point at the offending token: in the first
    // source the ")" after the comma is column 18.
    const Case cases[] = {
        {"proc P(integer a,)\nend\n", "Error   2333  (1,18)     syntax error"},
        {"proc P(var foo x)\nend\n", "Error   2325  (1,12)     Invalid parameter type"},
        {"proc P(keydef k)\nend\n", "Error   2325  (1,8)      Invalid parameter type"},
        {"proc P(integer a : foo)\nend\n", "Error   2335  (1,20)     Undefined symbol 'foo' encountered"},
        {"proc P(integer Message)\nend\n", "Error   2342  (1,16)     Reserved keyword 'Message'"},
    };
    for (const Case& k : cases) {
        auto r = run_fresh(k.source);
        std::string text = r->text();
        EXPECT_NE(text.find(k.message), std::string::npos) << k.source << text;
        // The message alone would not show that the run stopped; the marker does.
        EXPECT_NE(text.find("<ended>"), std::string::npos) << k.source;
    }
}

TEST_F(DeclarationsTest, LocalsLieBelowTheBaseInDeclarationOrder) {
    struct Case {
        const char* source;
        Bytes image;
    };
    // Offsets are two-byte negative numbers, low byte first: -16 is F0 FF. A string takes its
    // characters plus two bytes, so s[3] needs a frame of 5 and lies at -5, FB FF. Without an
    // initialiser a string gets INITSTR, while an integer or a register gets no code. In the last
    // case 40 + 4 bytes give a frame of 44, and PARAMS comes before FRAME.
    const Case cases[] = {
        // i at -4, s at -16 (12 bytes: length and ten characters); frame 16.
        {"proc P()\n integer i = 7\n string s[10]\nend\n",
         {FRAME, 16, 0, LDLITBYTE, 7, STLOCALB, 0xFC, INITSTR, 0xF0, 0xFF, RET}},
        {"proc P()\n string s[3] = \"hi\"\nend\n",
         {FRAME, 5, 0, ADDRLOCAL, 0xFB, 0xFF, PUSH, LDLITSTR, 2, 0, 'h', 'i', STSTR, 3, RET}},
        // A one-character initialiser is stored as a character code.
        {"proc P()\n string s[3] = \"h\"\nend\n",
         {FRAME, 5, 0, ADDRLOCAL, 0xFB, 0xFF, PUSH, LDLITBYTE, 'h', STCHR, 3, RET}},
        {"proc P(integer a)\n register r\n integer i\nend\n", {PARAMS, 4, 0, FRAME, 44, 0, RET}},
    };
    for (const Case& k : cases) {
        auto r = run_fresh(k.source);
        EXPECT_EQ(r->bytes(), k.image) << k.source << r->text();
    }
}

TEST_F(DeclarationsTest, LocalStringsNeedALengthFrom0To255) {
    auto missing = run_fresh("proc P()\n string s[]\nend\n");
    EXPECT_NE(missing->text().find("Error   2336  (2,11)     length required for local strings"), std::string::npos)
        << missing->text();
    auto too_long = run_fresh("proc P()\n string s[256]\nend\n");
    EXPECT_NE(too_long->text().find("Error   2329"), std::string::npos) << too_long->text();
    auto longest = run_fresh("proc P()\n string s[255]\nend\n");
    // 255 characters plus two bytes are 257, which is 1, 1 as a word; the address -257 is FF FE.
    EXPECT_EQ(longest->bytes(), (Bytes{FRAME, 1, 1, INITSTR, 0xFF, 0xFE, RET}));
}

TEST_F(DeclarationsTest, LocalRegisterMembersFollowTheRecordUpwards) {
    start("register r\n");
    c.gen.decl_context = kContextProcedure;
    // Acts as if one integer had already been declared. The 40-byte record then goes below it, at
    // -(4 + 40) = -44.
    c.decl.local_size = 4;
    compile_register_declaration(c);
    const Symbol& r = local("r");
    EXPECT_EQ(r.address, -44);
    EXPECT_EQ(r.type, kTypeRecord);
    EXPECT_EQ(r.size, 40);
    EXPECT_EQ(c.decl.local_size, 44);
    const char* names[] = {"flags", "ax", "bx", "cx", "dx", "si", "di", "bp", "es", "ds"};
    ASSERT_EQ(r.members->in_order.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const Symbol& m = *r.members->in_order[static_cast<std::size_t>(i)];
        EXPECT_EQ(m.name, names[i]);
        // Locals are placed downwards, but inside the record the members rise: flags is at -44 and
        // ds at -44 + 36 = -8, just below the four bytes already taken.
        EXPECT_EQ(m.address, -44 + 4 * i);
        EXPECT_EQ(m.parent, &r);
        EXPECT_EQ(m.flags, 0x1E);
        EXPECT_EQ(m.global, 0);
    }
    // A local register only reserves room in the frame, so its declaration writes nothing to the
    // image.
    EXPECT_TRUE(bytes().empty());
}

TEST_F(DeclarationsTest, GlobalRegisterTakesFortyZeroBytes) {
    compile("integer g\nregister r\nproc Main()\nend\n");
    // Four bytes for g and forty for r come before Main, so the members of r run from address 4 to
    // 40.
    EXPECT_EQ(bytes(), concat({zeros(44), {RET}}));
    const Symbol& r = global("r");
    EXPECT_EQ(r.address, 4);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.members->in_order[static_cast<std::size_t>(i)]->address, 4 + 4 * i);
}

TEST_F(DeclarationsTest, LocalDataIsLimitedTo32767Bytes) {
    compile("proc P()\n integer a[8191]\nend\n", "t.si");
    // 8191 integers are 32764 bytes, 7FFC in hex, so FRAME carries FC 7F. One more integer makes
    // 32768, a byte too many.
    EXPECT_EQ(bytes(), (Bytes{FRAME, 0xFC, 0x7F, RET}));
    auto r = run_fresh("proc P()\n integer a[8191]\n integer b\nend\n", "big.si");
    EXPECT_NE(r->text().find("Error   2347  (4,1)      Local data exceeds 32767 bytes"), std::string::npos)
        << r->text();
    // Exactly at the limit: 8190 integers and a string of 5 characters (7 bytes) are 32767.
    auto exact = run_fresh("proc P()\n integer a[8190]\n string s[5]\nend\n", "exact.si");
    EXPECT_EQ(exact->text().find("Local data"), std::string::npos) << exact->text();
    // One character more than the case above: 32760 + 8 = 32768.
    auto over = run_fresh("proc P()\n integer a[8190]\n string s[6]\nend\n", "over.si");
    EXPECT_NE(over->text().find("Error   2347  (3,12)     Local data exceeds 32767 bytes"), std::string::npos)
        << over->text();
}

TEST_F(DeclarationsTest, ValueReturningProcedureWithoutReturnIsWarned) {
    compile("integer proc F()\nend\nstring proc G()\nend G\n");
    // F is RET alone; G pushes an empty string for its final return.
    EXPECT_EQ(bytes(), (Bytes{RET, LDLITSTR, 0, 0, RET}));
    // One warning for each procedure. The empty string pushed for G does not count as a return
    // written in the source.
    EXPECT_EQ(reported(100), (std::vector<int>{104, 104}));
}

TEST_F(DeclarationsTest, EndNameMustBeTheProcedureName) {
    // The name after "end" may differ in case and, as the other tests show, may be left out.
    compile("proc Foo()\nend foo\n");
    EXPECT_TRUE(reported(100).empty());
    auto r = run_fresh("proc Foo()\nend Bar\n");
    EXPECT_NE(r->text().find("Error   2336  (2,5)      identifier 'Foo' expected"), std::string::npos) << r->text();
}

// The entry and exit sequence, driven directly -------------------------------------------

TEST_F(DeclarationsTest, RemovingTheEmptyFrameMovesLaterReferencesBackByThree) {
    // Without and with PARAMS, since the bytes removed for the empty FRAME lie at the start in one
    // case and after three bytes of PARAMS in the other.
    for (int params : {0, 8}) {
        set_position(c, 0);
        // Both rounds share one compilation, so the write position and the fixup table go back to
        // empty; otherwise the second round would look at the first one's record.
        reset_fixup_table(c.global_fixups);
        begin_procedure(c, params);
        emit_opcode(c, CALL);
        // The record's origin is the place of the operand just after CALL, and its destination is
        // still unknown (-1). The word written next is the placeholder to be filled in later.
        add_fixup(c, c.global_fixups, -1, c.code.position, FIX_REF);
        emit_word(c, 0);
        end_procedure(c, kTypeNone, "P");
        Bytes expected = params ? Bytes{PARAMS, 8, 0, CALL, 0, 0, RET} : Bytes{CALL, 0, 0, RET};
        EXPECT_EQ(bytes(), expected);
        // With parameters the operand was recorded at 3 + 3 + 1 = 7 and moves to 4; without them
        // it moves from 4 to 1. A record left unmoved would make the later patch overwrite the
        // wrong bytes.
        EXPECT_EQ(c.global_fixups.records.at(0).origin, params ? 4 : 1);
        EXPECT_EQ(c.decl.code_length, static_cast<int>(expected.size()));
    }
}

// A procedure's heading is read at the top level, where the FRAME is held back until the end:
// the image is as if it had been written first, with the later references, the debugger's
// lines and the newest instruction where it would have left them.
TEST_F(DeclarationsTest, AHeldFrameIsWrittenOnlyWhenTheFrameIsNotEmpty) {
    struct Case {
        int params;
        int locals;
        Bytes image;
        int origin;       // of the call's reference
        int line_at;      // of the debugger's record of the body's first line
    };
    const Case cases[] = {
        {0, 0, {CALL, 0xFC, 0xFF, RET}, 1, 0},
        {8, 0, {PARAMS, 8, 0, CALL, 0xFC, 0xFF, RET}, 4, 3},
        {0, 4, {FRAME, 4, 0, CALL, 0xFC, 0xFF, RET}, 4, 3},
        {8, 4, {PARAMS, 8, 0, FRAME, 4, 0, CALL, 0xFC, 0xFF, RET}, 7, 6},
    };
    c.options.debug_info = true;
    for (const Case& k : cases) {
        set_position(c, 0);
        reset_fixup_table(c.global_fixups);
        c.debug_lines.entries.clear();
        const int capacity = c.code.capacity;
        debug_record_line(c, c.code.position, 1);  // the heading's line, at the entry
        begin_procedure(c, k.params);
        if (k.locals != 0) reserve_local(c, k.locals);
        debug_record_line(c, c.code.position, 2);
        emit_opcode(c, CALL);
        add_key_reference(c, c.global_fixups, -4, c.code.position);
        emit_word(c, -4);
        end_procedure(c, kTypeNone, "P");
        EXPECT_EQ(bytes(), k.image) << k.params << " " << k.locals;
        EXPECT_EQ(fixups_in_order(c.global_fixups).at(0).origin, k.origin);
        ASSERT_EQ(c.debug_lines.entries.size(), 2u);
        EXPECT_EQ(c.debug_lines.entries[0].position, 0);
        EXPECT_EQ(c.debug_lines.entries[1].position, k.line_at);
        EXPECT_EQ(c.decl.code_length, static_cast<int>(k.image.size()));
        EXPECT_EQ(c.decl.frame_size, k.locals);
        EXPECT_EQ(c.code.capacity, capacity);
        // The newest instruction is the RET behind a FRAME put in; taking none out clears it.
        EXPECT_EQ(last_opcode(c), k.locals != 0 ? RET : -1);
    }
}

// While the FRAME is held the image is three bytes shorter, so it is full at the same byte.
TEST_F(DeclarationsTest, AHeldFrameLeavesTheImageFullWhereTheFrameWouldHave) {
    for (int room : {2, 3, 4, 5}) {
        auto r = std::make_unique<Session>();
        allocate_code_buffer(r->c, 32);
        set_position(r->c, 32 - room);
        bool ended = false;
        try {
            begin_procedure(r->c, 0);
            emit_opcode(r->c, INC);
        } catch (const FatalStop&) {
            ended = true;
        }
        // FRAME and INC take four bytes: one more than the room ends the run.
        EXPECT_EQ(ended, room < 4) << room << r->text();
        EXPECT_EQ(r->text().find("Macro too long") != std::string::npos, room < 4) << room << r->text();
    }
}

TEST_F(DeclarationsTest, JumpsToTheEndLandOnAFinalRet) {
    start("end\n");
    c.gen.decl_context = kContextProcedure;
    begin_procedure(c, 0);
    emit_opcode(c, RET);
    // FRAME takes bytes 0 to 2 and the RET is byte 3, so the recorded destination is 4, the end of
    // the body. As the code already ends in RET, end_procedure adds none and moves the destination
    // back onto it.
    add_fixup(c, c.body_fixups, c.code.position, -1, FIX_REF);  // a place jumped to
    end_procedure(c, kTypeInteger, "F");
    EXPECT_EQ(bytes(), Bytes{RET});  // no second RET
    EXPECT_EQ(c.body_fixups.records.at(0).destination, 3);  // the RET, before FRAME was removed
    // The end of the body is a jump target, so the RET does not carry a value on every path.
    EXPECT_EQ(reported(), std::vector<int>{104});
}

// Global variables --------------------------------------------------------------------

TEST_F(DeclarationsTest, GlobalStringsHoldLengthTextAndPadding) {
    struct Case {
        const char* source;
        Bytes image;
        int size;
        std::vector<int> reports;
    };
    // The image is a two-byte length, the text, and zeros up to the declared length. Text that is
    // too long is cut to that length with warning 105, and empty brackets take the length from the
    // initialiser. With neither a length nor an initialiser, 211 is reported and just the two
    // length bytes remain.
    const Case cases[] = {
        {"string s[] = \"abc\"\n", {3, 0, 'a', 'b', 'c'}, 3, {}},
        {"string s[5] = \"abcdefg\"\n", {5, 0, 'a', 'b', 'c', 'd', 'e'}, 5, {105}},
        {"string s[4] = \"ab\"\n", {2, 0, 'a', 'b', 0, 0}, 4, {}},
        {"string s[2]\n", {0, 0, 0, 0}, 2, {}},
        {"string s[]\n", {0, 0}, 0, {211}},
        {"constant n = 3\nstring s[n] = \"\"\n", {0, 0, 0, 0, 0}, 3, {}},
    };
    for (const Case& k : cases) {
        // A Main is added to each source and contributes the single RET at the end of the expected
        // bytes.
        auto r = run_fresh(std::string(k.source) + "proc Main()\nend\n");
        Bytes expected = k.image;
        expected.push_back(RET);
        EXPECT_EQ(r->bytes(), expected) << k.source;
        const Symbol& str = r->global("s");
        // size counts the characters alone: s[4] has size 4 but takes six bytes in the image.
        EXPECT_EQ(str.size, k.size) << k.source;
        EXPECT_EQ(str.address, 0);
        EXPECT_EQ(str.flags, kInitialisedFlags);
        EXPECT_EQ(r->reported(100), k.reports) << k.source << r->text();
    }
}

TEST_F(DeclarationsTest, GlobalIntegersHoldTheirInitialValue) {
    compile("constant k = 300\ninteger a = -5, b, c = k\n");
    // Values are four bytes, low byte first: -5 is FB FF FF FF and 300, or 012C in hex, is 2C 01 0
    // 0. An integer without an initialiser still takes four zero bytes.
    EXPECT_EQ(bytes(), concat({{0xFB, 0xFF, 0xFF, 0xFF}, zeros(4), {0x2C, 0x01, 0, 0}}));
    EXPECT_EQ(global("b").address, 4);
    // b counts as initialised although no value is written for it, because its zeros are in the
    // image.
    EXPECT_EQ(global("b").flags, kInitialisedFlags);
    EXPECT_EQ(global("c").global, 1);
}

TEST_F(DeclarationsTest, ConstantsCountOnFromThePreviousValue) {
    compile("constant a, b, c = 7, d\nconstant q = \"A\", m = -c\n");
    EXPECT_TRUE(bytes().empty());
    // Counting starts at 1 and goes on from an explicit value, so d is 7 + 1 = 8. A one-character
    // string gives its character code, and an expression may use constants declared before it.
    const std::pair<const char*, int> expected[] = {{"a", 1}, {"b", 2}, {"c", 7}, {"d", 8}, {"q", 65}, {"m", -7}};
    for (auto [name, value] : expected) {
        EXPECT_EQ(global(name).value, value) << name;
        EXPECT_EQ(global(name).flags, kConstantFlags) << name;
    }
}

TEST_F(DeclarationsTest, SingleConstantTakesItsValueWithoutEqualSign) {
    start("X 5 Y \"B\"\n");
    compile_constant_declaration(c, true);
    // Works without a token read in between, because the first call stops with Y as the current
    // token.
    compile_constant_declaration(c, true);
    EXPECT_EQ(global("X").value, 5);
    EXPECT_EQ(global("Y").value, 66);
}

TEST_F(DeclarationsTest, ConstantValueThatIsNotConstantIsError211) {
    auto r = run_fresh("integer v\nconstant k = v\n");
    EXPECT_EQ(r->reported(100), std::vector<int>{211});
    // The error does not stop the run: k is still declared, with the value 0, so later uses of the
    // name find a symbol.
    EXPECT_EQ(r->global("k").value, 0);
}

TEST_F(DeclarationsTest, SystemModeArraysTakeInitialiserLists) {
    struct Case {
        const char* source;
        Bytes image;
        int count;
        bool warned;
    };
    // An empty place in a list gives 0, as do the elements left over after a short list. Empty
    // brackets take the count from the list, and an empty list still makes one element. Too many
    // values are dropped with one warning 107, placed at the first value that does not fit, even
    // when several are left over.
    const Case cases[] = {
        {"integer t[] = [1,,3]\n", {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}, 3, false},
        {"integer t[2] = [1, 2, 3, 4]\n", {1, 0, 0, 0, 2, 0, 0, 0}, 2, true},
        {"integer t[] = []\n", zeros(4), 1, false},
        {"integer t[3]\n", zeros(12), 3, false},
        {"integer t[3] = [, 5]\n", {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}, 3, false},
    };
    for (const Case& k : cases) {
        auto r = run_fresh(k.source, "a.si");
        EXPECT_EQ(r->bytes(), k.image) << k.source;
        const Symbol& t = r->global("t");
        EXPECT_EQ(t.type, kTypeIntegerArray);
        EXPECT_EQ(t.count, k.count) << k.source;
        std::string text = r->text();
        EXPECT_EQ(r->reported(), k.warned ? std::vector<int>{107} : std::vector<int>{}) << k.source << text;
        if (k.warned) {
            EXPECT_NE(text.find("(1,23)     Too many elements"), std::string::npos) << text;  // at the 3
        }
    }
}

TEST_F(DeclarationsTest, ArrayErrors) {
    // A dimension of zero is a syntax error. Empty brackets without a list give a different error,
    // since there is nothing to count the elements from.
    EXPECT_NE(run_fresh("integer t[0]\n", "a.si")->text().find("Error   2333"), std::string::npos);
    EXPECT_NE(run_fresh("integer t[]\n", "a.si")->text().find("Error   2336"), std::string::npos);
    // Outside system mode a dimension is no part of a declaration.
    EXPECT_NE(run_fresh("integer t[3]\n", "a.s")->text().find("Error   2333  (1,10)"), std::string::npos);
}

// Forward, public, protected ------------------------------------------------------------

TEST_F(DeclarationsTest, ForwardLeavesNoBytesAndTheDefinitionCompletesIt) {
    // P's address of 4 comes straight after g, so the heading took no room. The parameter may have
    // another name in the definition, since only types and ways of passing are in the list.
    compile("integer g\nforward proc P(integer a)\nproc P(integer b)\nend\n");
    EXPECT_EQ(bytes(), concat({zeros(4), {PARAMS, 4, 0, RET}}));
    EXPECT_EQ(global("P").address, 4);
    EXPECT_TRUE(reported(100).empty());
}

TEST_F(DeclarationsTest, ForwardHeadingParametersAreCheckedLikeDeclarations) {
    // A forward heading keeps no Symbol for its first parameters, yet each name is checked as
    // declaring it checks it, against all the names before it: those kept and those not.
    struct Case {
        std::vector<std::string> names;
        int at;     // the parameter reported, or -1
        int error;  // 2327 duplicate, 2342 a built-in's name
    } cases[] = {
        {{"a", "b", "c"}, -1, 0},
        {{"a", "A"}, 1, 2327},
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "A2"}, 9, 2327},         // kept, then not
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "A9"}, 10, 2327},  // both kept
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "A8"}, 10, 2327},
        {{"a", "right"}, 1, 2342},
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "Right"}, 9, 2342},
    };
    for (const Case& tc : cases) {
        std::string heading = "forward proc P(";
        std::vector<std::size_t> columns;
        for (std::size_t i = 0; i < tc.names.size(); ++i) {
            heading += i == 0 ? "integer " : ", integer ";
            columns.push_back(heading.size() + 1);
            heading += tc.names[i];
        }
        heading += ")";
        const std::string text = run_fresh(heading + "\nproc Main()\nend\n")->text();
        if (tc.at < 0) {
            EXPECT_EQ(text.find("Error"), std::string::npos) << heading << "\n" << text;
            continue;
        }
        const std::string expected = "Error   " + std::to_string(tc.error) + "  (1," +
                                     std::to_string(columns[static_cast<std::size_t>(tc.at)]) + ")";
        EXPECT_NE(text.find(expected), std::string::npos) << heading << "\n" << text;
    }
    // The names go with the heading: the next heading and the body may use them again.
    compile("forward proc P(integer a, string b)\nforward proc Q(integer b, integer a)\n"
            "proc P(integer a, string b)\nend\nproc Q(integer b, integer a)\nend\n");
    EXPECT_TRUE(reported(200).empty());
    EXPECT_EQ(global("Q").params.size(), 3u);
}

TEST_F(DeclarationsTest, ForwardHeadingNeedsRoomForTheSequenceItTakesBack) {
    // A forward heading leaves no bytes, but like a body it needs room for its entry and exit
    // sequence: PARAMS (3 bytes) when it has parameters, FRAME (3) and RET (1). Main after it
    // needs FRAME and RET, and starts where the heading began.
    struct Case {
        const char* source;
        int room;  // bytes left in the image before the heading
        bool fits;
    } cases[] = {
        {"forward proc P(integer a)\nproc Main()\nend\n", 7, true},
        {"forward proc P(integer a)\nproc Main()\nend\n", 6, false},
        {"forward proc Q()\nproc Main()\nend\n", 4, true},
        {"forward proc Q()\nproc Main()\nend\n", 3, false},
    };
    for (const Case& tc : cases) {
        // Made by hand rather than by run_fresh, because the write position has to be set between
        // opening the source and compiling it.
        Session r;
        r.open(dir.write("t.s", tc.source));
        // Leaves exactly tc.room bytes before the end of the buffer. The limits follow from the
        // sequences: 3 + 3 + 1 = 7 for P with a parameter and 3 + 1 = 4 for Q, each tested with
        // one byte fewer as well.
        const int start = r.c.code.capacity - tc.room;
        set_position(r.c, start);
        bool ended = false;
        try {
            compile_declarations(r.c);
        } catch (const FatalStop&) {
            ended = true;
        }
        EXPECT_EQ(ended, !tc.fits) << tc.source << tc.room;
        // The report comes where the sequence would be written: after the heading's ")".
        EXPECT_EQ(r.text().find("Error   2332  (2,1)      Macro too long") != std::string::npos, !tc.fits)
            << tc.source << tc.room << r.text();
        if (tc.fits) {
            EXPECT_EQ(r.global("Main").address, start) << tc.source;
            EXPECT_EQ(r.c.code.position, start + 1) << tc.source;  // RET alone
        }
    }
}

TEST_F(DeclarationsTest, RedeclarationWithOtherParametersOrTypeIsError217) {
    for (const char* source : {"forward proc P(integer a)\nproc P(string a)\nend\n",
                               "forward integer proc P()\nproc P()\nend\n",
                               "forward proc P()\nforward proc P(integer x)\n", "integer proc Main()\nend\n"}) {
        // Four ways to disagree: another parameter type, another return type, two forward headings
        // with different lists, and a Main that returns a value. Each gives 217 once and no other
        // report from 200 up.
        auto r = run_fresh(source);
        EXPECT_EQ(r->reported(200), std::vector<int>{217}) << source << r->text();
    }
    // A second body is a duplicate identifier even when its heading matches; 217 is kept for
    // headings that differ.
    auto twice = run_fresh("proc P()\nend\nproc P()\nend\n");
    EXPECT_NE(twice->text().find("Error   2327  (3,6)      duplicate identifier 'P'"), std::string::npos)
        << twice->text();
}

TEST_F(DeclarationsTest, BodyListIsComparedWithItsForwardHeadingsPairByPair) {
    // The body's pairs are compared with the heading's as they are read: a list that stops
    // early, runs on or differs in its last pair is another list.
    const ParamPair i{kTypeInteger, kPassInteger};
    const ParamPair t{kTypeStringParam, kPassString};
    struct Case {
        const char* body;
        bool same;
        Pairs list;  // the procedure's list after the body
    } cases[] = {
        {"proc P(integer x, string y)", true, {{2, 0}, i, t}},
        {"proc P(integer a)", false, {{1, 0}, i}},
        {"proc P(integer a, string b, integer c)", false, {{3, 0}, i, t, i}},
        {"proc P(integer a, integer b)", false, {{2, 0}, i, i}},
        {"proc P(string a, string b)", false, {{2, 0}, t, t}},
        {"proc P()", false, {}},
    };
    for (const Case& tc : cases) {
        const std::string source = std::string("forward proc P(integer a, string b)\n") + tc.body + "\nend\n";
        auto r = run_fresh(source);
        EXPECT_EQ(r->reported(200), tc.same ? std::vector<int>{} : std::vector<int>{217}) << source << r->text();
        EXPECT_EQ(pairs(r->global("P").params), tc.list) << source;
    }
}

TEST_F(DeclarationsTest, HeadingReportsNameTheProcedureAsTheHeadingSpellsIt) {
    // The Symbol keeps the first spelling; a heading that spells the name otherwise is reported
    // with its own spelling, and one spelt alike with the Symbol's.
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"forward proc Pq(integer a)\nforward proc PQ(string a)\n",
         "Error   2217  (2,14)     Error in redeclaration of 'PQ'"},
        {"forward proc Pq(integer a)\nproc pQ(string a)\nend\n",
         "Error   2217  (2,6)      Error in redeclaration of 'pQ'"},
        {"forward proc Pq(integer a)\nproc Pq(string a)\nend\n",
         "Error   2217  (2,6)      Error in redeclaration of 'Pq'"},
    };
    for (const Case& tc : cases) {
        const std::string text = run_fresh(tc.source)->text();
        EXPECT_NE(text.find(tc.expected), std::string::npos) << tc.source << "\n" << text;
    }
}

TEST_F(DeclarationsTest, NameDeclaredAgainIsTestedForABuiltInWhereItsShapeMayBeOne) {
    // A name found again skips the built-in test only where no built-in of any mode has its
    // shape. An internal built-in's name is free outside system mode, and is reported when the
    // body comes in a system file.
    const std::string body = dir.write("body.si", "proc AskPopWin()\nend\n");
    auto r = run_fresh("forward proc AskPopWin()\n#include \"" + body + "\"\n");
    EXPECT_EQ(r->reported(300), std::vector<int>{342}) << r->text();
    EXPECT_NE(r->text().find("(1,6)      Reserved keyword 'AskPopWin'"), std::string::npos) << r->text();
}

TEST_F(DeclarationsTest, PublicProceduresAreReferencedAndParametersNeedSystemMode) {
    compile("public proc P(integer a)\nend\nprotected proc Q()\nend\n");
    // A public procedure is marked as referenced although nothing in the source calls it.
    EXPECT_EQ(global("P").flags & (SYM_PUBLIC | SYM_REFERENCED), SYM_PUBLIC | SYM_REFERENCED);
    // Protected includes public, but not the other way round: P must not carry SYM_PROTECTED.
    EXPECT_EQ(global("Q").flags & (SYM_PUBLIC | SYM_PROTECTED), SYM_PUBLIC | SYM_PROTECTED);
    EXPECT_EQ(global("P").flags & SYM_PROTECTED, 0);
    EXPECT_NE(s->text().find("Error   2202  (1,1)      Parameters not allowed for 'PUBLIC' procedures"),
              std::string::npos)
        << s->text();
    // The error leaves P declared, as its flags above show, and it is the sole report from 200 up.
    // In system mode the same heading gives none.
    EXPECT_EQ(reported(200), std::vector<int>{202});

    auto system = run_fresh("public proc P(integer a)\nend\n", "t.si");
    EXPECT_TRUE(system->reported(200).empty()) << system->text();
}

// DLL and binary blocks -------------------------------------------------------------------

TEST_F(DeclarationsTest, DllBlockLaysOutHeadEntriesAndNames) {
    // Head and entries are a flag byte and a four-byte offset, low byte first, pointing to a name
    // that ends in zero. "user32" with its zero takes seven bytes, so ImpA starts at 15 + 7 = 22,
    // and "Bee" follows at 27. A string after the colon replaces the procedure's own name in the
    // image.
    compile("dll \"<user32>\"\n proc ImpA(integer x)\n proc pascal ImpB() : \"Bee\"\nend\n");
    // Head at 0, entries at 5 and 10, "user32" at 15, "ImpA" at 22, "Bee" at 27.
    Bytes expected = {0xC0, 15,  0,   0,   0,   0x20, 22, 0, 0, 0, 0x00, 27, 0, 0, 0, 'u', 's',
                      'e',  'r', '3', '2', 0,   'I',  'm', 'p', 'A', 0, 'B', 'e', 'e', 0};
    EXPECT_EQ(bytes(), expected);
    const Symbol& a = global("ImpA");
    const Symbol& b = global("ImpB");
    // The symbol's address is that of its five-byte entry, not of the name the entry points to.
    EXPECT_EQ(a.address, 5);
    EXPECT_EQ(b.address, 10);
    // Without "pascal" a procedure gets SYM_CCALL, and its entry has 0x20 in the flag byte; with
    // "pascal" both are absent.
    EXPECT_EQ(a.flags, kExternalProcFlags | SYM_CCALL);
    EXPECT_EQ(b.flags, kExternalProcFlags);
    EXPECT_EQ(pairs(a.params), (Pairs{{1, 0}, {kTypeInteger, kPassLong}}));
    EXPECT_TRUE(reported().empty());
}

TEST_F(DeclarationsTest, DllNameWithoutBracketsHasFlags80) {
    compile("dll \"k32\"\n integer proc F()\nend\n");
    // One entry after the five-byte head puts the names at 10: "k32" and its zero take 10 to 13,
    // and "F" starts at 14.
    EXPECT_EQ(bytes(), (Bytes{0x80, 10, 0, 0, 0, 0x20, 14, 0, 0, 0, 'k', '3', '2', 0, 'F', 0}));
    EXPECT_EQ(global("F").type, kTypeInteger);
}

TEST_F(DeclarationsTest, BinaryBlockIsRejectedButRead) {
    compile("integer g\nbinary\n 1 2 3\n proc X() : 2\n proc Y()\n integer v\nend\nproc Main()\nend\n");
    // After the four bytes of g, twelve bytes of 0x90 fill up to address 16, where the listed
    // bytes start. The integer v then takes 19 to 22, and Main's RET is at 23.
    Bytes expected = concat({zeros(4), Bytes(12, 0x90), {1, 2, 3}, zeros(4), {RET}});
    EXPECT_EQ(bytes(), expected);
    // The number after the colon is an offset into the block's bytes: 16 + 2 = 18. Y gives no
    // offset and gets 19.
    EXPECT_EQ(global("X").address, 18);
    EXPECT_EQ(global("Y").address, 19);
    EXPECT_EQ(global("X").flags & kExternalProcFlags, kExternalProcFlags);
    EXPECT_EQ(global("v").flags & SYM_REFERENCED, SYM_REFERENCED);
    EXPECT_EQ(global("Main").address, 23);
    EXPECT_NE(s->text().find("Error   2227  (2,1)      'Binary' not supported in the Win32 version. \n"),
              std::string::npos)
        << s->text();
    // 227 does not stop the run, so everything after the word "binary" is still compiled and
    // placed.
    EXPECT_EQ(reported(200), std::vector<int>{227});
}

TEST_F(DeclarationsTest, BinaryBlockReadsItsFileRelativeToTheSource) {
    dir.write("code.bin", "\x01\x02\x03");
    compile("binary [\"code.bin\"]\n proc X() : 1\nend\n");
    // The block starts at address 0 here, so no fill comes before its bytes, and X at offset 1 has
    // address 1.
    EXPECT_EQ(bytes(), (Bytes{1, 2, 3}));
    EXPECT_EQ(global("X").address, 1);
}

TEST_F(DeclarationsTest, FileOperandForms) {
    std::string name;
    start("\"plain.bin\" [\"rel.bin\"] end");
    EXPECT_TRUE(parse_file_operand(c, true, name));
    // A name in quotes alone is taken as written. In brackets it is joined to the folder of the
    // source, as the second call shows.
    EXPECT_EQ(name, "plain.bin");
    EXPECT_EQ(c.lex.current.code, tok::StringLit);  // the caller skips the last token
    next_token(c);

    EXPECT_TRUE(parse_file_operand(c, true, name));
    EXPECT_EQ(name, dir.path + "/rel.bin");
    EXPECT_EQ(c.lex.current.code, tok::RBracket);
    next_token(c);

    // With no operand present and none required, the call clears the name left from the call
    // before and leaves the "end" token for the caller.
    EXPECT_FALSE(parse_file_operand(c, false, name));
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(c.lex.current.code, tok::End);
    EXPECT_THROW(parse_file_operand(c, true, name), FatalStop);
}

TEST_F(DeclarationsTest, OptionalFileOperandInBracketsWithoutNameIsNoOperand) {
    std::string name;
    start("[ 7 ] [ 8 ]");
    // Not required: the bracket is passed over and there is no name, without a report.
    EXPECT_FALSE(parse_file_operand(c, false, name));
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(c.lex.current.code, tok::Number);
    // Two steps pass the 7 and go on to the "]" and then the second "[", where a required operand
    // is asked for.
    next_token(c);
    next_token(c);
    EXPECT_THROW(parse_file_operand(c, true, name), FatalStop);  // required: 322

    // A binary block whose "[" holds no name lists bytes instead; only 227 is reported.
    auto r = run_fresh("binary [ 144\nend\nproc Main()\nend\n");
    EXPECT_EQ(r->reported(), std::vector<int>{227}) << r->text();
}

}  // namespace
}  // namespace kc32
