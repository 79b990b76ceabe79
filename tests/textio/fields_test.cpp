// Fields and number text: fixed-point fields, field lists, console message
// lines and the free-form reader.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "support/fixed_reference.h"
#include "textio/textio.h"

namespace {

using textio::Field;

// Each case compares the field put_fixed writes into an empty string.
std::string fixed(double x, int w, int d) {
    std::string s;
    textio::put_fixed(s, x, w, d);
    return s;
}

TEST(FixedPoint, RoundsTheExactValueTiesToEven) {
    struct Case {
        double x;
        int w, d;
        const char* field;
    };
    // Several doubles lie just below the decimal they are written as (0.35, 2.675, 1.005), so they
    // round down. Only true binary ties such as 0.25 and 2.5 go to the even digit.
    const Case cases[] = {
        {0.25, 4, 1, " 0.2"},        // a true tie: to the even digit
        {0.75, 4, 1, " 0.8"},
        {2.5, 3, 0, " 2."},
        {0.0078125, 9, 6, " 0.007812"},
        {0.35, 4, 1, " 0.3"},        // the double lies below 0.35
        {2.675, 5, 2, " 2.67"},
        {1.005, 5, 2, " 1.00"},
        {9.95, 4, 1, " 9.9"},
        {9.96, 4, 1, "10.0"},
        {9.96, 3, 1, "***"},
        {-2.25, 10, 1, "      -2.2"},
        {123.456, 10, 1, "     123.5"},
        {-123.456, 10, 1, "    -123.5"},
        {3.0, 6, 1, "   3.0"},
        {100.0, 6, 1, " 100.0"},
        {1000.0, 6, 1, "1000.0"},
        {10000.0, 6, 1, "******"},
        {-1000.0, 6, 1, "******"},
        {-100.0, 6, 1, "-100.0"},
        {123456789.0, 10, 1, "**********"},
        {12345678.9, 10, 1, "12345678.9"},
        {-9999999.9, 10, 1, "-9999999.9"},
        {0.123456789, 15, 6, "       0.123457"},
        {1234.5678, 15, 6, "    1234.567800"},
        {26.253035184, 10, 1, "      26.3"},
        // The edges of exact integer rounding and of its fallback.
        {0.5, 2, 0, "0."},
        {1.5, 2, 0, "2."},
        {4503599627370497.0, 20, 1, "  4503599627370497.0"},
        {9007199254740991.0, 17, 0, "9007199254740991."},
        {1e16, 18, 0, "10000000000000000."},
        {12345678.123456789, 20, 9, "  12345678.123456789"},
        {0.1, 13, 10, " 0.1000000000"},
        {5e-324, 6, 1, "   0.0"},
        {-5e-324, 6, 1, "   0.0"},
        {1e-7, 15, 6, "       0.000000"},
        {-5e-7, 15, 6, "       0.000000"},  // the double lies just inside: zero, no sign
        {5.000000000000001e-7, 15, 6, "       0.000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.x, c.w, c.d), c.field) << c.x << " in " << c.w << "." << c.d;
}

TEST(FixedPoint, ZeroSignAndLeadingZero) {
    // One decimal of -0.04 is zero, so the sign goes. -0.0000006 at six decimals rounds to
    // -0.000001, which is not zero, so it keeps its sign.
    EXPECT_EQ(fixed(-0.04, 6, 1), "   0.0");      // rounds to zero: no sign
    EXPECT_EQ(fixed(-0.0, 6, 1), "   0.0");
    EXPECT_EQ(fixed(-0.0000006, 15, 6), "      -0.000001");
    EXPECT_EQ(fixed(0.5, 3, 1), "0.5");
    EXPECT_EQ(fixed(-0.5, 3, 1), "-.5");           // the zero goes when it does not fit
    EXPECT_EQ(fixed(-0.5, 4, 1), "-0.5");
    // With no decimals the point still ends the field. In width 1, "0." loses its leading zero and
    // leaves ".".
    EXPECT_EQ(fixed(0.4, 2, 0), "0.");
    EXPECT_EQ(fixed(0.4, 1, 0), ".");
}

TEST(FixedPoint, InfinityAndNaN) {
    // "Infinity" shrinks to "Inf" when the full word does not fit; "-Inf" in width 3 still does
    // not fit, so asterisks follow. 1e300 needs more than 10 places.
    EXPECT_EQ(fixed(HUGE_VAL, 10, 1), "  Infinity");
    EXPECT_EQ(fixed(-HUGE_VAL, 10, 1), " -Infinity");
    EXPECT_EQ(fixed(-HUGE_VAL, 6, 1), "  -Inf");
    EXPECT_EQ(fixed(HUGE_VAL, 3, 1), "Inf");
    EXPECT_EQ(fixed(-HUGE_VAL, 3, 1), "***");
    EXPECT_EQ(fixed(std::nan(""), 10, 1), "       NaN");
    EXPECT_EQ(fixed(std::nan(""), 2, 1), "**");
    EXPECT_EQ(fixed(1e300, 10, 1), "**********");
    EXPECT_EQ(fixed(-1.7976931348623157e308, 15, 6), "***************");
}

TEST(FixedPoint, AgreesWithCLibraryOnRandomDoubles) {
    // A fixed seed makes every failing case come back on the next run.
    std::mt19937_64 gen(20261213);
    // Widths past 48 reach the field built apart from its leading blanks.
    std::uniform_int_distribution<int> width(1, 60), decimals(0, 10), scale(-12, 12);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // Checked against the C library's exact conversion of the same double.
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes from about 1e-12 up to 1e13, of both signs.
        double x = mantissa(gen) * std::pow(10.0, scale(gen));
        // Eighths are exact binary fractions, so at one or two decimals they give real ties, such
        // as 0.125 at two decimals.
        if (i % 7 == 0) x = std::round(x * 8) / 8;  // many exact ties
        int w = width(gen), d = decimals(gen);
        // hexfloat prints the exact bits of a failing double.
        ASSERT_EQ(fixed(x, w, d), reference::fixed_field(x, w, d)) << std::hexfloat << x << " in " << w << "." << d;
    }
}

// A sink that keeps each record, for looking at the records a call wrote.
struct Records : textio::RecordSink {
    std::vector<std::string> lines;
    void PUTRECORD(std::string_view chars) override { lines.emplace_back(chars); }
};

TEST(PutFields, FieldKindsAndRepeatCounts) {
    const Field list[] = {
        {Field::Literal, "<", 0, 0, {}},
        {Field::Chars, {}, 4, 0, {}},           // right-adjusted in 4
        {Field::Chars, {}, 2, 0, {}},           // cut to 2
        {Field::Chars, {}, 0, 0, {}},           // natural width
        {Field::Blanks, {}, 3, 0, {}},
        {Field::Fixed, {}, 5, 2, {2, -1}},      // applied twice
        {Field::Break, {}, 0, 0, {}},
        {Field::Chars, {}, 1, 0, {0, 0}},       // computed count
        {Field::Blanks, {}, 4, 0, {}},          // trailing: adds nothing
    };
    const textio::Item items[] = {{"ab"}, {"xyz"}, {"nat"}, {{}, 1.5}, {{}, -2.25}, {"p"}, {"q"}};
    Records out;
    const int counts[] = {2};
    textio::PUTFIELDS(out, list, counts, items);
    ASSERT_EQ(out.lines.size(), 2u);
    // "<", "ab" right-adjusted in 4 ("  ab"), "xyz" cut to "xy", "nat", three blanks, then the
    // fixed field twice: " 1.50" and "-2.25".
    EXPECT_EQ(out.lines[0], "<  abxynat    1.50-2.25");
    // After the break, the computed count takes counts[0] = 2, so the one-character field takes
    // "p" and "q".
    EXPECT_EQ(out.lines[1], "pq");
}

TEST(PutFields, StopsWhenItemsRunOutAndCountZeroSkips) {
    const Field list[] = {
        {Field::Chars, {}, 0, 0, {0, 0}},
        {Field::Blanks, {}, 5, 0, {}},
        {Field::Chars, {}, 0, 0, {0, 1}},
        {Field::Literal, "never", 0, 0, {}},
        {Field::Fixed, {}, 4, 1, {}},
        {Field::Literal, "after", 0, 0, {}},
    };
    const textio::Item items[] = {{"\"L\""}};
    Records out;
    const int counts[] = {1, 0};
    textio::PUTFIELDS(out, list, counts, items);
    // The colour count is 0; the literal fills the skipped blanks; the fixed
    // field finds no item and ends the walk.
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], "\"L\"     never");
}

