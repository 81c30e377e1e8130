// Outside text as messages show it: cut after 80 characters (not bytes, so that no letter is
// cut in two) with an ellipsis, and control characters and stray bytes written as escapes.
#include <gtest/gtest.h>

#include "settings/outside_text.h"

namespace {

std::string times(int n, const std::string& text) {
    std::string all;
    for (int i = 0; i < n; ++i) all += text;
    return all;
}

TEST(OutsideText, IsCutByCharactersAndEscapesWhatWouldSteerATerminal) {
    const std::string e_acute = "\xc3\xa9";
    struct Case {
        const char* name;
        std::string text, shown;
    };
    const Case cases[] = {
        {"plain", "MODE13 2.23 /tmp/a b.txt", "MODE13 2.23 /tmp/a b.txt"},
        {"eighty", std::string(80, 'a'), std::string(80, 'a')},
        {"eighty-one", std::string(81, 'a'), std::string(80, 'a') + "..."},
        {"letters of two bytes", times(81, e_acute), times(80, e_acute) + "..."},
        {"line ends and tabs", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"escape, bell, delete", "\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {"nul", std::string("a\0b", 3), "a\\x00b"},
        {"C1 control in UTF-8", std::string("\xc2\x9b") + "2J", "\\xc2\\x9b2J"},
        {"stray and cut bytes", "\x9b\xff\xe2\x82", "\\x9b\\xff\\xe2\\x82"},
        {"overlong and surrogate", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        {"four bytes", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
    };
    for (const Case& c : cases) EXPECT_EQ(machine::shown_text(c.text), c.shown) << c.name;
    EXPECT_EQ(machine::shown_path(std::string(4096, 'p') + "q"), std::string(4096, 'p') + "...");
}

}  // namespace
