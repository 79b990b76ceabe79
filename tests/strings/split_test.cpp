// Splitting, blanks and case: tables of {input, expected}.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "strings/strings.h"

namespace {

using strings::trimmed;

struct InOut {
    std::string in, out;
};

TEST(Blanks, CompactRemovespRemovebksl) {
    const InOut compact[] = {
        {"\t a \t\t b", "a b"},          // leading white space goes, runs become one
        {"a \x01 b", "a b"},             // a control character between blanks: one blank
        {"a\x01\x02" "b", "ab"},         // control characters disappear
        {"   x   ", "x"},
        {"\t", ""},
        {"", ""},
    };
    for (const auto& c : compact) {
        std::string s = c.in;
        strings::COMPACT(s);
        EXPECT_EQ(trimmed(s), c.out) << "COMPACT of [" << c.in << "]";
    }
    const InOut removesp[] = {{" a b\tc ", "abc"}, {"x\x1fy", "xy"}, {"  ", ""}};
    for (const auto& c : removesp) {
        std::string s = c.in;
        strings::REMOVESP(s);
        EXPECT_EQ(s, c.out) << "REMOVESP of [" << c.in << "]";
    }
    const InOut removebksl[] = {
        {"ab\\", "ab"},         // a trailing backslash is lost
        {"a\\\\b", "a\\b"},     // an escaped backslash stays
        {"a\\ b", "a b"},
        {"\\ x", "x"},          // a blank at the start after escapes is lost
        {"\\\"q", "\"q"},
    };
    for (const auto& c : removebksl) {
        std::string s = c.in;
        strings::REMOVEBKSL(s);
        EXPECT_EQ(trimmed(s), c.out) << "REMOVEBKSL of [" << c.in << "]";
    }
}

TEST(Split, CutsFirstFieldAtDelimiter) {
    struct Case {
        std::string str, delims, before_in;
        std::string before, rest;
        char sep;  // 0: not set
    };
    const Case cases[] = {
        {"1 red \"Label text\" rest", "\"", "", "1 red ", "Label text\" rest", '"'},
        {"Label text\" rest", "\"", "", "Label text", "rest", '"'},
        {"a , b", " ,", "", "a", "b", ','},         // a blank next to a delimiter joins it
        {"a b", " ,", "", "a", "b", ' '},
        {"no delimiter here", "@", "", "no delimiter here", "", 0},
        {"   ", "@", "kept", "kept", "", 0},         // a blank text leaves the field alone
        {"a\\\"b\" c", "\"", "", "a\\\"b", "c", '"'},  // an escaped quote is no delimiter
        {"@x", "@", "old", "", "x", '@'},
        {"x\t\ty", "\t", "", "x y", "", 0},          // tabs were compacted away
    };
    for (const auto& c : cases) {
        std::string str = c.str, before = c.before_in;
        char sep = 0;
        strings::SPLIT(str, c.delims, before, &sep);
        EXPECT_EQ(before, c.before) << "SPLIT of [" << c.str << "]";
        EXPECT_EQ(trimmed(str), c.rest) << "SPLIT of [" << c.str << "]";
        EXPECT_EQ(sep, c.sep) << "SPLIT of [" << c.str << "]";
    }
}

TEST(Parse, FieldsOfALine) {
    struct Case {
        std::string line, delims;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", " ", {}},
        {"\t\x01\t", " ", {}},
        {"  alpha   beta\tgamma ", " ", {"alpha", "beta", "gamma"}},
        {"a\\ b c", " ", {"a b", "c"}},
        {"a\\\\b", " ", {"a\\b"}},
        {"'a b' c", " ", {"'a", "b'", "c"}},   // no quoting
        {"x=1", "=", {"x", "1"}},
        {"=1", "=", {"", "1"}},
        {"x==1", "=", {"x", "", "1"}},
        {"x=", "=", {"x"}},
        {"x = 1", "=", {"x", "1"}},
        {"one two  three", "=", {"one two three"}},
    };
    for (const auto& c : cases) {
        std::array<std::string, 15> args;
        args.fill("stale");
        int n = strings::PARSE(c.line, c.delims, args);
        ASSERT_EQ(n, static_cast<int>(c.fields.size())) << "PARSE of [" << c.line << "]";
        for (std::size_t i = 0; i < args.size(); ++i)
            EXPECT_EQ(args[i], i < c.fields.size() ? c.fields[i] : "") << "field " << i + 1 << " of [" << c.line << "]";
    }
}

// A text without tabs, control characters and backslashes is cut where it
// stands; with a tab at its end (which compacting drops) it goes the
// general way. Both must give the same fields, for every arrangement of
// words and runs of blanks, and up to the end of the array.
TEST(Parse, PlainTextCutWhereItStandsAsCompactingWouldCutIt) {
    const std::vector<std::string> words = {"a", "H2O", "-76.408912", "18.015", "'q", "x'", "\xC3\xA9", "=", "!"};
    std::mt19937 gen(14);
    for (int i = 0; i < 20000; ++i) {
        std::string line(gen() % 3, ' ');
        int count = static_cast<int>(gen() % 20);
        for (int w = 0; w < count; ++w) {
            line += words[gen() % words.size()];
            line += std::string(1 + gen() % 3, ' ');
        }
        if (gen() % 2 == 0) line = std::string(trimmed(line));
        std::array<std::string, 15> plain, general;
        plain.fill("stale");
        general.fill("stale");
        int n = strings::PARSE(line, " ", plain);
        ASSERT_EQ(n, strings::PARSE(line + "\t", " ", general)) << "[" << line << "]";
        ASSERT_EQ(plain, general) << "[" << line << "]";
        ASSERT_EQ(n, std::min(count, 15)) << "[" << line << "]";
    }
}

TEST(Parse, FieldsBeyondTheArrayAreIgnored) {
    std::array<std::string, 3> args;
    EXPECT_EQ(strings::PARSE("a b c d e", " ", args), 3);
    EXPECT_EQ(args[2], "c");
}

TEST(Case, UppercaseOutsideQuotes) {
    const InOut cases[] = {
        {"sin(x) 'abc' f", "SIN(X) 'abc' F"},
        {"it's ok", "IT's ok"},                        // an unclosed quote
        {"a\"b'c\"d", "A\"b'c\"D"},                    // an apostrophe inside double quotes
        {"  lead and trail  ", "  LEAD AND TRAIL"},    // trimmed length, leading blanks kept
        {"\xe9t\xe9", "\xe9T\xe9"},                    // only a to z change
    };
    for (const auto& c : cases) EXPECT_EQ(strings::UPPERCASE(c.in), c.out) << c.in;
}

TEST(Case, CharacterClasses) {
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        EXPECT_EQ(strings::IS_LETTER(ch), (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
        EXPECT_EQ(strings::IS_DIGIT(ch), c >= '0' && c <= '9') << c;
    }
}

}  // namespace

namespace {

// COMPACT's quick check reads eight bytes at a time: blanks, tabs and
// control characters at every offset, also across the eight-byte steps,
// must give what the character-by-character rules give.
TEST(Blanks, CompactAtEveryOffset) {
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at + 1 < length; ++at) {
            for (const char* pair : {"  ", " \t", "\t ", "\x01" "a", "a\x1f", "a "}) {
                std::string s(length, 'x');
                s[at] = pair[0];
                s[at + 1] = pair[1];
                std::string expected;
                bool run = false;
                for (char c : s) {  // the rules, one character at a time
                    if (c == ' ' || c == '\t') {
                        if (!run) expected += ' ';
                        run = true;
                    } else if (static_cast<unsigned char>(c) >= 32) {
                        expected += c;
                        run = false;
                    }
                }
                while (!expected.empty() && expected.front() == ' ') expected.erase(0, 1);
                std::string got = s;
                strings::COMPACT(got);
                EXPECT_EQ(strings::trimmed(got), strings::trimmed(expected)) << "length " << length << " at " << at;
            }
        }
    }
}

}  // namespace

