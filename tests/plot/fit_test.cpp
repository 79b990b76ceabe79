// Fitting the page: labels wrapped at their break points, and profiles of
// journal figures drawn within their page width at their least text size,
// checked on the layout's data and, where the rendering libraries are
// present, on the texts' real boxes in the rendered PDF.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "plot/plot.h"
#include "render/render.h"

namespace {

using plot::Box;
using plot::Layout;
using plot::Record;

// ------------------------------------------------------------- wrapping

struct WrapCase {
    const char* label;
    int lines;
    std::vector<std::string> wrapped;
};

TEST(WrapLabel, AtBlanksAndAfterHyphensDotsAndParentheses) {
    const WrapCase cases[] = {
        {"Int-3\xc2\xb7THF", 1, {"Int-3\xc2\xb7THF"}},
        {"Int-3\xc2\xb7THF", 2, {"Int-3\xc2\xb7", "THF"}},  // after the middle dot, kept on the first line
        {"TS(Int3-Int4)", 2, {"TS(Int3-", "Int4)"}},         // after the hyphen
        {"TS(Int3-Int4)", 3, {"TS(Int3-", "Int4)"}},         // a third line makes no line narrower
        {"(E)-isomer", 2, {"(E)-", "isomer"}},
        {"(E)isomer", 2, {"(E)", "isomer"}},                  // after the parenthesis
        {"Reactant complex", 2, {"Reactant", "complex"}},    // the blank dropped
        {"CH3OH (H atom forgotten)", 2, {"CH3OH (H", "atom forgotten)"}},
        {"CH3OH (H atom forgotten)", 3, {"CH3OH", "(H atom", "forgotten)"}},
        {"a  -  b", 2, {"a  -", "b"}},                        // blanks around a cut dropped
        {"TS2-3", 3, {"TS2-", "3"}},
        {"-", 3, {"-"}},                                      // no cut leaves an empty line
        {"x- ", 2, {"x- "}},
        {"", 3, {""}},
        {"WWWWWWWW", 3, {"WWWWWWWW"}},                        // nowhere to cut
    };
    for (const WrapCase& c : cases) EXPECT_EQ(plot::wrap_label(c.label, c.lines), c.wrapped) << c.label << " " << c.lines;
}

// ------------------------------------------------------------ the targets

// A profile of one pathway: a label and an energy per position.
struct Target {
    const char* name;
    std::vector<std::pair<const char*, double>> levels;
    double width;      // the picture's width asked for (px)
    double least_pt;   // every text at least this size
};

// 6.5 pt and 6 pt in px.
constexpr double PT = 96.0 / 72.0;

const Target TARGETS[] = {
    {"one column: 8 positions, labels up to 6 characters",
     {{"Cat", 0.0}, {"Int-1", -12.3}, {"TS1-2", 15.8}, {"Int-2", -4.6}, {"TS2-3", 21.4}, {"Int-3", -18.9},
      {"TS3-P", 9.7}, {"Cat+P", -25.1}},
     plot::PAGE_WIDTHS[0], 6.5},
    {"one column: a steep cycle",
     {{"Cat", 0.0}, {"Int-1", -32.4}, {"TS1-2", 28.7}, {"Int-2", -27.9}, {"TS2-3", 35.0}, {"Int-3", -40.2},
      {"TS3-4", 12.3}, {"Int-4", -45.6}},
     plot::PAGE_WIDTHS[0], 6.5},
    {"two columns: 12 positions, labels up to 16 characters",
     {{"Cat\xc2\xb7THF", 0.0}, {"Int-1\xc2\xb7THF", -8.4}, {"TS(Int1-Int2)", 14.2}, {"Int-2\xc2\xb7(THF)2", -3.1},
      {"TS(Int2-Int3)", 18.9}, {"Int-3\xc2\xb7THF", -15.6}, {"TS(Int3-Int4)", 6.7}, {"Int-4\xc2\xb7Li(OMe)", -21.3},
      {"TS(Int4-Int5)", -2.8}, {"Int-5 (agostic)", -19.4}, {"TS(Int5-CatP)", 4.5}, {"Cat\xc2\xb7THF + P", -23.5}},
     plot::PAGE_WIDTHS[1], 6.0},
    {"two columns: energies of four digits",
     {{"Cat\xc2\xb7THF", 0.0}, {"Int-1\xc2\xb7THF", -108.4}, {"TS(Int1-Int2)", 114.2}, {"Int-2\xc2\xb7(THF)2", -103.1},
      {"TS(Int2-Int3)", 118.9}, {"Int-3\xc2\xb7THF", -115.6}, {"TS(Int3-Int4)", 106.7},
      {"Int-4\xc2\xb7Li(OMe)", -121.3}, {"TS(Int4-Int5)", 102.8}, {"Int-5 (agostic)", -119.4},
      {"TS(Int5-CatP)", 104.5}, {"Cat\xc2\xb7THF + P", -123.5}},
     plot::PAGE_WIDTHS[1], 6.0},
};

std::vector<Record> records_of(const Target& t) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < t.levels.size(); ++i) {
        Record r;
        r.line = static_cast<int>(i) + 1;
        r.type = i % 2 ? "TS" : "I ";
        r.position = static_cast<double>(i) + 1;
        r.energy = t.levels[i].second;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", r.energy);
        r.energy_text = text;
        r.label = t.levels[i].first;
        r.colour = "blue";
        records.push_back(r);
    }
    return records;
}

