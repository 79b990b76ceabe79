// Axis ticks: round steps, and labels that say exactly each tick's value.
#include <gtest/gtest.h>

#include <cmath>

#include <random>

#include "plot/plot.h"

namespace {

std::vector<std::string> texts(const std::vector<plot::Tick>& ticks) {
    std::vector<std::string> out;
    for (const plot::Tick& t : ticks) out.push_back(t.text);
    return out;
}

TEST(AxisTicks, StepsAndLabels) {
    struct Case {
        double low, high;
        int most;
        bool round_out;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {-8, 6.5, 7, true, {"-10.0", "-7.5", "-5.0", "-2.5", "0.0", "2.5", "5.0", "7.5"}},
        {-8, 6.5, 4, true, {"-10", "-5", "0", "5", "10"}},
        {0, 1, 5, true, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0, 100, 4, true, {"0", "25", "50", "75", "100"}},
        {-12.5, 39, 5, true, {"-20", "0", "20", "40"}},
        {-0.03, -0.012, 4, true, {"-0.030", "-0.025", "-0.020", "-0.015", "-0.010"}},
        {1e-7, 3e-7, 2, true, {"0.0000001", "0.0000002", "0.0000003"}},
        {0.1, 0.3, 2, true, {"0.1", "0.2", "0.3"}},
        {1234, 1236, 4, true, {"1234.0", "1234.5", "1235.0", "1235.5", "1236.0"}},
        {-1e9, 1e9, 4, true, {"-1000000000", "-500000000", "0", "500000000", "1000000000"}},
        {-3, 7, 5, false, {"-2", "0", "2", "4", "6"}},
        {-0.9, -0.1, 3, false, {"-0.8", "-0.6", "-0.4", "-0.2"}},
        {-0.9, -0.1, 2, false, {"-0.75", "-0.50", "-0.25"}},
        {3, 2, 5, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(plot::axis_ticks(c.low, c.high, c.most, c.round_out)), c.expected)
            << c.low << " " << c.high << " " << c.most;
}

// Over many ranges: each label read back is exactly its tick's value, the
// steps are equal and round, all labels have the same decimals, the count
// keeps within the bound and the ticks cover (or lie within) the range.
TEST(AxisTicks, LabelsAgreeWithValues) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> exponent(-6, 8), unit(-1, 1);
    for (int n = 0; n < 5000; ++n) {
        double scale = std::pow(10.0, exponent(gen));
        double a = unit(gen) * scale * 10, b = a + std::fabs(unit(gen)) * scale + scale * 1e-3;
        int most = 1 + n % 12;
        bool round_out = n % 3 != 0;
        auto ticks = plot::axis_ticks(a, b, most, round_out);
        ASSERT_FALSE(ticks.empty()) << a << " " << b;
        ASSERT_LE(static_cast<int>(ticks.size()) - 1, std::max(most, round_out ? 2 : 1));
        if (round_out) {
            EXPECT_LE(ticks.front().value, a);
            EXPECT_GE(ticks.back().value, b);
        } else {
            EXPECT_GE(ticks.front().value, a);
            EXPECT_LE(ticks.back().value, b);
        }
        std::size_t point = ticks[0].text.find('.');
        std::size_t decimals = point == std::string::npos ? 0 : ticks[0].text.size() - point - 1;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(std::stod(ticks[i].text), ticks[i].value) << ticks[i].text;
            std::size_t p = ticks[i].text.find('.');
            EXPECT_EQ(p == std::string::npos ? 0 : ticks[i].text.size() - p - 1, decimals) << ticks[i].text;
            EXPECT_NE(ticks[i].text, "-0");
            if (i < 2) continue;
            double step = ticks[1].value - ticks[0].value;
            EXPECT_NEAR(ticks[i].value - ticks[i - 1].value, step, step * 1e-9);
        }
        if (ticks.size() < 2) continue;
        double step = ticks[1].value - ticks[0].value;
        double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
        bool round = false;
        for (double m : {1.0, 2.0, 2.5, 5.0}) round = round || std::fabs(mantissa - m) < 1e-9;
        EXPECT_TRUE(round) << step;
    }
}

// Only a mistake-sized outlier group is left out of the scale: one that
// would squeeze all other levels, with zero, into less than a fifth of the
// span when it is marked unbalanced, a fiftieth otherwise; the rest
// holds three levels or more.
TEST(ScaleRange, OnlyMistakeSizedOutliersAreLeftOut) {
    struct Case {
        std::vector<double> energies;
        double unbalanced;  // the energy of the level marked unbalanced, if any
        double low, high;
    };
    const double none = NAN;
    const Case cases[] = {
        {{0.0, -7.3, 28.6, -2.1, -31.0}, none, -31.0, 28.6},  // an ordinary profile: all of it
        {{0.0, 3.0, -2.0, 25.0}, none, -2.0, 25.0},           // a barrier with little else
        {{0.0, -1.7, 5.5, -12.5, -6.9, 39.0, 10.0, 325.1}, 325.1, -12.5, 39.0},
        {{0.0, -1.7, 5.5, -12.5, -6.9, 39.0, 10.0, 325.1}, none, -12.5, 325.1},
        {{0.0, -7.3, 28.6, -2.1, 3244.0}, none, -7.3, 28.6},  // a forgotten molecule
        {{0, 1, 2, 3, 4, 199}, none, 0, 199},                 // the rest keeps a fiftieth
        {{0, 1, 2, 3, 4, 201}, none, 0, 4},                   // and just less
        {{0, -1.1, -24.5}, none, -24.5, 0},                   // a rest of two levels is not judged
        {{0, 1, 300}, 300, 0, 300},
        {{0, 1, 2, 3, 4, 19}, 19, 0, 19},                     // unbalanced: a fifth
        {{0, 1, 2, 3, 4, 21}, 21, 0, 4},
        {{-1000, 1, 2, 3, 4}, none, 1, 4},
        {{-1000, 1, 2, 3, 4, 1000}, none, -1000, 1000},       // neither alone squeezes the rest
        {{10.0, 10.1, 10.2, 9.9, -1, 0}, none, -1, 10.2},     // zero belongs to the rest
        {{1, 300}, none, 1, 300},                             // two levels: neither is the outlier
        {{0, 1, 100, 101}, none, 0, 101},                     // two halves: neither is the outlier
        {{-5, -4, -3, -2}, none, -5, -2},
    };
    for (const Case& c : cases) {
        std::vector<plot::Energy> e;
        for (double v : c.energies) e.push_back({v, v == c.unbalanced});
        plot::Range r = plot::scale_range(e);
        EXPECT_EQ(r.low, c.low) << c.energies.back();
        EXPECT_EQ(r.high, c.high) << c.energies.back();
    }
}

}  // namespace
