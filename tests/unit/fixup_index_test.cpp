// The fixup tables are indexed so that each operation visits only the records it concerns.
// These tests drive the indexed tables and a plain reference (every operation a walk over all
// records, the body resolution shifting both tables at every shortened field) with the same
// random bodies and require the same records, answers and bytes throughout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codegen/code_buffer.h"
#include "codegen/codegen_state.h"
#include "codegen/fixups.h"
#include "codegen/instructions.h"
#include "codegen/jumps.h"
#include "diagnostics/console.h"
#include "compilation.h"
#include "driver/declarations.h"
#include "driver/run.h"
#include "frontend/source.h"
#include "frontend/keywords.h"
#include "symbols/symbols.h"
#include "../../bench/shape_generator.h"
#include "image_bytes.h"
#include "temp_dir.h"

namespace kc32 {
namespace {

using testing_support::Bytes;

// The reference: the tables as plain lists, every operation a walk over all of them.
struct Reference {
    std::vector<Fixup> body;
    std::vector<Fixup> global;

    static void place(std::vector<Fixup>& t, int key, int position) {
        for (Fixup& f : t)
            if (f.active && f.destination == key) f.destination = position;
    }
    static bool has_fixup_to(const std::vector<Fixup>& t, int position) {
        for (const Fixup& f : t)
            if (f.active && f.destination == position) return true;
        return false;
    }
    static void cancel(std::vector<Fixup>& t, int lower, int upper) {
        for (Fixup& f : t)
            if (f.origin > lower && f.origin < upper) f.active = 0;
    }
    static void shift(std::vector<Fixup>& t, int delta, int position) {
        for (Fixup& f : t) {
            if (!f.active) continue;
            if (f.origin > position) f.origin += delta;
            if (f.destination > position) f.destination += delta;
        }
    }
    // A jump of `kind` to `target` now begins at `start` and ends at `behind`.
    void redirect(int start, int target, int behind, int kind) {
        for (Fixup& f : body) {
            if (f.destination != start) continue;
            if (kind == f.kind || kind == JMP)
                f.destination = target;
            else if (invert_jump(kind) == f.kind)
                f.destination = behind;
        }
    }
    static int short_kind(int kind) { return kind == JMP || kind == JMPS ? JMPS : kind == JT || kind == JTS ? JTS : JFS; }

    // The rules the resolution checks before it moves a byte (the compiler reports each
    // record that breaks one and then leaves the body alone).
    static bool sound(const std::vector<Fixup>& t, int low, int high) {
        int previous = 0;
        int last = low - 1;
        bool ok = true;
        for (const Fixup& f : t) {
            if (f.active && f.origin != -1) {
                if (f.origin < previous || f.destination < 0 || f.origin <= last || f.origin < low || f.origin > high - 2)
                    ok = false;
                else
                    last = f.origin;
            }
            previous = f.origin;
        }
        return ok;
    }

