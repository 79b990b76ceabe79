// The layout, tested on its data: levels drawn once, the scale and its
// outliers, the label convention, near-degenerate levels, compressed gaps,
// sizes, pathway colours and the legend; and properties over random
// ordinary profiles and thousands of random hostile diagrams.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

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
bool cuts(plot::Point p, plot::Point q, Box b) {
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

// True when a segment of the connector's line passes through the box.
bool cuts(const plot::Connector& c, const Box& b) {
    for (std::size_t i = 1; i < c.points.size(); ++i)
        if (cuts(c.points[i - 1], c.points[i], b)) return true;
    return false;
}

bool finite(const Box& b) {
    return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
}

// Every property the layout promises, checked on its data; returns the
// first failure or "". A connector that crosses a text or a foreign bar
// must be warned of; an `ordinary` profile has none.
std::string check_properties(const Layout& l, std::span<const Record> records, bool ordinary = false) {
    if (!std::isfinite(l.width) || !std::isfinite(l.height)) return "size not finite";
    Box picture{0, 0, l.width, l.height};
    for (const plot::Text& t : l.texts) {
        if (!finite(t.box)) return "text box not finite: " + t.text;
        if (t.box.left < -1e-9 || t.box.top < -1e-9 || t.box.right > l.width + 1e-9 || t.box.bottom > l.height + 1e-9)
            return "text outside the picture: " + t.text;
    }
    for (std::size_t i = 0; i < l.bars.size(); ++i) {
        const plot::Bar& b = l.bars[i];
        if (!finite(b.box()) || !overlap(b.box(), picture)) return "bar not finite or outside";
        if (std::fabs(b.right - b.left - l.bar_length) > 1e-9 && std::fabs(b.right - b.left - l.split_bar_length) > 1e-9)
            return "bars of different lengths";
    }
    // Connectors: from the end of one bar to the start of the next, going
    // on rightward, of at most three segments; bent only where the straight
    // line would cross a bar other than its own two, a text or a ring; a
    // line that still crosses one has a warning (an ordinary profile none).
    std::vector<Box> rings;
    for (const plot::Ring& r : l.rings)
        rings.push_back({r.centre.x - r.radius, r.centre.y - r.radius, r.centre.x + r.radius, r.centre.y + r.radius});
    std::size_t crossing = 0, warned = 0;
    for (const std::string& w : l.warnings) warned += w.find("crosses other bars or texts") != std::string::npos;
    for (const plot::Connector& c : l.connectors) {
        if (c.points.size() < 2 || c.points.size() > 4) return "a connector of more than three segments";
        for (const plot::Point& p : c.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "connector not finite";
        for (std::size_t i = 1; i < c.points.size(); ++i)
            if (!(c.points[i].x > c.points[i - 1].x)) return "a connector turning back";
        const plot::Bar& a = l.bars[static_cast<std::size_t>(c.from)];
        const plot::Bar& b = l.bars[static_cast<std::size_t>(c.to)];
        if (c.points.front().x != a.right || c.points.front().y != a.y || c.points.back().x != b.left ||
            c.points.back().y != b.y)
            return "a connector not from the end of one bar to the start of the next";
        std::vector<Box> marks = rings;
        for (const plot::Text& t : l.texts) marks.push_back(t.box);
        for (std::size_t i = 0; i < l.bars.size(); ++i)
            if (static_cast<int>(i) != c.from && static_cast<int>(i) != c.to) marks.push_back(l.bars[i].box());
        bool straight_crosses = false, crosses_now = false;
        double touch = plot::LINE_TOUCH * l.font_size;
        for (const Box& m : marks) {
            Box near{m.left - touch, m.top - touch, m.right + touch, m.bottom + touch};
            straight_crosses = straight_crosses || cuts(c.points.front(), c.points.back(), near);
            for (std::size_t i = 1; i < c.points.size(); ++i) crosses_now = crosses_now || cuts(c.points[i - 1], c.points[i], m);
        }
        if (c.points.size() > 2 && !straight_crosses) return "a connector bent where nothing is in its way";
        crossing += crosses_now;
    }
    if (crossing > warned || (ordinary && crossing > 0)) return "a connector crosses a bar or text";
    // No two texts overlap; no text overlaps a bar; a level's text lies
    // within the ends of its bar, or overhangs them where no line passes.
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        const plot::Text& t = l.texts[i];
        for (std::size_t j = i + 1; j < l.texts.size(); ++j)
            if (overlap(t.box, l.texts[j].box)) return "texts overlap: " + t.text + " / " + l.texts[j].text;
        for (const plot::Bar& b : l.bars)
            if (overlap(t.box, b.box())) return "text overlaps a bar: " + t.text;
        if (t.bar >= 0) {
            // The texts of a bar drawn beside others at its position lie
            // within that position's span.
            const plot::Bar& own = l.bars[static_cast<std::size_t>(t.bar)];
            double more = own.right - own.left < l.bar_length - 1e-9 ? l.bar_length - (own.right - own.left) : 0.0;
            bool beyond = t.box.left < own.left - more - 1e-9 || t.box.right > own.right + more + 1e-9;
            if (beyond && more > 0) return "text beyond its bar: " + t.text;
            if (beyond)
                for (const plot::Connector& c : l.connectors)
                    if (cuts(c, t.box)) return "a line crosses the overhanging text " + t.text;
        }
    }
    // Each level once; on-scale levels and ticks on one linear scale, the
    // others beyond the ticks.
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
            if (tick >= l.ticks.size() || t.text != plot::minus_sign(l.ticks[tick].text)) return "tick texts differ from ticks";
            if (std::fabs((t.box.top + t.box.bottom) / 2 - l.ticks[tick++].y) > l.font_size / 2)
                return "tick text " + t.text + " away from its tick";
        }
    for (const plot::Bar& b : l.bars) {
        double e = by_line[b.line]->energy;
        if (b.edge == 0) scale.push_back({e, b.y});
        if (!l.ticks.empty() && ((b.edge > 0 && !(e > l.ticks.back().value)) || (b.edge < 0 && !(e < l.ticks.front().value))))
            return "level " + std::to_string(e) + " beyond a break but within the ticks";
    }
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
    EXPECT_EQ(check_properties(l, plot::read_diagram(EXAMPLE).records), "");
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
    // The rest of the profile keeps more than a third of the height: from -12.5 to 39.0.
    EXPECT_GT(bar_of(l, 5).y - bar_of(l, 8).y, l.height / 3);
}

