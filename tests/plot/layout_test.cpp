// The layout, tested on its data: levels drawn once, the scale and its
// outliers, the label convention, side-by-side levels, compressed gaps,
// sizes; and properties over thousands of random diagrams.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "plot/plot.h"
#include "support/svg_check.h"

namespace {

using plot::Box;
using plot::Layout;
using plot::Record;

// The shipped example's diagram: two pathways from one reactant, and an
// unbalanced product far above everything else.
const char* const EXAMPLE =
    "! Methane + hydroxyl radical\r\n"
    "R    1.0       0.0  \"CH4 + OH\"     black\r\n"
    "I    2.0      -1.7  \"Reactant complex\"     blue\r\n"
    "TS   3.0       5.5  \"TS1\"     red\r\n"
    "I    4.0     -12.5  \"Product complex\"     blue\r\n"
    "P    5.0      -6.9  \"CH3 + H2O\"     green\r\n"
    "R    1.0       0.0  \"CH4 + OH\"     black\r\n"
    "TS   3.0      39.0  \"TS2\"     orange\r\n"
    "P    5.0      10.0  \"CH3OH + H\"     purple\r\n"
    "P    5.0     325.1  \"CH3OH (H atom forgotten)\"     gray\r\n"
    " *** ERROR! Mass defect for this system is too large: system is not stoichiometrically equivalent to "
    "the base system!       1.008000\r\n";

Record level(double position, double energy, std::string label, int line = 1) {
    Record r;
    r.line = line;
    r.type = "X ";
    r.position = position;
    r.energy = energy;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", energy);
    r.energy_text = text;
    r.label = std::move(label);
    return r;
}

// ---------------------------------------------------------------- geometry

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

double distance(const Box& a, const Box& b) {
    double dx = std::max({0.0, a.left - b.right, b.left - a.right});
    double dy = std::max({0.0, a.top - b.bottom, b.top - a.bottom});
    return std::hypot(dx, dy);
}

// True when the segment passes through the inside of the box
// (Liang-Barsky clipping against the box shrunk by a hair).
bool crosses(plot::Point p, plot::Point q, Box b) {
    const double e = 1e-9;
    double t0 = 0, t1 = 1, dx = q.x - p.x, dy = q.y - p.y;
    const double ps[] = {-dx, dx, -dy, dy};
    const double qs[] = {p.x - (b.left + e), (b.right - e) - p.x, p.y - (b.top + e), (b.bottom - e) - p.y};
    for (int i = 0; i < 4; ++i) {
        if (ps[i] == 0) {
            if (qs[i] <= 0) return false;
            continue;
        }
        double t = qs[i] / ps[i];
        if (ps[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    return t0 < t1;
}

bool finite(const Box& b) {
    return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

// Every property the layout promises, checked on its data; returns the
// first failure or "".
std::string check_properties(const Layout& l, std::span<const Record> records, const plot::Options& o) {
    if (!std::isfinite(l.width) || !std::isfinite(l.height)) return "size not finite";
    Box picture{0, 0, l.width, l.height};
    for (const plot::Text& t : l.texts) {
        if (!finite(t.box)) return "text box not finite: " + t.text;
        if (t.box.left < -1e-9 || t.box.top < -1e-9 || t.box.right > l.width + 1e-9 || t.box.bottom > l.height + 1e-9)
            return "text outside the picture: " + t.text;
    }
    for (const plot::Bar& b : l.bars)
        if (!finite(b.box()) || !overlap(b.box(), picture)) return "bar not finite or outside";
    // No two texts overlap; no text overlaps a bar or a connector.
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        const plot::Text& t = l.texts[i];
        for (std::size_t j = i + 1; j < l.texts.size(); ++j)
            if (overlap(t.box, l.texts[j].box)) return "texts overlap: " + t.text + " / " + l.texts[j].text;
        for (const plot::Bar& b : l.bars)
            if (overlap(t.box, b.box())) return "text overlaps a bar: " + t.text;
        for (const plot::Connector& c : l.connectors)
            for (std::size_t k = 1; k < c.points.size(); ++k) {
                if (!std::isfinite(c.points[k].x) || !std::isfinite(c.points[k].y)) return "connector not finite";
                if (crosses(c.points[k - 1], c.points[k], t.box)) return "connector crosses text " + t.text;
            }
    }
    // No connector crosses a bar.
    for (const plot::Connector& c : l.connectors)
        for (std::size_t k = 1; k < c.points.size(); ++k)
            for (const plot::Bar& b : l.bars)
                if (crosses(c.points[k - 1], c.points[k], b.box())) return "connector crosses a bar";
    // Every label and energy is nearer to its own bar than to any other,
    // on the side the convention says.
    for (const plot::Text& t : l.texts) {
        if (t.bar < 0) continue;
        const plot::Bar& own = l.bars[static_cast<std::size_t>(t.bar)];
        double d = distance(t.box, own.box());
        for (std::size_t b = 0; b < l.bars.size(); ++b)
            if (static_cast<int>(b) != t.bar && distance(t.box, l.bars[b].box()) <= d)
                return "text nearer to another bar: " + t.text;
        bool above = (t.role == plot::Role::Label) != o.labels_below;
        if (above ? t.box.bottom > own.y : t.box.top < own.y) return "text on the wrong side: " + t.text;
    }
    // Each level once; on-scale levels and ticks on one linear scale.
    std::map<int, const Record*> by_line;
    std::set<std::tuple<double, std::string, std::string>> levels;
    for (const Record& r : records)
        if (r.drawable) {
            by_line[r.line] = &r;
            levels.insert({r.position, r.energy_text, r.label});
        }
    if (l.bars.size() != levels.size()) return "levels drawn " + std::to_string(l.bars.size()) + " times";
    std::vector<std::pair<double, double>> scale;  // value, y
    std::size_t tick = 0;
    for (const plot::Tick& t : l.ticks) {
        if (std::stod(t.text) != t.value) return "tick label " + t.text + " is not its value";
        scale.push_back({t.value, t.y});
    }
    for (const plot::Text& t : l.texts)
        if (t.role == plot::Role::Tick) {
            if (tick >= l.ticks.size() || t.text != l.ticks[tick].text) return "tick texts differ from ticks";
            if (std::fabs((t.box.top + t.box.bottom) / 2 - l.ticks[tick++].y) > l.font_size / 2)
                return "tick text " + t.text + " away from its tick";
        }
    for (const plot::Bar& b : l.bars)
        if (b.edge == 0) scale.push_back({by_line[b.line]->energy, b.y});
    if (l.ticks.size() >= 2) {
        double v0 = scale[0].first, y0 = scale[0].second, v1 = scale[1].first, y1 = scale[1].second;
        for (auto [v, y] : scale)
            if (std::fabs(y0 + (v - v0) * (y1 - y0) / (v1 - v0) - y) > 1e-6 * (1 + l.height))
                return "value " + std::to_string(v) + " off the scale of the ticks";
    }
    return "";
}

Layout layout_of(const char* text, const plot::Options& o = {}) {
    plot::Diagram d = plot::read_diagram(text);
    return plot::layout(d.records, o);
}

const plot::Bar& bar_of(const Layout& l, int line) {
    for (const plot::Bar& b : l.bars)
        if (b.line == line) return b;
    throw std::runtime_error("no bar for line " + std::to_string(line));
}

const plot::Text& text_of(const Layout& l, const std::string& text) {
    for (const plot::Text& t : l.texts)
        if (t.text == text) return t;
    throw std::runtime_error("no text " + text);
}

// ------------------------------------------------------------ the example

TEST(Layout, SharedLevelDrawnOnceAndLinkedByEveryPathway) {
    Layout l = layout_of(EXAMPLE);
    EXPECT_EQ(l.bars.size(), 8u);
    int reactant = -1;
    for (std::size_t i = 0; i < l.bars.size(); ++i)
        if (l.bars[i].line == 2) reactant = static_cast<int>(i);
    ASSERT_GE(reactant, 0);
    int from_reactant = 0;
    for (const plot::Connector& c : l.connectors) from_reactant += c.from == reactant;
    EXPECT_EQ(from_reactant, 2);
    EXPECT_EQ(l.connectors.size(), 6u);  // the third product starts a pathway of its own
    EXPECT_EQ(check_properties(l, plot::read_diagram(EXAMPLE).records, {}), "");
}

TEST(Layout, OutlierAtTheTopEdgeWithItsTrueEnergy) {
    Layout l = layout_of(EXAMPLE);
    const plot::Bar& outlier = bar_of(l, 10);
    EXPECT_EQ(outlier.edge, 1);
    EXPECT_TRUE(outlier.unbalanced);
    for (const plot::Bar& b : l.bars)
        if (b.line != 10) {
            EXPECT_EQ(b.edge, 0);
            EXPECT_GT(b.y, outlier.y);
        }
    EXPECT_EQ(text_of(l, "325.1").bar, static_cast<int>(&outlier - l.bars.data()));
    EXPECT_LT(l.ticks.back().value, 100.0);
    EXPECT_FALSE(l.breaks.empty());
    // The rest of the profile spans most of the height: from -12.5 to 39.0.
    EXPECT_GT(bar_of(l, 5).y - bar_of(l, 8).y, 0.45 * l.height);
}

TEST(Layout, EveryLabelAboveItsOwnBarOrBelowWhenAsked) {
    for (bool below : {false, true}) {
        plot::Options o;
        o.labels_below = below;
        Layout l = layout_of(EXAMPLE, o);
        for (const plot::Text& t : l.texts) {
            if (t.role != plot::Role::Label && t.role != plot::Role::Energy) continue;
            double y = l.bars[static_cast<std::size_t>(t.bar)].y;
            EXPECT_EQ(t.box.bottom < y, (t.role == plot::Role::Label) != below) << t.text;
        }
        EXPECT_EQ(check_properties(l, plot::read_diagram(EXAMPLE).records, o), "");
    }
}

TEST(Layout, ChosenRangeDrawsLevelsOutsideItAtTheEdges) {
    plot::Options o;
    o.ymin = -5;
    o.ymax = 20;
    Layout l = layout_of(EXAMPLE, o);
    const std::pair<int, int> edges[] = {{2, 0}, {3, 0}, {4, 0}, {5, -1}, {6, -1}, {8, 1}, {9, 0}, {10, 1}};
    for (auto [line, edge] : edges) EXPECT_EQ(bar_of(l, line).edge, edge) << line;
    EXPECT_EQ(bar_of(l, 8).y, bar_of(l, 10).y);
    EXPECT_GE(l.ticks.front().value, -5);
    EXPECT_LE(l.ticks.back().value, 20);
    EXPECT_EQ(l.breaks.size(), 4u);  // above and below
    EXPECT_EQ(check_properties(l, plot::read_diagram(EXAMPLE).records, o), "");
}

// --------------------------------------------------------- columns, sizes

TEST(Layout, NearDegenerateLevelsSideBySide) {
    std::vector<Record> r = {level(1, 0, "R", 1),      level(2, 10.0, "TS a", 2), level(2, 10.1, "TS b", 3),
                             level(2, 10.2, "TS c", 4), level(2, 9.9, "TS d", 5), level(3, -1, "P", 6)};
    Layout l = plot::layout(r, {});
    std::vector<plot::Bar> column(l.bars.begin() + 1, l.bars.begin() + 5);
    std::sort(column.begin(), column.end(), [](const plot::Bar& a, const plot::Bar& b) { return a.left < b.left; });
    for (std::size_t i = 1; i < column.size(); ++i) EXPECT_GT(column[i].left, column[i - 1].right);
    EXPECT_EQ(check_properties(l, r, {}), "");
    // Levels far enough apart share their column's one slot.
    Layout apart = plot::layout(std::vector<Record>{level(1, 0, "A"), level(1, 50, "B"), level(1, 100, "C")}, {});
    EXPECT_EQ(apart.bars[0].left, apart.bars[1].left);
    EXPECT_EQ(apart.bars[1].left, apart.bars[2].left);
}

double column_gap(const Layout& l, int a, int b) {
    return (l.bars[static_cast<std::size_t>(b)].left - l.bars[static_cast<std::size_t>(a)].left);
}

TEST(Layout, WideGapsBetweenPositionsAreCompressedAndMarked) {
    auto of = [](std::vector<double> positions) {
        std::vector<Record> r;
        for (double p : positions) r.push_back(level(p, static_cast<double>(r.size()), "L" + std::to_string(r.size())));
        return plot::layout(r, {});
    };
    Layout wide = of({1, 2, 3, 1000}), kept = of({1, 2, 3, 5}), plain = of({1, 2, 3, 4});
    EXPECT_EQ(wide.width, kept.width);
    EXPECT_DOUBLE_EQ(column_gap(wide, 2, 3), column_gap(kept, 2, 3));
    EXPECT_DOUBLE_EQ(column_gap(kept, 2, 3), 2 * column_gap(kept, 1, 2));  // an empty column kept
    EXPECT_FALSE(wide.breaks.empty());
    EXPECT_TRUE(kept.breaks.empty());
    EXPECT_TRUE(plain.breaks.empty());
    Layout far = of({1, 2, 1e8, 2e8, 5e8});
    EXPECT_LT(far.width, 2000);
}

TEST(Layout, SizeOptions) {
    plot::Options o;
    o.width = 1100;
    o.height = 500;
    o.font_size = 14;
    Layout l = layout_of(EXAMPLE, o);
    EXPECT_EQ(l.width, 1100);
    EXPECT_EQ(l.height, 500);
    EXPECT_TRUE(l.warnings.empty());
    for (const plot::Text& t : l.texts) EXPECT_GE(t.size, 14) << t.text;
    Layout d = layout_of(EXAMPLE);
    EXPECT_GE(d.width, plot::DEFAULT_WIDTH);
    EXPECT_EQ(d.height, plot::DEFAULT_HEIGHT);
    // Too small a size for the texts: the layout takes what it needs and says so.
    o.width = 100;
    o.height = 60;
    Layout small = layout_of(EXAMPLE, o);
    EXPECT_GT(small.width, 100);
    EXPECT_GT(small.height, 60);
    ASSERT_EQ(small.warnings.size(), 2u);
    EXPECT_EQ(check_properties(small, plot::read_diagram(EXAMPLE).records, o), "");
}

// The placement that used to loop forever on these.
TEST(Layout, SmallDiagramsThatOnceHung) {
    const char* cases[] = {
        "R    1.0       0.0  \"A\"     black\r\nTS   2.0       4.1  \"B\"     red\r\n",
        "R    1.0       0.0  \"A\"     black\r\nTS   2.0       5.3  \"B\"     red\r\n",
    };
    plot::Options o;
    o.title = "T";
    for (const char* text : cases) {
        plot::Diagram d = plot::read_diagram(text);
        Layout l = plot::layout(d.records, o);
        EXPECT_EQ(l.bars.size(), 2u);
        EXPECT_EQ(check_properties(l, d.records, o), "");
    }
}

// ------------------------------------------------------------- properties

// A random diagram: levels clustered, near-degenerate, equal or far out;
// labels short, long, empty or not ASCII; positions near and far.
std::vector<Record> random_diagram(std::mt19937& gen) {
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    std::vector<Record> records;
    int count = 1 + pick(pick(4) == 0 ? 40 : 12);
    double spread = std::pow(10.0, pick(5) - 1);
    for (int i = 0; i < count; ++i) {
        double position = 1 + pick(pick(3) == 0 ? 3 : 7);
        if (pick(15) == 0) position = 1 + pick(100000);
        double energy = std::round((static_cast<double>(pick(2001)) - 1000) / 1000 * spread * 10) / 10;
        if (pick(8) == 0) energy = std::round(energy / spread) * spread * 0.1;  // near-degenerate
        if (pick(25) == 0) energy = (pick(2) ? 1 : -1) * spread * (50 + pick(500));
        static const char* const labels[] = {"", "R", "TS1", "Reactant complex", "WWWWWWWW", "iii",
                                             "CH3OH (H atom forgotten)", "caf\xc3\xa9", "\xe2\x80\xa0", "<&>"};
        Record r = level(position, energy, labels[pick(10)], i + 1);
        if (pick(4) == 0) r.label += std::to_string(pick(3));
        if (pick(6) == 0) r.unbalanced = true;
        if (pick(30) == 0) r.drawable = false;
        records.push_back(r);
    }
    return records;
}

plot::Options random_options(std::mt19937& gen) {
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    plot::Options o;
    if (pick(3) == 0) o.title = "A title of some length";
    if (pick(5) == 0) o.unit = "";
    o.labels_below = pick(4) == 0;
    o.font_size = 6 + pick(12);
    if (pick(3) == 0) o.width = 100 + pick(1500);
    if (pick(3) == 0) o.height = 60 + pick(900);
    if (pick(6) == 0) o.ymin = -pick(30);
    if (pick(6) == 0) o.ymax = pick(30) + 1;
    return o;
}

TEST(LayoutProperties, ThousandsOfRandomDiagrams) {
    std::mt19937 gen(2024);
    auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 3000; ++n) {
        std::vector<Record> records = random_diagram(gen);
        plot::Options o = random_options(gen);
        Layout l = plot::layout(records, o);
        std::string problem = check_properties(l, records, o);
        if (!problem.empty()) {
            for (const Record& r : records)
                std::cerr << r.position << " " << r.energy_text << " \"" << r.label << "\" " << r.drawable << r.unbalanced << "\n";
            std::cerr << o.title << "|" << o.unit << "|" << o.width << " " << o.height << " " << o.font_size << " "
                      << o.ymin.value_or(-1234) << " " << o.ymax.value_or(-1234) << "\n";
        }
        ASSERT_EQ(problem, "") << "diagram " << n;
        if (n % 50 == 0) {
            std::string svg;
            for (const std::string& line : plot::write_svg(l)) svg += line + "\n";
            ASSERT_EQ(svg_check::problem(svg), "") << "diagram " << n;
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// ------------------------------------------------------------------ scale

TEST(Layout, HundredThousandRecordsInAboutASecond) {
    std::mt19937 gen(5);
    std::vector<Record> records;
    for (int i = 0; i < 100000; ++i)
        records.push_back(level(1 + i % 5, static_cast<double>(gen() % 2000) / 10 - 100, "level", i + 1));
    auto start = std::chrono::steady_clock::now();
    Layout l = plot::layout(records, {});
    std::vector<std::string> svg = plot::write_svg(l);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // about one in a release build
    EXPECT_GT(l.bars.size(), 1000u);
}

TEST(Layout, OneColumnOfTwentyThousand) {
    std::vector<Record> records;
    for (int i = 0; i < 20000; ++i) records.push_back(level(1, (i * 7919) % 20000 / 10.0, "L" + std::to_string(i), i + 1));
    auto start = std::chrono::steady_clock::now();
    Layout l = plot::layout(records, {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(l.bars.size(), 20000u);
    EXPECT_TRUE(std::isfinite(l.width));
}

}  // namespace
