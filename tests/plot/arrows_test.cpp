// The span and barrier arrows on a laid-out picture: their ends at the
// levels' heights on the picture's own scale, their numbers the span
// model's, their places free of every other mark, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plot/plot.h"

namespace {

// TS2 after Int1 and before the deep Int3: the TDI comes after the TDTS,
// span 10.5 + 32.0 - 21.5 = 21.0.
const char* const AFTER =
    "Relative Gibbs energies in kcal/mol\r\n"
    "! cycle\r\n"
    "R    1.0       0.0  \"Cat + S\"     black\r\n"
    "I    2.0      -8.4  \"Int1\"     blue\r\n"
    "TS   3.0       6.1  \"TS1\"     blue\r\n"
    "I    4.0      -3.2  \"Int2\"     blue\r\n"
    "TS   5.0      10.5  \"TS2\"     blue\r\n"
    "I    6.0     -32.0  \"Int3\"     blue\r\n"
    "TS   7.0     -15.0  \"TS3\"     blue\r\n"
    "P    8.0     -21.5  \"Cat + P\"     black\r\n";

// Two pathways; in each the TDI comes before the TDTS.
const char* const TWO =
    "Relative Gibbs energies in kcal/mol\r\n"
    "! ligand L1\r\n"
    "I    1.0       0.0  \"Cat + S\"     black\r\n"
    "I    2.0      -6.2  \"A1\"     blue\r\n"
    "TS   3.0      14.8  \"TS1\"     blue\r\n"
    "I    4.0       2.1  \"B1\"     blue\r\n"
    "TS   5.0       9.7  \"TS2\"     blue\r\n"
    "I    6.0     -12.0  \"Cat + P\"     black\r\n"
    "! ligand L2\r\n"
    "I    1.0       0.0  \"Cat + S\"     black\r\n"
    "I    2.0      -3.0  \"A2\"     red\r\n"
    "TS   3.0      19.5  \"TS1'\"     red\r\n"
    "I    4.0      -1.5  \"B2\"     red\r\n"
    "TS   5.0       7.7  \"TS2'\"     red\r\n"
    "I    6.0     -12.0  \"Cat + P\"     black\r\n";

struct Picture {
    plot::Diagram diagram;
    plot::Layout before, after;  // without and with the arrows
};

Picture draw(const char* text, plot::ArrowRequest request) {
    Picture p;
    p.diagram = plot::read_diagram(text);
    p.before = plot::layout(p.diagram.records, plot::Options{});
    p.after = p.before;
    plot::add_arrows(p.after, p.diagram.records, p.diagram, request);
    return p;
}

plot::ArrowRequest span_request(std::optional<std::string> name = std::nullopt) {
    plot::ArrowRequest r;
    r.span = true;
    r.span_pathway = std::move(name);
    return r;
}

const plot::Bar& bar_at_line(const plot::Layout& l, int line) {
    for (const plot::Bar& b : l.bars)
        if (b.line == line) return b;
    ADD_FAILURE() << "no bar of line " << line;
    return l.bars.front();
}

// The height of an energy on the picture's scale, from two of its ticks.
double height_of(const plot::Layout& l, double energy) {
    const plot::Tick& a = l.ticks.front();
    const plot::Tick& b = l.ticks[1];
    return a.y + (energy - a.value) * (b.y - a.y) / (b.value - a.value);
}

bool overlaps(const plot::Box& a, const plot::Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The segment's points sampled finely: any inside the box?
bool passes(const plot::Segment& s, const plot::Box& b) {
    for (int i = 0; i <= 1000; ++i) {
        double t = i / 1000.0;
        double x = s.a.x + t * (s.b.x - s.a.x), y = s.a.y + t * (s.b.y - s.a.y);
        if (x > b.left && x < b.right && y > b.top && y < b.bottom) return true;
    }
    return false;
}

// The shaft (tip to tip, as wide as the heads) and the texts of an arrow
// touch no bar, text or connector of the picture, nor another arrow.
void expect_free(const plot::Layout& l) {
    for (std::size_t k = 0; k < l.arrows.size(); ++k) {
        const plot::Arrow& a = l.arrows[k];
        std::vector<plot::Box> marks{{a.x - a.head_half, a.top + 1, a.x + a.head_half, a.bottom - 1}};
        for (const plot::Text& t : a.texts) marks.push_back(t.box);
        for (const plot::Box& m : marks) {
            for (const plot::Bar& b : l.bars) EXPECT_FALSE(overlaps(m, b.box())) << "arrow " << k << " on bar of line " << b.line;
            for (const plot::Text& t : l.texts) EXPECT_FALSE(overlaps(m, t.box)) << "arrow " << k << " on text " << t.text;
            for (const plot::Connector& c : l.connectors)
                for (std::size_t i = 1; i < c.points.size(); ++i)
                    EXPECT_FALSE(passes({c.points[i - 1], c.points[i]}, m)) << "arrow " << k << " on a connector";
            for (std::size_t j = 0; j < k; ++j)
                for (const plot::Text& t : l.arrows[j].texts) EXPECT_FALSE(overlaps(m, t.box)) << "arrow " << k << " on arrow " << j;
            EXPECT_GE(m.left, 0);
            EXPECT_LE(m.right, l.width);
        }
    }
}

TEST(Arrows, SpanFromTheTdiShiftedByTheReactionEnergyWhenItComesAfterTheTdts) {
    Picture p = draw(AFTER, span_request());
    ASSERT_EQ(p.after.arrows.size(), 1u);
    const plot::Arrow& a = p.after.arrows[0];
    EXPECT_EQ(a.kind, "span");
    EXPECT_EQ(a.texts.back().text, "\u03B4E = 21.0");
    EXPECT_EQ(a.top, bar_at_line(p.after, 7).y);  // TS2
    // The dotted level: Int3 less the reaction energy, -32.0 + 21.5.
    ASSERT_TRUE(a.shifted);
    EXPECT_NEAR(a.bottom, height_of(p.after, -10.5), 1e-9);
    EXPECT_EQ(a.shifted->a.y, a.bottom);
    EXPECT_EQ(a.texts.front().text, "Int3 \u2212 \u0394Gr");
    // The arrow's length is the span on the axis's scale.
    EXPECT_NEAR(a.bottom - a.top, height_of(p.after, 0) - height_of(p.after, 21.0), 1e-9);
    expect_free(p.after);
    // Nothing of the picture itself moved.
    EXPECT_EQ(p.after.bars.size(), p.before.bars.size());
    for (std::size_t k = 0; k < p.before.bars.size(); ++k) EXPECT_EQ(p.after.bars[k].y, p.before.bars[k].y);
}

TEST(Arrows, SpanOfEachNamedPathwayFromItsTdiWhenItComesFirst) {
    Picture p = draw(TWO, span_request());
    ASSERT_EQ(p.after.arrows.size(), 2u);
    const plot::Arrow& l1 = p.after.arrows[0];
    const plot::Arrow& l2 = p.after.arrows[1];
    EXPECT_EQ(l1.texts.back().text, "\u03B4E = 21.0");  // TS1 14.8 over A1 -6.2
    EXPECT_EQ(l1.top, bar_at_line(p.after, 5).y);
    EXPECT_EQ(l1.bottom, bar_at_line(p.after, 4).y);
    EXPECT_FALSE(l1.shifted);
    EXPECT_EQ(l1.colour, "#003f8c");  // the palette's blue
    EXPECT_EQ(l2.texts.back().text, "\u03B4E = 22.5");  // TS1' 19.5 over A2 -3.0
    EXPECT_EQ(l2.top, bar_at_line(p.after, 12).y);
    EXPECT_EQ(l2.bottom, bar_at_line(p.after, 11).y);
    // Each guide runs at its level's height, from beside the bar to the shaft.
    for (const plot::Arrow& a : p.after.arrows) {
        ASSERT_FALSE(a.guides.empty());
        for (const plot::Segment& g : a.guides) {
            EXPECT_EQ(g.a.y, g.b.y);
            EXPECT_TRUE(g.a.y == a.top || g.a.y == a.bottom);
        }
    }
    expect_free(p.after);

    Picture one = draw(TWO, span_request("ligand L2"));
    ASSERT_EQ(one.after.arrows.size(), 1u);
    EXPECT_EQ(one.after.arrows[0].texts.back().text, "\u03B4E = 22.5");
}

TEST(Arrows, BarrierBetweenTwoLevelsWithTheirDifference) {
    plot::ArrowRequest r;
    r.barriers = {"Int2:TS2", "TS1:Int2"};
    Picture p = draw(AFTER, r);
    ASSERT_EQ(p.after.arrows.size(), 2u);
    EXPECT_EQ(p.after.arrows[0].kind, "barrier");
    EXPECT_EQ(p.after.arrows[0].texts.back().text, "\u0394G\u2021 = 13.7");
    EXPECT_EQ(p.after.arrows[0].top, bar_at_line(p.after, 7).y);
    EXPECT_EQ(p.after.arrows[0].bottom, bar_at_line(p.after, 6).y);
    EXPECT_EQ(p.after.arrows[1].texts.back().text, "\u0394G = \u22129.3");
    expect_free(p.after);
    std::vector<std::string> svg = plot::write_svg(p.after);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), "<g class=\"barrier\" stroke=\"#003f8c\" fill=\"#003f8c\">"), 2);
}

