// The styles that tell pathways apart: the palette apart in grey and for
// red-green colour-blind readers, a line pattern per pathway in the
// legend's order (one for all with --style colour), on the layout's data
// and in the SVG, and texts in their pathway's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "plot/plot.h"

namespace {

using plot::Layout;
using plot::LineStyle;

// ----------------------------------------------------------------- palette

// The palette's colours with black, which every diagram draws in too.
std::vector<plot::PaletteColour> inks() {
    std::vector<plot::PaletteColour> all{{"black", "#000000"}};
    for (const plot::PaletteColour& c : plot::PALETTE) all.push_back(c);
    return all;
}

TEST(Palette, LumaOfHexColours) {
    const std::pair<const char*, double> cases[] = {
        {"#000000", 0.0}, {"#ffffff", 255.0}, {"#FFFFFF", 255.0},
        {"#ff0000", 76.245}, {"#008000", 75.136},  // SVG red and green: one grey
        {"#0000ff", 29.07}, {"#d55e00", 118.865},
    };
    for (const auto& [hex, expected] : cases) EXPECT_NEAR(plot::luma(hex), expected, 1e-9) << hex;
}

// In grey print every two colours of the palette (and black) stay at least
// PALETTE_LUMA_GAP (28 of 255) apart, and each is dark enough for a thin
// line on white (luma below 200).
TEST(Palette, GreysStayApart) {
    EXPECT_GE(plot::PALETTE_LUMA_GAP, 28.0);
    std::vector<plot::PaletteColour> all = inks();
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_LT(plot::luma(all[i].hex), 200.0) << all[i].name;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(std::fabs(plot::luma(all[i].hex) - plot::luma(all[j].hex)), plot::PALETTE_LUMA_GAP)
                << all[i].name << " and " << all[j].name;
    }
}

// sRGB to CIE L*a*b* (D65) of a colour given in linear RGB.
std::array<double, 3> lab(const std::array<double, 3>& rgb) {
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The colour a reader without one kind of cones sees: a matrix on linear RGB.
std::array<double, 3> seen(const std::array<std::array<double, 3>, 3>& m, std::string_view hex) {
    std::array<double, 3> linear{}, out{};
    for (int k = 0; k < 3; ++k) {
        double v = std::stoi(std::string(hex.substr(1 + 2 * k, 2)), nullptr, 16) / 255.0;
        linear[k] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2], 0.0, 1.0);
    return out;
}