namespace {

// Texts of blanks, tabs, control characters, backslashes, quotes and "@"
// from a fixed generator, so that runs of every length meet the eight-byte
// steps of COMPACT and every escape meets cut_field.
std::string mixed_text(unsigned& seed, std::size_t length) {
    static const char ALPHABET[] = {'x', 'y', ' ', ' ', ' ', '\t', '\x01', '\\', '"', '@', '\xe9'};
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += ALPHABET[(seed >> 16) % sizeof ALPHABET];
    }
    return s;
}

// The rules of COMPACT, one character at a time.
std::string compact_reference(std::string_view s) {
    std::string expected;
    bool run = false;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!run && !expected.empty()) expected += ' ';
            run = true;
        } else if (static_cast<unsigned char>(c) >= 32) {
            expected += c;
            run = false;
        }
    }
    return expected;
}

TEST(Blanks, CompactOfLongRuns) {
    unsigned seed = 1;
    for (int k = 0; k < 3000; ++k) {
        std::string s = mixed_text(seed, static_cast<std::size_t>(k % 70));
        std::string got = s;
        strings::COMPACT(got);
        EXPECT_EQ(trimmed(got), trimmed(compact_reference(s))) << "[" << s << "]";
    }
    std::string long_runs =
        "abcdefghijklmnopq" + std::string(19, ' ') + "\t\x02 " + std::string(9, ' ') + "rstuvwxyz0123456";
    strings::COMPACT(long_runs);
    EXPECT_EQ(long_runs, "abcdefghijklmnopq rstuvwxyz0123456");
}

