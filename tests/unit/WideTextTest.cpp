// The window's texts on their way to and from Windows' wide-character calls.
#include "framework/win32/WideText.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(WideTextTest, RoundTripsWhatThePortListShows) {
    struct Case {
        const char *utf8;
        const wchar_t *wide;
    };
    const Case cases[] = {
        {"", L""},
        {"COM5", L"COM5"},
        {"\\\\.\\COM5 \u2014 USB Serial Port (COM5)", L"\\\\.\\COM5 \u2014 USB Serial Port (COM5)"},
        {"P\u00e9riph\u00e9rique s\u00e9rie USB (COM5)",
         L"P\u00e9riph\u00e9rique s\u00e9rie USB (COM5)"},
        {"USB \u30b7\u30ea\u30a2\u30eb \u30c7\u30d0\u30a4\u30b9 (COM3)",
         L"USB \u30b7\u30ea\u30a2\u30eb \u30c7\u30d0\u30a4\u30b9 (COM3)"},
        // Outside the BMP: a surrogate pair in UTF-16.
        {"\U0001F50C", L"\U0001F50C"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
    }
}

TEST(WideTextTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    EXPECT_EQ(WideFromUtf8("caf\xe9"), L"caf\uFFFD");
    EXPECT_EQ(WideFromUtf8(std::string_view("a\0b", 3)), std::wstring(L"a\0b", 3));
}

} // namespace
} // namespace pelmora