Layout layout_of(const Target& t) {
    plot::Options o;
    o.unit = "kcal/mol";
    o.quantity = "\xce\x94G";  // ΔG
    o.width = t.width;
    return plot::layout(records_of(t), o);
}

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The first fault of a target's layout: a text smaller than its least size,
// a picture wider than asked or with a warning, two texts on each other, a
// text on a bar, a line through a text.
std::string fault(const Target& target, const Layout& l) {
    if (!l.warnings.empty()) return "warning: " + l.warnings[0];
    if (l.width > target.width + 1e-9) return "wider than asked: " + std::to_string(l.width);
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        const plot::Text& t = l.texts[i];
        if (t.size < target.least_pt * PT - 1e-9) return "text smaller than asked: " + t.text;
        for (std::size_t j = i + 1; j < l.texts.size(); ++j)
            if (overlap(t.box, l.texts[j].box)) return "texts on each other: " + t.text + " / " + l.texts[j].text;
        for (const plot::Bar& b : l.bars)
            if (overlap(t.box, b.box())) return "text on a bar: " + t.text;
        for (const plot::Connector& c : l.connectors)
            for (std::size_t k = 1; k < c.points.size(); ++k)
                if (plot::crosses(c.points[k - 1], c.points[k], t.box)) return "a line through " + t.text;
    }
    return "";
}

TEST(FitThePage, TargetsOnTheLayout) {
    for (const Target& t : TARGETS) {
        Layout l = layout_of(t);
        EXPECT_EQ(fault(t, l), "") << t.name;
        EXPECT_EQ(l.bars.size(), t.levels.size()) << t.name;
    }
}

// Without room to overhang, wrap or shrink into, the picture widens to the
// next page width before it grows past it.
TEST(FitThePage, WidensToTheNextPageWidthFirst) {
    Target wide = TARGETS[2];
    wide.width = plot::PAGE_WIDTHS[0];
    Layout l = layout_of(wide);
    EXPECT_EQ(l.width, plot::PAGE_WIDTHS[1]);
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0],
              "the texts do not fit a picture 321 px (85 mm) wide; drawn 673 px (178 mm) wide instead, the next page "
              "width (+110%)");
    // Past the widest page the picture grows as far as the texts need at the floor.
    Target wider = TARGETS[2];
    for (int i = 0; i < 12; ++i) wider.levels.push_back({"Int-7\xc2\xb7(THF)2", -10.0 - i});
    l = layout_of(wider);
    EXPECT_GT(l.width, plot::PAGE_WIDTHS[1]);
    EXPECT_EQ(l.font_size, plot::FLOOR_FONT);
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_NE(l.warnings[0].find("wide; drawn that wide instead of 673 px (178 mm)"), std::string::npos) << l.warnings[0];
    for (const plot::Text& t : l.texts) EXPECT_GE(t.size, plot::FLOOR_FONT) << t.text;
}