    // The body resolution step by step: every field that fits a byte shifts both tables at
    // once, then the bytes are compacted and patched.
    void resolve_body(Bytes& code, int start, int end) {
        if (!sound(body, start + 1, end)) return;
        for (Fixup& f : body) {
            if (!f.active || f.origin == -1) continue;
            const int distance = f.destination - f.origin;
            if (distance < -128 || distance > 127) continue;
            const int origin = f.origin;
            shift(body, -1, origin);
            shift(global, -1, origin);
            f.kind = short_kind(f.kind);
        }
        int read = start, write = start, removed = 0;
        for (const Fixup& f : body) {
            if (!f.active || f.origin == -1) continue;
            const int distance = f.destination - f.origin;
            if (f.kind >= JMPS) {
                while (read <= f.origin + removed) code[static_cast<std::size_t>(write++)] = code[static_cast<std::size_t>(read++)];
                ++read;
                ++removed;
                code[static_cast<std::size_t>(f.origin - 1)] = static_cast<std::uint8_t>(short_kind(code[static_cast<std::size_t>(f.origin - 1)]));
                code[static_cast<std::size_t>(f.origin)] = static_cast<std::uint8_t>(distance);
            } else {
                code[static_cast<std::size_t>(f.origin + removed)] = static_cast<std::uint8_t>(distance);
                code[static_cast<std::size_t>(f.origin + removed + 1)] = static_cast<std::uint8_t>(distance >> 8);
            }
        }
        while (read < end) code[static_cast<std::size_t>(write++)] = code[static_cast<std::size_t>(read++)];
        code.resize(static_cast<std::size_t>(write));
    }
};

bool same(const std::vector<Fixup>& a, const std::vector<Fixup>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Fixup& x = a[i];
        const Fixup& y = b[i];
        if (x.active != y.active || x.kind != y.kind || x.origin != y.origin || x.destination != y.destination) return false;
    }
    return true;
}

std::string describe(const std::vector<Fixup>& t) {
    std::string s;
    for (const Fixup& f : t)
        s += "[" + std::to_string(f.active) + " " + std::to_string(f.kind) + " " + std::to_string(f.origin) + " " +
             std::to_string(f.destination) + "] ";
    return s;
}

// One random run: several bodies one after another, each with jumps, markers, labels,
// NOT fusion, cancelled code, dropped records, calls of procedures and their placing, and
// the final RET with the shift of the jumps to it; then the removal of an empty frame and,
// at the end, the global resolution.
class RandomBodies {
public:
    explicit RandomBodies(unsigned seed) : random_(seed) {
        io_.capture = &out_;
        c_.options.quiet = true;
        allocate_code_buffer(c_);
        c_.gen.decl_context = kContextProcedure;
        reset_fixup_table(c_.global_fixups);
    }

    void run(int bodies) {
        try {
            run_bodies(bodies);
        } catch (const FatalStop&) {
            flush_console(c_);
            ADD_FAILURE() << "the run ended: " << out_;
        }
    }

    int resolved() const { return resolved_; }
    int kept_references() const { return kept_references_; }
    int bodies() const { return bodies_; }

private:
    void run_bodies(int bodies) {
        for (int b = 0; b < bodies && !ended_; ++b) body();
        if (ended_ || c_.diag.error_count != 0) return;
        // The procedures still waited for are placed at the end.
        for (int key : global_keys_) place_global(key);
        kept_references_ += static_cast<int>(c_.global_fixups.references.size());
        Bytes expected = testing_support::image_bytes(c_.code);
        resolve_global_fixups(c_);
        if (c_.diag.error_count != 0) return;
        for (const Fixup& f : ref_.global) {
            if (!f.active || f.origin == -1) continue;
            expected[static_cast<std::size_t>(f.origin)] = static_cast<std::uint8_t>(f.destination);
            expected[static_cast<std::size_t>(f.origin) + 1] = static_cast<std::uint8_t>(f.destination >> 8);
        }
        ASSERT_EQ(testing_support::image_bytes(c_.code), expected) << "global resolution";
        ++resolved_;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    int position() const { return c_.code.position; }

    void compare(const char* step) {
        ASSERT_TRUE(same(c_.body_fixups.records, ref_.body))
            << step << "\nindexed:   " << describe(c_.body_fixups.records) << "\nreference: " << describe(ref_.body);
        const std::vector<Fixup> global = fixups_in_order(c_.global_fixups);
        ASSERT_TRUE(same(global, ref_.global))
            << step << "\nindexed:   " << describe(global) << "\nreference: " << describe(ref_.global);
    }

    // Every instruction is recorded where it starts: code is discarded only from there.
    void emit(int opcode) {
        starts_.push_back(position());
        emit_opcode(c_, opcode);
    }

    void fill(int count) {
        for (int i = 0; i < count && position() < limit_; ++i) emit(INC);
        last_not_ = false;
    }

    void jump(int destination) {
        static constexpr int kinds[] = {JMP, JT, JF};
        const int kind = kinds[pick(0, 2)];
        const bool fusion = chance(70);
        const int start = position();
        // Fusion takes the NOT back, so a known target behind it moves with it.
        const bool fused = fusion && kind != JMP && last_not_ && !c_.gen.no_fusion;
        int expected_destination = destination;
        if (fused && destination >= start - 1) --expected_destination;
        if (!fused) starts_.push_back(start);  // a fused jump takes the place of the NOT
        const int r = emit_jump(c_, fusion, destination, kind);
        const int origin = position() - 2;
        ref_.body.push_back({1, kind, origin, destination == -1 ? r : expected_destination, 0, 0, 0});
        EXPECT_EQ(r, ref_.body.back().destination);
        if (!c_.gen.no_fusion) ref_.redirect(start, r, position(), kind);
        if (destination == -1) keys_.push_back(r);
        last_not_ = false;
    }

    void place_body(std::size_t which) {
        const int key = keys_[which];
        place_fixups(c_.body_fixups, key, position());
        Reference::place(ref_.body, key, position());
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(which));
    }

