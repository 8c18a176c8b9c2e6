// platform_numbers_test.cpp - number texts, reading numbers back, trimming and upper case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/platform.h"

namespace tiltblox {
namespace {

// A number of zero or more has a blank where the minus sign would stand, so 5 gives " 5" and -5
// gives "-5". The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not
// fit an int.
TEST(NumberText, IntegersHaveASignPosition) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {0, " 0"}, {5, " 5"}, {-5, "-5"}, {-3, "-3"}, {10, " 10"}, {32767, " 32767"},
        {-32768, "-32768"}, {2147483647, " 2147483647"}, {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberToText(c.number), c.text) << c.number;
}

// Whole numbers print in full up to 16 digits; 1e16 has 17, so it turns to a D exponent. A
// fraction loses the zero before its point, and negative zero loses its sign. 0.1 + 0.2 is stored
// as 0.30000000000000004, which rounds to .3 at 16 digits.
TEST(NumberText, DoublesInTheirShortestForm) {
    const struct {
        double number;
        const char* text;
    } cases[] = {
        {2730, " 2730"},
        {0, " 0"},
        {-0.0, " 0"},
        {-3, "-3"},
        {5000, " 5000"},
        {100000, " 100000"},
        {999999999999999, " 999999999999999"},
        {1234567890123456, " 1234567890123456"},  // 16 digits still whole
        {1e16, " 1D+16"},
        {12345678901234567.0, " 1.234567890123457D+16"},
        {-2.5e20, "-2.5D+20"},
        {1e100, " 1D+100"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {1.5, " 1.5"},
        {123.456, " 123.456"},
        {0.1 + 0.2, " .3"},  // rounded to 16 significant digits
        {1.0 / 3.0, " .3333333333333333"},
        {2.0 / 3.0, " .6666666666666666"},  // .66666666666666663
        {0.7, " .7"},
        {0.001, " .001"},
        {1e-17, " 1D-17"},
        {1.5e-20, " 1.5D-20"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberToText(c.number), c.text) << c.number;
}

// The largest value, 9007199254740992, is 2 to the power 53 and has 16 digits, so it still prints
// without an exponent and loses nothing.
TEST(NumberText, WholeNumbersReadBackExactly) {
    for (double n : {0.0, 1.0, -1.0, 50.0, 2730.0, 65535.0, -32768.0, 123456789.0, 9007199254740992.0}) {
        EXPECT_EQ(textToNumber(numberToText(n)), n) << n;
        std::string stripped = numberToText(n);
        STRIP(stripped);
        EXPECT_EQ(textToNumber(stripped), n);
    }
}

// Reading stops at the first character that cannot continue the number, and what was read so far
// counts: "1E+" gives 1. Text with no number at its start gives 0. Overflow gives the largest
// double with its sign, underflow gives 0.
TEST(NumberText, TextToNumberReadsTheNumberAtTheStart) {
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"120", 120},
        {" 42abc", 42},
        {"", 0},
        {"abc", 0},
        {" ", 0},
        {"-", 0},
        {".", 0},
        {"\t\n 7", 7},
        {"-5", -5},
        {"+5", 5},
        {" 2730 ", 2730},
        {"1.5", 1.5},
        {".25", 0.25},
        {"-.5", -0.5},
        {"1E3", 1000},
        {"1e3", 1000},
        {"2.5D+2", 250},
        {"1D-2", 0.01},
        {"1E", 1},
        {"1E+", 1},
        {"12,34", 12},
        {"1 2", 1},
        {"0007", 7},
        {"5x", 5},
        {"--5", 0},
        {std::string("4\0" "9", 3), 4},
        {"1E999", 1.7976931348623157e308},
        {"-1E999", -1.7976931348623157e308},
        {"1E-999", 0},
        {"9." + std::string(399, '0'), 9},
        {"1" + std::string(400, '0'), 1.7976931348623157e308},
        {"." + std::string(400, '0') + "1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, TextToNumberStopsAtTheEndOfItsText) {
    // A text cut out of a longer buffer must not be read beyond its size.
    const std::string longer = "12345";
    const std::string cut(longer.data(), 2);
    EXPECT_EQ(textToNumber(cut), 12);
    // The temporary lives until the end of this statement, long enough for "1E" to be copied out
    // of it. An exponent without digits is ignored.
    const std::string exponentCut(std::string("1E5").data(), 2);
    EXPECT_EQ(textToNumber(exponentCut), 1);
}

// Characters up to the blank, NUL included, go from both ends, while a blank in the middle stays.
// Bytes above 127 must count as unsigned: as signed chars they would be negative and fall below
// the blank.
TEST(Strip, RemovesBlanksAndControlsAtBothEnds) {
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {numberToText(5000.0), "5000"},
        {"   ", ""},
        {"", ""},
        {" A B ", "A B"},
        {"\r\nAB\t\x01", "AB"},
        {std::string("\0X\0", 3), "X"},
        {"\xB0 \x82", "\xB0 \x82"},  // characters above 127 are not blanks
        {"!", "!"},
        {"\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        STRIP(text);
        EXPECT_EQ(text, c.result) << '"' << c.text << '"';
    }
}

// The characters @ [ ` { lie right beside the letter ranges, so they catch a range check that is
// off by one.
TEST(UpperCase, OnlyTheLettersAToZChange) {
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"yYnN", "YYNN"},
        {"abc xyz 09", "ABC XYZ 09"},
        {"\x82\xA0@[`{", "\x82\xA0@[`{"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        upperCase(text);
        EXPECT_EQ(text, c.result);
    }
}

}  // namespace
}  // namespace tiltblox
