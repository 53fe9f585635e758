/*
 * Expands a message text in one pass: plain characters are copied, and each conversion takes the
 * next argument from a cursor, is turned into a piece, fitted to its width and appended. The
 * result stays within kFormatLimit, and too few arguments or one of the wrong kind never reads
 * past the list.
 */
#include "diagnostics/format.h"

#include "diagnostics/number_text.h"

namespace kc32 {

namespace {

// Hands out the arguments in order; a missing one reads as 0 or "".
struct ArgCursor {
    const FormatArg* it;
    const FormatArg* end;

    std::int32_t number() {
        if (it == end) return 0;
        // The argument is used up even when it is of the other kind, so later conversions keep
        // their places.
        const FormatArg& a = *it++;
        return a.is_text ? 0 : a.number;
    }
    std::string_view text() {
        if (it == end) return {};
        const FormatArg& a = *it++;
        return a.is_text ? a.text : std::string_view{};
    }
};

void append_limited(std::string& out, std::string_view piece) {
    // Keeps the subtraction below from wrapping around.
    if (out.size() >= kFormatLimit) return;
    out.append(piece.substr(0, kFormatLimit - out.size()));
}

}  // namespace

std::string format_message(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    ArgCursor cur{args.begin(), args.end()};
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n && out.size() < kFormatLimit) {
        char ch = format[i++];
        if (ch != '%') {
            out.push_back(ch);
            continue;
        }
        int width = 0;
        char fill = ' ';
        // The zero is only looked at here; the loop below consumes it as a leading digit. "%05d"
        // with 42 gives fill '0', width 5 and "00042".
        if (i < n && format[i] == '0') fill = '0';
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + (format[i++] - '0');
            // Clamping after each digit keeps a long run of digits from overflowing the int.
            if (width > static_cast<int>(kFormatLimit)) width = static_cast<int>(kFormatLimit);
        }
        // A text that ends inside a conversion loses the unfinished part.
        if (i >= n) break;
        char conv = format[i++];
        std::string piece;
        switch (conv) {
            case 's':
                piece = cur.text();
                break;
            case 'f':
                if (i < n && format[i] == 's') {
                    ++i;
                    piece = cur.text();
                } else {
                    // Not a conversion: the '%' stands for itself and the 'f' is copied next.
                    out.push_back('%');
                    // Steps back onto the 'f' so that the next round copies it; no argument is
                    // used.
                    --i;
                    continue;
                }
                break;
            case 'c':
                piece.push_back(static_cast<char>(cur.number()));
                break;
            case 'd':
            case 'i':
                // Only the low 16 bits count here: 40000 prints as -25536. Larger values need %ld.
                piece = number_to_text(static_cast<std::int16_t>(cur.number()), 10);
                break;
            case 'x':
                piece = number_to_text(static_cast<std::int16_t>(cur.number()), 16);
                break;
            case 'l': {
                char sub = i < n ? format[i++] : '\0';
                if (sub == 'd' || sub == 'i')
                    piece = number_to_text(cur.number(), 10);
                else if (sub == 'x')
                    piece = number_to_text(cur.number(), 16);
                else if (sub != '\0')
                    piece.push_back(sub);
                break;
            }
            default:
                // An unknown letter stands for itself, which is how "%%" yields "%".
                piece.push_back(conv);
                break;
        }
        // Texts follow the same rule as numbers: "%3d" with 1234 becomes "***", not a cut value.
        if (width > 0 && piece.size() < static_cast<std::size_t>(width))
            piece.insert(0, static_cast<std::size_t>(width) - piece.size(), fill);
        else if (width > 0 && piece.size() > static_cast<std::size_t>(width))
            piece.assign(static_cast<std::size_t>(width), '*');
        append_limited(out, piece);
    }
    if (out.size() > kFormatLimit) out.resize(kFormatLimit);
    return out;
}

}  // namespace kc32
