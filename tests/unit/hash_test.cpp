#include "frontend/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/keywords.h"

namespace kc32 {
namespace {

std::string upper_text(const char* s) {
    std::string u(s);
    for (char& ch : u)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return u;
}

// Walks every chain and checks the table's invariants.
void expect_consistent(const HashTable* h) {
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->size, 32u);
    ASSERT_EQ(h->size & (h->size - 1), 0u) << "size is not a power of two";
    std::uint32_t count = 0, used = 0;
    std::set<std::string> keys;
    for (std::uint32_t i = 0; i < h->size; ++i) {
        if (h->tab[i] != nullptr) ++used;
        for (const HashEntry* e = h->tab[i]; e != nullptr; e = e->next) {
            ++count;
            EXPECT_EQ(e->hash & (h->size - 1), i) << e->key.u.string;
            EXPECT_EQ(e->hash, hash_nocase(e->key.u.string));
            EXPECT_TRUE(keys.insert(upper_text(e->key.u.string)).second) << "duplicate " << e->key.u.string;
        }
    }
    EXPECT_EQ(h->count, count);
    EXPECT_EQ(h->used, used);
}

struct TableOwner {
    HashTable* h = hash_create(HASH_NOCASE);
    ~TableOwner() { hash_destroy(h); }
};

int insert_int(HashTable* h, const char* key, std::int32_t value) {
    return hash_insert(h, &value, DATUM_INTEGER, key, DATUM_STRING);
}

TEST(HashTable, HashIsDjb2OverUpperCase) {
    EXPECT_EQ(hash_nocase(""), 5381u);
    EXPECT_EQ(hash_nocase("a"), 5381u * 33 + 'A');
    EXPECT_EQ(hash_nocase("A"), 5381u * 33 + 'A');
    EXPECT_EQ(hash_nocase("ab"), (5381u * 33 + 'A') * 33 + 'B');
    EXPECT_EQ(hash_nocase("_1z"), ((5381u * 33 + '_') * 33 + '1') * 33 + 'Z');
    // Long keys wrap modulo 2^32 rather than overflow into undefined territory.
    std::string longkey(100, 'z');
    std::uint32_t expected = 5381;
    for (int i = 0; i < 100; ++i) expected = expected * 33 + 'Z';
    EXPECT_EQ(hash_nocase(longkey.c_str()), expected);
}

TEST(HashTable, CreateGivesEmptyTableOf32Buckets) {
    TableOwner t;
    EXPECT_EQ(t.h->size, 32u);
    EXPECT_EQ(t.h->count, 0u);
    EXPECT_EQ(t.h->used, 0u);
    EXPECT_EQ(t.h->ops, 0u);
    EXPECT_EQ(t.h->flags, HASH_NOCASE);
    expect_consistent(t.h);
}

TEST(HashTable, ReservedWordsGrowTheTableOnceAt51Entries) {
    TableOwner t;
    for (std::size_t i = 0; i < kReservedWords.size(); ++i) {
        std::string word(kReservedWords[i].word);
        ASSERT_EQ(t.h->count, i);
        insert_int(t.h, word.c_str(), kReservedWords[i].code);
        // The insert that finds 51 entries present is the one that doubles the buckets.
        EXPECT_EQ(t.h->size, i < 51 ? 32u : 64u) << "after inserting " << word;
        expect_consistent(t.h);
    }
    EXPECT_EQ(t.h->count, 66u);
    for (const ReservedWord& r : kReservedWords) {
        std::string word(r.word);
        EXPECT_EQ(hash_get_integer(t.h, word.c_str()), r.code) << word;
    }
}

TEST(HashTable, FindIgnoresCase) {
    TableOwner t;
    insert_int(t.h, "while", 55);
    for (const char* k : {"while", "WHILE", "While", "wHiLe"}) {
        HashEntry* e = hash_find(t.h, k, DATUM_STRING);
        ASSERT_NE(e, nullptr) << k;
        EXPECT_STREQ(e->key.u.string, "while");
        EXPECT_EQ(e->data.u.integer, 55);
    }
    EXPECT_EQ(hash_find(t.h, "whilE ", DATUM_STRING), nullptr);
    EXPECT_EQ(hash_find(t.h, "whil", DATUM_STRING), nullptr);
    // Same letters but another key type never match.
    EXPECT_EQ(hash_find(t.h, "while", DATUM_INTEGER), nullptr);
}

TEST(HashTable, FirstInsertDoesNotAdvanceOps) {
    TableOwner t;
    insert_int(t.h, "one", 1);
    EXPECT_EQ(t.h->ops, 0u);
    insert_int(t.h, "two", 2);
    EXPECT_EQ(t.h->ops, 1u);
    // The resize decision is taken when ops exceeds 16; it then starts again from 0.
    for (int i = 0; i < 15; ++i) insert_int(t.h, ("k" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(t.h->ops, 16u);
    insert_int(t.h, "last", 0);
    EXPECT_EQ(t.h->ops, 0u);
    EXPECT_EQ(t.h->size, 32u);  // 18 entries stay below the growth load
}

TEST(HashTable, GrowsWhenTheDecisionFindsExactlyTheThreshold) {
    // 32 buckets grow at 32 + 32 / 10 = 35 entries. Inserting 35 names takes the decisions at
    // 17 and 34 entries; replacing a name's data 17 times more brings the next one at 35.
    TableOwner t;
    for (int i = 0; i < 35; ++i) insert_int(t.h, ("k" + std::to_string(i)).c_str(), i);
    ASSERT_EQ(t.h->count, 35u);
    for (int i = 0; i < 16; ++i) insert_int(t.h, "k0", i);
    EXPECT_EQ(t.h->size, 32u);
    insert_int(t.h, "k0", 0);
    EXPECT_EQ(t.h->size, 64u);
    EXPECT_EQ(t.h->count, 35u);
    expect_consistent(t.h);
}

TEST(HashTable, ReinsertReplacesDataAndKeyKeepingCount) {
    TableOwner t;
    insert_int(t.h, "alpha", 1);
    insert_int(t.h, "beta", 2);
    HashEntry* before = hash_find(t.h, "alpha", DATUM_STRING);
    EXPECT_EQ(insert_int(t.h, "ALPHA", 7), 1);
    EXPECT_EQ(t.h->count, 2u);
    HashEntry* after = hash_find(t.h, "alpha", DATUM_STRING);
    EXPECT_EQ(after, before);  // the entry is reused in place
    EXPECT_STREQ(after->key.u.string, "ALPHA");
    EXPECT_EQ(after->data.u.integer, 7);
    EXPECT_EQ(hash_get_integer(t.h, "beta"), 2);
    expect_consistent(t.h);
}

TEST(HashTable, StringDataIsCopiedAndReplaced) {
    TableOwner t;
    char text[] = "first";
    hash_insert(t.h, text, DATUM_STRING, "k", DATUM_STRING);
    std::strcpy(text, "XXXXX");  // the table holds its own copy
    HashEntry* e = hash_find(t.h, "k", DATUM_STRING);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data.type, DATUM_STRING);
    EXPECT_STREQ(e->data.u.string, "first");
    hash_insert(t.h, "second", DATUM_STRING, "K", DATUM_STRING);
    EXPECT_STREQ(hash_find(t.h, "k", DATUM_STRING)->data.u.string, "second");
    // Overwriting string data with integer data frees the string (checked under ASan).
    insert_int(t.h, "k", 3);
    EXPECT_EQ(hash_get_integer(t.h, "k"), 3);
    EXPECT_EQ(t.h->count, 1u);
}

TEST(HashTable, GetIntegerIsZeroForMissingKeyAndForZeroData) {
    TableOwner t;
    insert_int(t.h, "zero", 0);
    insert_int(t.h, "minus", -5);
    EXPECT_EQ(hash_get_integer(t.h, "zero"), 0);
    EXPECT_EQ(hash_get_integer(t.h, "absent"), 0);
    EXPECT_EQ(hash_get_integer(t.h, "MINUS"), -5);
}

TEST(HashTable, NoCaseLookupByLengthAgreesWithTheTerminatedLookup) {
    TableOwner t;
    for (const ReservedWord& r : kReservedWords) insert_int(t.h, std::string(r.word).c_str(), r.code);
    insert_int(t.h, "zero", 0);
    insert_int(t.h, "B0", 7);  // 'B' * 33 + '0' == 'A' * 33 + 'Q': "AQ" has the same hash
    ASSERT_EQ(hash_nocase("B0"), hash_nocase("AQ"));
    hash_insert(t.h, "text", DATUM_STRING, "strdata", DATUM_STRING);
    std::int32_t tagged = 9;
    hash_insert(t.h, &tagged, DATUM_INTEGER, "intkey", DATUM_INTEGER);
    struct Case {
        const char* key;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"while", tok::While},
        {"WHILE", tok::While},
        {"wHiLe", tok::While},
        {"endwhile", tok::EndWhile},
        {"EndWhile", tok::EndWhile},
        {"otherwise", tok::Otherwise},
        {"Protected", tok::Protected},
        {"b0", 7},
        {"AQ", 0},          // same hash, other key
        {"whil", 0},        // a prefix of a key
        {"whiles", 0},      // a key's extension
        {"hile", 0},
        {"w", 0},
        {"", 0},
        {"endwhil", 0},
        {"protecte", 0},
        {"protectedx", 0},
        {"zero", 0},     // integer data 0
        {"strdata", 0},  // string data
        {"intkey", 0},   // a key of another key type
    };
    for (const Case& k : cases) {
        EXPECT_EQ(hash_get_integer_nocase(t.h, k.key), k.expected) << k.key;
        EXPECT_EQ(hash_get_integer_nocase(t.h, k.key), hash_get_integer(t.h, k.key)) << k.key;
    }
    // The key is exactly the view: the bytes after it take no part.
    const std::string_view head = std::string_view("endwhile").substr(0, 3);
    EXPECT_EQ(hash_get_integer_nocase(t.h, head), hash_get_integer(t.h, "end"));
    EXPECT_EQ(hash_get_integer_nocase(t.h, head), tok::End);
}

TEST(HashTable, DeleteOfMissingKeyChangesNothing) {
    TableOwner t;
    for (int i = 0; i < 20; ++i) insert_int(t.h, ("key" + std::to_string(i)).c_str(), i);
    const HashTable snapshot = *t.h;
    EXPECT_EQ(hash_delete(t.h, "nokey", DATUM_STRING), 0);
    EXPECT_EQ(hash_delete(t.h, "key1", DATUM_INTEGER), 0);
    EXPECT_EQ(t.h->size, snapshot.size);
    EXPECT_EQ(t.h->count, snapshot.count);
    EXPECT_EQ(t.h->used, snapshot.used);
    EXPECT_EQ(t.h->ops, snapshot.ops);
    EXPECT_EQ(t.h->tab, snapshot.tab);
}

TEST(HashTable, DeleteUnlinksFromAnyChainPosition) {
    TableOwner t;
    // Enough keys in 32 buckets to force chains, removed head, middle and tail alike.
    std::vector<std::string> keys;
    for (int i = 0; i < 30; ++i) keys.push_back("w" + std::to_string(i));
    for (const std::string& k : keys) insert_int(t.h, k.c_str(), 1);
    for (std::size_t i = 0; i < keys.size(); i += 2) {
        EXPECT_EQ(hash_delete(t.h, keys[i].c_str(), DATUM_STRING), 1);
        expect_consistent(t.h);
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(hash_find(t.h, keys[i].c_str(), DATUM_STRING) != nullptr, i % 2 == 1) << keys[i];
    EXPECT_EQ(t.h->count, 15u);
}

TEST(HashTable, GrowsAndShrinksKeepingInvariantsButNeverBelow32) {
    TableOwner t;
    std::vector<std::string> keys;
    for (int i = 0; i < 2000; ++i) keys.push_back("Name_" + std::to_string(i * 7919));
    std::uint32_t largest = 0;
    for (const std::string& k : keys) {
        insert_int(t.h, k.c_str(), static_cast<std::int32_t>(k.size()));
        largest = std::max(largest, t.h->size);
    }
    expect_consistent(t.h);
    // 2000 entries cannot stay at a load above 1.1 beyond one decision period.
    EXPECT_GE(largest, 1024u);
    for (const std::string& k : keys) EXPECT_EQ(hash_get_integer(t.h, k.c_str()), static_cast<int>(k.size()));

    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(hash_delete(t.h, keys[i].c_str(), DATUM_STRING), 1);
        ASSERT_GE(t.h->size, 32u);
        if (i % 97 == 0) expect_consistent(t.h);
    }
    expect_consistent(t.h);
    EXPECT_EQ(t.h->count, 0u);
    EXPECT_EQ(t.h->used, 0u);
    EXPECT_LT(t.h->size, largest);
    // The emptied table still works.
    insert_int(t.h, "again", 9);
    EXPECT_EQ(hash_get_integer(t.h, "AGAIN"), 9);
}

TEST(HashTable, ShrinkStopsAtTheFloor) {
    TableOwner t;
    // 120 entries grow the table to 128 buckets. Deleting them halves it twice; the decision
    // that finds 18 entries left would halve it again and is refused at 32.
    std::vector<std::string> keys;
    for (int i = 0; i < 120; ++i) keys.push_back("s" + std::to_string(i));
    for (const std::string& k : keys) insert_int(t.h, k.c_str(), 1);
    ASSERT_EQ(t.h->size, 128u);
    for (const std::string& k : keys) hash_delete(t.h, k.c_str(), DATUM_STRING);
    EXPECT_EQ(t.h->size, 32u);
    expect_consistent(t.h);
}

}  // namespace
}  // namespace kc32