// Two mistake-sized outliers of one column share the band beyond the
// break: their texts read from the top in the order of their energies,
// whatever the order of their records, at either end of the axis.
TEST(Layout, OutliersBeyondABreakKeepTheOrderOfTheirEnergies) {
    for (double sign : {1.0, -1.0})
        for (bool higher_first : {false, true}) {
            std::vector<Record> r{level(1, 0, "R", 1), level(2, sign * 21.4, "TS1", 2), level(3, sign * -6.0, "I", 3),
                                  level(4, sign * 3244.0, "A", 4), level(5, sign * -15.0, "P", 5),
                                  level(3, sign * -6.0, "I", 6), level(4, sign * 3244.1, "B", 7),
                                  level(5, sign * -15.0, "P", 8)};
            if (higher_first) std::swap(r[3].energy, r[6].energy), std::swap(r[3].energy_text, r[6].energy_text);
            Layout l = plot::layout(r, {});
            EXPECT_EQ(check_properties(l, r), "");
            ASSERT_EQ(bar_of(l, 4).edge, sign > 0 ? 1 : -1);
            ASSERT_EQ(bar_of(l, 7).edge, sign > 0 ? 1 : -1);
            const Record& high = r[3].energy > r[6].energy ? r[3] : r[6];
            const Record& low = &high == &r[3] ? r[6] : r[3];
            const plot::Text& above = text_of(l, plot::minus_sign(high.energy_text));
            const plot::Text& below = text_of(l, plot::minus_sign(low.energy_text));
            EXPECT_LT(above.box.bottom, below.box.top) << sign << " " << higher_first;
        }
}

