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

constexpr std::size_t table_word_slot(std::string_view word) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(word[i]); };
    return keyword_slot(word.size(), byte(0), byte(1), byte(word.size() - 1));
}

struct KeywordSlots {
    std::array<std::uint8_t, kKeywordSlots> slot{};
    bool unique = true;  // no slot was claimed twice

    constexpr void add(std::string_view word, std::uint8_t entry) {
        std::uint8_t& s = slot[table_word_slot(word)];
        if (s != 0) unique = false;
        s = entry;
    }
};

constexpr KeywordSlots make_keyword_slots() {
    KeywordSlots k;
    for (std::size_t i = 0; i < kReservedWords.size(); ++i) k.add(kReservedWords[i].word, static_cast<std::uint8_t>(i + 1));
    k.add(kDefinedWord, kDefinedSlot);
    return k;
}
constexpr KeywordSlots kSlots = make_keyword_slots();
static_assert(kSlots.unique, "each slot names at most one word");
static_assert(kReservedWords.size() < kDefinedSlot);

constexpr std::array<FoldedWord, kReservedWords.size()> make_folded_words() {
    std::array<FoldedWord, kReservedWords.size()> f{};
    for (std::size_t k = 0; k < kReservedWords.size(); ++k) f[k] = fold_word(kReservedWords[k].word);
    return f;
}

constexpr bool reserved_words_are_foldable() {
    for (const ReservedWord& r : kReservedWords)
        if (!foldable_table_word(r.word) || r.word.size() < 2 || r.word.size() > kMaxReservedLength) return false;
    return true;
}
static_assert(reserved_words_are_foldable(), "the folded comparison and the slots rely on it");
static_assert(kMaxReservedLength <= kMaxFoldedLength, "a word that has a slot can be folded");

// The slots take the letters' low five bits, which are the same in either case.
static_assert(('a' & 31) == ('A' & 31) && ('z' & 31) == ('Z' & 31));

HashTable* keyword_table(Compilation& c) {
    if (!c.keywords.table) init_keywords(c);
    return c.keywords.table.get();
}

// A word written _NAME_ is a named constant: its name is the word with every underscore
// removed. Sets the token's value (0 for an unknown name, reported while reporting is on).
void classify_named_constant(Compilation& c, Token& t) {
    const std::string_view word = t.text;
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

constexpr std::array<std::uint8_t, kKeywordSlots> kKeywordSlot = kSlots.slot;
constexpr std::array<FoldedWord, kReservedWords.size()> kFoldedReservedWords = make_folded_words();

int classify_word(Compilation& c) {
    Token& t = c.lex.current;
    if (t.text.empty()) return tok::Identifier;
    static_assert(('_' & 31) > ('z' & 31), "no word that begins with \"_\" has a slot");
    const int code = quick_word_code(t.text);
    return code != 0 ? code : classify_rare_word(c, t);
}

void add_defined(Compilation& c) {
    std::int32_t code = tok::Defined;
    hash_insert(keyword_table(c), &code, DATUM_INTEGER, kDefinedWord, DATUM_STRING);
}

void remove_defined(Compilation& c) {
    hash_delete(keyword_table(c), kDefinedWord, DATUM_STRING);
}

}  // namespace kc32
