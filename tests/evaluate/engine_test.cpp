// The evaluation engine, operators and functions: values, error codes and
// the exact console lines of every message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "evaluate/evaluate.h"

namespace {

using evaluate::Complex;

// Each test gets a fresh Evaluator whose messages go to a captured console, so the tests can
// compare the exact text it writes.
class Engine : public ::testing::Test {
protected:
    textio::Console console{-1, "test"};
    evaluate::Evaluator ev{console};

    // The console is cleared after these definitions so that captured() holds only what the test's
    // own evaluations write.
    void SetUp() override {
        ev.VALDEF_DR("X", 2.0);
        ev.VALDEF_DR("EA", -1.5);
        ev.VALDEF_DR("ETS", 10.25);
        ev.VALDEF_DR("EB", 3.0);
        console.clear();
    }
    // Evaluates; the value starts as a marker so that a failure shows it.
    Complex eval(std::string_view e) {
        // On failure EVALEXPR_DC leaves its output alone, which ErrorsReportWithExactLines checks
        // against this -999-999i marker.
        Complex v{-999.0, -999.0};
        ev.EVALEXPR_DC(e, v);
        return v;
    }
};

// Operators group as the cases show: ETS-EA-EB is 10.25+1.5-3 = 8.75 and 2*EA-ets is -3-10.25 =
// -13.25, both left to right; -2^2 is -(2^2), and in 2^-1 the unary minus belongs to the exponent.
TEST_F(Engine, PrecedenceAndGrouping) {
    struct Case {
        const char* expression;
        double re, im;
    };
    const Case cases[] = {
        {"2+3*4", 14, 0},
        {"(2+3)*4", 20, 0},
        {"-2^2", -4, 0},
        {"2^-1", 0.5, 0},
        {"8/2/2", 2, 0},
        {"2-3-4", -5, 0},
        {"-2*3", -6, 0},
        {"2--3", 5, 0},
        {"3+4*I", 3, 4},
        {"I*I", -1, 0},
        {"1 + 2 * 3", 7, 0},
        {"ETS-EA-EB", 8.75, 0},
        {"2*EA-ets", -13.25, 0},      // names are looked up in any case
        {"-SIN(X)^2", -std::pow(std::sin(2.0), 2), 0},
        {"1.5e-3*1000", 1.5, 0},
        {"+X", 2, 0},
        {"PI", 3.14159265358979, 0},
        {"COMPLEX(1,2)", 1, 2},
        {"COMPLEX(I,2)", 0, 2},
        {"7/2", 3.5, 0},
        {"0/1", 0, 0},
        {"0^0", 1, 0},                // not exp(0*log 0), which is no number
        {"(0*I)^(0*I)", 1, 0},
        {"(-0)^0", 1, 0},
        {"0^2", 0, 0},
        {"0^(1+I)", 0, 0},
        {"ABS(3+4*I)", 5, 0},
        {"REAL(3+4*I)", 3, 0},
        {"IMAG(3+4*I)", 4, 0},
        {"CONJG(I)", 0, -1},
        {"ANG(I)", std::atan2(1.0, 0.0), 0},
        {"ANG(-1)", std::atan2(0.0, -1.0), 0},
        {"sin(0)", 0, 0},
        {"EXP(0)", 1, 0},
        {"LN(-1+I)", std::log(std::sqrt(2.0)), std::atan2(1.0, -1.0)},
        {"SQRT(-4)", 0, 2},
        {"COS(0)", 1, 0},
    };
    for (const auto& c : cases) {
        Complex v = eval(c.expression);
        // Code 9 is the square-root warning, which SQRT(-4) leaves set when nothing is evaluated
        // after it, so it counts as success here. EXPECT_DOUBLE_EQ allows a few units in the last
        // place, so PI can be given to 15 digits.
        EXPECT_EQ(ev.EVALERR == 0 || ev.EVALERR == 9, true) << c.expression << " code " << ev.EVALERR;
        EXPECT_DOUBLE_EQ(v.real(), c.re) << c.expression;
        EXPECT_DOUBLE_EQ(v.imag(), c.im) << c.expression;
    }
}

TEST_F(Engine, PowerIsTheStandardComplexPower) {
    // 2^3^2 groups to the right: 2^9 = 512, not (2^3)^2 = 64. (-8)^(1/3) is the principal root
    // exp((ln 8 + i*pi)/3) = 2*(cos(pi/3) + i*sin(pi/3)) = 1 + i*sqrt(3), not the real root -2.
    EXPECT_NEAR(eval("2^3^2").real(), 512.0, 1e-9);
    Complex root = eval("(-8)^(1/3)");
    EXPECT_NEAR(root.real(), 1.0, 1e-12);
    EXPECT_NEAR(root.imag(), std::sqrt(3.0), 1e-12);
}

TEST_F(Engine, ExactValuesOfTheFunctionFormulas) {
    // Exact equality pins the engine's base-10 logarithm to its formula's result, which falls a
    // few units short of 2 and 1.
    EXPECT_EQ(eval("LOG(100)").real(), 1.9999999999999964);
    EXPECT_EQ(eval("LOG(10)").real(), 0.9999999999999982);
    // PI is a 15-digit value rather than pi itself, so TAN(PI/2) is large but finite, and no error
    // code is set.
    double tan_pi_2 = eval("TAN(PI/2)").real();
    EXPECT_EQ(ev.EVALERR, 0);
    EXPECT_GT(tan_pi_2, 6.1e14);
    EXPECT_LT(tan_pi_2, 6.3e14);
    // The root of a negative real has a positive imaginary part, also when
    // the zero imaginary part is negative.
    Complex r = eval("SQRT(CONJG(-4))");
    // EXPECT_EQ alone would also accept -0 as the real part, since -0 == 0; signbit tells the two
    // apart.
    EXPECT_EQ(r, Complex(0.0, 2.0));
    EXPECT_FALSE(std::signbit(r.real()));
}

TEST_F(Engine, PiIsTheFifteenDigitValue) {
    // The bits are read through memcpy, which copies the double's representation without casting a
    // pointer to another type.
    double pi = eval("PI").real();
    std::uint64_t bits;
    std::memcpy(&bits, &pi, sizeof bits);
    EXPECT_EQ(bits, 0x400921FB54442D11u);
}

// Each error: its code and the console lines it writes, CR LF after each.
TEST_F(Engine, ErrorsReportWithExactLines) {
    struct Case {
        const char* expression;
        int code;
        const char* console;
    };
    // The logarithm messages show where the line breaks. The 75 fixed characters plus LN(0) make
    // 80 and stay on one line, while LN(-1) makes 81 and moves. The base10 text is one character
    // shorter, so LOG(0) stays and LOG(-5) moves.
    const Case cases[] = {
        {"   ", 1, " Error: expression being evaluated is empty\r\n"},
        {"(1+2", 2, " Error in the evaluation of the expression (1+2\r\n Parentheses don't match\r\n \r\n"},
        {"1+2)", 2, " Error in the evaluation of the expression 1+2)\r\n Parentheses don't match\r\n \r\n"},
        {"1+2)*(3", 2, " Error in the evaluation of the expression 1+2)*(3\r\n Parentheses don't match\r\n \r\n"},
        {"(1.2.3+NOPE", 2, " Error in the evaluation of the expression (1.2.3+NOPE\r\n Parentheses don't match\r\n \r\n"},
        {"1,2", 12, " Error: missing operator in expression 1,2\r\n \r\n"},
        {"SIN(1,2)", 12, " Error: missing operator in expression SIN(1,2)\r\n \r\n"},
        {"(1)(2)", 12, " Error: missing operator in expression (1)(2)\r\n \r\n"},
        {"1.2.3", 3, " Error: number string 1.2.3 does not correspond to a valid number\r\n \r\n"},
        {"1E+", 3, " Error: number string 1E+ does not correspond to a valid number\r\n \r\n"},
        {"Nope+1", 4, " Error: symbol Nope not in symbol table\r\n \r\n"},
        {"2*COMPLEX(3)", 5, " Error in evaluation of expression 2*COMPLEX(3)\r\n Less than two operands for binary operator  *\r\n \r\n"},
        {"-", 6, " Error in expression -\r\n No operand for unary operator -\r\n \r\n"},
        {"COMPLEX(1)", 7, " Error in expression COMPLEX(1)\r\n Missing argument(s) for function COMPLEX\r\n \r\n"},
        {"Sin()", 7, " Error in expression Sin()\r\n Missing argument(s) for function Sin\r\n \r\n"},
        {"LN(0)", 8, " Error: negative real or zero argument for natural logarithm in expression LN(0)\r\n \r\n"},
        // 75 characters of fixed text: a longer expression moves to a line of its own
        {"LN(-1)", 8, " Error: negative real or zero argument for natural logarithm in expression \r\n LN(-1)\r\n \r\n"},
        {"LOG(-5)", 8, " Error: negative real or zero argument for base10 logarithm in expression \r\n LOG(-5)\r\n \r\n"},
        {"LOG(0)", 8, " Error: negative real or zero argument for base10 logarithm in expression LOG(0)\r\n \r\n"},
        {"1/0", 10, " Error in expression 1/0\r\n Division by zero\r\n \r\n"},
        {"1/(0*I)", 10, " Error in expression 1/(0*I)\r\n Division by zero\r\n \r\n"},
        {"1/(-0)", 10, " Error in expression 1/(-0)\r\n Division by zero\r\n \r\n"},
        {"0^I", 18, " Error in expression 0^I\r\n Zero to an imaginary power\r\n \r\n"},
        {"(0*I)^(-2*I)", 18, " Error in expression (0*I)^(-2*I)\r\n Zero to an imaginary power\r\n \r\n"},
        {"Foo(1)", 13, " Error: the function Foo is undefined in the expression Foo(1)\r\n \r\n"},
        {"2(3)", 13, " Error: the function 2 is undefined in the expression 2(3)\r\n \r\n"},
        {"()", 15, " Error: no operand in expression ()\r\n \r\n"},
        {",", 15, " Error: no operand in expression ,\r\n \r\n"},
    };
    for (const auto& c : cases) {
        // The console is cleared for each case, so captured() holds only this expression's lines.
        console.clear();
        Complex v = eval(c.expression);
        EXPECT_EQ(ev.EVALERR, c.code) << c.expression;
        EXPECT_EQ(console.captured(), c.console) << c.expression;
        EXPECT_EQ(v, Complex(-999.0, -999.0)) << c.expression << ": the value was changed";
    }
}

TEST_F(Engine, SquareRootWarningIsClearedByALaterOperand) {
    // The warning is written either way. Its code 9 survives only when the square root is the last
    // operand evaluated, because an operand after it resets EVALERR to 0. An argument with a
    // nonzero imaginary part writes no warning at all.
    Complex v = eval("SQRT(-4)+1");
    EXPECT_EQ(v, Complex(1.0, 2.0));
    EXPECT_EQ(ev.EVALERR, 0);
    EXPECT_EQ(console.captured(),
              " Warning: square root of negative real number in expression SQRT(-4)+1\r\n \r\n");
    console.clear();
    v = eval("1+SQRT(-4)");
    EXPECT_EQ(v, Complex(1.0, 2.0));
    EXPECT_EQ(ev.EVALERR, 9);
    console.clear();
    eval("SQRT(-4+0.5*I)");
    EXPECT_EQ(console.captured(), "");
}

TEST_F(Engine, LongMessagesWrapAt80Characters) {
    // The expression is 82 characters. It cannot follow the fixed text, and on a line of its own
    // it is cut after 79, which leaves 3 for the next line; each line starts with a space.
    std::string e = "(" + std::string(60, '1') + "+" + std::string(20, '2');
    eval(e);
    // The expression does not fit after the fixed text, and is longer than a
    // line can take: it is cut after 79 characters.
    EXPECT_EQ(console.captured(), " Error in the evaluation of the expression \r\n " + e.substr(0, 79) +
                                      "\r\n " + e.substr(79) + "\r\n Parentheses don't match\r\n \r\n");
}

TEST_F(Engine, TablesNeverOverflow) {
    // 101 nested parentheses overflow the operator stack; 128 operands
    // overflow the postfix list.
    std::string deep = std::string(101, '(') + "1" + std::string(101, ')');
    // Code 16 covers both overflows; only the message tells which list filled.
    eval(deep);
    EXPECT_EQ(ev.EVALERR, 16);
    EXPECT_EQ(console.captured(), " Error: operator stack overflow in evaluation of expression\r\n \r\n");
    console.clear();
    std::string wide = "1";
    for (int i = 0; i < 127; ++i) wide += "+1";
    eval(wide);
    EXPECT_EQ(ev.EVALERR, 16);
    EXPECT_EQ(console.captured(), " Error: postfix list overflow in evaluation of expression\r\n \r\n");
    console.clear();
    // 49 operands and 48 operators stay within the limit, and the ones sum to 49.
    std::string fits = "1";
    for (int i = 0; i < 48; ++i) fits += "+1";  // 97 entries and the end token
    EXPECT_EQ(eval(fits), Complex(49.0, 0.0));
}

TEST_F(Engine, TypedEntryPoints) {
    double d = 1.0;
    // The real entry point keeps only the real part. It writes NaN when evaluation fails, unlike
    // the complex one, which leaves its output alone.
    ev.EVALEXPR_DR("3+4*I", d);
    EXPECT_EQ(d, 3.0);
    ev.EVALEXPR_DR("NOPE", d);
    EXPECT_TRUE(std::isnan(d));
    std::int32_t i = 7;
    struct Case {
        const char* e;
        std::int32_t v;
    };
    // The 32-bit integer rounds halves away from zero, saturates at INT32_MIN and INT32_MAX, and
    // gives 0 for a failed evaluation such as 1/0.
    for (const Case& c : {Case{"2.5", 3}, Case{"-2.5", -3}, Case{"2.49", 2}, Case{"0.4", 0},
                          Case{"-0.4", 0}, Case{"1e10", INT32_MAX}, Case{"-1e10", INT32_MIN},
                          Case{"1/0", 0}}) {
        ev.EVALEXPR_SI(c.e, i);
        EXPECT_EQ(i, c.v) << c.e;
    }
    std::int64_t l = 0;
    // The 64-bit entry point rounds the same way and saturates 1e300 at INT64_MAX.
    ev.EVALEXPR_DI("-2.5", l);
    EXPECT_EQ(l, -3);
    ev.EVALEXPR_DI("1e300", l);
    EXPECT_EQ(l, INT64_MAX);
    std::complex<float> c;
    ev.EVALEXPR_SC("I", c);
    EXPECT_EQ(c, std::complex<float>(0.0f, 1.0f));
    // A failed evaluation gives NaN in both parts of the single-precision complex.
    ev.EVALEXPR_SC("(", c);
    EXPECT_TRUE(std::isnan(c.real()) && std::isnan(c.imag()));
    float f;
    // The value is evaluated in double and must come out equal to the float literal 0.1f.
    ev.EVALEXPR_SR("0.1", f);
    EXPECT_EQ(f, 0.1f);
}

}  // namespace

