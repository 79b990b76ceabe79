// Reading a diagram file back: records by their columns, numbers in every
// spelling, bounded lines; and texts made safe for XML.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plot/plot.h"

namespace {

const char* const DIAGRAM =
    "! a copied line\r\n"
    "R    1.0       0.0  \"CH4 + OH\"     black\r\n"
    "TS   3.0      23.2  \"TS \\\" 1\"     red\r\n"
    " *** ERROR! Mass defect for this system is too large: system is not stoichiometrically "
    "equivalent to the base system!       1.008000\r\n"
    "P    5.0       -.5  \"no colour\"\r\n"
    "X    6.0       NaN  \"failed\"     blue\r\n"
    "X ******      26.3  \"too wide\"\r\n";

TEST(ReadDiagram, RecordsByColumns) {
    plot::Diagram d = plot::read_diagram(DIAGRAM);
    // Seven lines give five records: the comment line and the converter's error line give none,
    // while the NaN and asterisk records are kept as records, only marked not drawable.
    ASSERT_EQ(d.records.size(), 5u);
    EXPECT_EQ(d.records[0].type, "R ");
    EXPECT_EQ(d.records[0].position, 1.0);
    EXPECT_EQ(d.records[0].label, "CH4 + OH");
    EXPECT_EQ(d.records[0].colour, "black");
    EXPECT_EQ(d.records[0].line, 2);
    // The label keeps the backslash and the quote as the file spells them; the record above the
    // error line is the one marked `unbalanced`.
    EXPECT_EQ(d.records[1].label, "TS \\\" 1");
    EXPECT_TRUE(d.records[1].unbalanced);
    EXPECT_FALSE(d.records[0].unbalanced);
    // The energy "-.5" reads as -0.5, while `energy_text` keeps the file's spelling; a record with
    // no colour column gets an empty colour instead of failing the read.
    EXPECT_EQ(d.records[2].energy, -0.5);
    EXPECT_EQ(d.records[2].energy_text, "-.5");
    EXPECT_EQ(d.records[2].colour, "");
    EXPECT_FALSE(d.records[3].drawable);
    EXPECT_FALSE(d.records[4].drawable);
    // The warnings come in line order, each naming the line, the type without its padding and the
    // label.
    ASSERT_EQ(d.warnings.size(), 3u);
    EXPECT_EQ(d.warnings[0], "line 3 (TS \"TS \\\" 1\"): the converter's error line below it: not stoichiometrically "
                             "equivalent to the base system; drawn with a ring");
    EXPECT_EQ(d.warnings[1], "line 6 (X \"failed\"): energy is not a finite number; not drawn");
    EXPECT_EQ(d.warnings[2], "line 7 (X \"too wide\"): position does not fit its columns; not drawn");
}

// Every spelling of a number that cannot be drawn leaves its record out
// with a warning naming it.
TEST(ReadDiagram, NumbersThatCannotBeDrawn) {
    // The position fills columns 3-8 (six characters) and the energy columns 9-18 (ten), after the
    // "X " the loop puts before them.
    struct Case {
        const char* position;
        const char* energy;
        const char* warning;  // "" when drawable
    };
    // Non-finite spellings in any case, with a sign or a payload, are "not a finite number";
    // finite values past the drawable bound, and even 1e999, past a double's range, are "too
    // large"; 999999999 is drawable but 1000000001 is not, so the bound lies between; an underflow
    // like 1e-999 and a leading plus still draw.
    const Case cases[] = {
        {"   1.0", "       inf", "energy is not a finite number"},
        {"   1.0", "      -INF", "energy is not a finite number"},
        {"   1.0", "  Infinity", "energy is not a finite number"},
        {"   1.0", "      -NAN", "energy is not a finite number"},
        {"   1.0", "  nan(123)", "energy is not a finite number"},
        {"   1.0", "    1e+308", "energy is too large to draw"},
        {"   1.0", "   -1e308 ", "energy is too large to draw"},
        {"   1.0", "     1e999", "energy is too large to draw"},
        {"   1.0", "1000000001", "energy is too large to draw"},
        {"   1.0", "**********", "energy does not fit its columns"},
        {"   nan", "       1.0", "position is not a finite number"},
        {" 1e308", "       1.0", "position is too large to draw"},
        {" -inf ", "       1.0", "position is not a finite number"},
        {"   1.0", "    1e-999", ""},
        {"   1.0", "     +12.5", ""},
        {"  +2.0", " 999999999", ""},
    };
    // The record is kept in every case; `drawable` must be true exactly when the case expects no
    // warning.
    for (const Case& c : cases) {
        std::string line = std::string("X ") + c.position + c.energy + "  \"L\"";
        plot::Diagram d = plot::read_diagram(line);
        ASSERT_EQ(d.records.size(), 1u) << line;
        EXPECT_EQ(d.records[0].drawable, std::string(c.warning).empty()) << line;
        if (*c.warning) {
            ASSERT_EQ(d.warnings.size(), 1u) << line;
            EXPECT_EQ(d.warnings[0], std::string("line 1 (X \"L\"): ") + c.warning + "; not drawn");
        } else {
            EXPECT_TRUE(d.warnings.empty()) << line;
        }
    }
}

TEST(ReadDiagram, UnreadableRecords) {
    const std::pair<const char*, const char*> cases[] = {
        {"X    abc       1.0  \"x\"\n", "line 1: columns 3-8 hold no number"},
        {"X    1.0      12x3  \"x\"\n", "line 1: columns 9-18 hold no number"},
        {"!\nX    1.0       1.0  \"no end\n", "line 2: the record's label has no closing quote"},
    };
    for (const auto& [text, message] : cases) {
        try {
            plot::read_diagram(text);
            // Reached only if `read_diagram` returned without throwing.
            ADD_FAILURE() << text;
        } catch (const plot::ReadError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// Copied comment lines are never records, and give the next record its
// comment; a record commented out is not drawn; a line that looks almost
// like a record gets a warning instead of vanishing.
TEST(ReadDiagram, CommentsAndAlmostRecords) {
    struct Case {
        std::string text;
        std::size_t records;
        // Only the first warning is compared; the record count is checked separately.
        std::string warning;  // the first, or ""
    };
    const std::string record = "R    1.0       0.0  \"A\"     black\r\n";
    // A quote inside a comment line makes no record; a leading "!" comments out even a well-formed
    // record; a shift of one column either way, or free spacing, gives a warning and no record;
    // the UTF-8 byte-order mark is dropped with a warning; prose lines, even with quoted words,
    // pass silently.
    const Case cases[] = {
        {"! Level of theory:  \"B3LYP/6-31G*\"\r\n" + record, 1, ""},  // a quote at column 19
        {"!R    1.0       0.0  \"A\"     black\r\n" + record, 1, ""},
        {"! R    1.0       0.0  \"A\"     black\r\n", 0, ""},
        {"R     1.0       0.0  \"A\"     black\r\n", 0, "line 1: looks like a record but its columns are shifted; not drawn"},
        {"R   1.0       0.0  \"A\"     black\r\n", 0, "line 1: looks like a record but its columns are shifted; not drawn"},
        {"TS 2.0 5.0 \"B\"\r\n", 0, "line 1: looks like a record but its columns are shifted; not drawn"},
        {"\xEF\xBB\xBF" + record, 1, "line 1 begins with a byte-order mark; read without it"},
        {"Relative energies in kcal/mol\r\n" + record, 1, ""},
        {"plot \"this\" and \"that\"\r\n", 0, ""},
    };
    for (const Case& c : cases) {
        plot::Diagram d = plot::read_diagram(c.text);
        EXPECT_EQ(d.records.size(), c.records) << c.text;
        EXPECT_EQ(d.warnings.empty() ? "" : d.warnings[0], c.warning) << c.text;
    }
    // A comment line directly above a record, trimmed of surrounding spaces, becomes its comment;
    // the second record has none, and "Text" between "! a note" and the third record keeps that
    // comment from it.
    plot::Diagram d = plot::read_diagram("!  via TS1  \r\n" + record + record + "! a note\r\nText\r\n" + record);
    ASSERT_EQ(d.records.size(), 3u);
    EXPECT_EQ(d.records[0].comment, "via TS1");
    EXPECT_EQ(d.records[1].comment, "");
    EXPECT_EQ(d.records[2].comment, "");  // the comment is not the line just before
}

TEST(ReadDiagram, FilesOfOtherKindsHoldNoRecords) {
    EXPECT_TRUE(plot::read_diagram("root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/sbin/nologin\n").records.empty());
    // The explicit length 6 keeps the leading NUL byte, which a plain literal would end the string
    // at.
    EXPECT_TRUE(plot::read_diagram(std::string("\0\x01\xff\n\n\r", 6)).records.empty());
    EXPECT_TRUE(plot::read_diagram("").records.empty());
}

class DiagramFile : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` fills in the six X's, giving each test its own directory, removed with its
        // contents in TearDown.
        char pattern[] = "/tmp/vostrelin-read-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& contents) {
        std::string name = (dir_ / "d.lvo").string();
        // Every call writes the same d.lvo, replacing the previous one; binary mode keeps the CRLF
        // bytes unchanged, and the temporary stream closes, flushing the file, before the name is
        // returned.
        std::ofstream(name, std::ios::binary) << contents;
        return name;
    }
    std::filesystem::path dir_;
};

TEST_F(DiagramFile, ReadInPiecesLikeTheWholeText) {
    std::string text;
    // Energies run from 1000 to 5999 in the ten energy columns, so record 4999 holds 5999.0; the
    // closing line without a line end must still give record 5001.
    for (int i = 0; i < 5000; ++i) text += "M    1.0      " + std::to_string(1000 + i) + "  \"level\"     red\r\n";
    plot::Diagram d = plot::read_diagram_file(write(text + "M    2.0       1.0  \"last, no line end\""));
    ASSERT_EQ(d.records.size(), 5001u);
    EXPECT_EQ(d.records[4999].energy, 5999.0);
    EXPECT_EQ(d.records[5000].label, "last, no line end");
}

TEST_F(DiagramFile, LongLinesEndTheRead) {
    std::string line(plot::MAX_LINE + 1, 'x');
    try {
        plot::read_diagram_file(write("!\n!\n" + line + "\n"));
        ADD_FAILURE();
    } catch (const plot::ReadError& e) {
        EXPECT_STREQ(e.what(), "line 3: longer than 4096 characters; not a diagram file");
    }
    // Exactly MAX_LINE characters followed by CRLF must read, so the carriage return is not
    // counted against the bound, while MAX_LINE + 1 characters throw.
    EXPECT_NO_THROW(plot::read_diagram_file(write(std::string(plot::MAX_LINE, 'x') + "\r\n")));
}

// A file without line ends never ending: the read stops at the first long
// line instead of filling memory.
TEST(DiagramFileSpecial, EndlessZerosStopAtTheLineBound) {
    // `/dev/zero` gives NUL bytes with no line end and no end of file, so only the line bound ends
    // this read.
    EXPECT_THROW(plot::read_diagram_file("/dev/zero"), plot::ReadError);
}

TEST(DiagramFileSpecial, FailuresAsFileErrors) {
    // Each kind of failure has its own status, a missing path and a directory each getting theirs,
    // and the error names its stream as "diagram file".
    const std::pair<const char*, int> cases[] = {{"/nonexistent/d.lvo", 29}, {"/", 30}};
    for (const auto& [name, status] : cases) {
        try {
            plot::read_diagram_file(name);
            ADD_FAILURE() << name;
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), status) << name;
            EXPECT_EQ(e.stream, "diagram file");
        }
    }
}

TEST(Xml, EscapesAndReplacesWhatXmlDoesNotAllow) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    // The five XML-special characters become entities and valid UTF-8 passes unchanged; every byte
    // of a stray, truncated, overlong, surrogate or out-of-range sequence becomes one U+FFFD each,
    // so a three-byte overlong form gives three; control bytes, tab and DEL included, are
    // replaced; U+FFFE and U+FFFF become one each; U+10FFFD is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"bad\xe9 byte", "bad" + R + " byte"},
        {"cut\xc3", "cut" + R},
        {std::string("ctl\x01\x7f\t", 6), "ctl" + R + R + R},
        {"\xef\xbf\xbe|\xef\xbf\xbf", R + "|" + R},                 // U+FFFE, U+FFFF
        {"\xed\xa0\x80", R + R + R},                                // a surrogate: no sequence
        {"\xe0\x80\x80|\xf0\x80\x80\x80", R + R + R + "|" + R + R + R + R},  // overlong forms
        {"\xc0\xaf", R + R},
        {"\xf4\x90\x80\x80", R + R + R + R},                        // beyond U+10FFFF
        {"\xf4\x8f\xbf\xbd", "\xf4\x8f\xbf\xbd"},                   // U+10FFFD
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(plot::xml_text(in), out) << in;
}

TEST(Colours, NamesAndHexValues) {
    // Names match in any case and hex only with three or six digits; `svg_colour` lower-cases a
    // name but keeps hex as given.
    for (const char* c : {"red", "DarkBlue", "#abc", "#A0B1C2", "aliceblue", "green", "grey", "gray", "yellowgreen"})
        EXPECT_TRUE(plot::is_svg_colour(c)) << c;
    for (const char* c : {"dark blue", "#abcd", "#ggg", "reddish", ""}) EXPECT_FALSE(plot::is_svg_colour(c)) << c;
    EXPECT_EQ(plot::svg_colour("DarkBlue"), "darkblue");
    EXPECT_EQ(plot::svg_colour("#A0B1C2"), "#A0B1C2");
}

TEST(TextWidth, WideCharactersAndOthersCountMore) {
    // Width is measured per glyph, not per character: three W's are wider than nine i's would be.
    EXPECT_GT(plot::text_width("WWW"), plot::text_width("iii") * 3);
    // A character the font does not draw counts as its widest glyph.
    EXPECT_GT(plot::text_width("\xf0\x9f\x98\x80"), 1.8);  // U+1F600
    EXPECT_GT(plot::text_width("\xe5\x8f\x8d"), 1.8);      // U+53CD
}

}  // namespace
