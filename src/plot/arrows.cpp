// Arrows drawn on a laid-out picture: the energetic span of a catalytic
// cycle and the difference between two levels, with the span library's
// numbers, placed where they cross no bar, text or line.
#include <algorithm>
#include <cmath>
#include <limits>

#include "plot.h"
#include "span/span.h"

namespace plot {

namespace {

// Sizes in units of the font size.
constexpr double HEAD = 0.6;        // length of an arrow's head
constexpr double HEAD_HALF = 0.3;   // half its width
constexpr double TEXT_GAP = 0.3;    // between the shaft and its text
constexpr double ASCENT = 0.8, DESCENT = 0.25;
constexpr double CLEAR = 0.25;      // free space kept around the arrow
constexpr double TEXT_CLEAR = 0.25;  // and more around its texts
constexpr double STEP = 0.1;        // the places tried, this far apart
constexpr double CROSSING = 3.0;    // a guide's crossing costs as much as this much more guide
constexpr double SUBSCRIPT = 0.7, SUBSCRIPT_DROP = 0.25;  // the r of the reaction energy's symbol
constexpr double GUIDE_START = 0.3;  // between a bar's end and its guide
constexpr double GUIDE_DASH = 0.15, GUIDE_GAP = 0.25;  // the dotted guides and shifted level

// A pathway as the picture draws it: it goes on from one drawable record
// to the next while the position grows.
struct Path {
    std::string name;
    std::vector<const Record*> records;
};

// The pathways of the records, in their order.
std::vector<Path> paths_of(std::span<const Record> records) {
    std::vector<Path> paths;
    const Record* previous = nullptr;
    for (const Record& r : records) {
        if (!r.drawable) {
            previous = nullptr;
            continue;
        }
        if (!previous || !(r.position > previous->position)) paths.push_back({r.comment, {}});
        paths.back().records.push_back(&r);
        previous = &r;
    }
    return paths;
}

// The bar of a record: the level of the same position, energy text and
// label, which the layout names by its first record's line.
const Bar* bar_of(const Layout& l, std::span<const Record> records, const Record& r) {
    for (const Record& first : records) {
        if (!first.drawable || first.position != r.position || first.energy_text != r.energy_text || first.label != r.label)
            continue;
        for (const Bar& b : l.bars)
            if (b.line == first.line) return &b;
        return nullptr;
    }
    return nullptr;
}

// The picture's energy scale, from its ticks: the height of an energy.
bool scale_height(const Layout& l, double energy, double& y) {
    if (l.ticks.size() < 2 || l.ticks.front().value == l.ticks.back().value) return false;
    const Tick& a = l.ticks.front();
    const Tick& b = l.ticks.back();
    y = a.y + (energy - a.value) * (b.y - a.y) / (b.value - a.value);
    return true;
}

// True when an energy's height lies on the piece of the axis that holds
// the ticks (an axis runs on past its first and last tick, up to its end
// or a break).
bool on_scale(const Layout& l, double energy) {
    double y = 0;
    if (!scale_height(l, energy, y)) return false;
    const double tick_y = l.ticks.front().y;
    for (const Segment& s : l.axis) {
        auto [top, bottom] = std::minmax(s.a.y, s.b.y);
        if (tick_y >= top && tick_y <= bottom) return y >= top && y <= bottom;
    }
    return false;
}

// ------------------------------------------------------------- geometry

// True when the insides of two boxes meet.
bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// True when the segment passes through the inside of the box (Liang-Barsky).
bool crosses(const Segment& s, const Box& b) {
    double t0 = 0, t1 = 1;
    double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {s.a.x - b.left, b.right - s.a.x, s.a.y - b.top, b.bottom - s.a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] <= 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 >= t1) return false;
    }
    return true;
}

Box grown(Box b, double d) { return {b.left - d, b.top - d, b.right + d, b.bottom + d}; }

