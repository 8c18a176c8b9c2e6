// numbers.cpp - number texts with their sign position, reading numbers back, trimming.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform.h"

namespace tiltblox {

// Converts numbers to text and back, and tidies text in place. Both numberToText overloads keep
// the first position for the sign, a blank or a minus; the one for doubles rounds to sixteen
// significant digits and then chooses plain or exponent form. textToNumber reads a number at the
// start of a text, ignores what follows it and gives the largest double instead of infinity.
std::string numberToText(int number) {
    const long long value = number;
    std::string text = value < 0 ? "-" : " ";
    text += std::to_string(value < 0 ? -value : value);
    return text;
}

std::string numberToText(double number) {
    // NaN fails every comparison and needs its own test to get the blank. Negative zero passes >=
    // 0 and prints as " 0".
    std::string text = (number >= 0 || std::isnan(number)) ? " " : "-";
    if (std::isnan(number)) return text + "NAN";
    if (std::isinf(number)) return text + "INF";
    if (number == 0) return text + "0";

    // Sixteen significant digits d0.d1...d15 and the decimal exponent.
    char buffer[64];
    // snprintf rounds and carries, so the exponent it prints already fits the rounded digits.
    std::snprintf(buffer, sizeof buffer, "%.15e", std::fabs(number));
    std::string digits;
    int exponent = 0;
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    // from_chars takes a minus but no plus, so a plus is stepped over.
    if (*p == 'e') std::from_chars(p + 1 + (p[1] == '+'), buffer + std::strlen(buffer), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const int count = static_cast<int>(digits.size());
    const int wholeDigits = exponent + 1;  // digits before the decimal point
    if (wholeDigits >= 1 && wholeDigits <= 16) {
        // 1500 has the digits "15" and four whole digits, so two zeros are added; 12.5 has "125"
        // and two, so the point goes after "12".
        if (count <= wholeDigits) return text + digits + std::string(wholeDigits - count, '0');
        return text + digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
    }
    // No zero stands before the point: 0.00125 has exponent -3, so two zeros and "125" give
    // ".00125". More than sixteen places go to the exponent form.
    if (wholeDigits <= 0 && -wholeDigits + count <= 16)
        return text + "." + std::string(-wholeDigits, '0') + digits;

    text += digits[0];
    if (count > 1) text += "." + digits.substr(1);
    text += exponent < 0 ? "D-" : "D+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

double textToNumber(const std::string& text) {
    const size_t size = text.size();
    size_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;

    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // The mantissa digits without the point, and where the point goes.
    std::string mantissa;
    // Each digit after the point lowers this by one, even a leading zero left out of the mantissa:
    // "0.025" becomes 25 with a shift of -3.
    long long pointShift = 0;
    bool anyDigit = false;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
        anyDigit = true;
        if (!mantissa.empty() || text[i] != '0') mantissa += text[i];
        ++i;
    }
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && text[i] >= '0' && text[i] <= '9') {
            anyDigit = true;
            if (!mantissa.empty() || text[i] != '0') mantissa += text[i];
            --pointShift;
            ++i;
        }
    }
    if (!anyDigit) return 0.0;

    long long exponent = 0;
    if (i < size && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < size && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
        while (j < size && text[j] >= '0' && text[j] <= '9') {
            // The cap keeps a long row of exponent digits from overflowing, while the rest are
            // still consumed.
            if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
            ++j;
        }
        if (expNegative) exponent = -exponent;
    }
    // Without this return "0E999" would pass for a number too large.
    if (mantissa.empty()) return negative ? -0.0 : 0.0;

    // Leading zeros are gone; the value is 0.mantissa x 10^magnitude.
    const long long magnitude = static_cast<long long>(mantissa.size()) + pointShift + exponent;
    double value = 0.0;
    if (magnitude > 400) {
        value = std::numeric_limits<double>::max();
    } else if (magnitude < -400) {
        value = 0.0;
    } else {
        const std::string clean = mantissa + "e" + std::to_string(pointShift + exponent);
        // The program keeps the "C" locale, so the point is a point.
        errno = 0;
        value = std::strtod(clean.c_str(), nullptr);
        // strtod may also report ERANGE for a tiny but nonzero result; that one is kept.
        if (errno == ERANGE && (std::isinf(value) || value == 0.0))
            value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    }
    return negative ? -value : value;
}

// The cast makes bytes above 127 large instead of negative, so UTF-8 letters at the ends are not
// trimmed.
void STRIP(std::string& text) {
    size_t first = 0;
    while (first < text.size() && static_cast<uint8_t>(text[first]) <= 32) ++first;
    size_t last = text.size();
    while (last > first && static_cast<uint8_t>(text[last - 1]) <= 32) --last;
    text = text.substr(first, last - first);
}

void upperCase(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace tiltblox