// Seen without red cones (protanopia) or without green cones
// (deuteranopia), simulated as Machado, Oliveira and Fernandes (2009) do at
// full severity, every two colours of the palette (and black) differ by at
// least 20 CIELAB units (about ten times what a reader notices), while a
// red and a green such a reader confuses differ by less than 10.
TEST(Palette, ColoursStayApartForRedGreenColourBlindReaders) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    struct Reader {
        const char* name;
        Matrix m;
        const char *red, *green;  // a pair this reader confuses
    };
    const Reader readers[] = {
        {"protanopia",
         {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
         "#d2691e", "#6b8e23"},
        {"deuteranopia",
         {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
         "#d62728", "#2ca02c"},
    };
    auto distance = [](const Matrix& m, std::string_view a, std::string_view b) {
        std::array<double, 3> x = lab(seen(m, a)), y = lab(seen(m, b));
        return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
    };
    std::vector<plot::PaletteColour> all = inks();
    for (const auto& [reader, m, red, green] : readers) {
        EXPECT_LT(distance(m, red, green), 10.0) << reader;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_GE(distance(m, all[i].hex, all[j].hex), 20.0) << reader << ": " << all[i].name << " and "
                                                                     << all[j].name;
    }
}

// Palette names in any case are drawn in the palette's colours; other
// names as SVG defines them, #rgb and #rrggbb as given.
TEST(Palette, DrawnColours) {
    const std::pair<const char*, const char*> cases[] = {
        {"red", "#d55e00"},   {"Red", "#d55e00"},   {"GREEN", "#007f5c"}, {"blue", "#003f8c"},
        {"orange", "#f7b500"}, {"purple", "#cc79a7"}, {"black", "black"},   {"Black", "black"},
        {"darkred", "darkred"}, {"Gray", "gray"},     {"#FF0000", "#FF0000"}, {"#12ab34", "#12ab34"},
        {"#f00", "#f00"},
    };
    for (const auto& [given, drawn] : cases) EXPECT_EQ(plot::drawn_colour(given), drawn) << given;
}

// --------------------------------------------------------------- patterns

// Four named pathways from one reactant, in four colours; the fourth's
// colour given as #rrggbb.
const char* const FOUR =
    "! via TS1\r\n"
    "R    1.0       0.0  \"R\"     black\r\n"
    "TS   2.0      20.0  \"TS1\"     red\r\n"
    "P    3.0     -10.0  \"P1\"     red\r\n"
    "! via TS2\r\n"
    "R    1.0       0.0  \"R\"     black\r\n"
    "TS   2.0      28.0  \"TS2\"     blue\r\n"
    "P    3.0      -4.0  \"P2\"     blue\r\n"
    "! via TS3\r\n"
    "R    1.0       0.0  \"R\"     black\r\n"
    "TS   2.0      12.0  \"TS3\"     green\r\n"
    "P    3.0       5.0  \"P3\"     green\r\n"
    "! via TS4\r\n"
    "R    1.0       0.0  \"R\"     black\r\n"
    "TS   2.0      35.0  \"TS4\"     #12AB34\r\n"
    "P    3.0     -15.0  \"P4\"     #12AB34\r\n";

// The first `n` pathways of FOUR.
std::string first_pathways(int n) {
    std::string text = FOUR;
    std::size_t at = 0;
    for (int k = 0; k < n && at != std::string::npos; ++k) at = text.find("! via", at + 1);
    return at == std::string::npos ? text : text.substr(0, at);
}

Layout layout_of(const std::string& text, LineStyle style) {
    plot::Diagram d = plot::read_diagram(text);
    plot::Options o;
    o.style = style;
    return plot::layout(d.records, o);
}

std::vector<double> scaled(std::vector<double> dashes, double font) {
    for (double& d : dashes) d *= font;
    return dashes;
}

// Each pathway's connectors and legend sample take one pattern: with
// patterns, solid, dashed, dotted, dash-dot in the legend's order, all
// different; with colour, one dashed pattern for all, its pathways' dashes
// starting apart.
TEST(LinePatterns, OnePerPathwayInTheLegendsOrder) {
    for (int n : {2, 4})
        for (LineStyle style : {LineStyle::Patterns, LineStyle::Colour}) {
            Layout l = layout_of(first_pathways(n), style);
            std::string name = std::to_string(n) + (style == LineStyle::Patterns ? " patterns" : " colour");
            ASSERT_EQ(l.legend_lines.size(), static_cast<std::size_t>(n)) << name;
            std::set<std::vector<double>> patterns;
            std::set<double> offsets;
            for (std::size_t k = 0; k < l.legend_lines.size(); ++k) {
                const plot::LegendLine& s = l.legend_lines[k];
                EXPECT_EQ(s.pathway, static_cast<int>(k)) << name;
                EXPECT_EQ(s.dashes, scaled(plot::line_pattern(s.pathway, style).dashes, l.font_size)) << name;
                patterns.insert(s.dashes);
                int connectors = 0;
                for (const plot::Connector& c : l.connectors) {
                    if (c.pathway != s.pathway) continue;
                    ++connectors;
                    EXPECT_EQ(c.dashes, s.dashes) << name << " pathway " << k;
                    EXPECT_EQ(c.colour, s.colour) << name << " pathway " << k;
                    offsets.insert(c.dash_offset);
                }
                EXPECT_EQ(connectors, 2) << name << " pathway " << k;
            }
            if (style == LineStyle::Patterns) {
                EXPECT_EQ(patterns.size(), static_cast<std::size_t>(n)) << name;
                EXPECT_TRUE(l.legend_lines[0].dashes.empty()) << name;  // solid
                EXPECT_EQ(l.legend_lines[1].dashes, scaled({0.5, 0.35}, l.font_size)) << name;
            } else {
                EXPECT_EQ(patterns.size(), 1u) << name;
                EXPECT_FALSE(l.legend_lines[0].dashes.empty()) << name;
                EXPECT_EQ(offsets.size(), static_cast<std::size_t>(std::min(n, 3))) << name;
            }
        }
}

// Past the six patterns the five broken ones begin again, their dashes
// started elsewhere: only the first pathway is solid.
TEST(LinePatterns, SixThenTheBrokenOnesAgainShifted) {
    std::set<std::vector<double>> six;
    for (int k = 0; k < 6; ++k) six.insert(plot::line_pattern(k, LineStyle::Patterns).dashes);
    EXPECT_EQ(six.size(), 6u);
    for (int k : {6, 11}) {
        plot::LinePattern first = plot::line_pattern(k - 5, LineStyle::Patterns);
        plot::LinePattern again = plot::line_pattern(k, LineStyle::Patterns);
        EXPECT_EQ(again.dashes, first.dashes) << k;
        EXPECT_NE(again.offset, first.offset) << k;
    }
    for (int k = 1; k < 40; ++k) EXPECT_FALSE(plot::line_pattern(k, LineStyle::Patterns).dashes.empty()) << k;
}

// True where a line of the pattern is drawn, `s` along it.
bool drawn_at(const plot::LinePattern& p, double s) {
    double period = 0;
    for (double d : p.dashes) period += d;
    if (period == 0) return true;
    double at = std::fmod(s + p.offset, period);
    for (std::size_t i = 0; i < p.dashes.size(); at -= p.dashes[i++])
        if (at < p.dashes[i]) return i % 2 == 0;
    return true;
}

// Lines are drawn in the legend's order: where two pathways' lines lie on
// each other (levels of one energy), the later one leaves some of what the
// earlier one draws visible over a connector's least length (1.5 font
// sizes), at least a fifth of it over 6 font sizes, for every two of the
// first twelve pathways.
TEST(LinePatterns, AnEarlierLineShowsUnderALaterOne) {
    const std::pair<double, int> lengths[] = {{1.5, 25}, {6.0, 5}};  // and the share's denominator
    for (LineStyle style : {LineStyle::Patterns, LineStyle::Colour})
        for (const auto& [length, part] : lengths)
            for (int under = 0; under < 12; ++under)
                for (int over = under + 1; over < 12; ++over) {
                    plot::LinePattern a = plot::line_pattern(under, style), b = plot::line_pattern(over, style);
                    if (a.dashes == b.dashes && a.offset == b.offset) continue;  // solid twice: one colour over the other
                    int drawn = 0, visible = 0, steps = 3000;
                    for (int i = 0; i < steps; ++i) {
                        double s = length * (i + 0.5) / steps;
                        drawn += drawn_at(a, s);
                        visible += drawn_at(a, s) && !drawn_at(b, s);
                    }
                    EXPECT_GE(visible, drawn / part) << under << " under " << over << " over " << length;
                }
}

// The attributes of the SVG's connectors and legend lines.
struct Drawn {
    std::string stroke, dasharray;
    bool operator==(const Drawn& o) const = default;
};

std::string attribute(const std::string& line, const std::string& name) {
    std::size_t at = line.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    at += name.size() + 3;
    return line.substr(at, line.find('"', at) - at);
}

// The SVG draws what the layout says: the legend's samples in their
// pathways' colours and patterns (the first solid, without a dash array),
// every connector like its pathway's sample, a #rrggbb colour as given.
TEST(LinePatterns, InTheSvg) {
    for (LineStyle style : {LineStyle::Patterns, LineStyle::Colour}) {
        std::vector<Drawn> legend, connectors;
        for (const std::string& line : plot::write_svg(layout_of(FOUR, style))) {
            Drawn d{attribute(line, "stroke"), attribute(line, "stroke-dasharray")};
            if (line.rfind("<line class=\"legend\"", 0) == 0) legend.push_back(d);
            if (line.rfind("<path class=\"connector\"", 0) == 0) connectors.push_back(d);
        }
        ASSERT_EQ(legend.size(), 4u);
        EXPECT_EQ(connectors.size(), 8u);
        const char* colours[] = {"#d55e00", "#003f8c", "#007f5c", "#12AB34"};
        std::set<std::string> arrays;
        for (std::size_t k = 0; k < legend.size(); ++k) {
            EXPECT_EQ(legend[k].stroke, colours[k]);
            arrays.insert(legend[k].dasharray);
        }
        if (style == LineStyle::Patterns) {
            EXPECT_EQ(legend[0].dasharray, "");
            EXPECT_EQ(legend[1].dasharray, "5.0,3.5");
            EXPECT_EQ(arrays.size(), 4u);
        } else {
            EXPECT_EQ(arrays, std::set<std::string>{"5.0,3.5"});
        }
        for (const Drawn& c : connectors) EXPECT_NE(std::find(legend.begin(), legend.end(), c), legend.end()) << c.stroke;
    }
}

// ------------------------------------------------------------------ texts

// Two pathways through a shared reactant and product; the intermediate of
// the first is black in the file but lies on that pathway alone.
const char* const SHARED =
    "! via TS1\r\n"
    "R    1.0       0.0  \"R\"     black\r\n"
    "TS   2.0      20.0  \"TS1\"     red\r\n"
    "I    3.0       5.0  \"Int1\"     black\r\n"
    "P    4.0     -10.0  \"P\"     black\r\n"
    "! via TS2\r\n"
    "R    1.0       0.0  \"R\"     black\r\n"
    "TS   2.0      30.0  \"TS2\"     blue\r\n"
    "I    3.0      12.0  \"Int2\"     blue\r\n"
    "P    4.0     -10.0  \"P\"     black\r\n";

// With --colour-texts a level's label and energy take its pathway's colour,
// those of a level shared by both pathways black; without it the label
// takes the level's own colour and the energy is black.
TEST(ColourTexts, ALevelsTextsInItsPathwaysColour) {
    struct Case {
        const char* label;
        std::string with, label_without;  // the energy without: black (no colour)
    };
    const Case cases[] = {
        {"R", "black", "black"},     {"TS1", "#d55e00", "#d55e00"}, {"Int1", "#d55e00", "black"},
        {"P", "black", "black"},     {"TS2", "#003f8c", "#003f8c"}, {"Int2", "#003f8c", "#003f8c"},
    };
    plot::Diagram d = plot::read_diagram(SHARED);
    for (bool colour_texts : {false, true}) {
        plot::Options o;
        o.colour_texts = colour_texts;
        Layout l = plot::layout(d.records, o);
        for (const Case& c : cases) {
            int bar = -1;
            for (const plot::Text& t : l.texts)
                if (t.role == plot::Role::Label && t.text == c.label) bar = t.bar;
            ASSERT_GE(bar, 0) << c.label;
            int seen = 0;
            for (const plot::Text& t : l.texts) {
                if (t.bar != bar) continue;
                ++seen;
                std::string expected = colour_texts ? c.with : t.role == plot::Role::Label ? c.label_without : "";
                EXPECT_EQ(t.colour, expected) << c.label << (colour_texts ? " with" : " without")
                                              << (t.role == plot::Role::Label ? " label" : " energy");
            }
            EXPECT_EQ(seen, 2) << c.label;
        }
    }
}

}  // namespace