// cut_field is SPLIT with one delimiter on a compact text, without copies.
TEST(Split, CutFieldIsSplitOnACompactText) {
    unsigned seed = 7;
    for (int k = 0; k < 3000; ++k) {
        std::string text = mixed_text(seed, static_cast<std::size_t>(k % 40));
        strings::COMPACT(text);
        for (char delimiter : {'"', '@', ' '}) {
            std::string str = text, before = "kept";
            strings::SPLIT(str, std::string_view(&delimiter, 1), before);
            std::string_view view = text, field = "kept";
            bool cut = strings::cut_field(view, delimiter, field);
            EXPECT_EQ(cut, !strings::is_blank(text)) << "[" << text << "]";
            EXPECT_EQ(field, before) << "[" << text << "] at " << delimiter;
            EXPECT_EQ(trimmed(view), trimmed(str)) << "[" << text << "] at " << delimiter;
        }
    }
    struct Case {
        std::string text;
        char delimiter;
        std::string field, rest;
    };
    const Case cases[] = {
        {"TS 1 EA \"Label\" red", '"', "TS 1 EA ", "Label\" red"},
        {"Label\" red", '"', "Label", "red"},
        {"a\\\"b\"c", '"', "a\\\"b", "c"},   // an escaped quote stays in the field
        {"1\\ 2 X", ' ', "1\\ 2", "X"},        // so does an escaped blank
        {"ab\\", '"', "ab\\", ""},            // a backslash at the end escapes nothing
        {"no quote ", '"', "no quote", ""},
        {"red@top", '@', "red", "top"},
        {"@x", '@', "", "x"},
    };
    for (const auto& c : cases) {
        std::string_view view = c.text, field;
        ASSERT_TRUE(strings::cut_field(view, c.delimiter, field)) << c.text;
        EXPECT_EQ(field, c.field) << c.text;
        EXPECT_EQ(view, c.rest) << c.text;
    }
}

TEST(Case, PlainUpperTextsAreLeftAlone) {
    const std::pair<const char*, bool> cases[] = {
        {"2*V3-V17+V40", true}, {"", true}, {"\xe9", true}, {"X.1", true},
        {"Ea", false}, {"A B", false}, {"A\tB", false}, {"A'B", false}, {"A\"B", false}, {"A\x01", false},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(strings::is_plain_upper(text), plain) << text;
        if (plain) {
            std::string s = text;
            strings::REMOVESP(s);
            EXPECT_EQ(s, text);
            EXPECT_EQ(strings::UPPERCASE(text), text);
        }
    }
}

}  // namespace