TEST(Layout, EveryLabelAboveItsOwnBarOrBelowWhenAsked) {
    // The example's first pathway: no line passes a column, no two levels
    // of a column come close.
    const std::string one_pathway(EXAMPLE, std::strstr(EXAMPLE, "R    1.0       0.0  \"CH4 + OH\"     black\r\nTS"));
    for (bool below : {false, true}) {
        plot::Options o;
        o.labels_below = below;
        Layout l = layout_of(one_pathway.c_str(), o);
        for (const plot::Text& t : l.texts) {
            if (t.role != plot::Role::Label && t.role != plot::Role::Energy) continue;
            double y = l.bars[static_cast<std::size_t>(t.bar)].y;
            EXPECT_EQ(t.box.bottom < y, (t.role == plot::Role::Label) != below) << t.text;
        }
        EXPECT_EQ(check_properties(l, plot::read_diagram(one_pathway).records), "");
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
    EXPECT_EQ(check_properties(l, plot::read_diagram(EXAMPLE).records), "");
}

// --------------------------------------------------------- columns, sizes

// Levels of a column too close for their own texts keep their place; bars
// that would run into each other stand side by side; the upper half of the
// levels shows label and energy above the group, the rest below it, in the
// order of their bars.
TEST(Layout, NearDegenerateLevelsShareTheirTextsOutAboveAndBelow) {
    std::vector<Record> r = {level(1, 0, "R", 1),      level(2, 10.0, "TS a", 2), level(2, 10.1, "TS b", 3),
                             level(2, 10.2, "TS c", 4), level(2, 9.9, "TS d", 5), level(3, 20, "P", 6)};
    Layout l = plot::layout(r, {});
    EXPECT_EQ(check_properties(l, r), "");
    const plot::Bar& top = bar_of(l, 4);
    const plot::Bar& bottom = bar_of(l, 5);
    for (int line : {3, 4, 5}) EXPECT_LT(bar_of(l, line - 1).right, bar_of(l, line).left);  // in the records' order
    // Above and below the group (all on one side where a line would cross
    // the texts on the other), in the order of the bars.
    const char* const texts[] = {"TS c", "10.2", "TS b", "10.1", "TS a", "10.0", "TS d", "9.9"};
    double previous = -HUGE_VAL;
    bool below = false;
    for (const char* text : texts) {
        const plot::Text& t = text_of(l, text);
        bool above = t.box.bottom < top.y - top.thickness / 2;
        EXPECT_TRUE(above || t.box.top > bottom.y + bottom.thickness / 2) << text;
        EXPECT_FALSE(above && below) << text;  // no text above after one below
        below |= !above;
        EXPECT_GT(t.box.top, previous) << text;  // in the order of the bars
        previous = t.box.bottom;
    }
    // Levels far enough apart keep their own texts beside them.
    Layout apart = plot::layout(std::vector<Record>{level(1, 0, "A"), level(1, 50, "B"), level(1, 100, "C")}, {});
    for (const plot::Text& t : apart.texts)
        if (t.bar >= 0) {
            EXPECT_LT(distance(t.box, apart.bars[static_cast<std::size_t>(t.bar)].box()), apart.font_size);
        }
}

// Levels at one position whose bars would cover each other stand side by
// side, each bar at its own true height, no two bars overlapping, every text
// nearer its own bar than any other; bars a few kcal/mol apart keep their
// whole length. Two and three levels, each in a pathway of its own from a
// shared reactant to a shared product, or one pathway and lone records;
// short labels, and long ones that cannot stand beside each other.
TEST(Layout, LevelsThatNearlyCoincideStandSideBySide) {
    struct Case {
        int levels;
        double apart;  // kcal/mol between neighbouring levels
        bool split;    // drawn side by side
    };
    // Three levels 3 kcal/mol apart have bars apart but texts crowded into
    // one stack, where a middle level's texts would stand beyond another's
    // bar: they are split too.
    const Case cases[] = {{2, 0.1, true}, {2, 0.3, true}, {2, 0.8, true}, {2, 3.0, false}, {3, 0.1, true},
                          {3, 0.3, true}, {3, 0.8, true}, {3, 3.0, true},  {3, 30.0, false}};
    for (const Case& k : cases)
        for (bool pathways : {true, false})
            for (double product : {80.0, 10.0})  // rising through the levels, or a peak
            for (const char* name : {"TS", "Transition structure"}) {
                std::vector<Record> r;
                int line = 1;
                auto add = [&](double position, double energy, std::string label) {
                    r.push_back(level(position, energy, std::move(label), line++));
                };
                for (int i = 0; i < k.levels; ++i) {
                    std::string label = name + std::string(1, static_cast<char>('a' + i));
                    if (pathways || i == 0) {
                        add(1, 0, "R");
                        add(2, 40 + i * k.apart, label);
                        add(3, product, "P");
                    } else {
                        add(2, 40 + i * k.apart, label);  // a lone record after the pathway
                    }
                }
                // Long labels at two columns' width: three of them centred
                // on the bars of one split need more than one column gives.
                plot::Options o;
                if (name[1] != 'S') o.width = 170 * plot::PX_PER_MM;
                Layout l = plot::layout(r, o);
                std::string where = std::to_string(k.levels) + " levels " + std::to_string(k.apart) + " apart, " +
                                    (pathways ? "pathways " : "lone ") + name + (product > 40 ? " rising" : " peak");
                EXPECT_EQ(check_properties(l, r), "") << where;
                for (std::size_t i = 0; i < l.bars.size(); ++i)
                    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(l.bars[i].box(), l.bars[j].box())) << where;
                ASSERT_EQ(l.bars.size(), static_cast<std::size_t>(k.levels + 2)) << where;
                std::vector<const plot::Bar*> middle;
                for (const plot::Bar& b : l.bars)
                    if (b.line != 1 && b.line != 3) middle.push_back(&b);
                ASSERT_EQ(middle.size(), static_cast<std::size_t>(k.levels)) << where;
                for (const plot::Bar* b : middle) {
                    EXPECT_EQ(b->right - b->left < l.bar_length - 1e-9, k.split) << where;
                    // Its true height on the scale of the ticks, to half a pixel.
                    double e = r[static_cast<std::size_t>(b->line - 1)].energy;
                    const plot::Tick &t0 = l.ticks.front(), &t1 = l.ticks.back();
                    EXPECT_NEAR(b->y, t0.y + (e - t0.value) * (t1.y - t0.y) / (t1.value - t0.value), 0.5) << where;
                }
                // Bars side by side are told apart across: the middle of each
                // text lies nearer the middle of its own bar than of any other
                // at its position. Bars above each other are told apart by
                // the distance of their texts.
                auto off = [&](const plot::Text& t, const plot::Bar* b) {
                    if (!k.split) return distance(t.box, b->box());
                    return std::fabs((t.box.left + t.box.right) / 2 - (b->left + b->right) / 2);
                };
                for (const plot::Text& t : l.texts) {
                    if (t.bar < 1 || t.bar > k.levels) continue;
                    const plot::Bar* own = &l.bars[static_cast<std::size_t>(t.bar)];
                    for (const plot::Bar* b : middle) {
                        if (b == own) continue;
                        EXPECT_LT(off(t, own), off(t, b)) << where << ": " << t.text;
                    }
                }
            }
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
    EXPECT_EQ(check_properties(small, plot::read_diagram(EXAMPLE).records), "");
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
        EXPECT_EQ(check_properties(l, d.records), "");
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
        std::string problem = check_properties(l, records);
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

// ------------------------------------------------- ordinary profiles

// A random ordinary profile: 1 to 3 pathways from one reactant at zero
// through consecutive positions, 3 to 12 levels in all, each step 3 to 25
// kcal/mol up or down within +-60, labels of words up to 25 characters,
// named pathways now and then.
std::vector<Record> ordinary_profile(std::mt19937& gen) {
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    static const char* const words[] = {"TS", "Int", "complex", "Reactant", "Product", "adduct", "(E)-isomer",
                                        "H2O", "CH3OH", "+", "TS1", "anti", "syn", "[Pd]", "\xce\xb2-H"};
    static const char* const colours[] = {"red", "blue", "#080", "orange"};
    int paths = 1 + pick(3), levels = 3 + pick(10);
    std::vector<int> length(static_cast<std::size_t>(paths), 1);
    for (int i = paths; i < levels; ++i) ++length[static_cast<std::size_t>(pick(paths))];
    std::vector<Record> records;
    for (int p = 0; p < paths; ++p) {
        double energy = 0.0;
        for (int k = 0; k < length[static_cast<std::size_t>(p)]; ++k) {
            std::string label = k == 0 ? "R" : "";
            while (k > 0 && (label.empty() || pick(2))) {
                std::string word = words[pick(15)];
                if (label.size() + word.size() + 1 > 25) break;
                label += (label.empty() ? "" : " ") + word;
            }
            if (k > 0) {
                double step = (3 + pick(23) + pick(10) / 10.0) * (pick(2) ? 1 : -1);
                energy = std::abs(energy + step) > 60 ? energy - step : energy + step;
            }
            Record r = level(1 + k, std::round(energy * 10) / 10, label, static_cast<int>(records.size()) + 1);
            r.colour = k == 0 ? "black" : colours[p];
            if (k == 0 && pick(2)) r.comment = "pathway " + std::to_string(p + 1);
            records.push_back(r);
        }
    }
    return records;
}

// Every energy on the scale of the ticks, bars of one length, connectors of
// one segment crossing no text or bar, no texts overlapping, the requested
// width kept unless the texts do not fit even at the floor: then the next
// page width, or past the last one the width the texts need at the floor,
// with a warning.
TEST(LayoutProperties, RandomOrdinaryProfiles) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 gen(seed);
        int kept = 0;
        for (int n = 0; n < 300; ++n) {
            std::vector<Record> records = ordinary_profile(gen);
            plot::Options o;
            o.unit = "kcal/mol";
            o.width = n % 2 ? plot::PAGE_WIDTHS[1] : 0.0;
            double requested = o.width > 0 ? o.width : plot::DEFAULT_WIDTH;
            Layout l = plot::layout(records, o);
            ASSERT_EQ(check_properties(l, records, true), "") << "seed " << seed << " profile " << n;
            for (const plot::Bar& b : l.bars) {
                if (b.edge != 0)
                    for (const Record& r : records) std::cerr << r.position << " " << r.energy << " " << r.label << "\n";
                ASSERT_EQ(b.edge, 0) << "seed " << seed << " profile " << n;
            }
            ASSERT_TRUE(l.breaks.empty());
            if (l.width == requested) {
                ++kept;
                ASSERT_TRUE(l.warnings.empty()) << l.warnings[0];
            } else if (l.width == plot::PAGE_WIDTHS[1] && requested < l.width) {
                ASSERT_EQ(l.warnings.size(), 1u);
                ASSERT_NE(l.warnings[0].find("instead, the next page width"), std::string::npos) << l.warnings[0];
            } else {
                ASSERT_GT(l.width, plot::PAGE_WIDTHS[1]);
                ASSERT_EQ(l.font_size, plot::FLOOR_FONT);
                ASSERT_EQ(l.warnings.size(), 1u);
                ASSERT_NE(l.warnings[0].find("wide; drawn that wide instead of"), std::string::npos) << l.warnings[0];
            }
        }
        EXPECT_GT(kept, 150) << "seed " << seed;
    }
}

