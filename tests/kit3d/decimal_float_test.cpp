// A shape script's numbers: the quick reading of a plain decimal gives what strtof gives, the
// same bits and the same end, on edge cases by hand and on a sweep of generated decimals.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "kit3d/decimal_float.h"

namespace {

using machine::kit3d::decimal_to_float;

// Empty when decimal_to_float and strtof agree on the text, else what differs.
std::string disagreement(const std::string& text) {
    char* quick_end = nullptr;
    char* library_end = nullptr;
    float quick = decimal_to_float(text.c_str(), &quick_end);
    float library = std::strtof(text.c_str(), &library_end);
    uint32_t quick_bits, library_bits;
    std::memcpy(&quick_bits, &quick, 4);
    std::memcpy(&library_bits, &library, 4);
    bool both_nan = quick != quick && library != library;
    if ((quick_bits == library_bits || both_nan) && quick_end == library_end) return "";
    return "'" + text + "': " + std::to_string(quick) + " ending at " + std::to_string(quick_end - text.c_str()) +
           ", strtof " + std::to_string(library) + " ending at " + std::to_string(library_end - text.c_str());
}

TEST(DecimalFloat, EdgeCasesReadAsStrtofReadsThem) {
    const char* cases[] = {
        // plain decimals, signs, points at either end, leading and trailing zeros
        "0", "-0", "+0", "0.0", "-0.0", "-.0", "0.", "00000", "-0e5", "0e-99999999999", "0.968619", "-0.054353",
        "1", "+1", "-1", "1.", ".5", "-.5", "+.5e-3", "007.2500", "1.000000", "17.000000", "0.000001", "123456.7",
        "3.4028235e38", "-3.4028235e38", "3.4028236e38", "3.5e38", "1e39", "-1e39", "1e10", "1e11", "1e-10",
        "1e-11", "1.17549435e-38", "1.4e-45", "7e-46", "1e-50", "16777216", "16777217", "16777218", "167772161",
        "1.6777217e7", "16777217e-10", "0.1", "0.2", "0.3", "2.5e-1", "9.999999e9", "33554431e-3",
        // long mantissas: past 2^24, past 19 digits, all zeros after a long run
        "0.123456789012345678901234567890", "123456789012345678901234567890", "1.00000000000000000000000000001",
        "100000000000000000000000000", "0.000000000000000000000000000000001", "8388608.5", "8388609.5",
        "1.000000059604644775390625", "1.0000000596046447753906249", "1.0000000596046447753906251",
        // exponents
        "1e0", "1E5", "1e+5", "1e-5", "2e+10", "2e-10", "5e10", "5e-10", "1e400", "1e-400", "1e99999999999",
        "1.5e00000000000000000000003",
        // what strtof reads only a part of, or reads its own way, or refuses
        "", "-", "+", ".", "-.", "e5", ".e5", "1e", "1e+", "1e-", "1.5.5", "1e5.5", "--1", "+-1", "1-", "1,5",
        "1..", " 1", "1 ", "0x10", "0x1p3", "-0X1.8p1", "inf", "-INF", "infinity", "nan", "NaN(123)", "1f",
        "12abc", "\x31\xff", "9e",
    };
    for (const char* text : cases) EXPECT_EQ(disagreement(text), "");
}

// Decimals made of random digits, points, signs and exponents, many of them in the quick
// reading's range and many just outside it.
TEST(DecimalFloat, GeneratedDecimalsReadAsStrtofReadsThem) {
    std::mt19937 random(27);
    auto below = [&](int n) { return int(random() % uint32_t(n)); };
    int failures = 0;
    for (int i = 0; i < 300000 && failures < 10; ++i) {
        std::string text;
        if (below(3) == 0) text += below(2) ? '-' : '+';
        int whole = below(10), fraction = below(12);
        for (int d = 0; d < whole; ++d) text += char('0' + (below(4) == 0 ? 0 : below(10)));
        if (fraction > 0 || below(4) == 0) text += '.';
        for (int d = 0; d < fraction; ++d) text += char('0' + below(10));
        if (below(3) == 0) {
            text += below(2) ? 'e' : 'E';
            if (below(2)) text += below(2) ? '-' : '+';
            text += std::to_string(below(4) == 0 ? below(60) : below(13));
        }
        std::string seen = disagreement(text);
        if (!seen.empty()) {
            ++failures;
            ADD_FAILURE() << seen;
        }
    }
}

}  // namespace