    void place_global(int key) {
        place_fixups(c_.global_fixups, key, position());
        Reference::place(ref_.global, key, position());
    }

    void call() {
        emit(CALL);
        int destination = -1;
        if (!global_keys_.empty() && chance(60)) destination = global_keys_[static_cast<std::size_t>(pick(0, static_cast<int>(global_keys_.size()) - 1))];
        else if (chance(30)) destination = pick(0, position());
        // A reference to a pending key is mostly made as a call makes it, kept apart from the
        // records as long as it lies above the references before it.
        int r = 0;
        if (destination >= 0 || chance(20)) {
            r = add_fixup(c_, c_.global_fixups, destination, position(), FIX_REF);
        } else {
            const int key = destination == -1 ? new_fixup_key(c_, c_.global_fixups) : destination;
            r = add_key_reference(c_, c_.global_fixups, key, position());
            EXPECT_EQ(r, key);
        }
        ref_.global.push_back({1, FIX_REF, position(), r, 0, 0, 0});
        if (destination == -1) global_keys_.push_back(r);
        emit_word(c_, 0);
        last_not_ = false;
    }

    // Code after `at` is discarded as constant folding does, with its records.
    void discard_from(int at) {
        cancel_fixups(c_.body_fixups, at - 1, position() + 1);
        cancel_fixups(c_.global_fixups, at - 1, position() + 1);
        Reference::cancel(ref_.body, at - 1, position() + 1);
        Reference::cancel(ref_.global, at - 1, position() + 1);
        set_position(c_, at);
        while (!starts_.empty() && starts_.back() >= at) starts_.pop_back();
        last_not_ = false;
    }