// The profiles the old automatic break cut, and a forgotten molecule.
TEST(Layout, BreakOnlyForAMistakeSizedOutlier) {
    auto profile = [](std::vector<double> energies) {
        std::vector<Record> r;
        for (double e : energies) r.push_back(level(static_cast<double>(r.size() + 1), e, "L", static_cast<int>(r.size()) + 1));
        return r;
    };
    std::vector<Record> ordinary = profile({0, -7.3, 28.6, -2.1, -31.0});
    Layout l = plot::layout(ordinary, {});
    EXPECT_EQ(check_properties(l, ordinary, true), "");
    EXPECT_TRUE(l.breaks.empty());
    EXPECT_LE(l.ticks.front().value, -31.0);
    EXPECT_GE(l.ticks.back().value, 28.6);

    std::vector<Record> mistake = profile({0, -7.3, 28.6, -2.1, 3244.0});
    l = plot::layout(mistake, {});
    EXPECT_EQ(check_properties(l, mistake), "");
    const plot::Bar& outlier = bar_of(l, 5);
    EXPECT_EQ(outlier.edge, 1);
    EXPECT_EQ(text_of(l, "3244.0").bar, static_cast<int>(&outlier - l.bars.data()));
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const plot::Bar& b : l.bars)
        if (b.edge == 0) top = std::min(top, b.y), bottom = std::max(bottom, b.y);
    EXPECT_GE(bottom - top, l.height / 3);
    EXPECT_FALSE(l.breaks.empty());
    // The connector into it is broken where it passes the axis break.
    for (const plot::Connector& c : l.connectors) EXPECT_EQ(c.gaps.size(), c.to == static_cast<int>(&outlier - l.bars.data()) ? 1u : 0u);
}

// --------------------------------------------------- pathways and legend

const char* const SHARED_PRODUCT =
    "! via TS1\r\n"
    "R    1.0       0.0  \"A\"     black\r\n"
    "TS   2.0      20.0  \"TS1\"     red\r\n"
    "P    3.0     -10.0  \"P\"     black\r\n"
    "! via TS2\r\n"
    "R    1.0       0.0  \"A\"     black\r\n"
    "TS   2.0      30.0  \"TS2\"     blue\r\n"
    "P    3.0     -10.0  \"P\"     black\r\n";

// The palette's red and blue, as drawn for "red" and "blue".
const std::string RED = "#d55e00", BLUE = "#003f8c";