// The smallest box holding a segment.
Box segment_box(const Segment& s) {
    return {std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
}

// What an arrow must keep clear of.
struct Obstacles {
    std::vector<Box> boxes;
    std::vector<Segment> lines;
    std::vector<Box> arrow_texts;  // which no guide may cross either
};

// Every mark of the picture and of the arrows placed so far.
Obstacles obstacles_of(const Layout& l) {
    Obstacles o;
    for (const Bar& b : l.bars) o.boxes.push_back(b.box());
    for (const Text& t : l.texts) o.boxes.push_back(t.box);
    for (const Ring& r : l.rings)
        o.boxes.push_back({r.centre.x - r.radius, r.centre.y - r.radius, r.centre.x + r.radius, r.centre.y + r.radius});
    for (const Connector& c : l.connectors)
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) o.lines.push_back({c.points[i], c.points[i + 1]});
    for (const auto* group : {&l.axis, &l.tick_marks, &l.breaks})
        for (const Segment& s : *group) o.lines.push_back(s);
    for (const LegendLine& s : l.legend_lines) o.lines.push_back(s.line);
    for (const Arrow& a : l.arrows) {
        o.boxes.push_back({a.x - a.head_half, a.top, a.x + a.head_half, a.bottom});
        for (const Text& t : a.texts) o.arrow_texts.push_back(t.box);
        for (const Segment& g : a.guides) o.lines.push_back(g);
        if (a.shifted) o.lines.push_back(*a.shifted);
    }
    return o;
}

// The marks of an arrow that must cross nothing: boxes (the shaft, the
// texts) and lines (the guides, the shifted level). A guide may touch its
// own bar, which is left out of its test.
struct Shape {
    std::vector<Box> boxes;
    std::vector<std::pair<Segment, const Bar*>> lines;
};

// How freely an arrow's guides may cross other marks: not at all; over
// lines only (a dotted line over a dashed one); over the picture's texts
// and bars too, with gaps where they pass them; over other arrows' texts
// too, the last resort.
enum class Guides { Free, OverLines, OverAll, OverArrows };

// The number of marks the guides cross, or -1 when the arrow's shaft or
// texts touch any mark or the picture's edge, or a guide crosses what
// `rule` forbids.
int crossings(const Shape& shape, const Obstacles& o, const Layout& l, double margin, Guides rule) {
    for (const Box& b : shape.boxes) {
        if (b.left < 0 || b.right > l.width || b.top < 0 || b.bottom > l.height) return -1;
        Box g = grown(b, margin);
        for (const Box& x : o.boxes)
            if (overlap(g, x)) return -1;
        for (const Segment& s : o.lines)
            if (crosses(s, g)) return -1;
        for (const Box& x : o.arrow_texts)
            if (overlap(g, x)) return -1;
    }
    int count = 0;
    for (const auto& [line, own] : shape.lines) {
        Box thin = grown(segment_box(line), margin);
        for (const Box& x : o.arrow_texts) {
            if (!crosses(line, grown(x, margin))) continue;
            if (rule != Guides::OverArrows) return -1;
            ++count;
        }
        for (const Box& x : o.boxes) {
            if (own && x.left == own->box().left && x.top == own->box().top && x.right == own->box().right) continue;
            if (!crosses(line, grown(x, margin))) continue;
            if (rule < Guides::OverAll) return -1;
            ++count;
        }
        for (const Segment& s : o.lines) {
            if (!crosses(s, thin)) continue;
            if (rule == Guides::Free) return -1;
            ++count;
        }
    }
    return count;
}

// An arrow between the heights of two levels: from `low` (the lower
// energy's end, the start of the difference) to `high`.
struct Ends {
    const Bar* from;     // the bar the difference starts at; null for the shifted level
    const Bar* to;
    double from_y, to_y;
    std::string shifted_label;  // the shifted level's name, when there is one
    double text_baseline = 0.0;  // of the number beside the shaft
};

