// The text of a token, held in the token itself: no token text is longer than
// kMaxTokenText characters, so a fixed buffer takes every one, and taking a word costs a short
// copy instead of a string's capacity checks. It reads like a std::string: size, data,
// indexing, comparison, concatenation, and conversion to std::string_view and std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "diagnostics/format.h"

namespace kc32 {

inline constexpr std::size_t kMaxTokenText = 1024;  // characters of a token's text

class TokenText {
public:
    static constexpr std::size_t kCapacity = kMaxTokenText;

    TokenText() = default;
    TokenText(const TokenText& other) { assign(other.data(), other.size()); }
    TokenText& operator=(const TokenText& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    TokenText& operator=(std::string_view s) {
        assign(s.data(), s.size());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return chars_; }
    char* data() { return chars_; }
    const char* c_str() const { return chars_; }  // the text is always followed by a zero
    char operator[](std::size_t i) const { return chars_[i]; }
    char front() const { return chars_[0]; }
    char back() const { return chars_[size_ - 1]; }
    const char* begin() const { return chars_; }
    const char* end() const { return chars_ + size_; }

    operator std::string_view() const { return {chars_, size_}; }
    operator std::string() const { return {chars_, size_}; }
    operator FormatArg() const { return std::string_view(*this); }  // a message quotes it as it is

    // Makes the text the n characters at p (cut to the capacity); p may not point into it.
    void assign(const char* p, std::size_t n) {
        if (n > kCapacity) n = kCapacity;
        std::memcpy(chars_, p, n);
        set_size(n);
    }
    void assign(std::string_view s) { assign(s.data(), s.size()); }
    void assign(std::size_t n, char ch) {
        if (n > kCapacity) n = kCapacity;
        std::memset(chars_, ch, n);
        set_size(n);
    }
    void clear() { set_size(0); }
    // Appends the n characters at p, as many as fit.
    void append(const char* p, std::size_t n) {
        if (n > kCapacity - size_) n = kCapacity - size_;
        std::memcpy(chars_ + size_, p, n);
        set_size(size_ + n);
    }
    // Appends ch unless the text is full.
    void push_back(char ch) {
        if (size_ >= kCapacity) return;
        chars_[size_] = ch;
        set_size(size_ + 1);
    }
    // Makes the text the n (1 to 64) bytes at p, which lie outside it: the lexer's words and
    // numbers. Short ones are copied as two overlapping loads that stay within the n bytes.
    void assign_word(const unsigned char* p, std::size_t n) {
        char* d = chars_;
        if (n >= 8) {
            if (n > 16) {
                std::memcpy(d, p, n);
            } else {
                copy_pair<8>(d, p, n);
            }
        } else if (n >= 4) {
            copy_pair<4>(d, p, n);
        } else {
            d[0] = static_cast<char>(p[0]);
            d[n - 1] = static_cast<char>(p[n - 1]);
            d[n / 2] = static_cast<char>(p[n / 2]);  // the middle one of three
        }
        set_size(n);
    }

    // Makes the text the first n (1 to 16) of the sixteen bytes `head` and `tail` hold.
    void assign_short_word(std::uint64_t head, std::uint64_t tail, std::size_t n) {
        std::memcpy(chars_, &head, sizeof head);
        std::memcpy(chars_ + 8, &tail, sizeof tail);
        set_size(n);
    }

    friend bool operator==(const TokenText& a, const TokenText& b) {
        return std::string_view(a) == std::string_view(b);
    }
    friend bool operator==(const TokenText& a, std::string_view b) { return std::string_view(a) == b; }
    friend std::string operator+(const TokenText& a, std::string_view b) {
        std::string r(a);
        r.append(b);
        return r;
    }
    friend std::string operator+(std::string_view a, const TokenText& b) {
        std::string r(a);
        r.append(std::string_view(b));
        return r;
    }
    template <class Stream>
    friend Stream& operator<<(Stream& os, const TokenText& t) {
        os << std::string_view(t);
        return os;
    }

private:
    template <std::size_t k>
    static void copy_pair(char* d, const unsigned char* p, std::size_t n) {
        char head[k];
        char tail[k];
        std::memcpy(head, p, k);
        std::memcpy(tail, p + n - k, k);
        std::memcpy(d, head, k);
        std::memcpy(d + n - k, tail, k);
    }
    void set_size(std::size_t n) {
        size_ = static_cast<std::uint32_t>(n);
        chars_[n] = '\0';
    }

    std::uint32_t size_ = 0;
    char chars_[kCapacity + 1] = {};
};

}  // namespace kc32