TEST(Layout, ConnectorsTakeTheirPathwaysColourIntoASharedLevel) {
    plot::Diagram d = plot::read_diagram(SHARED_PRODUCT);
    Layout l = plot::layout(d.records, {});
    EXPECT_EQ(check_properties(l, d.records, true), "");
    ASSERT_EQ(l.bars.size(), 4u);
    ASSERT_EQ(l.connectors.size(), 4u);
    std::map<std::string, int> into_product;
    for (const plot::Connector& c : l.connectors) {
        EXPECT_NE(c.colour, "black");
        EXPECT_EQ(c.colour, c.pathway == 0 ? RED : BLUE);
        if (l.bars[static_cast<std::size_t>(c.to)].line == 4) ++into_product[c.colour];
    }
    EXPECT_EQ(into_product, (std::map<std::string, int>{{BLUE, 1}, {RED, 1}}));
    // The legend names both, each with a line in its colour.
    ASSERT_EQ(l.legend_lines.size(), 2u);
    EXPECT_EQ(l.legend_lines[0].colour, RED);
    EXPECT_EQ(l.legend_lines[1].colour, BLUE);
    EXPECT_EQ(text_of(l, "via TS1").role, plot::Role::Legend);
    EXPECT_EQ(text_of(l, "via TS2").role, plot::Role::Legend);
}

// True where a line of a connector's dash pattern is drawn, `s` along it.
bool drawn_at(const plot::Connector& c, double s) {
    if (c.dashes.empty()) return true;
    double period = 0;
    for (double d : c.dashes) period += d;
    double at = std::fmod(s + c.dash_offset, period);
    for (std::size_t i = 0; i < c.dashes.size(); at -= c.dashes[i++])
        if (at < c.dashes[i]) return i % 2 == 0;
    return true;
}

// The share of one connector's line that another drawn over it leaves
// visible, both from the same start, each with its own dash pattern and
// offset.
double left_visible(double length, const plot::Connector& under, const plot::Connector& over) {
    int steps = 2000, visible = 0;
    for (int i = 0; i < steps; ++i) {
        double s = length * (i + 0.5) / steps;
        visible += drawn_at(under, s) && !drawn_at(over, s);
    }
    return static_cast<double>(visible) / steps;
}

// A step several pathways take is one line that belongs to none of them:
// black, or its levels' colour when both have the same one; each pathway's
// own steps and its legend line keep its colour.
TEST(Layout, AStepSeveralPathwaysShareIsOneLineOfNone) {
    struct Case {
        const char *reactant, *shared;  // colours of the two levels of the shared step
        const char* line;               // the shared step's colour
    };
    const Case cases[] = {
        {"", "", "black"}, {"", "green", "black"}, {"green", "green", "#007f5c"}, {"red", "blue", "black"}};
    for (const Case& k : cases) {
        std::vector<Record> r;
        for (int path : {0, 1}) {
            const char* colour = path == 0 ? "red" : "blue";
            std::string tag = path == 0 ? "a" : "b";
            double energies[] = {0.0, -5.0, 20.0 + 5 * path, -10.0 - 2 * path};
            std::string labels[] = {"R", "Int", "TS" + tag, "P" + tag};
            for (int i = 0; i < 4; ++i) {
                r.push_back(level(i + 1, energies[i], labels[i], static_cast<int>(r.size()) + 1));
                r.back().colour = i == 0 ? k.reactant : i == 1 ? k.shared : colour;
            }
            r[r.size() - 4].comment = "via TS" + tag;
        }
        Layout l = plot::layout(r, {});
        std::string where = std::string(k.reactant) + "/" + k.shared;
        EXPECT_EQ(check_properties(l, r, true), "") << where;
        ASSERT_EQ(l.connectors.size(), 5u) << where;  // the shared step once
        int shared = 0;
        for (const plot::Connector& c : l.connectors) {
            bool trunk = l.bars[static_cast<std::size_t>(c.from)].line == 1;
            shared += trunk;
            EXPECT_EQ(c.pathway, trunk ? -1 : c.pathways.at(0)) << where;
            EXPECT_EQ(c.pathways, trunk ? std::vector<int>({0, 1}) : std::vector<int>{c.pathway}) << where;
            EXPECT_EQ(c.colour, trunk ? k.line : c.pathway == 0 ? RED : BLUE) << where;
            EXPECT_EQ(c.dashes.empty(), trunk || c.pathway == 0) << where;  // the trunk solid, as the first pathway
        }
        EXPECT_EQ(shared, 1) << where;
        ASSERT_EQ(l.legend_lines.size(), 2u) << where;
        EXPECT_EQ(l.legend_lines[0].colour, RED) << where;
        EXPECT_EQ(l.legend_lines[1].colour, BLUE) << where;
        EXPECT_TRUE(l.warnings.empty()) << where << ": " << l.warnings[0];
    }
}