// The baseline of the number beside an arrow from y0 to y1: the middle, or
// the height nearest it whose text stands clear of every level's height,
// so that no guide drawn later at a level's height runs through it.
double text_baseline(const Layout& l, double y0, double y1) {
    const double f = l.font_size;
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    const double middle = (top + bottom) / 2 + (ASCENT - DESCENT) / 2 * f;
    auto clear_of_levels = [&](double baseline) {
        for (const Bar& b : l.bars)
            if (b.y > baseline - (ASCENT + CLEAR) * f && b.y < baseline + (DESCENT + CLEAR) * f) return false;
        return true;
    };
    for (double d = 0; d < (bottom - top) / 2; d += STEP * f)
        for (double baseline : {middle - d, middle + d})
            if (baseline - ASCENT * f > top + HEAD * f && baseline + DESCENT * f < bottom - HEAD * f &&
                clear_of_levels(baseline))
                return baseline;
    return middle;
}

// The arrow at x, its text to the right (side +1) or left (-1).
Arrow arrow_at(const Ends& e, double x, int side, const std::string& text, const Layout& l, Shape& shape) {
    const double f = l.font_size;
    Arrow a;
    a.x = x;
    a.top = std::min(e.from_y, e.to_y);
    a.bottom = std::max(e.from_y, e.to_y);
    a.head = HEAD * f;
    a.head_half = HEAD_HALF * f;
    shape.boxes.push_back({x - a.head_half, a.top + CLEAR * f, x + a.head_half, a.bottom - CLEAR * f});
    auto guide = [&](const Bar* b, double y) {
        double end = std::fabs(b->left - x) < std::fabs(b->right - x) ? b->left : b->right;
        if (x > b->left && x < b->right) return;  // the arrow ends on the bar
        double away = (x > end ? 1 : -1) * GUIDE_START * l.font_size;
        Segment s{{end + away, y}, {x, y}};
        a.guides.push_back(s);
        shape.lines.push_back({s, b});
    };
    guide(e.to, e.to_y);
    if (e.from) {
        guide(e.from, e.from_y);
    } else {
        Segment s{{x - l.bar_length / 2, e.from_y}, {x + l.bar_length / 2, e.from_y}};
        a.shifted = s;
        shape.lines.push_back({s, nullptr});
        Text t;
        t.text = e.shifted_label + "r";  // its width; the r is written as a subscript
        t.size = f;
        double below = e.from_y > e.to_y ? 1 : -1;  // away from the arrow
        t.at = {x, e.from_y + (below > 0 ? (ASCENT + TEXT_GAP) * f : -(DESCENT + TEXT_GAP) * f)};
        double w = text_width(t.text) * f;
        t.box = {x - w / 2, t.at.y - ASCENT * f, x + w / 2, t.at.y + DESCENT * f};
        a.texts.push_back(t);
        shape.boxes.push_back(grown(t.box, TEXT_CLEAR * f));
    }
    Text t;
    t.text = text;
    t.size = f;
    t.anchor = side > 0 ? Anchor::Start : Anchor::End;
    t.at = {x + side * (a.head_half + TEXT_GAP * f), e.text_baseline};
    double w = text_width(text) * f;
    double left = side > 0 ? t.at.x : t.at.x - w;
    t.box = {left, t.at.y - ASCENT * f, left + w, t.at.y + DESCENT * f};
    a.texts.push_back(t);
    shape.boxes.push_back(grown(t.box, TEXT_CLEAR * f));
    return a;
}

// The energy axis's x: arrows stand to its right.
double axis_x(const Layout& l) {
    double x = 0;
    for (const Segment& s : l.axis) x = std::max(x, std::max(s.a.x, s.b.x));
    return x;
}

// The best arrow over the places from `first` to the picture's right
// edge under `rule`: the fewest crossings of its guides, then the
// shortest guides. `found` says whether there is one.
Arrow search(const Ends& e, const std::string& text, const Layout& l, double first, Guides rule, bool& found) {
    Obstacles o = obstacles_of(l);
    const double f = l.font_size;
    double best_cost = std::numeric_limits<double>::infinity();
    Arrow best;
    found = false;
    for (double x = first; x < l.width; x += STEP * f) {
        for (int side : {1, -1}) {
            Shape shape;
            Arrow a = arrow_at(e, x, side, text, l, shape);
            int crossed = crossings(shape, o, l, CLEAR * f, rule);
            if (crossed < 0) continue;
            double cost = (side > 0 ? 0 : 0.5 * f) + crossed * CROSSING * f;
            for (const Segment& g : a.guides) cost += std::fabs(g.b.x - g.a.x);
            if (!e.from) cost += std::fabs(x - (e.to->left + e.to->right) / 2);
            if (cost < best_cost) {
                found = true;
                best_cost = cost;
                best = std::move(a);
            }
        }
    }
    return best;
}

