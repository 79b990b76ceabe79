// The parameter table: names, seeding, messages and capacity.
#include <gtest/gtest.h>

#include "evaluate/evaluate.h"

namespace {

using evaluate::Complex;

// get starts from -1-1i, so a lookup that fails, and therefore leaves the value alone, can be
// seen.
class Params : public ::testing::Test {
protected:
    textio::Console console{-1, "test"};
    evaluate::Evaluator ev{console};
    Complex get(std::string name) {
        Complex v{-1.0, -1.0};
        ev.GETPARAM_DC(name, v);
        return v;
    }
};

TEST_F(Params, SeedsPiAndIOnFirstDefinition) {
    EXPECT_EQ(ev.PARAM_COUNT(), 0);
    ev.VALDEF_DR("energy", 1.5);
    ASSERT_EQ(ev.PARAM_COUNT(), 3);
    EXPECT_EQ(ev.param_name(1), "PI");
    EXPECT_EQ(ev.param_name(2), "I");
    EXPECT_EQ(ev.param_value(2), Complex(0.0, 1.0));
    EXPECT_EQ(ev.param_name(3), "ENERGY");
}

TEST_F(Params, LookupIgnoresCaseAndLeadingBlanks) {
    ev.VALDEF_DR("energy", 1.5);
    // Lookup folds case and skips leading blanks, although a definition with a leading blank is
    // refused as improperly formatted.
    EXPECT_EQ(get("Energy"), Complex(1.5, 0.0));
    EXPECT_EQ(get("   ENERGY"), Complex(1.5, 0.0));
    EXPECT_EQ(ev.EVALERR, 0);
}

TEST_F(Params, RedefinitionKeepsThePlace) {
    ev.VALDEF_DR("A", 1.0);
    ev.VALDEF_DR("B", 2.0);
    // a matches A, so A's value changes at place 3 and the count stays 4 (PI, I, A, B). The seeded
    // PI can be redefined as well, even with a complex value.
    ev.VALDEF_DR("a", 3.0);
    ev.VALDEF_DC("pi", {3.0, 0.5});
    EXPECT_EQ(ev.PARAM_COUNT(), 4);
    EXPECT_EQ(ev.param_name(3), "A");
    EXPECT_EQ(ev.param_value(3), Complex(3.0, 0.0));
    EXPECT_EQ(get("PI"), Complex(3.0, 0.5));
}

TEST_F(Params, NameChecksAndMessages) {
    struct Case {
        std::string name;
        int code;
        const char* console;
    };
    // Names of up to 24 characters that start with a letter are taken, and dots and plus signs
    // after the first character are accepted as they stand. The 25-character name's message is not
    // checked.
    const Case cases[] = {
        {std::string(24, 'N'), 0, ""},
        {std::string(25, 'N'), 11, nullptr},
        {"2B", 11, " Error: symbol 2B has improper format\r\n \r\n"},
        {"_X", 11, " Error: symbol _X has improper format\r\n \r\n"},
        {" X", 11, " Error: symbol  X has improper format\r\n \r\n"},
        {"", 11, " Error: symbol  has improper format\r\n \r\n"},
        {"X.1", 0, ""},
        {"A+B", 0, ""},
    };
    for (const auto& c : cases) {
        console.clear();
        ev.VALDEF_DR(c.name, 1.0);
        EXPECT_EQ(ev.EVALERR, c.code) << "[" << c.name << "]";
        if (c.console) {
            EXPECT_EQ(console.captured(), c.console) << "[" << c.name << "]";
        }
    }
    EXPECT_EQ(get("X.1"), Complex(1.0, 0.0));
    EXPECT_EQ(get(std::string(24, 'n')), Complex(1.0, 0.0));
}

TEST_F(Params, LookupFailuresLeaveTheValue) {
    ev.VALDEF_DR("A", 1.0);
    console.clear();
    EXPECT_EQ(get("missing"), Complex(-1.0, -1.0));
    EXPECT_EQ(ev.EVALERR, 4);
    EXPECT_EQ(console.captured(), " Error: symbol missing not in symbol table\r\n \r\n");
    console.clear();
    EXPECT_EQ(get("9lives"), Complex(-1.0, -1.0));
    EXPECT_EQ(ev.EVALERR, 11);
    // Lookup's message says incorrect format, where definition's says improper format.
    EXPECT_EQ(console.captured(), " Error: symbol 9lives has incorrect format\r\n \r\n");
}

TEST_F(Params, FullTableRefusesNewNames) {
    for (int i = 0; i < 98; ++i) ev.VALDEF_DR("V" + std::to_string(i), i);
    EXPECT_EQ(ev.PARAM_COUNT(), 100);
    console.clear();
    ev.VALDEF_DR("ONE_TOO_MANY", 1.0);
    EXPECT_EQ(ev.EVALERR, 17);
    EXPECT_EQ(console.captured(),
              " Error: symbol ONE_TOO_MANY not defined: parameter table is full\r\n \r\n");
    EXPECT_EQ(ev.PARAM_COUNT(), 100);
    ev.VALDEF_DR("V5", 55.0);  // an existing name still takes a new value
    EXPECT_EQ(ev.EVALERR, 0);
    EXPECT_EQ(get("V5"), Complex(55.0, 0.0));
}

TEST_F(Params, DefinitionsFromExpressionsAndListing) {
    ev.STRDEF("TWO", "1+1");
    ev.EVALEQN("three = TWO + 1");
    // 1/0 fails, so BAD is never defined and its lookup gives code 4. LISTVAR lists only the names
    // that were defined, in the order they were defined.
    ev.EVALEQN("bad = 1/0");
    EXPECT_EQ(get("THREE"), Complex(3.0, 0.0));
    console.clear();
    get("BAD");
    EXPECT_EQ(ev.EVALERR, 4);
    console.clear();
    ev.LISTVAR();
    EXPECT_EQ(console.captured(),
              " \r\n VARIABLE LIST:\r\n PI = (3.14159265358979,0)\r\n I = (0,1)\r\n"
              " TWO = (2,0)\r\n THREE = (3,0)\r\n");
}

}  // namespace
