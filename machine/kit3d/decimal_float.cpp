// A plain decimal read as a float by one exact multiply or divide, anything else by strtof.
#include "kit3d/decimal_float.h"

#include <cstdint>
#include <cstdlib>

namespace machine::kit3d {

namespace {

// Every integer up to 2^24 is a float, and so is every power of ten up to 10^10 (5^10 has 23
// bits), so the product or quotient of the two, rounded once, is the correctly rounded value.
constexpr uint64_t exact_mantissa = uint64_t(1) << 24;
constexpr int exact_power = 10;
constexpr float powers_of_ten[exact_power + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
// Digits past this many would overflow the mantissa's 64 bits; such a text goes to strtof.
constexpr uint64_t mantissa_ceiling = uint64_t(1) << 59;
// An exponent's digits past this value cannot change the outcome of either path.
constexpr int exponent_ceiling = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

float decimal_to_float(const char* text, char** end) {
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    uint64_t mantissa = 0;
    int scale = 0;  // the power of ten the mantissa's integer is multiplied by
    int digits = 0;
    for (; is_digit(*p); ++p, ++digits) {
        if (mantissa >= mantissa_ceiling) return std::strtof(text, end);
        mantissa = mantissa * 10 + uint64_t(*p - '0');
    }
    if (*p == '.') {
        for (++p; is_digit(*p); ++p, ++digits, --scale) {
            if (mantissa >= mantissa_ceiling) return std::strtof(text, end);
            mantissa = mantissa * 10 + uint64_t(*p - '0');
        }
    }
    if (digits == 0) return std::strtof(text, end);
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool exponent_negative = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        if (!is_digit(*p)) return std::strtof(text, end);
        int exponent = 0;
        for (; is_digit(*p); ++p)
            if (exponent < exponent_ceiling) exponent = exponent * 10 + (*p - '0');
        scale += exponent_negative ? -exponent : exponent;
    }
    if (*p != '\0') return std::strtof(text, end);
    if (mantissa == 0) {
        *end = const_cast<char*>(p);
        return negative ? -0.0f : 0.0f;
    }
    while (mantissa > exact_mantissa && mantissa % 10 == 0 && scale < exact_power) {
        mantissa /= 10;
        ++scale;
    }
    if (mantissa > exact_mantissa || scale > exact_power || scale < -exact_power) return std::strtof(text, end);
    float value = float(mantissa);
    value = scale >= 0 ? value * powers_of_ten[scale] : value / powers_of_ten[-scale];
    *end = const_cast<char*>(p);
    return negative ? -value : value;
}

}  // namespace machine::kit3d