// The arrow at the place nearest its levels where its shaft and texts are
// free and its guides cross as little as they must. Where the picture has
// no such place, it is made wider on the right by what the arrow needs,
// with a warning; an arrow that still finds none is marked as crossing.
Arrow place(const Ends& e, const std::string& text, const std::string& what, Layout& l) {
    const double f = l.font_size;
    bool found = false;
    for (Guides rule : {Guides::Free, Guides::OverLines, Guides::OverAll}) {
        Arrow a = search(e, text, l, axis_x(l) + (HEAD_HALF + CLEAR) * f, rule, found);
        if (found) return a;
    }
    double right = 0;
    for (const Bar& b : l.bars) right = std::max(right, b.right);
    for (const Text& t : l.texts)
        if (t.role != Role::Title) right = std::max(right, t.box.right);
    for (const Arrow& a : l.arrows) {
        right = std::max(right, a.x + a.head_half);
        for (const Text& t : a.texts) right = std::max(right, t.box.right);
        if (a.shifted) right = std::max(right, a.shifted->b.x);
    }
    // The room the arrow takes on either side of its shaft, and the margins.
    double shifted = e.from ? 0.0 : std::max(l.bar_length, text_width(e.shifted_label + "r") * f) / 2;
    double left_side = std::max(shifted, HEAD_HALF * f);
    double right_side = std::max(shifted, (HEAD_HALF + TEXT_GAP) * f + text_width(text) * f);
    double need = right + left_side + right_side + (3 * CLEAR + 2 * TEXT_CLEAR + STEP) * f;
    double old = l.width;
    if (need > l.width) l.width = std::ceil(need);
    Arrow a;
    for (Guides rule : {Guides::OverAll, Guides::OverArrows}) {
        a = search(e, text, l, right, rule, found);
        if (found) break;
    }
    if (l.width > old)
        l.warnings.push_back("the picture is drawn " + std::to_string(static_cast<int>(std::round(l.width - old))) +
                             " px wider to give " + what + " a free place");
    if (!found) {
        // Nothing free even there: the nearest place, marked.
        Shape shape;
        a = arrow_at(e, right + (HEAD_HALF + CLEAR) * f, 1, text, l, shape);
        a.crosses = true;
    }
    return a;
}

// The guides left out where they pass a text, a bar (their own bar stands
// off their start) or another arrow's shaft: each guide split into its
// visible pieces.
void cut_guides(Layout& l) {
    const double m = CLEAR * l.font_size;
    std::vector<Box> boxes;
    for (const Bar& b : l.bars) boxes.push_back(b.box());
    for (const Text& t : l.texts) boxes.push_back(t.box);
    for (const Arrow& a : l.arrows)
        for (const Text& t : a.texts) boxes.push_back(t.box);
    for (Arrow& a : l.arrows) {
        std::vector<Box> across = boxes;  // and the other arrows' shafts
        for (const Arrow& b : l.arrows)
            if (&b != &a) across.push_back({b.x - b.head_half, b.top, b.x + b.head_half, b.bottom});
        std::vector<Segment> pieces;
        for (const Segment& g : a.guides) {
            double y = g.a.y;
            double lo = std::min(g.a.x, g.b.x), hi = std::max(g.a.x, g.b.x);
            std::vector<std::pair<double, double>> cuts;
            for (const Box& b : across) {
                if (y < b.top - m || y > b.bottom + m || b.right + m <= lo || b.left - m >= hi) continue;
                cuts.push_back({b.left - m, b.right + m});
            }
            std::sort(cuts.begin(), cuts.end());
            double at = lo;
            for (auto [c0, c1] : cuts) {
                if (c0 > at) pieces.push_back({{at, y}, {std::min(c0, hi), y}});
                at = std::max(at, c1);
                if (at >= hi) break;
            }
            if (at < hi) pieces.push_back({{at, y}, {hi, y}});
        }
        a.guides = std::move(pieces);
    }
}

