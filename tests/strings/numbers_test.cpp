// Numbers from text: statuses and values of the real and integer readers.
#include <gtest/gtest.h>

#include <cmath>

#include "strings/strings.h"

namespace {

constexpr double UNCHANGED = -777.0;

TEST(ValueDR, StatusesAndValues) {
    struct Case {
        const char* text;
        int status;
        double value;  // UNCHANGED: the variable keeps what it held
    };
    const Case cases[] = {
        {"12", 0, 12.0},
        {"  -3.25 ", 0, -3.25},
        {"1.5e3", 0, 1500.0},
        {"1.5E+03", 0, 1500.0},
        {"1.5E", 3, UNCHANGED},
        {"2e+", 3, UNCHANGED},
        {"1e5 x", 3, UNCHANGED},   // an E somewhere and a last character that is no digit
        {"ENERGY", 3, UNCHANGED},
        {"12 x", 0, 12.0},         // no E: the reader takes the first value
        {"abc", 59, UNCHANGED},
        {"", -1, UNCHANGED},
        {"1d3", 0, 1000.0},
        {"1e999", 64, HUGE_VAL},
        {",", 0, UNCHANGED},       // a null value
    };
    for (const auto& c : cases) {
        double x = UNCHANGED;
        EXPECT_EQ(strings::VALUE_DR(c.text, x), c.status) << c.text;
        EXPECT_EQ(x, c.value) << c.text;
    }
}

TEST(ValueSI, RoundsHalvesAwayAndChecksRange) {
    struct Case {
        const char* text;
        int status;
        std::int32_t value;  // 99: unchanged
    };
    const Case cases[] = {
        {"2.5", 0, 3},
        {"-2.5", 0, -3},
        {"2.49", 0, 2},
        {"-0.4", 0, 0},
        {"0.49999999999999994", 0, 0},   // the largest double below one half
        {"2147483647", 0, 2147483647},
        {"2147483647.4", 15, 99},
        {"-2147483648", 15, 99},
        {"NaN", 15, 99},                 // NaN is out of range, not converted
        {"INF", 15, 99},
        {"1e999", 64, 99},               // the reader failed: left alone
        {"x", 59, 99},
        {"", -1, 99},
        {"/", 0, 99},                    // a null value reads no number
        {"4*", 0, 99},
        {"1.5E", 3, 99},
        {"7", 0, 7},                     // plain digits, up to nine and beyond
        {"000000042", 0, 42},
        {"999999999", 0, 999999999},
        {"1000000000", 0, 1000000000},
        {"2147483648", 15, 99},          // ten digits may not fit
        {"12 ", 0, 12},
        {"12x", 59, 99},
    };
    for (const auto& c : cases) {
        std::int32_t i = 99;
        EXPECT_EQ(strings::VALUE_SI(c.text, i), c.status) << c.text;
        EXPECT_EQ(i, c.value) << c.text;
    }
    // Digits with signs, points, letters or blanks among them: whatever the
    // real reader reads, rounded, or nothing where it reads nothing.
    unsigned seed = 5;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int k = 0; k < 20000; ++k) {
        std::string text;
        for (unsigned n = 1 + next(11), j = 0; j < n; ++j) text += "0123456789+-. x"[next(20) < 17 ? next(10) : 10 + next(5)];
        double x = std::nan("");  // still NaN when no number is read
        int status = strings::VALUE_DR(text, x);
        bool read = !std::isnan(x);
        if (status != 0 || (read && std::fabs(x) > 2147483647.0)) continue;  // (the table's statuses)
        std::int32_t i = 99;
        EXPECT_EQ(strings::VALUE_SI(text, i), 0) << text;
        EXPECT_EQ(i, read ? static_cast<std::int32_t>(std::round(x)) : 99) << text;
    }
}

TEST(ValueDI, SixtyFourBitRange) {
    std::int64_t i = 5;
    EXPECT_EQ(strings::VALUE_DI("9223372036854775808", i), 15);  // 2^63 does not fit
    EXPECT_EQ(i, 5);
    EXPECT_EQ(strings::VALUE_DI("-9223372036854775808", i), 0);
    EXPECT_EQ(i, INT64_MIN);
    EXPECT_EQ(strings::VALUE_DI("-2.5", i), 0);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(strings::VALUE_DI("nan", i), 15);
}

TEST(ValueSR, SinglePrecisionRange) {
    float f = 1.0f;
    EXPECT_EQ(strings::VALUE_SR("3.4028234663852886e38", f), 0);
    EXPECT_EQ(f, 3.4028234663852886e38f);
    f = 1.0f;
    EXPECT_EQ(strings::VALUE_SR("3.5e38", f), 15);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(strings::VALUE_SR("0.1", f), 0);
    EXPECT_EQ(f, 0.1f);
}

}  // namespace
