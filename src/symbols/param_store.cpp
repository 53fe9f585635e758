// The storage of the procedures' parameter lists.
#include <algorithm>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "symbols/symbols.h"

namespace kc32 {

namespace {

// Pairs of an ordinary block; a longer list gets a block of its own size.
constexpr std::size_t kBlockPairs = 512;

#if defined(__SANITIZE_ADDRESS__)
// One poisoned pair after each list.
constexpr std::size_t kGuardPairs = 1;
void poison(ParamPair* at, std::size_t count) { ASAN_POISON_MEMORY_REGION(at, count * sizeof(ParamPair)); }
void unpoison(ParamPair* at, std::size_t count) { ASAN_UNPOISON_MEMORY_REGION(at, count * sizeof(ParamPair)); }
#else
constexpr std::size_t kGuardPairs = 0;
void poison(ParamPair*, std::size_t) {}
void unpoison(ParamPair*, std::size_t) {}
#endif

}  // namespace

ParamStore::~ParamStore() {
    for (Block& b : blocks_) unpoison(b.pairs.get(), b.capacity);
}

std::span<ParamPair> ParamStore::allocate_in_new_block(std::size_t count) {
    if (count == 0) return {};
    const std::size_t needed = count + kGuardPairs;
    if (static_cast<std::size_t>(end_ - next_) < needed) {
        const std::size_t capacity = std::max(kBlockPairs, needed);
        blocks_.push_back(Block{std::unique_ptr<ParamPair[]>(new ParamPair[capacity]), capacity});
        next_ = blocks_.back().pairs.get();
        end_ = next_ + capacity;
        poison(next_, capacity);
    }
    ParamPair* at = next_;
    next_ += needed;
    unpoison(at, count);
    return {at, count};
}

}  // namespace kc32
