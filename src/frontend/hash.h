// A small chained hash table with string keys: djb2 hashing, power-of-two bucket counts
// addressed by masking, the full hash kept in each entry, and amortised resizing.
#pragma once

#include <cstdint>
#include <string_view>

namespace kc32 {

enum DatumType : std::uint8_t {
    DATUM_INTEGER = 2,  // u.integer holds the value itself
    DATUM_STRING = 4,   // u.string points to a copy owned by the table
};

// Creation flags.
inline constexpr std::uint32_t HASH_NOCASE = 1;  // keys compare and hash without regard to case

// A typed value slot.
struct HashDatum {
    union {
        char* string;
        std::int32_t integer;
    } u;
    std::uint8_t type;
};

struct HashEntry {
    HashEntry* next;     // next entry of the same bucket
    std::uint32_t hash;  // full hash of the key, computed once when the entry was made
    HashDatum key;
    HashDatum data;
};

struct HashTable {
    int (*cmp)(const char* a, const char* b);  // 0 when the keys are equal
    std::uint32_t (*hashfn)(const char* key);
    std::uint32_t flags;
    std::uint32_t size;   // number of buckets, a power of two, never below 32
    std::uint32_t count;  // number of entries
    std::uint32_t used;   // number of non-empty buckets
    std::uint32_t ops;    // inserts and deletes since the resize decision was last taken
    HashEntry** tab;      // `size` chain heads
};

// djb2 over the key's bytes mapped to upper case (a-z only): start 5381, multiplier 33.
std::uint32_t hash_nocase(const char* key);

// A new table of 32 buckets. Allocation failure aborts the program.
HashTable* hash_create(std::uint32_t flags);

// Frees every entry, its owned strings, the buckets and the table. Accepts null.
void hash_destroy(HashTable* h);

// Stores data under key, replacing the data of an existing equal key. `data` points to an
// int32 for DATUM_INTEGER and to a zero-terminated string for DATUM_STRING. Returns 1.
int hash_insert(HashTable* h, const void* data, std::uint8_t data_type, const char* key,
                std::uint8_t key_type);

// The entry with the key, or null.
HashEntry* hash_find(HashTable* h, const char* key, std::uint8_t key_type);

// Removes the entry with the key: 1 if one was removed, 0 if none matched.
int hash_delete(HashTable* h, const char* key, std::uint8_t key_type);

// The integer data stored under a string key; 0 when the key is absent.
std::int32_t hash_get_integer(HashTable* h, const char* key);

// hash_get_integer for a table created with HASH_NOCASE, the key being the whole of `key`
// (which holds no zero byte). Hashes and compares directly rather than through the table's
// functions, and needs no terminated copy of the key: the keyword look-up of every word.
std::int32_t hash_get_integer_nocase(const HashTable* h, std::string_view key);

// Owner for a table whose lifetime is that of a record.
struct HashTableDeleter {
    void operator()(HashTable* h) const { hash_destroy(h); }
};

}  // namespace kc32
