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

// kKeywordTable: each reserved word, and "defined" with code 0, in its entry.
struct KeywordTableBuild {
    KeywordTable table{};
    bool unique = true;  // no entry was claimed twice

    constexpr void add(std::string_view word, int code) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const std::uint64_t byte = static_cast<unsigned char>(word[i]);
            if (i < 8)
                head |= byte << (8 * i);
            else
                tail |= byte << (8 * (i - 8));
        }
        const std::size_t e = keyword_entry(head);
        if (table.head[e] != 0) unique = false;
        table.head[e] = head;
        table.tail[e] = tail;
        table.code[e] = code;
    }
};

constexpr KeywordTableBuild make_keyword_table() {
    KeywordTableBuild k;
    for (const ReservedWord& r : kReservedWords) k.add(r.word, r.code);
    k.add(kDefinedWord, 0);
    return k;
}
constexpr KeywordTableBuild kBuiltTable = make_keyword_table();
// The multiplier was found by trying odd numbers until the words fell into distinct entries.
static_assert(kBuiltTable.unique, "each entry holds at most one word");

constexpr bool reserved_words_are_foldable() {
    for (const ReservedWord& r : kReservedWords)
        if (!foldable_table_word(r.word) || r.word.size() < 2 || r.word.size() > kMaxReservedLength) return false;
    return true;
}
static_assert(reserved_words_are_foldable(), "the folded comparison relies on it");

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

constexpr KeywordTable kKeywordTable = kBuiltTable.table;

int classify_word(Compilation& c) {
    Token& t = c.lex.current;
    if (t.text.empty()) return tok::Identifier;
    // A word that begins with "_" is no reserved word: quick_word_code leaves it to the rare path.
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
