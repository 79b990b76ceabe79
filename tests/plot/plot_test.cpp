// The plot: reading records back by their columns, and a picture whose
// texts never overlap each other or a bar.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>

#include "plot/plot.h"

namespace {

// The sample packs one case into each line: a comment line starting with '!', CRLF endings, a
// label holding a backslash and a quote, a mass-defect error line after the TS record, a record
// with no colour, a NaN energy and a position field filled with asterisks.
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
    std::vector<std::string> warnings;
    auto levels = plot::read_diagram(DIAGRAM, warnings);
    ASSERT_EQ(levels.size(), 5u);
    // The type keeps its trailing space, because it is cut from fixed columns rather than split on
    // whitespace.
    EXPECT_EQ(levels[0].type, "R ");
    EXPECT_EQ(levels[0].position, 1.0);
    EXPECT_EQ(levels[0].label, "CH4 + OH");
    EXPECT_EQ(levels[0].colour, "black");
    // The backslash-quote pair does not end the label and is kept as written, not unescaped.
    EXPECT_EQ(levels[1].label, "TS \\\" 1");
    // The error line that follows a record marks that record, not the next one, as unbalanced.
    EXPECT_TRUE(levels[1].unbalanced);
    EXPECT_FALSE(levels[0].unbalanced);
    EXPECT_EQ(levels[2].energy, -0.5);
    EXPECT_EQ(levels[2].colour, "");
    EXPECT_FALSE(levels[3].drawable);
    EXPECT_FALSE(levels[4].drawable);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "line 6 (X \"failed\"): energy is NaN; not drawn");
    EXPECT_EQ(warnings[1], "line 7 (X \"too wide\"): position does not fit its columns; not drawn");
}

// Unlike a NaN or an over-wide field, which only cost one record with a warning, non-numeric text
// in the position columns or a label with no closing quote makes the whole read throw ReadError.
TEST(ReadDiagram, UnreadableRecord) {
    std::vector<std::string> warnings;
    EXPECT_THROW(plot::read_diagram("X    abc       1.0  \"x\"\n", warnings), plot::ReadError);
    EXPECT_THROW(plot::read_diagram("X    1.0       1.0  \"no end\n", warnings), plot::ReadError);
}

// The five XML special characters are escaped and valid UTF-8 passes unchanged. A lone invalid
// byte, or a sequence cut off at the end of the text, becomes U+FFFD (EF BF BD), and a control
// character becomes '?'.
TEST(Xml, EscapesAndRepairsText) {
    EXPECT_EQ(plot::xml_text("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(plot::xml_text("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(plot::xml_text("bad\xe9 byte"), "bad\xEF\xBF\xBD byte");
    EXPECT_EQ(plot::xml_text("ctl\x01"), "ctl?");
    EXPECT_EQ(plot::xml_text("cut\xc3"), "cut\xEF\xBF\xBD");
}

// Names are accepted in any letter case, and hex values only with 3 or 6 digits. A name with a
// space, 4 digits, non-hex digits, an unknown name and the empty string are all rejected.
TEST(Colours, NamesAndHexValues) {
    for (const char* c : {"red", "DarkBlue", "#abc", "#A0B1C2"}) EXPECT_TRUE(plot::is_svg_colour(c)) << c;
    for (const char* c : {"dark blue", "#abcd", "#ggg", "reddish", ""}) EXPECT_FALSE(plot::is_svg_colour(c)) << c;
}

// Boxes of every text and bar of a picture, checked pairwise: texts of one
// column never overlap each other or a bar of that column.
TEST(Render, NoTextOverlapsATextOrABar) {
    // The fixed seed gives the same 60 levels on every run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> energy(-5.0, 5.0);
    std::vector<plot::Level> levels;
    for (int i = 0; i < 60; ++i) {
        plot::Level l;
        l.line = i + 1;
        l.type = "X ";
        // Positions cycle through 1 to 4, so each column gets 15 levels.
        l.position = 1 + i % 4;
        // Rounding to tenths within -5 to 5 leaves at most 101 distinct energies, so equal and
        // close levels share a column.
        l.energy = std::round(energy(gen) * 10) / 10;  // many near and equal levels
        l.energy_text = std::to_string(l.energy);
        l.label = "level " + std::to_string(i);
        levels.push_back(l);
    }
    std::vector<std::string> warnings;
    auto svg = plot::render_svg(levels, {}, warnings);
    // A box is the vertical extent at one x. A text reaches 10 above its baseline y and 3 below
    // it, and a bar reaches 2 on either side of its y.
    struct Box {
        double x, top, bottom;
        bool bar;
    };
    std::vector<Box> boxes;
    std::regex text(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)" text-anchor="middle"( fill="[a-z]+")?>)re");
    std::regex bar(R"re(<line x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="[-0-9.]+" stroke="[a-z]+" stroke-width="4"/>)re");
    for (const std::string& line : svg) {
        std::smatch m;
        // Texts that carry a font-size attribute are left out, so only middle-anchored texts
        // without one are boxed.
        if (std::regex_search(line, m, text) && line.find("font-size") == std::string::npos)
            boxes.push_back({std::stod(m[1]), std::stod(m[2]) - 10, std::stod(m[2]) + 3, false});
        else if (std::regex_search(line, m, bar))
            boxes.push_back({(std::stod(m[1]) + std::stod(m[3])) / 2, std::stod(m[2]) - 2, std::stod(m[2]) + 2, true});
    }
    // 180 is three boxes for each of the 60 levels.
    ASSERT_EQ(boxes.size(), 180u);
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            // Only boxes at the same x, that is one column, are compared. Two bars may overlap,
            // since equal energies give bars at the same height.
            if (boxes[a].x != boxes[b].x || (boxes[a].bar && boxes[b].bar)) continue;
            // Boxes that merely touch (bottom equal to top) pass.
            EXPECT_TRUE(boxes[a].bottom <= boxes[b].top || boxes[b].bottom <= boxes[a].top)
                << "overlap at x " << boxes[a].x << ": " << boxes[a].top << "-" << boxes[a].bottom << " and "
                << boxes[b].top << "-" << boxes[b].bottom;
        }
}

// The levels are rendered twice with the same options and the output must be equal. w1 also holds
// the reading warnings, so only the pictures are compared.
TEST(Render, SameInputSameBytes) {
    std::vector<std::string> w1, w2;
    auto levels = plot::read_diagram(DIAGRAM, w1);
    EXPECT_EQ(plot::render_svg(levels, {"kJ/mol", "T"}, w1), plot::render_svg(levels, {"kJ/mol", "T"}, w2));
}

}  // namespace
