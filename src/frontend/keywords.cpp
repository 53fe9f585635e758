#include "frontend/keywords.h"

#include <array>

#include "compilation.h"
#include "diagnostics/report.h"
#include "frontend/folded_word.h"
#include "frontend/named_constants.h"
#include "platform/ascii_case.h"

namespace kc32 {

namespace {

// No constant name is longer than its 8-bit length field allows.
constexpr std::size_t kMaxConstantName = 255;

// The word that is reserved only while an #if expression is read.
constexpr const char* kDefinedWord = "defined";

// Most words are not reserved. A word whose length, first and last letters no reserved word
// (nor "defined") shares cannot be one, and needs no look-up in the keyword table.
struct KeywordFilter {
    static constexpr std::size_t kMaxLength = 15;
    std::array<std::uint32_t, (kMaxLength + 1) * 32> bits{};  // [length][first & 31], bit last & 31

    static constexpr std::size_t index(std::size_t length, char first) {
        return length * 32 + (static_cast<unsigned char>(first) & 31u);
    }
    constexpr void add(std::string_view word) {
        bits[index(word.size(), word.front())] |= 1u << (static_cast<unsigned char>(word.back()) & 31u);
    }
    constexpr bool may_hold(std::string_view word) const {
        if (word.empty() || word.size() > kMaxLength) return false;
        return (bits[index(word.size(), word.front())] >> (static_cast<unsigned char>(word.back()) & 31u)) & 1u;
    }
};

// The reserved words grouped by length and first letter (low five bits), each group a run
// of `order`: a word that passes the filter is compared with the few of its group only.
struct KeywordGroups {
    static constexpr std::size_t kGroups = (KeywordFilter::kMaxLength + 1) * 32;
    std::array<std::uint8_t, kGroups + 1> start{};
    std::array<std::uint8_t, kReservedWords.size()> order{};
};

constexpr KeywordGroups make_keyword_groups() {
    KeywordGroups g;
    std::array<std::uint8_t, KeywordGroups::kGroups + 1> counts{};
    for (const ReservedWord& r : kReservedWords) ++counts[KeywordFilter::index(r.word.size(), r.word.front()) + 1];
    for (std::size_t i = 1; i <= KeywordGroups::kGroups; ++i) g.start[i] = static_cast<std::uint8_t>(g.start[i - 1] + counts[i]);
    std::array<std::uint8_t, KeywordGroups::kGroups + 1> next = g.start;
    for (std::size_t k = 0; k < kReservedWords.size(); ++k) {
        const ReservedWord& r = kReservedWords[k];
        g.order[next[KeywordFilter::index(r.word.size(), r.word.front())]++] = static_cast<std::uint8_t>(k);
    }
    return g;
}
constexpr KeywordGroups kKeywordGroups = make_keyword_groups();
static_assert(kReservedWords.size() < 256);

constexpr std::array<FoldedWord, kReservedWords.size()> make_folded_words() {
    std::array<FoldedWord, kReservedWords.size()> f{};
    for (std::size_t k = 0; k < kReservedWords.size(); ++k) f[k] = fold_word(kReservedWords[k].word);
    return f;
}
constexpr std::array<FoldedWord, kReservedWords.size()> kFoldedWords = make_folded_words();

constexpr bool reserved_words_are_foldable() {
    for (const ReservedWord& r : kReservedWords)
        if (!foldable_table_word(r.word) || r.word.size() > KeywordFilter::kMaxLength) return false;
    return true;
}
static_assert(reserved_words_are_foldable(), "the folded comparison relies on it");
static_assert(KeywordFilter::kMaxLength <= kMaxFoldedLength, "a word the filter lets through can be folded");

constexpr KeywordFilter make_keyword_filter() {
    KeywordFilter f;
    for (const ReservedWord& r : kReservedWords) f.add(r.word);
    f.add(kDefinedWord);
    return f;
}
constexpr KeywordFilter kKeywordFilter = make_keyword_filter();

// The filter takes the letters' low five bits, which are the same in either case.
static_assert(('a' & 31) == ('A' & 31) && ('z' & 31) == ('Z' & 31));

HashTable* keyword_table(Compilation& c) {
    if (!c.keywords.table) init_keywords(c);
    return c.keywords.table.get();
}

// A word written _NAME_ is a named constant: its name is the word with every underscore
// removed. Sets the token's value (0 for an unknown name, reported while reporting is on).
void classify_named_constant(Compilation& c, Token& t) {
    const std::string& word = t.text;
    char name[kMaxConstantName + 1];
    std::size_t n = 0;
    bool fits = true;
    for (char ch : word) {
        if (ch == '_') continue;
        if (n == kMaxConstantName) {
            fits = false;
            break;
        }
        name[n++] = ch;
    }
    const NamedConstant* k = fits ? find_named_constant({name, n}) : nullptr;
    if (k != nullptr) {
        t.value = k->value;
    } else {
        if (c.lex.reporting) report_msg_here(c, Msg::UnknownKeyword, {word});
        t.value = 0;
    }
}

}  // namespace

void init_keywords(Compilation& c) {
    c.keywords.table.reset(hash_create(HASH_NOCASE));
    char word[16];
    for (const ReservedWord& r : kReservedWords) {
        // The words are short constants; the table wants them zero-terminated.
        std::size_t n = r.word.copy(word, sizeof word - 1);
        word[n] = '\0';
        std::int32_t code = r.code;
        hash_insert(c.keywords.table.get(), &code, DATUM_INTEGER, word, DATUM_STRING);
    }
}

const NamedConstant* find_named_constant(std::string_view name) {
    if (name.size() > kMaxConstantName) return nullptr;
    for (const NamedConstant& k : kNamedConstants) {
        if (k.length != name.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && ascii_lower(name[i]) == k.name[i]) ++i;
        if (i == name.size()) return &k;
    }
    return nullptr;
}

namespace {

// The rarer outcomes of classify_word, kept apart so that the common path stays short: a
// named constant, or a word that passed the filter without being a reserved word.
[[gnu::noinline]] int classify_rare_word(Compilation& c, Token& t) {
    const std::string_view word = t.text;
    if (word.front() == '_' && word.back() == '_') {
        classify_named_constant(c, t);
        return tok::Number;
    }
    // "defined" is in the keyword table only while an #if expression is read.
    if (!equal_no_case(word, kDefinedWord)) return tok::Identifier;
    std::int32_t code = hash_get_integer_nocase(keyword_table(c), word);
    return code != 0 ? code : tok::Identifier;
}

}  // namespace

int classify_word(Compilation& c) {
    Token& t = c.lex.current;
    const std::string_view word = t.text;
    if (word.empty()) return tok::Identifier;
    if (word.front() == '_' && word.back() == '_') return classify_rare_word(c, t);
    if (!kKeywordFilter.may_hold(word)) return tok::Identifier;
    const std::size_t group = KeywordFilter::index(word.size(), word.front());
    const FoldedWord folded = fold_word(word);  // the filter let through 1 to 15 bytes
    for (std::size_t i = kKeywordGroups.start[group]; i < kKeywordGroups.start[group + 1]; ++i) {
        const std::size_t k = kKeywordGroups.order[i];
        if (kFoldedWords[k] == folded) return kReservedWords[k].code;
    }
    return classify_rare_word(c, t);
}

void add_defined(Compilation& c) {
    std::int32_t code = tok::Defined;
    hash_insert(keyword_table(c), &code, DATUM_INTEGER, kDefinedWord, DATUM_STRING);
}

void remove_defined(Compilation& c) {
    hash_delete(keyword_table(c), kDefinedWord, DATUM_STRING);
}

}  // namespace kc32
