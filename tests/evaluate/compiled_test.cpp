// Compiled evaluation against the engine: the same bits for everything it
// takes, nothing taken that the engine would report, and nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "evaluate/evaluate.h"

namespace {

using evaluate::Complex;

// The same bits, or both not a number: which operand's NaN a commutative
// operation passes on is the compiler's choice (clang swaps operands where
// g++ does not), and no output shows more of a NaN than that it is one.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Two banks linked to A, B and C, as the converter links its variables;
// D is an ordinary parameter.
class Compiled : public ::testing::Test {
protected:
    textio::Console console{-1, "test"};
    evaluate::Evaluator ev{console};
    double values[3] = {-76.408912, 2.5, -0.0};
    double masses[3] = {18.015, 4.0, 1e300};
    evaluate::Program program;

    void SetUp() override {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            ev.VALDEF_DR(names[i], values[i]);
            ev.link_entry(ev.entry_of(names[i]), i);
        }
        ev.VALDEF_DC("D", {0.5, -0.25});
        console.clear();
    }
    // What the engine delivers with each bank.
    void engine(std::string_view e, double& energy, double& mass) {
        ev.set_bank(values);
        ev.EVALEXPR_DR(e, energy);
        ev.set_bank(masses);
        ev.EVALEXPR_DR(e, mass);
    }
};

TEST_F(Compiled, SameBitsAsTheEngine) {
    const char* expressions[] = {
        "A+B", "2*A-B+3*C", "A-B-C", "8/2/2", "2^3^2", "-2^2", "2^-1", "-A*B", "A*-B", "+A",
        "--A", "2--3", "(A+B)*(A-B)", "A/B", "B/A", "A*I", "I*I", "(A+I)/(B-I)", "D*D/A",
        "PI*A", "1.5E-3*A", "1e5", "3.0D0", "A^B", "(-8)^(1/3)", "C*C", "C-C", "0*A", "A/3",
        "ETS", "  a + b ", "a+\tb", "((((A))))", "1E+2", "12345678901234567890123456789",
        "A^0.5", "B^D", "0-C", "C*-1", "1/(A*1E-300)",
    };
    ev.VALDEF_DR("ETS", 10.25);
    for (const char* e : expressions) {
        double energy = 0, mass = 0;
        engine(e, energy, mass);
        ASSERT_TRUE(ev.compile(e, program)) << e;
        double a = 12345, b = 12345;
        ASSERT_TRUE(ev.evaluate_pair(program, values, masses, a, b)) << e;
        EXPECT_TRUE(same_bits(a, energy)) << e << ": " << a << " against " << energy;
        EXPECT_TRUE(same_bits(b, mass)) << e << ": " << b << " against " << mass;
        evaluate::Program scratch;
        ASSERT_TRUE(ev.evaluate_pair(e, scratch, values, masses, a, b)) << e;
        EXPECT_TRUE(same_bits(a, energy) && same_bits(b, mass)) << e << " in one pass";
    }
    EXPECT_EQ(console.captured(), "");
}

// Whatever the engine reports (or cannot compute without a function) is
// refused silently; the engine then gives the messages.
TEST_F(Compiled, RefusesWhatTheEngineReports) {
    const char* refused[] = {
        "", "   ", "(A", "A)", "(1)(2)", "()", ",", "1,2", "*2", "-", "A+", "SIN(A)", "sqrt(B)",
        "Q+1", "1.2.3", "1E+", "2(3)", "COMPLEX(1,2)", "A B",
    };
    for (const char* e : refused) EXPECT_FALSE(ev.compile(e, program)) << e;
    EXPECT_EQ(console.captured(), "");

    // Refused only by its values: a zero divisor in one bank alone.
    ASSERT_TRUE(ev.compile("A/B", program));
    double a = 1, b = 2;
    const double zero[3] = {1.0, 0.0, 0.0};
    EXPECT_TRUE(ev.evaluate_pair(program, values, masses, a, b));
    EXPECT_FALSE(ev.evaluate_pair(program, values, zero, a, b));
    EXPECT_FALSE(ev.evaluate_pair(program, zero, values, a, b));
    EXPECT_TRUE(ev.compile("1/(C*0)", program));
    EXPECT_FALSE(ev.evaluate_pair(program, values, values, a, b));
    EXPECT_EQ(console.captured(), "");
}

