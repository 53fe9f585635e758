/*
 * Turns a scanned word into a token code. A word that starts and ends with an underscore is looked
 * up among the named constants and becomes a number token; other words go through a hash table
 * that ignores case, and one not found there is an identifier. The table is built on first use,
 * and "defined" joins or leaves it on request.
 */
#include "symbols/keywords.h"

#include "diagnostics/report.h"
#include "driver/compilation.h"
#include "platform/ascii_case.h"
#include "symbols/named_constants.h"

namespace kc32 {

namespace {

// No constant name is longer than its 8-bit length field allows.
constexpr std::size_t kMaxConstantName = 255;

HashTable* keyword_table(Compilation& c) {
    if (!c.keywords.table) init_keywords(c);
    return c.keywords.table.get();
}

}  // namespace

void init_keywords(Compilation& c) {
    c.keywords.table.reset(hash_create(HASH_NOCASE));
    // Room for 15 characters and the terminator; a longer word would be cut short by the copy. The
    // longest reserved word has 9.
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
        // Only `name` is lowered here, so the table must store its names in lower case to match.
        std::size_t i = 0;
        while (i < name.size() && ascii_lower(name[i]) == k.name[i]) ++i;
        if (i == name.size()) return &k;
    }
    return nullptr;
}

int classify_word(Compilation& c) {
    Token& t = c.lex.current;
    const std::string& word = t.text;
    if (!word.empty() && word.front() == '_' && word.back() == '_') {
        // A named constant: its name is the word with every underscore removed.
        char name[kMaxConstantName + 1];
        // _Max_Len_ becomes "MaxLen" with n = 6, inner underscores dropped too.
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
        return tok::Number;
    }
    std::int32_t code = hash_get_integer(keyword_table(c), word.c_str());
    // 0 stands for a word not in the table, so no reserved word may have code 0.
    return code != 0 ? code : tok::Identifier;
}

void add_defined(Compilation& c) {
    std::int32_t code = tok::Defined;
    hash_insert(keyword_table(c), &code, DATUM_INTEGER, "defined", DATUM_STRING);
}

void remove_defined(Compilation& c) {
    hash_delete(keyword_table(c), "defined", DATUM_STRING);
}

}  // namespace kc32