// ------------------------------------------------------------- the PDF

// The words pdftotext finds in a PDF: their boxes in px and their sizes.
struct Word {
    std::string text;
    Box box;
    double size = 0.0;
};

// DejaVu Sans reaches 0.928 em above the baseline and 0.236 below it, the
// height of the boxes pdftotext gives; its glyphs' ink reaches 0.76 above.
constexpr double FONT_ASCENT = 0.928, FONT_DESCENT = 0.236, INK_ASCENT = 0.76;

std::vector<Word> pdf_words(const std::string& pdf_path) {
    std::string command = "pdftotext -bbox-layout '" + pdf_path + "' - 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (pipe) pclose(pipe);
    std::vector<Word> words;
    std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    constexpr double PX_PER_PT = 96.0 / 72.0;
    for (std::sregex_iterator i(out.begin(), out.end(), word), end; i != end; ++i) {
        Word w;
        w.text = (*i)[5];
        double left = std::stod((*i)[1]) * PX_PER_PT, top = std::stod((*i)[2]) * PX_PER_PT;
        double right = std::stod((*i)[3]) * PX_PER_PT, bottom = std::stod((*i)[4]) * PX_PER_PT;
        bool turned = bottom - top > 2.5 * (right - left);  // the axis title, drawn upwards
        w.size = (turned ? right - left : bottom - top) / (FONT_ASCENT + FONT_DESCENT);
        // The ink of its glyphs, across the line for a turned word.
        double baseline = turned ? left + FONT_DESCENT * w.size : bottom - FONT_DESCENT * w.size;
        w.box = turned ? Box{baseline - FONT_DESCENT * w.size, top, baseline + INK_ASCENT * w.size, bottom}
                       : Box{left, baseline - INK_ASCENT * w.size, right, baseline + FONT_DESCENT * w.size};
        words.push_back(w);
    }
    return words;
}

TEST(FitThePage, TargetsOnTheRenderedPdf) {
    if (!render::available()) GTEST_SKIP() << "this build writes SVG only";
    if (std::system("command -v pdftotext > /dev/null") != 0) GTEST_SKIP() << "pdftotext is not installed";
    for (const Target& t : TARGETS) {
        Layout l = layout_of(t);
        std::string svg;
        for (const std::string& line : plot::write_svg(l)) svg += line + "\n";
        auto path = std::filesystem::temp_directory_path() / ("fit_" + std::to_string(getpid()) + ".pdf");
        std::ofstream(path, std::ios::binary) << render::from_svg(svg, render::Format::Pdf, 96);
        std::vector<Word> words = pdf_words(path.string());
        std::filesystem::remove(path);
        std::size_t expected = 0;  // words of the texts
        for (const plot::Text& text : l.texts)
            for (std::size_t i = 0; i != std::string::npos; i = text.text.find(' ', i + 1)) ++expected;
        EXPECT_EQ(words.size(), expected) << t.name;
        double smallest = HUGE_VAL;
        for (std::size_t i = 0; i < words.size(); ++i) {
            smallest = std::min(smallest, words[i].size);
            EXPECT_LE(words[i].box.right, l.width + 1e-6) << t.name << ": " << words[i].text;
            for (std::size_t j = i + 1; j < words.size(); ++j)
                EXPECT_FALSE(overlap(words[i].box, words[j].box)) << t.name << ": " << words[i].text << " / " << words[j].text;
            for (const plot::Bar& b : l.bars)
                EXPECT_FALSE(overlap(words[i].box, b.box())) << t.name << ": " << words[i].text << " on a bar";
        }
        // pdftotext gives the boxes to a thousandth of a point; the font's
        // height, from which the size is found, is rounded in the PDF.
        EXPECT_GE(smallest, t.least_pt * PT * 0.995) << t.name;
        std::printf("%s: smallest text %.2f pt, picture %.0f mm wide\n", t.name, smallest / PT, l.width / plot::PX_PER_MM);
    }
}

}  // namespace