// The engine's lists hold 100 entries, the end token included.
TEST_F(Compiled, RefusesWhatOverflowsTheEnginesLists) {
    std::string full = "A";
    for (int k = 0; k < 49; ++k) full += "+A";  // 50 operands, 49 operators, the end
    double energy, mass;
    engine(full, energy, mass);
    EXPECT_EQ(console.captured(), "");
    EXPECT_TRUE(ev.compile(full, program));
    engine(full + "+A", energy, mass);
    EXPECT_NE(console.captured(), "");
    EXPECT_FALSE(ev.compile(full + "+A", program));
    EXPECT_FALSE(ev.compile(std::string(120, '(') + "A" + std::string(120, ')'), program));
}

// Random sums, products, quotients and powers of values that include signed
// zeros, infinities and NaN: the pair evaluation must give the engine's bits
// wherever it gives a value at all.
TEST_F(Compiled, RandomExpressionsWithSpecialValues) {
    const double specials[] = {0.0, -0.0, 1.0, -2.5, 1e-310, 1e308, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::nan("")};
    unsigned seed = 3;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* operands[] = {"A", "B", "C", "D", "I", "2", "0", "0.5", "A", "B", "C", "3"};
    const char* operators[] = {"+", "-", "*", "/", "^", "*-", "+-"};
    for (int k = 0; k < 20000; ++k) {
        for (int i = 0; i < 3; ++i) {
            values[i] = specials[next(9)];
            masses[i] = specials[next(9)];
        }
        std::string e = next(4) == 0 ? "-" : "";
        for (unsigned t = 0, n = 1 + next(5); t < n; ++t) {
            if (t > 0) e += operators[next(7)];
            bool group = next(5) == 0;
            e += group ? "(" : "";
            e += operands[next(12)];
            if (group) e += std::string(operators[next(7)]) + operands[next(12)] + ")";
        }
        double energy = 0, mass = 0;
        console.clear();
        engine(e, energy, mass);
        bool reported = !console.captured().empty();
        ASSERT_TRUE(ev.compile(e, program)) << e;
        double a = 0, b = 0, a1 = 0, b1 = 0;
        evaluate::Program scratch;
        bool one_pass = ev.evaluate_pair(e, scratch, values, masses, a1, b1);
        if (!ev.evaluate_pair(program, values, masses, a, b)) {
            EXPECT_TRUE(reported) << e << " refused without a message from the engine";
            EXPECT_FALSE(one_pass) << e;
            continue;
        }
        EXPECT_FALSE(reported) << e << " evaluated where the engine reports";
        EXPECT_TRUE(same_bits(a, energy)) << e << ": " << a << " against " << energy;
        EXPECT_TRUE(same_bits(b, mass)) << e << ": " << b << " against " << mass;
        EXPECT_TRUE(one_pass && same_bits(a1, energy) && same_bits(b1, mass)) << e << " in one pass";
    }
}

