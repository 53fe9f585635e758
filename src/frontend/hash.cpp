#include "frontend/hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii_case.h"

namespace kc32 {

namespace {

constexpr std::uint32_t kMinSize = 32;

// An allocation of the table that came back null cannot be recovered from: say which
// and stop.
[[noreturn]] void allocation_failed(const char* expression) {
    std::fprintf(stderr, "Assertion failed: %s, module hash\n", expression);
    std::fflush(stderr);
    std::abort();
}

void* checked_calloc(std::size_t n, std::size_t size, const char* expression) {
    void* p = std::calloc(n, size);
    if (p == nullptr) allocation_failed(expression);
    return p;
}

// One step of the no-case hash: the next byte, a-z taken as A-Z.
std::uint32_t hash_nocase_step(std::uint32_t h, char ch) { return h * 33 + ascii_upper_byte(ch); }

int cmp_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = ascii_upper_byte(*a);
        unsigned char y = ascii_upper_byte(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

int cmp_exact(const char* a, const char* b) { return std::strcmp(a, b); }

std::uint32_t hash_exact(const char* key) {
    std::uint32_t h = 5381;
    for (auto* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p) h = h * 33 + *p;
    return h;
}

// Keys are always strings; the key type only tags them, and must match on lookup.
void free_key(HashDatum& d) {
    std::free(d.u.string);
    d.u.string = nullptr;
}

char* copy_string(const char* s) {
    std::size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr) allocation_failed("d->u.string");
    std::memcpy(copy, s, n);
    return copy;
}

void store_key(HashDatum& d, const char* key, std::uint8_t type) {
    d.type = type;
    d.u.string = copy_string(key);
}

// Frees the string a data datum owns, if any.
void free_datum(HashDatum& d) {
    if (d.type == DATUM_STRING) {
        std::free(d.u.string);
        d.u.string = nullptr;
    }
}

void store_datum(HashDatum& d, const void* value, std::uint8_t type) {
    d.type = type;
    if (type == DATUM_STRING) {
        d.u.string = copy_string(static_cast<const char*>(value));
    } else {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        d.u.integer = v;
    }
}

// Links an entry at the head of the bucket its stored hash selects.
void link_entry(HashTable* h, HashEntry* e) {
    HashEntry*& head = h->tab[e->hash & (h->size - 1)];
    if (head == nullptr)
        ++h->used;
    else
        e->next = head;
    head = e;
    ++h->count;
}

bool matches(const HashTable* h, const HashEntry* e, const char* key, std::uint8_t key_type,
             std::uint32_t hash) {
    return e->key.type == key_type && e->hash == hash && h->cmp(e->key.u.string, key) == 0;
}

// Walks the key's chain; sets *prev to the entry before the match (null at the head).
HashEntry* find_entry(HashTable* h, const char* key, std::uint8_t key_type, HashEntry** prev) {
    std::uint32_t hash = h->hashfn(key);
    HashEntry* before = nullptr;
    for (HashEntry* e = h->tab[hash & (h->size - 1)]; e != nullptr; before = e, e = e->next) {
        if (matches(h, e, key, key_type, hash)) {
            if (prev != nullptr) *prev = before;
            return e;
        }
    }
    return nullptr;
}

// A stored key equals `key` without regard to case: the same letters, then the stored end.
bool equal_nocase(const char* stored, std::string_view key) {
    for (char ch : key) {
        const unsigned char x = ascii_upper_byte(*stored);
        if (x == 0 || x != ascii_upper_byte(ch)) return false;
        ++stored;
    }
    return *stored == 0;
}

// Decides, once every max(16, size/16) + 1 operations, whether the table should grow (load
// above 1.1) or shrink (load below 0.9), then moves the entries by their stored hashes.
void resize_step(HashTable* h, bool growing) {
    if (h->count == 0 || h->used == 0) return;
    ++h->ops;
    std::uint32_t period = h->size / 16 > 16 ? h->size / 16 : 16;
    if (h->ops <= period) return;
    h->ops = 0;

    std::uint32_t new_size;
    if (growing) {
        if (h->size + h->size / 10 > h->count) return;
        new_size = h->size * 2;
    } else {
        if (h->size - h->size / 10 < h->count) return;
        new_size = h->size / 2;
    }
    if (new_size < kMinSize || new_size == h->size) return;

    HashEntry** old_tab = h->tab;
    std::uint32_t old_size = h->size;
    h->tab = static_cast<HashEntry**>(checked_calloc(new_size, sizeof(HashEntry*), "h->tab"));
    h->size = new_size;
    h->used = 0;
    h->count = 0;
    for (std::uint32_t i = 0; i < old_size; ++i) {
        HashEntry* e = old_tab[i];
        while (e != nullptr) {
            HashEntry* next = e->next;
            e->next = nullptr;
            link_entry(h, e);
            e = next;
        }
    }
    std::free(old_tab);
}

}  // namespace

std::uint32_t hash_nocase(const char* key) {
    std::uint32_t h = 5381;
    for (const char* p = key; *p != 0; ++p) h = hash_nocase_step(h, *p);
    return h;
}

HashTable* hash_create(std::uint32_t flags) {
    auto* h = static_cast<HashTable*>(checked_calloc(1, sizeof(HashTable), "h"));
    h->size = kMinSize;
    h->tab = static_cast<HashEntry**>(checked_calloc(kMinSize, sizeof(HashEntry*), "h->tab"));
    h->count = 0;
    h->used = 0;
    h->ops = 0;
    h->flags = flags;
    if (flags & HASH_NOCASE) {
        h->cmp = cmp_nocase;
        h->hashfn = hash_nocase;
    } else {
        h->cmp = cmp_exact;
        h->hashfn = hash_exact;
    }
    return h;
}

void hash_destroy(HashTable* h) {
    if (h == nullptr) return;
    for (std::uint32_t i = 0; i < h->size; ++i) {
        HashEntry* e = h->tab[i];
        while (e != nullptr) {
            HashEntry* next = e->next;
            free_key(e->key);
            free_datum(e->data);
            std::free(e);
            e = next;
        }
    }
    std::free(h->tab);
    std::free(h);
}

int hash_insert(HashTable* h, const void* data, std::uint8_t data_type, const char* key,
                std::uint8_t key_type) {
    resize_step(h, true);
    HashEntry* e = find_entry(h, key, key_type, nullptr);
    if (e != nullptr) {
        // Reuse the entry where it stands; its owned strings are replaced by fresh copies.
        free_key(e->key);
        free_datum(e->data);
    } else {
        e = static_cast<HashEntry*>(checked_calloc(1, sizeof(HashEntry), "t"));
        e->hash = h->hashfn(key);
        link_entry(h, e);
    }
    store_key(e->key, key, key_type);
    store_datum(e->data, data, data_type);
    return 1;
}

HashEntry* hash_find(HashTable* h, const char* key, std::uint8_t key_type) {
    return find_entry(h, key, key_type, nullptr);
}

int hash_delete(HashTable* h, const char* key, std::uint8_t key_type) {
    HashEntry* prev = nullptr;
    HashEntry* e = find_entry(h, key, key_type, &prev);
    if (e == nullptr) return 0;
    --h->count;
    if (prev != nullptr) {
        prev->next = e->next;
    } else {
        HashEntry*& head = h->tab[e->hash & (h->size - 1)];
        head = e->next;
        if (head == nullptr) --h->used;
    }
    free_key(e->key);
    free_datum(e->data);
    std::free(e);
    resize_step(h, false);
    return 1;
}

std::int32_t hash_get_integer(HashTable* h, const char* key) {
    HashEntry* e = find_entry(h, key, DATUM_STRING, nullptr);
    if (e == nullptr || e->data.type != DATUM_INTEGER) return 0;
    return e->data.u.integer;
}

std::int32_t hash_get_integer_nocase(const HashTable* h, std::string_view key) {
    std::uint32_t hash = 5381;
    for (char ch : key) hash = hash_nocase_step(hash, ch);
    for (const HashEntry* e = h->tab[hash & (h->size - 1)]; e != nullptr; e = e->next) {
        if (e->hash == hash && e->key.type == DATUM_STRING && equal_nocase(e->key.u.string, key))
            return e->data.type == DATUM_INTEGER ? e->data.u.integer : 0;
    }
    return 0;
}

}  // namespace kc32
