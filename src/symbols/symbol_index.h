// The search structure of a symbol table: names found without regard to case in constant
// time. Open addressing with linear probing over a power-of-two array that is at most half
// full; each slot keeps the name's hash so that most mismatches cost one comparison.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"

namespace kc32 {

struct Symbol;

class SymbolIndex {
public:
    // The hash of a name without regard to case. The name is taken eight bytes at a time (a
    // shorter one in two overlapping loads) with bit 5 of every byte cleared: that is the case
    // bit of a letter, and among the bytes of identifiers it makes no two others equal (where
    // it does, the names are still compared). The high half of a product depends on every
    // bit of the bytes; the slots are chosen by its top bits.
    static std::uint32_t hash(std::string_view name) {
        constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
        constexpr std::uint64_t kNoCase = 0xDFDFDFDFDFDFDFDFu;
        const char* p = name.data();
        const std::size_t n = name.size();
        std::uint64_t h = n;
        std::uint64_t last;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8) h = (h ^ (load<8>(p + i) & kNoCase)) * kMix;
            last = load<8>(p + n - 8);
        } else if (n >= 4) {
            last = load<4>(p) | load<4>(p + n - 4) << 32;
        } else if (n >= 2) {
            last = load<2>(p) | load<2>(p + n - 2) << 16;
        } else {
            last = n != 0 ? static_cast<unsigned char>(p[0]) : 0;
        }
        h = (h ^ (last & kNoCase)) * kMix;
        return static_cast<std::uint32_t>(h >> 32);
    }

    // The symbol stored under `name`, whose hash is `h`, or nullptr. `name_of` gives a stored
    // symbol's name.
    template <typename NameOf>
    Symbol* find(std::string_view name, std::uint32_t h, NameOf name_of) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = h >> shift_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.generation != generation_) return nullptr;
            if (s.hash == h && same_name(name_of(s.symbol), name)) return s.symbol;
        }
    }

    // equal_no_case, first tried on the bytes as they are: a name is mostly written as it was
    // declared, and up to eight bytes then compare in two overlapping loads.
    static bool same_name(std::string_view stored, std::string_view name) {
        const std::size_t n = name.size();
        if (stored.size() != n) return false;
        if (n >= 4 && n <= 8) {
            const char* a = stored.data();
            const char* b = name.data();
            if (((load<4>(a) ^ load<4>(b)) | (load<4>(a + n - 4) ^ load<4>(b + n - 4))) == 0) return true;
        }
        return equal_no_case(stored, name);
    }

    // True when the two names are the same bytes, case included: two overlapping loads for up
    // to eight bytes, a comparison of the bytes beyond that.
    static bool same_spelling(std::string_view stored, std::string_view name) {
        const std::size_t n = name.size();
        if (stored.size() != n) return false;
        const char* a = stored.data();
        const char* b = name.data();
        if (n >= 4 && n <= 8)
            return ((load<4>(a) ^ load<4>(b)) | (load<4>(a + n - 4) ^ load<4>(b + n - 4))) == 0;
        if (n >= 2 && n < 4)
            return ((load<2>(a) ^ load<2>(b)) | (load<2>(a + n - 2) ^ load<2>(b + n - 2))) == 0;
        return std::memcmp(a, b, n) == 0;
    }

    // Stores `symbol` under its name, whose hash is `h` and which must not be stored yet.
    void insert(Symbol* symbol, std::uint32_t h) {
        if ((count_ + 1) * 2 > mask_ + 1) grow();  // no slots at first: mask_ + 1 is 1
        place(Slot{h, generation_, symbol});
        ++count_;
    }

    // Emptying frees every slot at once: a slot is in use only while it carries the index's
    // generation (the local table is emptied at the end of every body).
    void clear() {
        if (count_ == 0) return;
        count_ = 0;
        if (++generation_ != 0) return;
        // After 2^32 emptyings the old generations come round again: start afresh.
        std::memset(static_cast<void*>(slots_.data()), 0, slots_.size() * sizeof(Slot));
        generation_ = 1;
    }

    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t generation = 0;  // free unless it is the index's generation
        Symbol* symbol = nullptr;
    };
    static_assert(std::is_trivially_copyable_v<Slot>);

    template <std::size_t k>
    static std::uint64_t load(const char* p) {
        std::conditional_t<k == 8, std::uint64_t, std::conditional_t<k == 4, std::uint32_t, std::uint16_t>> v;
        std::memcpy(&v, p, k);
        return v;
    }

    void place(Slot slot) {
        std::size_t i = slot.hash >> shift_;
        while (slots_[i].generation == generation_) i = (i + 1) & mask_;
        slots_[i] = slot;
    }

    // A full index grows fourfold: a table of thousands of names (the procedures of a large
    // program) is then moved five times on its way instead of ten.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 4, Slot{});
        shift_ = 32 - std::countr_zero(slots_.size());
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.generation == generation_) place(s);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::uint32_t generation_ = 1;  // 0 is the generation of a slot never used
    int shift_ = 32;                // a hash's top bits that number the slots
    std::size_t mask_ = 0;          // the slot count less one
};

}  // namespace kc32
