// Hot keys of menu item texts: the marker is taken out of the text and its position kept.
#include <gtest/gtest.h>

#include <string>

#include "ui/menus.h"

namespace kc32 {
namespace {

struct HotKeyCase {
    const char* written;
    const char* text;
    char key;
    int position;
};

TEST(MenuHotKeys, MarkersAreTakenOutOfTheText) {
    const HotKeyCase cases[] = {
        {"&File", "File", 'F', 1},
        {"E&xit", "Exit", 'x', 2},
        {"Save && Exit", "Save & Exit", 0, 0},
        {"Tab\\&Go", "Tab&Go", '&', 4},
        {"&Save && E&xit", "Save & Exit", 'x', 9},   // the last marker wins
        {"&A && B", "A & B", 'A', 1},                // "&&" leaves an earlier hot key alone
        {"Back\\slash", "Back\\slash", 0, 0},       // a backslash before anything else stays
        {"End&", "End&", 0, 0},                     // a marker with nothing after it stays
        {"", "", 0, 0},
    };
    for (const HotKeyCase& t : cases) {
        const HotKeyText r = take_hot_key(t.written);
        EXPECT_EQ(r.text, t.text) << t.written;
        EXPECT_EQ(r.key, t.key) << t.written;
        EXPECT_EQ(r.position, t.position) << t.written;
    }
}

}  // namespace
}  // namespace kc32
