// The fixed-point fields of a diagram record, built by put_fixed_field: the
// same text as put_fixed and as the C library's exact conversion, for every
// kind of value, including those it hands on to put_fixed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "support/fixed_reference.h"
#include "textio/fixed.h"

namespace {

template <int W, int D>
std::string field(double x) {
    std::string s(W + 8, '#');
    char* end = textio::put_fixed_field<W, D>(s.data(), x);
    EXPECT_EQ(end, s.data() + W) << x;
    EXPECT_EQ(s.substr(W), std::string(8, '#')) << x << ": written past the field";
    return s.substr(0, W);
}

// Every value through the record fields (and a few other shapes) against
// put_fixed and the reference.
template <int W, int D>
void check(double x) {
    std::string general(W, ' ');
    textio::put_fixed(general.data(), x, W, D);
    std::string got = field<W, D>(x);
    EXPECT_EQ(got, general) << x << " in " << W << "." << D;
    EXPECT_EQ(got, reference::fixed_field(x, W, D)) << x << " in " << W << "." << D;
}

void check_all(double x) {
    check<6, 1>(x);   // the position
    check<10, 1>(x);  // the energy
    check<15, 6>(x);  // the mass difference
    check<4, 1>(x);
    check<11, 8>(x);
    check<12, 3>(x);
}

TEST(FixedField, EdgesOfWidthSignAndRounding) {
    const double values[] = {
        0.0, -0.0, 0.04, -0.04, 0.05, -0.05, 0.25, -0.25, 0.35, 0.45, 0.55, 9.95, 9.96, -9.96,
        99.95, 999.95, 9999.95, 99999.95, 999999.95, 9999999.94, 9999999.95, -999999.95,
        -9999999.9, 12345678.9, 123456789.0, -1234567.89, 1e8, -1e8, 3.0, 100.0, 1000.0,
        10000.0, -100.0, -1000.0, 0.0000005, -0.0000005, 5.000000000000001e-7, 0.123456789,
        1234.5678, 1234567.8912345, 5e-324, -5e-324, 1e-300, 4503599627370497.0, 1e15, 1e16,
        1e17, -1e17, 1e300,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (double x : values) check_all(x);
    EXPECT_EQ((field<10, 1>(-2.25)), "      -2.2");
    EXPECT_EQ((field<6, 1>(1000.0)), "1000.0");
    EXPECT_EQ((field<6, 1>(-1000.0)), "******");
    EXPECT_EQ((field<15, 6>(1285.064)), "    1285.064000");
}

// Values whose scaled product lies within a few units in the last place of
// a half, where a product rounded in double can land on the wrong side.
TEST(FixedField, ValuesNextToHalfwayPoints) {
    std::mt19937_64 random(7);
    for (int k = 0; k < 20000; ++k) {
        double whole = static_cast<double>(random() % 100000000);
        for (int d : {1, 6, 3, 8}) {
            double x = (whole + 0.5) / std::pow(10.0, d);
            for (int step = 0; step < 4; ++step) {
                check_all(x);
                check_all(-x);
                x = std::nextafter(x, k % 2 ? 0.0 : 1e300);
            }
        }
    }
}

TEST(FixedField, AgreesWithTheGeneralFieldOnRandomValues) {
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> exponent(-9.0, 10.0);
    std::uniform_int_distribution<long long> integer(-99999999, 99999999);
    for (int k = 0; k < 200000; ++k) {
        double x;
        switch (k % 4) {
        case 0:  // any magnitude the fields meet
            x = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
            break;
        case 1:  // integers, as the position field gets them
            x = static_cast<double>(integer(random) % 100000);
            break;
        case 2:  // decimals of few digits, near the ties
            x = static_cast<double>(integer(random)) / std::pow(10.0, static_cast<int>(random() % 9));
            break;
        default:  // any bits at all
            x = std::bit_cast<double>(random());
            break;
        }
        check_all(x);
    }
}

}  // namespace
