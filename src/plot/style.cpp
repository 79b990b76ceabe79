// The styles that tell pathways apart: the palette the colour names of a
// description are drawn in, a line pattern per pathway, texts in their
// pathway's colour.
#include <algorithm>
#include <cctype>
#include <numeric>

#include "plot.h"

namespace plot {

namespace {

// The patterns of Patterns style in the legend's order, in units of the
// font size: lengths drawn and left out in turn. Each differs from the
// others within a legend sample; after the last the broken ones begin
// again, so that no line hides one drawn before it.
const std::vector<double> PATTERNS[] = {
    {},                                    // solid
    {0.5, 0.35},                           // dashed
    {0.12, 0.24},                          // dotted
    {0.5, 0.25, 0.12, 0.25},               // dash-dot
    {1.0, 0.35},                           // long dash
    {0.5, 0.25, 0.12, 0.25, 0.12, 0.25},   // dash-dot-dot
};
// The one pattern of Colour style.
const std::vector<double> DASHED = PATTERNS[1];
// Pathways of one pattern start it this many phases apart: where their
// lines lie on each other, both show.
constexpr int PHASES = 3;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

// A pattern started (uses mod PHASES) PHASES-ths of its period in: `uses`
// pathways before took it.
LinePattern phased(const std::vector<double>& dashes, int uses) {
    LinePattern p;
    p.dashes = dashes;
    double period = std::accumulate(dashes.begin(), dashes.end(), 0.0);
    p.offset = (uses % PHASES) * period / PHASES;
    return p;
}

}  // namespace

double luma(std::string_view hex) {
    auto channel = [&](std::size_t at) { return 16 * hex_digit(hex[at]) + hex_digit(hex[at + 1]); };
    if (hex.size() != 7 || hex[0] != '#') return 0.0;
    return 0.299 * channel(1) + 0.587 * channel(3) + 0.114 * channel(5);
}

std::string drawn_colour(std::string_view colour) {
    std::string name = svg_colour(colour);  // black stays "black", as SVG draws it
    for (const PaletteColour& c : PALETTE)
        if (name == c.name) return std::string(c.hex);
    return name;
}

LinePattern line_pattern(int pathway, LineStyle style) {
    int k = std::max(pathway, 0);
    if (style == LineStyle::Colour) return phased(DASHED, k);
    int count = static_cast<int>(std::size(PATTERNS));
    if (k < count) return phased(PATTERNS[k], 0);
    return phased(PATTERNS[1 + (k - count) % (count - 1)], 1 + (k - count) / (count - 1));
}

void set_line_styles(Layout& layout, const Options& options) {
    double font = layout.font_size;
    auto scaled = [font](LinePattern p) {
        for (double& d : p.dashes) d *= font;
        p.offset *= font;
        return p;
    };
    for (Connector& c : layout.connectors) {
        LinePattern p = c.pathway < 0 ? LinePattern{} : scaled(line_pattern(c.pathway, options.style));
        c.dashes = std::move(p.dashes);
        c.dash_offset = p.offset;
    }
    for (LegendLine& l : layout.legend_lines) l.dashes = scaled(line_pattern(l.pathway, options.style)).dashes;
    if (!options.colour_texts) return;
    for (Text& t : layout.texts) {
        if ((t.role != Role::Label && t.role != Role::Energy) || t.bar < 0) continue;
        const std::vector<int>& through = layout.bars[static_cast<std::size_t>(t.bar)].pathways;
        t.colour = through.size() == 1 ? layout.pathways[static_cast<std::size_t>(through[0])].colour : "black";
    }
}

}  // namespace plot
