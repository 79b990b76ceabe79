// The tokenizer: token streams with their classes and priorities.
#include <gtest/gtest.h>

#include "evaluate/evaluate.h"

namespace {

// "text:class:incoming/in-stack" for every token up to and including the end.
std::vector<std::string> tokens(std::string_view expression) {
    // opndseen carries over from call to call and decides whether + or - is unary. in and isp are
    // set to -1 before each call to show that the end token sets no priorities. The guard stops a
    // tokenizer that never reaches the end.
    std::vector<std::string> out;
    bool opndseen = false;
    evaluate::TOKENITEM t;
    for (int guard = 0; guard < 300; ++guard) {
        int in = -1, isp = -1;
        evaluate::GET_NEXT_TOKEN(expression, t, in, isp, opndseen);
        if (t.cls == 'E') {
            EXPECT_EQ(in, -1) << "priorities set for the end token";
            out.push_back(std::string(t.text()) + ":E");
            return out;
        }
        out.push_back(std::string(t.text()) + ":" + t.cls + ":" + std::to_string(in) + "/" +
                      std::to_string(isp));
    }
    ADD_FAILURE() << "no end token";
    return out;
}

TEST(Tokenizer, TokenStreams) {
    struct Case {
        const char* expression;
        std::vector<std::string> tokens;
    };
    // Binary + and - are 1/1 and * and / are 2/2, equal on entry and in the stack, which matches
    // left-to-right grouping (8/2/2 is 2). ^ enters at 4, above its in-stack 3, and groups to the
    // right. Any symbol before ( becomes a function, even 2. A name keeps 24 characters and drops
    // the rest. Only after E may a number's exponent take a sign.
    const Case cases[] = {
        {"2.5E-3*X", {"2.5E-3:S:0/0", "*:B:2/2", "X:S:0/0", "#:E"}},
        {"-X^2", {"-:U:4/3", "X:S:0/0", "^:B:4/3", "2:S:0/0", "#:E"}},
        {"A*-B", {"A:S:0/0", "*:B:2/2", "-:U:4/3", "B:S:0/0", "#:E"}},
        {"SIN(X)-1", {"SIN:F:4/0", "(:L:4/0", "X:S:0/0", "):R:0/0", "-:B:1/1", "1:S:0/0", "#:E"}},
        {"COMPLEX(1,-2)",
         {"COMPLEX:F:4/0", "(:L:4/0", "1:S:0/0", ",:D:0/0", "-:U:4/3", "2:S:0/0", "):R:0/0", "#:E"}},
        {"1E+", {"1E+:S:0/0", "#:E"}},
        {"2E3", {"2E3:S:0/0", "#:E"}},
        {"1.5e-3+1", {"1.5e-3:S:0/0", "+:B:1/1", "1:S:0/0", "#:E"}},
        {"3.0D-2", {"3.0D:S:0/0", "-:B:1/1", "2:S:0/0", "#:E"}},   // only E keeps a sign
        {"X1E-3", {"X1E:S:0/0", "-:B:1/1", "3:S:0/0", "#:E"}},    // a name, not a number
        {"E-1", {"E:S:0/0", "-:B:1/1", "1:S:0/0", "#:E"}},
        {"2--3", {"2:S:0/0", "-:B:1/1", "-:U:4/3", "3:S:0/0", "#:E"}},
        {"(1)(2)", {"(:L:4/0", "1:S:0/0", "):R:0/0", "(:L:4/0", "2:S:0/0", "):R:0/0", "#:E"}},
        {"2(3)", {"2:F:4/0", "(:L:4/0", "3:S:0/0", "):R:0/0", "#:E"}},
        {"8/2^+1", {"8:S:0/0", "/:B:2/2", "2:S:0/0", "^:B:4/3", "+:U:4/3", "1:S:0/0", "#:E"}},
        {"", {"#:E"}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ+1",
         {"ABCDEFGHIJKLMNOPQRSTUVWX:S:0/0", "+:B:1/1", "1:S:0/0", "#:E"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.expression), c.tokens) << c.expression;
}

TEST(Tokenizer, EndTokenRepeatsAtTheEnd) {
    std::string_view rest = "X";
    bool opndseen = false;
    evaluate::TOKENITEM t;
    int in = 0, isp = 0;
    // The first call takes X; every later call returns the end token again.
    evaluate::GET_NEXT_TOKEN(rest, t, in, isp, opndseen);
    for (int i = 0; i < 3; ++i) {
        evaluate::GET_NEXT_TOKEN(rest, t, in, isp, opndseen);
        EXPECT_EQ(t.cls, 'E');
        EXPECT_EQ(t.text(), "#");
    }
}

}  // namespace