    void step() {
        const int roll = pick(1, 100);
        if (roll <= 18) {
            fill(chance(10) ? pick(100, 200) : pick(1, 40));
        } else if (roll <= 30) {
            jump(-1);
        } else if (roll <= 38 && !keys_.empty()) {
            jump(keys_[static_cast<std::size_t>(pick(0, static_cast<int>(keys_.size()) - 1))]);
        } else if (roll <= 46) {
            // Backward, often onto a place other jumps aim at (a loop top, a label).
            int target = chance(50) && !places_.empty() ? places_[static_cast<std::size_t>(pick(0, static_cast<int>(places_.size()) - 1))]
                                                       : pick(start_, position());
            if (target >= start_ && target <= position()) jump(target);
        } else if (roll <= 58 && !keys_.empty()) {
            place_body(static_cast<std::size_t>(pick(0, static_cast<int>(keys_.size()) - 1)));
        } else if (roll <= 64) {
            // A marker: a label or the top of a loop.
            const int kind = chance(50) ? FIX_REF : JF;
            add_fixup(c_, c_.body_fixups, position(), -1, kind);
            ref_.body.push_back({1, kind, -1, position(), 0, 0, 0});
            places_.push_back(position());
        } else if (roll <= 70) {
            emit(NOT);
            last_not_ = true;
        } else if (roll <= 72 && starts_.size() > 1) {
            // Back to one of the last few instructions (never the FRAME).
            const int back = pick(1, std::min(8, static_cast<int>(starts_.size()) - 1));
            discard_from(starts_[starts_.size() - static_cast<std::size_t>(back)]);
        } else if (roll <= 77 && !c_.body_fixups.records.empty()) {
            drop_last_fixup(c_);
            ref_.body.pop_back();
        } else if (roll <= 84) {
            call();
        } else if (roll <= 88 && !global_keys_.empty()) {
            // A procedure waited for is placed (here, inside a body: the table does not mind).
            const std::size_t which = static_cast<std::size_t>(pick(0, static_cast<int>(global_keys_.size()) - 1));
            place_global(global_keys_[which]);
            global_keys_.erase(global_keys_.begin() + static_cast<std::ptrdiff_t>(which));
        } else if (roll <= 90) {
            c_.gen.no_fusion = !c_.gen.no_fusion;
        } else if (roll <= 92) {
            // The table operations on their own, at any place and by any amount: positions of
            // global records may then cross, and no longer fit the code (the global resolution
            // reports it). The body's records are only cancelled: moved, they would break the
            // compaction of the body on purpose.
            const bool global = chance(50);
            std::vector<Fixup>& ref = global ? ref_.global : ref_.body;
            FixupTable& t = global ? c_.global_fixups : c_.body_fixups;
            const int at = pick(start_ - 4, position() + 2);
            if (global && chance(60)) {
                const int delta = pick(-4, 3);
                shift_fixups(c_, t, delta, at);
                Reference::shift(ref, delta, at);
            } else {
                const int upper = at + pick(0, 6);
                cancel_fixups(t, at, upper);
                Reference::cancel(ref, at, upper);
            }
        } else {
            const int at = pick(start_ - 2, position() + 2);
            EXPECT_EQ(has_fixup_to(c_.body_fixups, at), Reference::has_fixup_to(ref_.body, at)) << at;
        }
    }

    void body() {
        start_ = position();
        c_.gen.body_start = start_;
        c_.gen.no_fusion = false;
        keys_.clear();
        places_.clear();
        reset_fixup_table(c_.body_fixups);
        ref_.body.clear();
        starts_.clear();
        emit(FRAME);
        emit_word(c_, 0);
        last_not_ = false;
        limit_ = std::min(kCodeImageLimit - 300, start_ + (chance(20) ? 3000 : 600));
        const int steps = pick(1, 120);
        for (int i = 0; i < steps && position() < limit_; ++i) {
            step();
            compare("after a step");
            if (::testing::Test::HasFatalFailure()) {
                ended_ = true;
                return;
            }
        }
        // Most bodies place every key; some leave one open, which the resolution reports.
        while (!keys_.empty() && (chance(97) || keys_.size() > 1)) place_body(0);
        if (chance(50) && !c_.body_fixups.records.empty()) {
            emit_opcode(c_, RET);
            shift_fixups(c_, c_.body_fixups, -1, position() - 1);
            Reference::shift(ref_.body, -1, position() - 1);
        } else {
            emit_opcode(c_, RET);
        }
        compare("before the resolution");
        Bytes expected = testing_support::image_bytes(c_.code);
        ref_.resolve_body(expected, start_, position());
        resolve_body_fixups(c_);
        ASSERT_EQ(testing_support::image_bytes(c_.code), expected) << "body resolution";
        if (c_.diag.error_count == 0) ++bodies_;
        compare("after the resolution");
        if (c_.diag.error_count == 0 && chance(50)) {
            // The frame was empty: it goes, and every later global position moves back by 3.
            remove_code(c_, start_, 3);
            shift_fixups(c_, c_.global_fixups, -3, start_);
            Reference::shift(ref_.global, -3, start_);
            compare("after the frame removal");
        }
        if (::testing::Test::HasFatalFailure()) ended_ = true;
        if (c_.diag.error_count != 0) ended_ = true;  // no body is resolved after an error
    }