namespace {

// The converter evaluates every expression twice in a row; the second time
// must see new parameter values and report every error again.
TEST(EngineRepeat, SameTextTwice) {
    // This is a stand-alone evaluator rather than the fixture, so X is the only parameter.
    textio::Console console(-1, "test");
    evaluate::Evaluator ev(console);
    ev.VALDEF_DR("X", 1.0);
    double d = 0;
    ev.EVALEXPR_DR("X+1", d);
    EXPECT_EQ(d, 2.0);
    // Redefining X must show in the next evaluation of the same text, so no result may be reused
    // for a repeated expression.
    ev.VALDEF_DR("X", 10.0);
    ev.EVALEXPR_DR("X+1", d);
    EXPECT_EQ(d, 11.0);
    console.clear();
    // Each failing text is evaluated twice, and both evaluations must write the full message.
    for (const char* e : {"(X", "(X", "Y+1", "Y+1", "1/0", "1/0"}) ev.EVALEXPR_DR(e, d);
    EXPECT_EQ(console.captured(),
              " Error in the evaluation of the expression (X\r\n Parentheses don't match\r\n \r\n"
              " Error in the evaluation of the expression (X\r\n Parentheses don't match\r\n \r\n"
              " Error: symbol Y not in symbol table\r\n \r\n"
              " Error: symbol Y not in symbol table\r\n \r\n"
              " Error in expression 1/0\r\n Division by zero\r\n \r\n"
              " Error in expression 1/0\r\n Division by zero\r\n \r\n");
    // The errors leave the table as it was, so X+1 still gives 11.
    ev.EVALEXPR_DR("X+1", d);
    EXPECT_EQ(d, 11.0);
}

}  // namespace