// ------------------------------------------------------------ the numbers

[[noreturn]] void refuse(const std::string& what) { throw ReadError(what); }

// The energies' unit: named by the diagram's header, or by --unit.
span::Unit unit_of(const Diagram& d, const ArrowRequest& request) {
    std::vector<span::Unit> named;
    for (const auto& [line, text] : d.header)
        for (span::Unit u : span::units_named(text))
            if (std::find(named.begin(), named.end(), u) == named.end()) named.push_back(u);
    std::vector<span::Unit> given = span::units_named(request.unit);
    if (named.size() > 1) refuse("--span: the lines before the first record name more than one unit");
    if (given.size() > 1) refuse("--span: --unit \"" + request.unit + "\" names more than one unit");
    if (!named.empty() && !given.empty() && named[0] != given[0])
        refuse("--span: the header says " + std::string(span::unit_label(named[0])) + ", --unit " +
               std::string(span::unit_label(given[0])));
    if (!named.empty()) return named[0];
    if (!given.empty()) return given[0];
    refuse("--span needs the energies' unit: a line before the first record such as \"Relative energies in "
           "kcal/mol\", or --unit kcal/mol");
}

// A pathway as messages name it: pathway "L1", or by its first line.
std::string path_name(const Path& p) {
    return p.name.empty() ? "the pathway on line " + std::to_string(p.records.front()->line) : "pathway \"" + p.name + "\"";
}

// A record the picture cannot draw (its energy or position not finite)
// next to a pathway and belonging to it: the record just before its first
// or just after its last whose position does not end the pathway there.
// Null when there is none.
const Record* undrawn_neighbour(std::span<const Record> records, const Path& p) {
    const std::size_t first = static_cast<std::size_t>(p.records.front() - records.data());
    const std::size_t last = static_cast<std::size_t>(p.records.back() - records.data());
    if (first > 0) {
        const Record& r = records[first - 1];
        if (!r.drawable && !(r.position >= p.records.front()->position)) return &r;
    }
    if (last + 1 < records.size()) {
        const Record& r = records[last + 1];
        if (!r.drawable && !(r.position <= p.records.back()->position)) return &r;
    }
    return nullptr;
}

// The span arrow of one pathway: its last level is the regenerated catalyst.
void add_span(Layout& l, std::span<const Record> records, const Path& p, span::Unit unit, double temperature) {
    const std::string name = path_name(p);
    const std::vector<const Record*>& r = p.records;
    if (const Record* cut = undrawn_neighbour(records, p))
        refuse("--span: " + name + ": " + describe(*cut) + " cannot be drawn, so the cycle would lack a state");
    for (const Record* x : r)
        if (x->unbalanced) refuse("--span: " + name + ": " + describe(*x) + " is not stoichiometrically equivalent to the base");
    if (r.size() < 3) refuse("--span: " + name + " has fewer than three levels");
    if (r.back()->type == "TS" || r.front()->type == "TS")
        refuse("--span: " + name + " must begin with the catalyst and end with it regenerated, not with a transition state");
    span::Cycle c;
    c.unit = unit;
    c.temperature = temperature;
    c.reaction_energy = r.back()->energy - r.front()->energy;
    int digits = 1;
    for (std::size_t k = 0; k + 1 < r.size(); ++k) {
        bool ts = r[k]->type == "TS";
        c.states.push_back({r[k]->label, ts ? span::Kind::TransitionState : span::Kind::Intermediate, r[k]->energy});
        digits = std::max(digits, span::decimals(r[k]->energy_text));
    }
    if (span::Problem why = span::check(c); why != span::Problem::None)
        refuse("--span: " + name + ": " + std::string(span::problem_text(why)));
    span::Result result = span::analyse(c);
    const Record& ts = *r[result.tdts];
    const Record& in = *r[result.tdi];
    const Bar* to = bar_of(l, records, ts);
    const Bar* from = bar_of(l, records, in);
    // The arrow's ends must stand on the axis's scale: the TDTS, and the TDI
    // or (when it comes after the TDTS) its shifted energy.
    const std::string not_drawn = "the span arrow of " + name + " is not drawn: ";
    if (!to || !from || to->edge != 0 || (!result.tdts_before_tdi && from->edge != 0)) {
        l.warnings.push_back(not_drawn + "its TDTS or TDI lies beyond an axis break");
        return;
    }
    Ends e{from, to, from->y, to->y, {}, 0.0};
    if (result.tdts_before_tdi) {
        // The TDI seen from the TDTS's turnover: one reaction energy higher.
        double shifted = in.energy - c.reaction_energy;
        if (!on_scale(l, shifted) || !scale_height(l, shifted, e.from_y)) {
            l.warnings.push_back(not_drawn + "the TDI less the reaction energy lies beyond the axis's range");
            return;
        }
        e.from = nullptr;
        e.shifted_label = shown_label(in.label) + " \u2212 \u0394G";
    }
    e.text_baseline = text_baseline(l, e.from_y, e.to_y);
    Arrow a = place(e, "\u03B4E = " + minus_sign(span::fixed(result.span, digits)), "the span arrow of " + name, l);
    a.kind = "span";
    a.colour = to->colour;
    if (a.crosses) l.warnings.push_back("the span arrow of " + name + " crosses other marks: the picture has no free place for it");
    l.arrows.push_back(std::move(a));
}