TEST(Sayline, JoinsWrapsAndCuts) {
    std::string t42(42, 'a'), t50(50, 'b'), t100(100, 'c');
    Records out;
    // Each record starts with one blank, and the pieces are joined.
    textio::SAYLINE(out, {"Error: symbol ", "X1", " has improper format"});
    // 42 and 50 characters do not fit together, so each piece gets its own record. The 100
    // characters are cut after 79, leaving 21, while 79 characters fit in one record. An empty
    // list still writes the blank.
    textio::SAYLINE(out, {t42, t50});
    textio::SAYLINE(out, {t100});
    textio::SAYLINE(out, {});
    textio::SAYLINE(out, {std::string(79, 'd')});
    const std::vector<std::string> expected = {
        " Error: symbol X1 has improper format",
        " " + t42, " " + t50,
        " " + std::string(79, 'c'), " " + std::string(21, 'c'),
        " ",
        " " + std::string(79, 'd'),
    };
    EXPECT_EQ(out.lines, expected);
}

TEST(ReadReal, FreeFormValuesAndStatuses) {
    constexpr double KEPT = 42.0;
    struct Case {
        const char* text;
        int status;
        double value;
    };
    // Statuses as the table shows them: 0 read, -1 a blank text, 59 not a number, 64 out of range.
    // Only 64 sets x, to ±HUGE_VAL. D, Q and a bare sign mark an exponent ("1-3" is 0.001). The
    // value after "n*" is read, while "3*", "," and "/" are null values that leave x as it was.
    const Case cases[] = {
        {"12", 0, 12.0},
        {"  -3.25 ", 0, -3.25},
        {"\t7", 0, 7.0},
        {"1.5E+03", 0, 1500.0},
        {"1d3", 0, 1000.0},
        {"1Q3", 0, 1000.0},
        {"1+3", 0, 1000.0},
        {"1-3", 0, 0.001},
        {"1e", 0, 1.0},
        {"1.", 0, 1.0},
        {".5", 0, 0.5},
        {"+.5e-1", 0, 0.05},
        {"12 x", 0, 12.0},
        {"12,5", 0, 12.0},
        {"12/", 0, 12.0},
        {"3*2.5", 0, 2.5},
        {"3*", 0, KEPT},
        {",", 0, KEPT},
        {"/", 0, KEPT},
        {"", -1, KEPT},
        {" \t ", -1, KEPT},
        {"9007199254740993", 0, 9007199254740992.0},
        {"1e-999", 0, 0.0},
        {"1e999", 64, HUGE_VAL},
        {"-1e999", 64, -HUGE_VAL},
        {"1.7976931348623159e308", 64, HUGE_VAL},
        {"1.7976931348623157e308", 0, 1.7976931348623157e308},
        {"inf", 0, HUGE_VAL},
        {"-Infinity", 0, -HUGE_VAL},
        {"abc", 59, KEPT},
        {"1.5.3", 59, KEPT},
        {"12abc", 59, KEPT},
        {"1.5x", 59, KEPT},
        {"0x10", 59, KEPT},
        {"1;2", 59, KEPT},
        {"--1", 59, KEPT},
        {"-", 59, KEPT},
        {".", 59, KEPT},
        {"e5", 59, KEPT},
        {"*", 59, KEPT},
        {"1e+", 59, KEPT},
        {"0*5", 59, KEPT},
        {"-2*5", 59, KEPT},
        {"2*3*4", 59, KEPT},   // a value with a "*" in it is no number
        {"2*3 *4", 0, 3.0},
        {"-nan", 59, KEPT},
        {"1e0000000000000000000000000000002", 0, 100.0},
    };
    for (const auto& c : cases) {
        // KEPT shows whether the reader wrote x.
        double x = KEPT;
        EXPECT_EQ(textio::READREAL(c.text, x), c.status) << c.text;
        EXPECT_EQ(x, c.value) << c.text;
    }
    double x = KEPT;
    // NaN never compares equal, and -1e-999 gives negative zero, which equals 0.0, so both are
    // checked apart from the table.
    EXPECT_EQ(textio::READREAL("NaN", x), 0);
    EXPECT_TRUE(std::isnan(x));
    EXPECT_EQ(textio::READREAL("-1e-999", x), 0);
    EXPECT_TRUE(x == 0.0 && std::signbit(x));
}

