// The search structure of a symbol table: names found without regard to case in constant
// time. Open addressing with linear probing over a power-of-two array that is at most half
// full; each slot keeps the name's hash so that most mismatches cost one comparison.
#pragma once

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
    // The hash of a name with a-z taken as A-Z; never 0 (0 marks a free slot).
    static std::uint32_t hash(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char ch : name) h = (h ^ ascii_upper_byte(ch)) * 16777619u;
        return h == 0 ? 1 : h;
    }

    // The symbol stored under `name`, whose hash is `h`, or nullptr. `name_of` gives a stored
    // symbol's name.
    template <typename NameOf>
    Symbol* find(std::string_view name, std::uint32_t h, NameOf name_of) const {
        if (count_ == 0) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.hash == 0) return nullptr;
            if (s.hash == h && equal_no_case(name_of(s.symbol), name)) return s.symbol;
        }
    }

    // Stores `symbol` under its name, whose hash is `h` and which must not be stored yet.
    void insert(Symbol* symbol, std::uint32_t h) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        place(Slot{h, symbol});
        ++count_;
    }

    void clear() {
        if (count_ == 0) return;
        // A free slot is all zero bytes.
        std::memset(static_cast<void*>(slots_.data()), 0, slots_.size() * sizeof(Slot));
        count_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::uint32_t hash = 0;
        Symbol* symbol = nullptr;
    };
    static_assert(std::is_trivially_copyable_v<Slot>);

    void place(Slot slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].hash != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.hash != 0) place(s);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace kc32