// Sums and products of names and digits with signs, the energy expressions
// of most descriptions, take the one-scan path: the same bits as the engine
// for every grouping of the four operators, and nothing the engine reports.
TEST_F(Compiled, SumsAndProductsOfNamesAndDigits) {
    unsigned seed = 11;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const double specials[] = {-76.408912, 2.5, -0.0, 0.0, 1e-200, 1e200, 3.0, -1.0};
    const char* operands[] = {"A", "B", "C", "ETS", "2", "3", "0", "007", "X"};
    ev.VALDEF_DR("ETS", 10.25);
    for (int k = 0; k < 20000; ++k) {
        for (int i = 0; i < 3; ++i) {
            values[i] = specials[next(8)];
            masses[i] = specials[next(8)];
        }
        std::string e;
        for (unsigned t = 0, n = 1 + next(7); t < n; ++t) {
            if (t > 0) e += "+-*/"[next(4)];
            for (unsigned s = next(4) == 0 ? 1 + next(3) : 0; s > 0; --s) e += "+-"[next(2)];
            e += operands[next(9)];
        }
        if (next(50) == 0) e += "*";  // the engine reports a missing operand
        double energy = 0, mass = 0;
        console.clear();
        engine(e, energy, mass);
        bool reported = !console.captured().empty();
        double a = 0, b = 0;
        bool simple = ev.simple_pair(e, values, masses, a, b);
        if (reported) {
            EXPECT_FALSE(simple) << e;
            continue;
        }
        if (simple) {
            EXPECT_TRUE(same_bits(a, energy)) << e << ": " << a << " against " << energy;
            EXPECT_TRUE(same_bits(b, mass)) << e << ": " << b << " against " << mass;
        }
        evaluate::Program scratch;
        ASSERT_TRUE(ev.evaluate_pair(e, scratch, values, masses, a, b)) << e;
        EXPECT_TRUE(same_bits(a, energy) && same_bits(b, mass)) << e;
    }
    // Long runs of signs fill the engine's operator stack.
    double a = 0, b = 0;
    EXPECT_FALSE(ev.simple_pair(std::string(120, '-') + "A", values, masses, a, b));
    EXPECT_TRUE(ev.simple_pair(std::string(20, '-') + "A", values, masses, a, b));
    EXPECT_EQ(a, values[0]);
}

// The one-scan path takes names of every length a name may have and
// numbers of up to 15 digits, with the engine's bits, and leaves the rest,
// which the general path still evaluates.
TEST_F(Compiled, OneScanTakesNamesOfEveryLengthAndPlainNumbers) {
    const std::string long_name(24, 'N');  // the longest name
    const char* names[] = {"ABCDEFG", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGHJ", "V1", "V12", "E_2"};
    double value = 1.25;
    for (const char* n : names) ev.VALDEF_DR(n, value += 1.0);
    ev.VALDEF_DR(long_name, -3.5);
    std::string ten_long = long_name;  // 249 characters
    for (int i = 1; i < 10; ++i) ten_long += "+" + long_name;
    const std::pair<std::string, bool> cases[] = {
        {"ABCDEFG+ABCDEFGH*ABCDEFGHI-ABCDEFGHJ", true},  // 7, 8 and 9 characters; the same first 8
        {"V1*V12-E_2/A", true},
        {long_name + "*2", true},
        {"123456789012345*A", true},  // 15 digits
        {"1234567890123456*A", false},
        {"007-A", true},
        {"2E3*A", false},
        {"1.5*A", false},
        {"A*D", false},                 // a complex parameter
        {"A B", false},
        {"a+b", false},
        {"A+NONAME", false},
        {long_name + "N", false},       // 25 characters: the engine reports it
        {ten_long + "*123456789012345", true},  // a long text
        {ten_long + "-V1", true},
    };
    for (const auto& [e, taken] : cases) {
        double energy = 0, mass = 0;
        console.clear();
        engine(e, energy, mass);
        bool reported = !console.captured().empty();
        double a = 0, b = 0;
        EXPECT_EQ(ev.simple_pair(e, values, masses, a, b), taken) << e;
        if (taken) {
            EXPECT_TRUE(same_bits(a, energy) && same_bits(b, mass)) << e << ": " << a << " against " << energy;
        } else if (!reported) {
            evaluate::Program scratch;
            EXPECT_TRUE(ev.evaluate_pair(e, scratch, values, masses, a, b) && same_bits(a, energy) &&
                        same_bits(b, mass))
                << e << " in the general path";
        }
    }
}

}  // namespace