// Pathways whose lines run close together (from one level into the same or
// near-degenerate levels drawn side by side, three pathways from one
// reactant): every pathway's line still shows where another pathway's is
// drawn over it.
TEST(Layout, LinesOfPathwaysOnEachOtherShowEveryPathway) {
    const char* const cases[] = {
        // two pathways through levels of the same energies
        "R    1.0       0.0  \"R\"     black\r\nTS   2.0      15.0  \"TS-A\"     blue\r\n"
        "P    3.0      -8.0  \"P-A\"     blue\r\nR    1.0       0.0  \"R\"     black\r\n"
        "TS   2.0      15.0  \"TS-B\"     red\r\nP    3.0      -8.0  \"P-B\"     red\r\n",
        // near-degenerate levels 0.1 apart
        "R    1.0       0.0  \"R\"     black\r\nTS   2.0      12.3  \"TS-syn\"     blue\r\n"
        "R    1.0       0.0  \"R\"     black\r\nTS   2.0      12.4  \"TS-anti\"     red\r\n",
        // three pathways, the first and the third through one energy
        "R    1.0       0.0  \"R\"     black\r\nTS   2.0      20.0  \"TS-1\"     blue\r\n"
        "R    1.0       0.0  \"R\"     black\r\nTS   2.0      10.0  \"TS-2\"     green\r\n"
        "R    1.0       0.0  \"R\"     black\r\nTS   2.0      20.0  \"TS-3\"     red\r\n",
    };
    for (plot::LineStyle style : {plot::LineStyle::Patterns, plot::LineStyle::Colour}) {
        for (const char* text : cases) {
            plot::Diagram d = plot::read_diagram(text);
            plot::Options o;
            o.style = style;
            Layout l = plot::layout(d.records, o);
            EXPECT_EQ(check_properties(l, d.records, true), "") << text;
            int pairs = 0;
            for (std::size_t i = 0; i < l.connectors.size(); ++i)
                for (std::size_t j = i + 1; j < l.connectors.size(); ++j) {
                    const plot::Connector& under = l.connectors[i];
                    const plot::Connector& over = l.connectors[j];  // drawn later
                    plot::Point a = under.points[0], b = under.points[1];
                    double start = std::hypot(over.points[0].x - a.x, over.points[0].y - a.y);
                    double end = std::hypot(over.points[1].x - b.x, over.points[1].y - b.y);
                    // Lines from one level into one bar, or into neighbouring
                    // bars of levels that nearly coincide, drawn side by side.
                    if (under.pathway == over.pathway || start > 2 || end > l.bar_length) continue;
                    ++pairs;
                    double share = left_visible(std::hypot(b.x - a.x, b.y - a.y), under, over);
                    EXPECT_GT(share, 0.2) << under.colour << " under " << over.colour << " in\n" << text;
                }
            EXPECT_GE(pairs, 1) << text;
        }
    }
}

// Named pathways whose lines take one colour and one line pattern cannot
// be told apart in the legend: a warning names them (once for each pathway
// like an earlier one). With a pattern each, one colour is no fault until
// the patterns begin again at the seventh pathway (dashed, as the second).
TEST(Layout, NamedPathwaysOfOneColourWarn) {
    std::string all_black = SHARED_PRODUCT;
    for (const char* colour : {"red", "blue"}) all_black.replace(all_black.find(colour), std::strlen(colour), "black");
    std::string third = all_black + "! via TS3\r\nR    1.0       0.0  \"A\"     black\r\nTS   2.0      25.0  \"TS3\"     black\r\n";
    std::string seven;
    for (int k = 1; k <= 7; ++k)
        seven += "! via " + std::to_string(k) + "\r\nR    1.0       0.0  \"A\"     black\r\nTS   2.0      " +
                 std::to_string(10 * k) + ".0  \"TS" + std::to_string(k) + "\"     black\r\n";
    using plot::LineStyle;
    const std::tuple<std::string, LineStyle, std::vector<std::string>> cases[] = {
        {SHARED_PRODUCT, LineStyle::Colour, {}},
        {all_black, LineStyle::Colour,
         {"the pathways \"via TS1\" and \"via TS2\" are drawn in one colour (black); the legend cannot tell them apart"}},
        {third, LineStyle::Colour,
         {"the pathways \"via TS1\" and \"via TS2\" are drawn in one colour (black); the legend cannot tell them apart",
          "the pathways \"via TS1\" and \"via TS3\" are drawn in one colour (black); the legend cannot tell them apart"}},
        {std::string(all_black).replace(0, 11, ""), LineStyle::Colour, {}},  // one name: no legend
        {all_black, LineStyle::Patterns, {}},
        {third, LineStyle::Patterns, {}},
        {seven, LineStyle::Patterns,
         {"the pathways \"via 2\" and \"via 7\" are drawn in one colour (black) and one line pattern; the legend "
          "cannot tell them apart"}},
    };
    for (const auto& [text, style, warnings] : cases) {
        plot::Diagram d = plot::read_diagram(text);
        plot::Options o;
        o.style = style;
        o.height = 400;  // room for the texts of seven levels in a column
        EXPECT_EQ(plot::layout(d.records, o).warnings, warnings) << text;
    }
}

// A legend only when two pathways or more have names.
TEST(Layout, NoLegendWithoutNames) {
    const std::pair<std::string, std::size_t> cases[] = {
        {SHARED_PRODUCT, 2},
        {std::string(SHARED_PRODUCT).replace(0, 11, ""), 0},                                // one name
        {std::string(SHARED_PRODUCT).replace(0, 11, "Text\r\n"), 0},                        // a copied line, no comment
        {"! one pathway\r\nR    1.0       0.0  \"A\"\r\nP    2.0      -1.0  \"B\"\r\n", 0},  // one pathway
    };
    for (const auto& [text, lines] : cases) {
        plot::Diagram d = plot::read_diagram(text);
        Layout l = plot::layout(d.records, {});
        EXPECT_EQ(l.legend_lines.size(), lines) << text;
        if (lines > 0) continue;
        for (const plot::Text& t : l.texts) EXPECT_NE(t.role, plot::Role::Legend) << text;
    }
}