// The drawable records whose label is `label`, as one level.
const Record* level_labelled(std::span<const Record> records, const std::string& label) {
    const Record* found = nullptr;
    for (const Record& r : records) {
        if (!r.drawable || shown_label(r.label) != label) continue;
        if (found && (found->position != r.position || found->energy_text != r.energy_text))
            refuse("--barrier: the label \"" + label + "\" names two levels (lines " + std::to_string(found->line) + " and " +
                   std::to_string(r.line) + ")");
        if (!found) found = &r;
    }
    return found;
}

// The arrow of --barrier FROM:TO; throws ReadError for labels not found
// or naming two levels, or both ends one level.
void add_barrier(Layout& l, std::span<const Record> records, const std::string& request) {
    // FROM:TO, split at the colon that makes both labels those of levels.
    const Record* from = nullptr;
    const Record* to = nullptr;
    for (std::size_t colon = request.find(':'); colon != std::string::npos; colon = request.find(':', colon + 1)) {
        const Record* a = level_labelled(records, request.substr(0, colon));
        const Record* b = level_labelled(records, request.substr(colon + 1));
        if (a && b) {
            from = a;
            to = b;
            break;
        }
    }
    if (!from) refuse("--barrier " + request + ": no two levels have these labels");
    const Bar* bf = bar_of(l, records, *from);
    const Bar* bt = bar_of(l, records, *to);
    if (bf == bt) refuse("--barrier " + request + ": both ends are one level");
    if (!bf || !bt || bf->edge != 0 || bt->edge != 0) {
        l.warnings.push_back("the arrow --barrier " + request + " is not drawn: a level lies beyond an axis break");
        return;
    }
    int digits = std::max({1, span::decimals(from->energy_text), span::decimals(to->energy_text)});
    std::string symbol = to->type == "TS" ? "\u0394G\u2021" : "\u0394G";
    Arrow a = place(Ends{bf, bt, bf->y, bt->y, {}, text_baseline(l, bf->y, bt->y)}, symbol + " = " + minus_sign(span::fixed(to->energy - from->energy, digits)),
                    "the arrow --barrier " + request, l);
    a.kind = "barrier";
    a.colour = bt->colour;
    if (a.crosses) l.warnings.push_back("the arrow --barrier " + request + " crosses other marks: the picture has no free place for it");
    l.arrows.push_back(std::move(a));
}

// ----------------------------------------------------------------- SVG

// Appends name="v" with one decimal, never "-0.0".
void put(std::string& out, const char* name, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s=\"%.1f\"", name, std::fabs(v) < 0.05 ? 0.0 : v);
    out += buf;
}