    static constexpr int kCodeImageLimit = 65000;
    std::mt19937 random_;
    std::string out_;
    Io io_;
    Compilation c_{io_};
    Reference ref_;
    std::vector<int> keys_;         // body keys not placed yet
    std::vector<int> places_;       // positions of markers
    std::vector<int> starts_;       // where the instructions of the body start
    std::vector<int> global_keys_;  // procedures not placed yet
    int start_ = 0;
    int limit_ = 0;
    bool last_not_ = false;
    bool ended_ = false;
    int resolved_ = 0;
    int bodies_ = 0;
    int kept_references_ = 0;  // references apart from the records when the run ended
};

TEST(FixupIndexTest, RecordsMovedBelowOthersAreFoundWhereTheyNowAre) {
    std::string out;
    Io io;
    io.capture = &out;
    Compilation c{io};
    FixupTable& t = c.global_fixups;
    for (int origin : {10, 13, 20}) add_fixup(c, t, 0, origin, FIX_REF);
    shift_fixups(c, t, -4, 11);  // 13 drops below 10
    EXPECT_EQ(t.records[1].origin, 9);
    shift_fixups(c, t, 5, 9);  // only the records above 9: the first and the last
    EXPECT_EQ(t.records[0].origin, 15);
    EXPECT_EQ(t.records[1].origin, 9);
    EXPECT_EQ(t.records[2].origin, 21);
    cancel_fixups(t, 8, 10);
    EXPECT_EQ(t.records[0].active, 1);
    EXPECT_EQ(t.records[1].active, 0);
}

TEST(FixupIndexTest, IndexedTablesMatchTheReferenceOnRandomBodies) {
    int resolved = 0;
    int bodies = 0;
    int kept = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        auto run = std::make_unique<RandomBodies>(seed);
        run->run(static_cast<int>(seed % 7) + 1);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "seed " << seed;
        resolved += run->resolved();
        bodies += run->bodies();
        kept += run->kept_references();
    }
    // The runs do get through: most bodies are resolved (the others end on a key left open or
    // on records left out of order by discarded code), and many runs reach the global table.
    EXPECT_GT(bodies, 600);
    EXPECT_GT(resolved, 100);
    // Many references reach the end apart from the records (the others were made below a
    // reference or were merged into the records by a shift or a cancellation).
    EXPECT_GT(kept, 100);
}