// Every drawn part of the SVG carries one of the documented classes, and a
// picture with an outlier, a title, named pathways and a compressed gap
// shows them all.
TEST(Svg, EveryDrawnPartCarriesAClass) {
    std::string text = std::string(SHARED_PRODUCT) + "X 1000.0    3244.0  \"forgotten\"     gray\r\n" +
                       " *** ERROR! Mass defect\r\n" + "R    1.0       0.0  \"A\"     black\r\nP  900.0      -1.0  \"far\"\r\n";
    plot::Diagram d = plot::read_diagram(text);
    plot::Options o;
    o.title = "T";
    const std::set<std::string> classes = {"level", "connector", "label", "energy", "tick",
                                           "axis",  "break",     "legend", "title"};
    std::set<std::string> seen;
    std::string group;  // the class of the group being read: its lines take it
    for (const std::string& line : plot::write_svg(plot::layout(d.records, o))) {
        if (line == "</g>") {
            group.clear();
            continue;
        }
        bool drawn = false;
        for (const char* tag : {"<line", "<path", "<circle", "<text", "<polyline", "<g "})
            drawn = drawn || line.rfind(tag, 0) == 0;
        if (!drawn) continue;
        std::size_t at = line.find("class=\"");
        if (at == std::string::npos && !group.empty() && line.rfind("<g ", 0) != 0) continue;
        ASSERT_NE(at, std::string::npos) << line;
        std::string name = line.substr(at + 7, line.find('"', at + 7) - at - 7);
        EXPECT_TRUE(classes.count(name)) << line;
        seen.insert(name);
        if (line.rfind("<g ", 0) == 0) group = name;
    }
    EXPECT_EQ(seen, classes);
}

// A straight line that skips a column passes that column's level: the
// level's texts move to a side the line leaves free.
TEST(Layout, TextsMoveOutOfTheWayOfALinePassingTheirColumn) {
    // Int at every height where the line does not cross its bar: no text crossed,
    // and some levels with their texts set out otherwise than label above.
    int moved = 0, tried = 0;
    for (double energy = -10; energy <= 50; energy += 0.5) {
        std::vector<Record> r = {level(1, 0, "R", 1), level(3, 40, "TS", 2), level(1, 0, "R", 3),
                                 level(2, energy, "Intermediate complex", 4), level(3, 40, "TS", 5)};
        Layout l = plot::layout(r, {});
        const plot::Bar& bar = bar_of(l, 4);
        const plot::Connector& line = l.connectors[0];  // R to TS
        Box wide = bar.box();
        wide.top -= 2, wide.bottom += 2;
        if (cuts(line, wide)) continue;
        ++tried;
        EXPECT_EQ(check_properties(l, r, true), "") << energy;
        bool label_above = text_of(l, "Intermediate").box.bottom < bar.y, energy_above = text_of(l, plot::minus_sign(r[3].energy_text)).box.bottom < bar.y;
        moved += !(label_above && !energy_above);  // not label above and energy below
    }
    EXPECT_GT(tried, 60);
    EXPECT_GT(moved, 4);
}

// A pathway that skips a column draws its straight line across that
// column, often through the middle of a level's bar: the level's texts
// (when narrower than half the bar) stand aside, against the bar's ends, so
// that the line crosses none.
TEST(Layout, TextsStandAsideOfALineAcrossTheirBar) {
    const char* const cases[] = {
        // stepwise and concerted: the concerted line runs through the intermediate
        "R    1.0       0.0  \"R\"     black\r\nI    2.0      -2.5  \"Int1\"     blue\r\n"
        "P    3.0      -5.0  \"P\"     black\r\nR    1.0       0.0  \"R\"     black\r\n"
        "P    3.0      -5.0  \"P\"     black\r\n",
        // rising: the line runs up through the middle of the bar
        "R    1.0       0.0  \"R\"     black\r\nI    2.0       5.0  \"Int\"     blue\r\n"
        "P    3.0      10.0  \"P\"     black\r\nR    1.0       0.0  \"R\"     black\r\n"
        "P    3.0      10.0  \"P\"     black\r\n",
        // an unbalanced level (its ring beside the energy) in the way
        "R    1.0       0.0  \"R\"     black\r\nI    2.0      -2.5  \"Int + X\"     blue\r\n"
        " *** ERROR! Mass defect for this system is too large\r\n"
        "P    3.0      -5.0  \"P\"     black\r\nR    1.0       0.0  \"R\"     black\r\n"
        "P    3.0      -5.0  \"P\"     black\r\n",
    };
    for (const char* text : cases)
        for (bool below : {false, true}) {
            plot::Diagram d = plot::read_diagram(text);
            plot::Options o;
            o.labels_below = below;
            Layout l = plot::layout(d.records, o);
            EXPECT_EQ(check_properties(l, d.records), "") << text;
            for (const plot::Connector& c : l.connectors)
                for (const plot::Text& t : l.texts)
                    EXPECT_FALSE(cuts(c, t.box)) << t.text << " crossed in\n" << text;
            for (const plot::Ring& r : l.rings)
                for (const plot::Connector& c : l.connectors)
                    EXPECT_FALSE(cuts(c,
                                         {r.centre.x - r.radius, r.centre.y - r.radius, r.centre.x + r.radius,
                                          r.centre.y + r.radius}))
                        << "a ring crossed in\n" << text;
        }
}