// A line element with the given extra attributes.
std::string svg_line(const Segment& s, const std::string& extra) {
    std::string out = "<line";
    put(out, "x1", s.a.x);
    put(out, "y1", s.a.y);
    put(out, "x2", s.b.x);
    put(out, "y2", s.b.y);
    return out + extra + "/>";
}

// An arrow's head: a triangle from its tip to its base, filled.
std::string head(double x, double tip, double base, double half) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "<path d=\"M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z\" stroke=\"none\"/>", x, tip, x - half, base,
                  x + half, base);
    return buf;
}

}  // namespace

void add_arrows(Layout& layout, std::span<const Record> records, const Diagram& diagram, const ArrowRequest& request) {
    if (request.span) {
        span::Unit unit = unit_of(diagram, request);
        if (unit == span::Unit::Hartree)
            refuse("--span: a diagram file writes hartree with one decimal, rounding each energy by up to 0.05 hartree "
                   "(31 kcal/mol): no span can be computed from it");
        std::vector<Path> paths = paths_of(records);
        bool named = std::any_of(paths.begin(), paths.end(), [](const Path& p) { return !p.name.empty(); });
        bool drawn = false;
        for (const Path& p : paths) {
            if (request.span_pathway ? p.name != *request.span_pathway : named && p.name.empty()) continue;
            add_span(layout, records, p, unit, request.temperature);
            drawn = true;
        }
        if (request.span_pathway && !drawn) refuse("--span: no pathway is named \"" + *request.span_pathway + "\"");
    }
    for (const std::string& b : request.barriers) add_barrier(layout, records, b);
    cut_guides(layout);
}

std::vector<std::string> arrow_svg(const Arrow& a, double font_size) {
    std::vector<std::string> svg;
    svg.push_back("<g class=\"" + a.kind + "\" stroke=\"" + a.colour + "\" fill=\"" + a.colour + "\">");
    svg.push_back(svg_line({{a.x, a.top + a.head}, {a.x, a.bottom - a.head}}, " stroke-width=\"1\""));
    svg.push_back(head(a.x, a.top, a.top + a.head, a.head_half));
    svg.push_back(head(a.x, a.bottom, a.bottom - a.head, a.head_half));
    char dots[96];
    std::snprintf(dots, sizeof dots, " stroke-width=\"0.75\" stroke-dasharray=\"%.1f,%.1f\"", GUIDE_DASH * font_size,
                  GUIDE_GAP * font_size);
    for (const Segment& g : a.guides) svg.push_back(svg_line(g, dots));
    if (a.shifted) {
        std::snprintf(dots, sizeof dots, " stroke-width=\"1.5\" stroke-dasharray=\"%.1f,%.1f\"", 2 * GUIDE_DASH * font_size,
                      GUIDE_GAP * font_size);
        svg.push_back(svg_line(*a.shifted, dots));
    }
    for (std::size_t k = 0; k < a.texts.size(); ++k) {
        const Text& t = a.texts[k];
        std::string s = "<text class=\"" + a.kind + "\" stroke=\"none\"";
        put(s, "x", t.at.x);
        put(s, "y", t.at.y);
        if (t.anchor != Anchor::Start) s += t.anchor == Anchor::End ? " text-anchor=\"end\"" : " text-anchor=\"middle\"";
        // The shifted level's name ends in the reaction energy's symbol, its r a subscript.
        bool subscript = a.shifted && k == 0;
        std::string shown = xml_text(t.text);
        if (subscript) {
            char tspan[96];
            std::snprintf(tspan, sizeof tspan, "<tspan font-size=\"%.1f\" dy=\"%.1f\">r</tspan>", SUBSCRIPT * font_size,
                          SUBSCRIPT_DROP * font_size);
            shown = xml_text(std::string_view(t.text).substr(0, t.text.size() - 1)) + tspan;
        }
        svg.push_back(s + ">" + shown + "</text>");
    }
    svg.push_back("</g>");
    return svg;
}

}  // namespace plot