// The references of the global table, kept apart from its records, take their place among
// them in the order made: when they are listed, when the newest record is dropped, when a
// shift cannot keep their order, when the table is asked about a key, and when the
// resolution reports.
TEST(FixupIndexTest, ReferencesKeepTheirPlaceInTheOrderMade) {
    std::string out;
    Io io;
    io.capture = &out;
    Compilation c{io};
    c.options.quiet = true;
    allocate_code_buffer(c);
    FixupTable& t = c.global_fixups;
    const auto origins_and_destinations = [&t] {
        std::vector<std::pair<int, int>> v;
        for (const Fixup& f : fixups_in_order(t)) v.emplace_back(f.origin, f.active ? f.destination : -99);
        return v;
    };
    using Pairs = std::vector<std::pair<int, int>>;
    add_fixup(c, t, 0, 10, FIX_REF);
    EXPECT_EQ(add_key_reference(c, t, -4, 13), -4);
    add_fixup(c, t, 0, 16, FIX_REF);
    add_key_reference(c, t, -5, 20);
    EXPECT_EQ(t.references.size(), 2u);
    EXPECT_EQ(t.records.size(), 2u);
    // Below the last reference: a record like the others.
    add_key_reference(c, t, -4, 18);
    EXPECT_EQ(t.records.size(), 3u);
    place_fixups(t, -4, 30);  // the reference and the record of the key
    EXPECT_EQ(origins_and_destinations(), (Pairs{{10, 0}, {13, 30}, {16, 0}, {20, -5}, {18, 30}}));

    // The newest is the record at 18, then the reference at 25.
    c.gen.decl_context = kContextTopLevel;
    drop_last_fixup(c);
    EXPECT_EQ(t.references.size(), 2u);
    add_key_reference(c, t, -5, 25);
    drop_last_fixup(c);
    EXPECT_TRUE(t.references.empty());
    EXPECT_EQ(origins_and_destinations(), (Pairs{{10, 0}, {13, 30}, {16, 0}, {20, -5}}));

    // A cancelled reference keeps its origin, so a shift that would move it makes the
    // references records.
    reset_fixup_table(t);
    add_key_reference(c, t, -4, 10);
    add_key_reference(c, t, -5, 20);
    cancel_fixups(t, 15, 25);
    shift_fixups(c, t, -3, 5);
    EXPECT_TRUE(t.references.empty());
    EXPECT_EQ(origins_and_destinations(), (Pairs{{7, -4}, {20, -99}}));
    EXPECT_EQ(fixups_in_order(t)[1].origin, 20);

    // A key placed at another key: its references follow that key to its place.
    reset_fixup_table(t);
    add_key_reference(c, t, -4, 10);
    add_key_reference(c, t, -5, 20);
    place_fixups(t, -4, -5);
    place_fixups(t, -5, 50);
    EXPECT_EQ(origins_and_destinations(), (Pairs{{10, 50}, {20, 50}}));

    // Asked about a pending key, the global table answers for its references too.
    reset_fixup_table(t);
    add_key_reference(c, t, -4, 10);
    EXPECT_TRUE(has_fixup_to(t, -4));
    EXPECT_FALSE(has_fixup_to(t, -5));

    // A reference to a key never placed is reported among the records, in the order made.
    reset_fixup_table(t);
    set_position(c, 40);
    add_fixup(c, t, 0, 4, FIX_REF);
    add_key_reference(c, t, -4, 10);
    add_fixup(c, t, -9, 30, FIX_REF);
    try {
        resolve_global_fixups(c);
    } catch (const FatalStop&) {
    }
    flush_console(c);
    const std::size_t first = out.find("Origin: 10   Destination: -4");
    const std::size_t second = out.find("Origin: 30   Destination: -9");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second) << out;
}

// Records of both tables looked at while compiling a program of `shape` with `count` units.
std::int64_t fixup_records_visited(bench::Shape shape, int count) {
    testing_support::TempDir dir;
    std::string out;
    Io io;
    io.capture = &out;
    Compilation c{io};
    c.options.quiet = true;
    init_predefined(c);
    init_keywords(c);
    allocate_code_buffer(c);
    const std::string path = dir.write("shape.s", bench::generate_shape(shape, count));
    c.options.source_name = path;
    open_source(c, path);
    compile_declarations(c);
    EXPECT_EQ(c.diag.error_count, 0) << out;
    return c.body_fixups.visited + c.global_fixups.visited;
}

TEST(FixupIndexTest, RecordsVisitedGrowInProportionToTheInput) {
    // Four times the input may cost four times the visits (a little more for the few records
    // an operation looks at in passing); a walk over all records at every jump, label or
    // procedure would cost sixteen times as many.
    for (const bench::ShapeInfo& info : bench::kShapes) {
        // The includes have no jumps; the calls of procedures already placed need no record.
        if (info.shape == bench::Shape::Includes || info.shape == bench::Shape::BackwardCalls) continue;
        const int small = info.largest / 8;
        const std::int64_t few = fixup_records_visited(info.shape, small);
        const std::int64_t many = fixup_records_visited(info.shape, small * 4);
        EXPECT_GT(few, 0) << info.name;
        EXPECT_LE(many, few * 9 / 2) << info.name << ": " << few << " then " << many;
    }
}

}  // namespace
}  // namespace kc32