namespace {

// The trimmed length of texts of every length up to 70 whose last non-blank
// character stands anywhere, or that are all blanks.
TEST(Trimmed, LastNonBlankAtEveryPosition) {
    for (std::size_t length = 0; length <= 70; ++length) {
        EXPECT_EQ(strings::trimmed_length(std::string(length, ' ')), 0u) << length;
        for (std::size_t last = 0; last < length; ++last) {
            std::string text(length, ' ');
            text[last] = last % 3 == 0 ? '\xA0' : 'x';
            if (last > 0) text[0] = 'y';
            EXPECT_EQ(strings::trimmed_length(text), last + 1) << length << " " << last;
        }
    }
}

TEST(Split, PlainTextsAndRunsOfBlanks) {
    const std::pair<const char*, bool> plain[] = {
        {"TS   4  3*V50-2*V42   \"TS 1-4\"  gray", true}, {"", true}, {"\xe9\xff", true},
        {"a\tb", false}, {"a\x01", false}, {"a\\\"b", false}, {"0123456789abcdef\x1f", false},
    };
    for (const auto& [text, expected] : plain) EXPECT_EQ(strings::is_plain_text(text), expected) << text;
    // A tab, a control character, DEL's neighbours and a backslash at every
    // position of texts of every length up to 70; bytes above 0x7F are plain.
    for (std::size_t length = 1; length <= 70; ++length) {
        std::string text(length, 'x');
        text[length / 2] = '\xE9';
        EXPECT_TRUE(strings::is_plain_text(text)) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (char c : {'\t', '\x01', '\x1f', '\\', '\0'}) {
                std::string changed = text;
                changed[at] = c;
                EXPECT_FALSE(strings::is_plain_text(changed)) << length << " " << at << " " << int(c);
            }
            std::string ok = text;
            ok[at] = ' ';
            EXPECT_TRUE(strings::is_plain_text(ok)) << length << " " << at;
        }
    }

    // A blank cuts a plain, left-adjusted text with runs as it cuts its compacted form,
    // but for the runs left in the rest.
    for (std::string text : {"4  3*V50 - V2", "word  ", "single", "1   2   3  ", "a  b"}) {
        std::string compact = text, field;
        strings::COMPACT(compact);
        std::string rest = compact;
        strings::SPLIT(rest, " ", field);
        std::string_view view = text, cut;
        strings::cut_field(view, ' ', cut);
        EXPECT_EQ(cut, field) << text;
        std::string view_rest(view);
        strings::COMPACT(view_rest);
        EXPECT_EQ(trimmed(view_rest), trimmed(rest)) << text;
    }
}

}  // namespace

// One pass over a system line gives what cutting at the comment, the plain
// check and the search for the first quote give, for random lines of every
// length up to 80 with the special characters anywhere, before and after
// the comment.
TEST(Split, LineScanAgreesWithTheSearchesItReplaces) {
    const std::pair<std::string, strings::LineScan> table[] = {
        {"M 1 EA \"a ! inside quotes\" red", {10, 7, true}},
        {"M 1 EA ! \"quote after the comment\"\t", {7, 7, true}},
        {"M\t1 EA \"x\"", {10, 7, false}},
        {"", {0, 0, true}},
        {"0123456789abcde!", {15, 15, true}},
        {"0123456789abcdef\"!\\", {17, 16, true}},
    };
    for (const auto& [text, r] : table) {
        strings::LineScan s = strings::scan_line(text);
        EXPECT_EQ(s.comment, r.comment) << text;
        EXPECT_EQ(s.quote, r.quote) << text;
        EXPECT_EQ(s.plain, r.plain) << text;
    }
    std::mt19937 rng(7);
    const char alphabet[] = {'x', 'x', 'x', ' ', ' ', '"', '!', '\t', '\\', '\x01', '\xE9'};
    for (int k = 0; k < 50000; ++k) {
        std::string text(rng() % 81, 'x');
        for (char& c : text) c = alphabet[rng() % (k % 2 == 0 ? 5 : sizeof alphabet)];
        strings::LineScan s = strings::scan_line(text);
        std::string_view cut = std::string_view(text).substr(0, text.find('!'));
        ASSERT_EQ(s.comment, cut.size()) << text;
        ASSERT_EQ(s.plain, strings::is_plain_text(cut)) << text;
        ASSERT_EQ(s.quote, std::min(cut.find('"'), cut.size())) << text;
    }
}