TEST(ReadReal, PlainDigitsAreReadFirst) {
    const std::pair<const char*, double> digits[] = {
        {"0", 0.0}, {"7", 7.0}, {"007", 7.0}, {"999999999999999", 999999999999999.0}};
    for (const auto& [text, value] : digits) {
        double x = -1, y = -1;
        EXPECT_TRUE(textio::read_digits(text, x)) << text;
        EXPECT_EQ(x, value) << text;
        EXPECT_EQ(textio::READREAL(text, y), textio::READ_OK) << text;
        EXPECT_EQ(y, value) << text;
    }
    // Anything else is left to the reader: too long for exact digits, a
    // sign, a point, a blank, an empty text.
    for (const char* text : {"1234567890123456", "-1", "+1", "1.", "1 ", " 1", "", "1e3", "x"}) {
        double x = -1;
        EXPECT_FALSE(textio::read_digits(text, x)) << text;
        EXPECT_EQ(x, -1) << text;
    }
}

// Decimal numbers in every form the reader takes (leading zeros, a point
// anywhere, E, D or Q exponents, signs), with few digits and many, small
// exponents and large: the value is the nearest double, the one the
// standard conversion gives for the same number in its own form. The edges
// of the one-operation path: 2^53 and the next integers, 10^22 and 10^23.
TEST(ReadReal, NearestDoubleLikeTheStandardConversion) {
    auto standard = [](std::string_view text) {
        double v = 0;
        // The form must be read whole, so a form that from_chars only partly takes fails the test.
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        EXPECT_TRUE(res.ec == std::errc() && res.ptr == text.data() + text.size()) << text;
        return v;
    };
    const std::pair<const char*, const char*> edges[] = {
        {"9007199254740992", "9007199254740992"}, {"9007199254740993.0", "9007199254740993"},
        {"900719925474099.3", "900719925474099.3"}, {"9007199254740995e0", "9007199254740995"},
        {"1E22", "1e22"}, {"1E23", "1e23"}, {"3E-22", "3e-22"}, {"3E-23", "3e-23"},
        {"1234567890123456E7", "1234567890123456e7"}, {"0.1", "0.1"}, {"-0.0", "-0.0"},
        {"00000.000000000000000000000000000000001", "1e-33"}, {"123456789012345678901234567890", "1.2345678901234568e29"},
        {"-76.408912", "-76.408912"}, {"2625.3035184", "2625.3035184"}, {"1.5D-3", "1.5e-3"},
    };
    for (const auto& [text, form] : edges) {
        double x = 0;
        ASSERT_EQ(textio::READREAL(text, x), textio::READ_OK) << text;
        double want = standard(form);
        // Comparing bits tells -0.0 from 0.0 and catches a result one unit off.
        EXPECT_EQ(std::memcmp(&x, &want, sizeof x), 0) << text << ": " << x << " against " << want;
    }
    std::mt19937_64 gen(20261214);
    auto digits = [&gen](int n) {
        std::string d;
        for (int i = 0; i < n; ++i) d += static_cast<char>('0' + gen() % 10);
        return d;
    };
    for (int i = 0; i < 300000; ++i) {
        // Whole and fraction parts of 0 to 11 digits each, exponents from -30 to 30.
        std::string whole = digits(static_cast<int>(gen() % 12)), fraction = digits(static_cast<int>(gen() % 12));
        // A text with neither part, such as "-." or "e5", is no number.
        if (whole.empty() && fraction.empty()) whole = "0";
        int exponent = static_cast<int>(gen() % 61) - 30;
        bool negative = gen() % 2 == 0, with_exponent = gen() % 2 == 0;
        std::string text = std::string(negative ? "-" : gen() % 4 == 0 ? "+" : "") + whole;
        if (!fraction.empty() || gen() % 2 == 0) text += "." + fraction;
        if (with_exponent) text += std::string(1, "EeDdQ"[gen() % 5]) + std::to_string(exponent);
        // The form always has a whole part, a fraction and an 'e'; the appended "0" keeps the
        // fraction non-empty. For example, "-.5Q-3" gives "-0.50e-3", and "7." gives "7.0e0".
        std::string form = std::string(negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." + fraction + "0e" +
                           std::to_string(with_exponent ? exponent : 0);
        double x = 0;
        ASSERT_EQ(textio::READREAL(text, x), textio::READ_OK) << text;
        double want = standard(form);
        ASSERT_EQ(std::memcmp(&x, &want, sizeof x), 0) << text << ": " << x << " against " << want;
    }
}

TEST(GetChars, WidthAndLength) {
    // Traced: "M" with 2, 2 gives "M " and the empty text two blanks; "abc" with 2, 4 gives "ab"
    // and two blanks; "abc" with 3, 1 gives "c".
    EXPECT_EQ(textio::GETCHARS("TS 2 X", 2, 2), "TS");
    EXPECT_EQ(textio::GETCHARS("M", 2, 2), "M ");
    EXPECT_EQ(textio::GETCHARS("", 2, 2), "  ");
    EXPECT_EQ(textio::GETCHARS("abc", 2, 4), "ab  ");
    EXPECT_EQ(textio::GETCHARS("abc", 3, 1), "c");
}

}  // namespace