// A random profile with pathways that skip positions: a stepwise pathway
// through every position 1 to n (4 to 8), and one or two others from its
// reactant to its product through some of the positions between only;
// energies within +-40 kcal/mol, short labels.
std::vector<Record> skipping_profile(std::mt19937& gen) {
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    auto energy = [&] { return (pick(801) - 400) / 10.0; };
    static const char* const names[] = {"Int", "TS", "complex", "I", "TS-", "adduct"};
    static const char* const colours[] = {"blue", "red", "#080"};
    int n = 4 + pick(5), paths = 2 + pick(2);
    double product = energy();
    std::vector<Record> records;
    for (int p = 0; p < paths; ++p) {
        for (int k = 1; k <= n; ++k) {
            bool end = k == 1 || k == n;
            if (p > 0 && !end && pick(3) > 0) continue;  // skipped
            std::string label = k == 1 ? "R" : k == n ? "P" : names[pick(6)] + std::to_string(k) + std::string(1, 'a' + p);
            double e = k == 1 ? 0.0 : k == n ? product : energy();
            records.push_back(level(k, e, label, static_cast<int>(records.size()) + 1));
            records.back().colour = end ? "black" : colours[p];
        }
    }
    return records;
}

// Lines that skip positions go around the bars and texts there: across
// random profiles none crosses a bar other than its own two or a text
// (check_properties: nor is one bent where nothing is in its way), and many
// are bent.
TEST(LayoutProperties, LinesAroundTheLevelsTheySkip) {
    std::mt19937 gen(28);
    int bent = 0, straight = 0;
    for (int n = 0; n < 200; ++n) {
        std::vector<Record> records = skipping_profile(gen);
        plot::Options o;
        o.width = n % 2 ? 170 * plot::PX_PER_MM : 0.0;
        Layout l = plot::layout(records, o);
        ASSERT_EQ(check_properties(l, records, true), "") << "profile " << n;
        for (const plot::Connector& c : l.connectors) (c.points.size() > 2 ? bent : straight) += 1;
    }
    EXPECT_GT(bent, 50);
    EXPECT_GT(straight, 10 * bent);
}

// A line with no way around the marks in its way stays straight, and the
// picture says which: a pathway skipping a column of levels stacked from
// the top of the picture to its bottom.
TEST(Layout, ALineWithNoWayAroundIsNamed) {
    std::vector<Record> r = {level(1, 0, "R", 1), level(3, 0, "P", 2)};
    for (int i = 0; i <= 40; ++i) r.push_back(level(2, -20 + i, "L", 3 + i));
    Layout l = plot::layout(r, {});
    EXPECT_EQ(check_properties(l, r), "");
    ASSERT_FALSE(l.warnings.empty());
    EXPECT_EQ(l.warnings.back(), "the line from line 1 (X \"R\") to line 2 (X \"P\") crosses other bars or texts: "
                                 "no way around them was found");
}

// ------------------------------------------------------------ typography

TEST(Layout, MinusSignsQuotesAndTheAxisTitle) {
    const char* text = "R    1.0       0.0  \"say \\\"A\\\"\"     black\r\nP    2.0     -12.5  \"B\"     black\r\n";
    plot::Diagram d = plot::read_diagram(text);
    plot::Options o;
    o.unit = "kcal/mol";
    Layout l = plot::layout(d.records, o);
    EXPECT_EQ(text_of(l, "\xE2\x88\x92" "12.5").role, plot::Role::Energy);
    EXPECT_EQ(text_of(l, "say \"A\"").role, plot::Role::Label);
    EXPECT_EQ(text_of(l, "Relative energy (kcal/mol)").role, plot::Role::Unit);
    for (const plot::Text& t : l.texts)
        if (t.role == plot::Role::Tick || t.role == plot::Role::Energy) {
            EXPECT_EQ(t.text.find('-'), std::string::npos) << t.text;
        }
    o.quantity = "\xCE\x94G";
    EXPECT_EQ(text_of(plot::layout(d.records, o), "\xCE\x94G (kcal/mol)").role, plot::Role::Unit);
    o.unit = "";
    EXPECT_EQ(text_of(plot::layout(d.records, o), "\xCE\x94G").role, plot::Role::Unit);
}

// ------------------------------------------------------------ the range

// One end chosen: the other is rounded out, and only levels beyond the
// chosen end are drawn beyond a break; a range with no level in it is
// widened with a warning.
TEST(Layout, OneEndOfTheRangeChosen) {
    for (bool low : {true, false}) {
        plot::Options o;
        o.width = 1000;  // room for the example's long label
        if (low) o.ymin = -5;
        else o.ymax = 20;
        Layout l = layout_of(EXAMPLE, o);
        EXPECT_EQ(check_properties(l, plot::read_diagram(EXAMPLE).records), "");
        if (low) {
            EXPECT_GE(l.ticks.front().value, -5);
            EXPECT_EQ(bar_of(l, 5).edge, -1);  // -12.5
            EXPECT_EQ(bar_of(l, 8).edge, 0);   // 39.0 within the rounded-out top
        } else {
            EXPECT_LE(l.ticks.back().value, 20);
            EXPECT_EQ(bar_of(l, 8).edge, 1);
            EXPECT_EQ(bar_of(l, 5).edge, 0);
        }
        EXPECT_TRUE(l.warnings.empty()) << l.warnings[0];
    }
    plot::Options o;
    o.width = 1000;
    o.ymax = -100;
    Layout l = layout_of(EXAMPLE, o);
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0], "no level lies below --ymax -100; the axis drawn down to -102");
    EXPECT_EQ(l.ticks.back().value, -100);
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