TEST(Arrows, Refusals) {
    struct Case {
        const char* diagram;
        plot::ArrowRequest request;
        std::string message;
    };
    plot::ArrowRequest missing_label, shared_label, no_such_path;
    missing_label.barriers = {"Int2:TS9"};
    shared_label.barriers = {"A1:Cat + P"};
    no_such_path = span_request("ligand L3");
    std::string unitless = std::string(AFTER).substr(std::string(AFTER).find('\n') + 1);
    // A record the picture cannot draw cuts the cycle: its span would be
    // that of the part before it, ending at the wrong catalyst.
    auto starred = [](std::string text, const std::string& energy) {
        text.replace(text.find(energy), energy.size(), std::string(energy.size(), '*'));
        return text;
    };
    std::string cut_ts = starred(AFTER, "10.5"), cut_end = starred(AFTER, "-21.5");
    std::string in_hartree = "Relative energies in hartree" + std::string(AFTER).substr(std::string(AFTER).find('\r'));
    const Case cases[] = {
        {in_hartree.c_str(), span_request(),
         "--span: a diagram file writes hartree with one decimal, rounding each energy by up to 0.05 hartree (31 "
         "kcal/mol): no span can be computed from it"},
        {cut_ts.c_str(), span_request(),
         "--span: pathway \"cycle\": line 7 (TS \"TS2\") cannot be drawn, so the cycle would lack a state"},
        {cut_end.c_str(), span_request(),
         "--span: pathway \"cycle\": line 10 (P \"Cat + P\") cannot be drawn, so the cycle would lack a state"},
        {AFTER, missing_label, "--barrier Int2:TS9: no two levels have these labels"},
        {TWO, no_such_path, "--span: no pathway is named \"ligand L3\""},
        {unitless.c_str(), span_request(),
         "--span needs the energies' unit: a line before the first record such as \"Relative energies in kcal/mol\", or "
         "--unit kcal/mol"},
    };
    for (const Case& c : cases) {
        plot::Diagram d = plot::read_diagram(c.diagram);
        plot::Layout l = plot::layout(d.records, plot::Options{});
        try {
            plot::add_arrows(l, d.records, d, c.request);
            ADD_FAILURE() << "no refusal: " << c.message;
        } catch (const plot::ReadError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // The same label on two levels.
    plot::Diagram d = plot::read_diagram(
        "kcal/mol\r\nI    1.0       0.0  \"A\"     black\r\nTS   2.0       5.0  \"T\"     black\r\n"
        "I    1.0       0.0  \"A\"     black\r\nTS   2.0       7.0  \"T\"     black\r\n");
    plot::Layout l = plot::layout(d.records, plot::Options{});
    plot::ArrowRequest r;
    r.barriers = {"A:T"};
    EXPECT_THROW(plot::add_arrows(l, d.records, d, r), plot::ReadError);
    // The unit given by --unit when no header names it.
    plot::Diagram u = plot::read_diagram(unitless);
    plot::Layout lu = plot::layout(u.records, plot::Options{});
    plot::ArrowRequest given = span_request();
    given.unit = "kcal/mol";
    plot::add_arrows(lu, u.records, u, given);
    EXPECT_EQ(lu.arrows.size(), 1u);
}

// A picture too crowded for the arrow is made wider, with a warning, and
// the arrow stands free in the new room.
TEST(Arrows, CrowdedPictureIsMadeWider) {
    plot::ArrowRequest r = span_request();
    r.barriers = {"B2:TS2'", "A1:TS1", "B1:TS2"};
    Picture p = draw(TWO, r);
    EXPECT_GT(p.after.width, p.before.width);
    ASSERT_EQ(p.after.arrows.size(), 5u);
    for (const plot::Arrow& a : p.after.arrows) EXPECT_FALSE(a.crosses);
    expect_free(p.after);
    EXPECT_TRUE(std::any_of(p.after.warnings.begin(), p.after.warnings.end(),
                            [](const std::string& w) { return w.find("px wider to give") != std::string::npos; }));
}

}  // namespace

namespace {

// An arrow is drawn only where both its ends stand on the axis's scale:
// the shifted TDI may be on it while the TDI itself lies beyond a break.
TEST(Arrows, OnlyOnTheAxisScale) {
    plot::Diagram d = plot::read_diagram(AFTER);
    struct Case {
        std::optional<double> ymin, ymax;
        bool drawn;
    };
    const Case cases[] = {
        {-20.0, std::nullopt, true},   // Int3 (-32.0) beyond the break, Int3 - dG_r (-10.5) on the scale
        {std::nullopt, 5.0, false},    // TS2 (10.5) beyond the break
        {-5.0, std::nullopt, false},   // Int3 - dG_r below the scale
        {-12.0, std::nullopt, true},   // Int3 - dG_r on the axis, below its lowest tick (-10)
    };
    for (const Case& c : cases) {
        plot::Options o;
        o.ymin = c.ymin;
        o.ymax = c.ymax;
        plot::Layout l = plot::layout(d.records, o);
        std::size_t warnings = l.warnings.size();
        plot::add_arrows(l, d.records, d, span_request());
        EXPECT_EQ(l.arrows.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_NEAR(l.arrows[0].bottom, height_of(l, -10.5), 1e-9);
            EXPECT_EQ(l.arrows[0].top, bar_at_line(l, 7).y);
        } else {
            ASSERT_EQ(l.warnings.size(), warnings + 1);
            EXPECT_NE(l.warnings.back().find("is not drawn"), std::string::npos);
        }
    }
}

}  // namespace
