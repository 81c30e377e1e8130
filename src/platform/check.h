#pragma once
// Checks of what the sanitizers cannot see because it stays inside a buffer: a span inside
// the clip rectangle, a light level inside the colour map, a table index, a divisor.
// MODE13_CHECK(condition, "format", values...) prints the file, the line, the condition and
// the values, then aborts. Built in only with the MODE13_CHECKS option (the sanitizer round
// of the tests turns it on); otherwise the condition is not even evaluated, so a check costs
// nothing in the show. A plain assert would not do: the sanitizer build defines NDEBUG.
// Plain standard C++ with no machine behind it, so the show, the machine and the content
// generator all use this one.
#include <cstdio>
#include <cstdlib>

namespace mode13_check_detail {
template <typename... Values>
[[noreturn]] inline void failed(const char* file, int line, const char* condition, const char* format,
                                Values... values) {
    std::fprintf(stderr, "%s:%d: check failed: %s: ", file, line, condition);
    if constexpr (sizeof...(Values) == 0) {
        std::fputs(format, stderr);
    } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
        std::fprintf(stderr, format, values...);
#pragma GCC diagnostic pop
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}
}  // namespace mode13_check_detail

#if MODE13_CHECKS
#define MODE13_CHECK(condition, ...)                                                    \
    do {                                                                                \
        if (!(condition)) [[unlikely]]                                                  \
            ::mode13_check_detail::failed(__FILE__, __LINE__, #condition, __VA_ARGS__); \
    } while (0)
#else
// Still named in an unevaluated operand, so that a value used only by checks is not unused.
#define MODE13_CHECK(condition, ...) \
    do {                             \
        (void)sizeof(!(condition));  \
    } while (0)
#endif
