// Text widths against the texts as drawn: each text of a table rendered as
// a PDF by the program's own renderer, its box measured by pdftotext, and
// compared with the width the layout takes for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot/plot.h"
#include "render/render.h"

namespace {

constexpr double SIZE = 100.0;  // px, so that pdftotext's 0.001 pt is far below the differences
constexpr double PITCH = 1.5 * SIZE;
constexpr double POINTS_PER_PX = 0.75;

struct Case {
    const char* text;
    bool exact;  // one kerned run of the font: the width as drawn; else never narrower
};

const Case CASES[] = {
    {"TS2-3", true},
    {"Int-3\xc2\xb7THF", true},      // Int-3·THF
    {"\xe2\x88\x92" "12.3", true},   // −12.3
    {"kcal/mol", true},
    {"AVAVAV", true},                // kerned closer
    {"To Ty Te P. r. LT", true},
    {"A-O J-J", true},               // kerned wider: -O, -J
    {"not stoichiometrically equivalent to the base system", true},
    {"(no H)", true},
    {"R\xc3\xa9" "actif \xc3\x85", true},  // Réactif Å
    {"\xce\x94G\xe2\x80\xa1 (kcal/mol)", false},  // ΔG‡: Greek and Latin drawn as two runs
    {"\xce\xb2-Tt}8", false},        // -T not kerned after a Greek letter
    {"A\xcc\x81V", false},           // a combining mark between a kerned pair
    {"\xe5\x8f\x8d\xe5\xbf\x9c 1", false},  // 反応: characters of another font
    {"bad\xff" "byte", false},       // drawn as U+FFFD
};

// The left and right edges, in points, of the words pdftotext -bbox finds
// in a PDF, on each of `count` lines PITCH apart: the boxes of the texts.
std::vector<std::pair<double, double>> text_boxes(const std::string& pdf_path, std::size_t count) {
    std::string command = "pdftotext -bbox '" + pdf_path + "' - 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (pipe) pclose(pipe);
    std::vector<std::pair<double, double>> boxes(count, {HUGE_VAL, -HUGE_VAL});
    std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)")re");
    for (std::sregex_iterator i(out.begin(), out.end(), word), end; i != end; ++i) {
        // A text's glyphs reach from its baseline up to less than a line's pitch.
        auto line = static_cast<std::size_t>(std::stod((*i)[2]) / (PITCH * POINTS_PER_PX));
        if (line >= count) continue;
        boxes[line].first = std::min(boxes[line].first, std::stod((*i)[1]));
        boxes[line].second = std::max(boxes[line].second, std::stod((*i)[3]));
    }
    return boxes;
}

TEST(TextWidth, AsDrawnInThePdf) {
    if (!render::available()) GTEST_SKIP() << "this build writes SVG only";
    if (std::system("command -v pdftotext > /dev/null") != 0) GTEST_SKIP() << "pdftotext is not installed";
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6000\" height=\"" +
                      std::to_string(static_cast<int>(PITCH * (std::size(CASES) + 1))) + "\" font-family=\"" +
                      std::string(plot::FONT_FAMILY) + "\" font-size=\"" + std::to_string(SIZE) + "\">\n";
    for (std::size_t i = 0; i < std::size(CASES); ++i)
        svg += "<text x=\"10\" y=\"" + std::to_string(PITCH * (i + 1)) + "\">" + plot::xml_text(CASES[i].text) +
               "</text>\n";
    svg += "</svg>\n";
    auto path = std::filesystem::temp_directory_path() / ("text_width_" + std::to_string(getpid()) + ".pdf");
    std::ofstream(path, std::ios::binary) << render::from_svg(svg, render::Format::Pdf, 96);
    auto boxes = text_boxes(path.string(), std::size(CASES));
    std::filesystem::remove(path);
    for (std::size_t i = 0; i < std::size(CASES); ++i) {
        ASSERT_LT(boxes[i].first, boxes[i].second) << "pdftotext found no text " << CASES[i].text;
        double drawn = (boxes[i].second - boxes[i].first) / POINTS_PER_PX / SIZE;
        double taken = plot::text_width(CASES[i].text);
        // The PDF's glyphs are placed to about a thousandth of an em.
        EXPECT_GE(taken, drawn - 0.001) << CASES[i].text;
        if (CASES[i].exact) {
            EXPECT_LE(taken, drawn + 0.001 * std::string_view(CASES[i].text).size()) << CASES[i].text;
        }
    }
}

// Without kerning the first texts would be wider by 0.32 em and narrower by
// 0.11 em: the table holds the font's pairs, both ways.
TEST(TextWidth, KernedPairsBothWays) {
    EXPECT_NEAR(plot::text_width("AVAVAV"), (6 * 1401 - 5 * 131) / 2048.0, 1e-12);
    EXPECT_NEAR(plot::text_width("-J"), (739 + 604 + 114) / 2048.0, 1e-12);
    // Across a Greek letter's run no kerning narrows; kerning that widens
    // still counts.
    EXPECT_GT(plot::text_width("\xce\xb2-T"), plot::text_width("\xce\xb2") + plot::text_width("-T"));
    EXPECT_DOUBLE_EQ(plot::text_width(""), 0.0);
    EXPECT_DOUBLE_EQ(plot::text_width("\xff"), plot::text_width("\xef\xbf\xbd"));  // a stray byte is drawn as U+FFFD
}

}  // namespace
