// The layout of a picture: levels from records, the energy scale, columns
// and side-by-side slots, texts, connectors and the axis, as data.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <queue>
#include <set>
#include <tuple>

#include "plot.h"

namespace plot {

namespace {

// Sizes in units of the font size.
constexpr double BAR = 0.3;          // thickness of a bar
constexpr double PAD = 0.2;          // between a bar and its texts
constexpr double ASCENT = 0.8, DESCENT = 0.25;
constexpr double STACK_GAP = 0.5;    // between the texts of levels above each other
constexpr double SLOT_GAP = 1.0;     // between levels side by side
constexpr double TEXT_MARGIN = 0.3;  // between a text and the ends of its bar
constexpr double MIN_BAR = 3.0;
constexpr double MIN_LINK = 1.5;     // the shortest line between two columns
constexpr double RING = 0.3, RING_GAP = 0.3;
constexpr double MARGIN = 0.8, TITLE = 1.2, TICK = 0.4, BREAK_GAP = 1.2;
constexpr double TICK_SPACING = 2.5;  // the least distance between tick labels
// Gaps between positions up to this many columns are drawn as written;
// wider ones are drawn COMPRESSED_GAP columns wide and marked.
constexpr double KEPT_GAP = 3.0, COMPRESSED_GAP = 2.0;
const std::string LEGEND = "not stoichiometrically equivalent to the base system";

// ------------------------------------------------------------------ levels

struct Level {
    const Record* record = nullptr;  // the first record of the level
    std::string colour;
    bool unbalanced = false;
    int edge = 0;  // +1 above the axis range, -1 below it
    double y = 0.0;
    int column = 0, slot = 0;
};

struct Link {
    int from, to;
    std::string colour;
};

struct Profile {
    std::vector<Level> levels;
    std::vector<Link> links;
};

std::string colour_of(const Record& r, std::vector<std::string>& warnings) {
    if (r.colour.empty()) return "black";
    if (is_svg_colour(r.colour)) return svg_colour(r.colour);
    warnings.push_back(describe(r) + ": colour \"" + r.colour + "\" is not an SVG colour; drawn in black");
    return "black";
}

// Records with the same position, energy text and label are one level; a
// pathway goes on from one drawable record to the next while the position
// grows, and every pathway through a level links to that one level.
Profile profile(std::span<const Record> records, std::vector<std::string>& warnings) {
    Profile p;
    std::map<std::tuple<double, std::string_view, std::string_view>, int> index;
    std::set<std::pair<int, int>> linked;
    const Record* previous = nullptr;
    int previous_level = -1;
    for (const Record& r : records) {
        if (!r.drawable) {
            previous = nullptr;
            continue;
        }
        std::string colour = colour_of(r, warnings);
        auto [it, added] = index.try_emplace({r.position, r.energy_text, r.label}, static_cast<int>(p.levels.size()));
        if (added) p.levels.push_back({&r, colour});
        p.levels[static_cast<std::size_t>(it->second)].unbalanced |= r.unbalanced;
        if (previous && r.position > previous->position && linked.insert({previous_level, it->second}).second)
            p.links.push_back({previous_level, it->second, colour});
        previous = &r;
        previous_level = it->second;
    }
    return p;
}

double quantile(const std::vector<double>& sorted, double q) {
    double h = q * static_cast<double>(sorted.size() - 1);
    auto i = static_cast<std::size_t>(h);
    if (i + 1 >= sorted.size()) return sorted.back();
    return sorted[i] + (h - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

}  // namespace

Range scale_range(std::vector<double> e) {
    if (e.empty()) return {};
    std::sort(e.begin(), e.end());
    Range all{e.front(), e.back()};
    if (e.size() < 4) return all;
    double q1 = quantile(e, 0.25), q3 = quantile(e, 0.75), iqr = q3 - q1;
    if (!(iqr > 0)) return all;
    auto first = std::lower_bound(e.begin(), e.end(), q1 - 3 * iqr);
    auto last = std::upper_bound(e.begin(), e.end(), q3 + 3 * iqr) - 1;
    Range in{*first, *last};
    if (2 * (in.high - in.low) >= all.high - all.low) return all;
    return in;
}

namespace {

// ------------------------------------------------------------ energy scale

// The energy range of the axis before its ends are rounded to ticks, and
// which ends were chosen by the user.
struct Scale {
    Range range;
    bool user_low = false, user_high = false;
    std::vector<Tick> ticks;
    double top = 0.0, bottom = 0.0;  // the values at the ends of the axis
};

Scale choose_range(const Profile& p, const Options& o) {
    std::vector<double> energies;
    for (const Level& l : p.levels) energies.push_back(l.record->energy);
    Scale s;
    s.range = scale_range(energies);
    if (o.ymin) s.range.low = *o.ymin, s.user_low = true;
    if (o.ymax) s.range.high = *o.ymax, s.user_high = true;
    double size = std::max({1.0, std::fabs(s.range.low), std::fabs(s.range.high)});
    if (s.range.high - s.range.low >= 1e-6 * size) return s;
    // Too narrow for an axis: widen the sides the user did not choose.
    double half = std::max(1.0, 1e-3 * size);
    if (!s.user_low && !s.user_high) {
        double centre = (s.range.low + s.range.high) / 2;
        s.range = {centre - half, centre + half};
    } else if (s.user_low) {
        s.range.high = s.range.low + 2 * half;
    } else {
        s.range.low = s.range.high - 2 * half;
    }
    return s;
}

// Ticks for an axis `height` tall; the ends the user chose are kept, the
// others rounded out to a tick.
void choose_ticks(Scale& s, double height, double font) {
    int most = std::max(1, static_cast<int>(height / (TICK_SPACING * font)));
    bool fixed = s.user_low && s.user_high;
    s.ticks = axis_ticks(s.range.low, s.range.high, most, !fixed);
    s.bottom = s.user_low || s.ticks.empty() ? s.range.low : s.ticks.front().value;
    s.top = s.user_high || s.ticks.empty() ? s.range.high : s.ticks.back().value;
    if (!(s.top > s.bottom)) s.bottom = s.range.low, s.top = s.range.high;
    if (s.user_low != s.user_high) {  // one end chosen: drop the ticks beyond it
        std::erase_if(s.ticks, [&](const Tick& t) { return t.value < s.bottom || t.value > s.top; });
    }
}

void mark_edges(Profile& p, const Scale& s) {
    for (Level& l : p.levels) {
        double e = l.record->energy;
        l.edge = e > s.range.high ? 1 : e < s.range.low ? -1 : 0;
    }
}

// ------------------------------------------------------- vertical frame

// The heights of the picture's rows, from the top.
struct Frame {
    double font = 0.0;
    double stack = 0.0;  // from a bar to the far side of a text beside it
    double title_baseline = 0.0;
    double high_band = 0.0, high_break = 0.0;  // bar and axis break of levels above the range
    double plot_top = 0.0, plot_bottom = 0.0;
    double low_band = 0.0, low_break = 0.0;
    double marks = 0.0;   // the row of position-gap marks
    double legend = 0.0;  // the legend's baseline
    double height = 0.0;
};

struct Rows {
    bool title, high, low, marks, legend;
};

// Places the rows for a plot region `plot` tall.
Frame frame(const Rows& rows, double plot, double font) {
    Frame f;
    f.font = font;
    f.stack = (BAR / 2 + PAD + ASCENT + DESCENT) * font;
    double y = MARGIN * font;
    if (rows.title) {
        f.title_baseline = y + ASCENT * TITLE * font;
        y += (ASCENT + DESCENT) * TITLE * font + 0.5 * font;
    }
    if (rows.high) {
        f.high_band = y + f.stack;
        f.high_break = f.high_band + f.stack + BREAK_GAP * font / 2;
        y = f.high_band + f.stack + BREAK_GAP * font;
    }
    f.plot_top = y + f.stack;
    f.plot_bottom = f.plot_top + plot;
    y = f.plot_bottom + f.stack;
    if (rows.low) {
        f.low_break = y + BREAK_GAP * font / 2;
        f.low_band = y + BREAK_GAP * font + f.stack;
        y = f.low_band + f.stack;
    }
    if (rows.marks) {
        f.marks = y + 0.8 * font;
        y += 1.6 * font;
    }
    if (rows.legend) {
        f.legend = y + (0.5 + ASCENT) * font;
        y = f.legend + DESCENT * font;
    }
    f.height = y + MARGIN * font;
    return f;
}

double level_y(const Level& l, const Frame& f, const Scale& s) {
    if (l.edge > 0) return f.high_band;
    if (l.edge < 0) return f.low_band;
    return f.plot_top + (s.top - l.record->energy) / (s.top - s.bottom) * (f.plot_bottom - f.plot_top);
}

// ------------------------------------------------------- columns and slots

// Levels of one column that lie too close for their texts are placed side
// by side: each slot is a sub-column whose levels are far enough apart.
struct Slot {
    double left = 0.0, right = 0.0, width = 0.0;
    std::vector<std::pair<double, double>> occupied;  // stacks of its levels, top to bottom
};

struct Column {
    double position = 0.0;
    double x = 0.0, span = 0.0;
    bool compressed_before = false;  // the gap before it is drawn shorter than written
    std::vector<Slot> slots;
    // The highest top and lowest bottom of the stacks of slots 0..i and i..n-1.
    std::vector<double> prefix_top, prefix_bottom, suffix_top, suffix_bottom;
};

// The width a level's texts need.
double level_width(const Level& l, double font) {
    double energy = text_width(l.record->energy_text) + (l.unbalanced ? 2 * (RING_GAP + 2 * RING) : 0.0);
    return (std::max(text_width(l.record->label), energy) + 2 * TEXT_MARGIN) * font;
}

std::vector<Column> make_columns(Profile& p) {
    std::vector<double> positions;
    for (const Level& l : p.levels) positions.push_back(l.record->position);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<Column> columns;
    for (double x : positions) columns.push_back({x, 0.0, 0.0, false, {}, {}, {}, {}, {}});
    for (Level& l : p.levels)
        l.column = static_cast<int>(std::lower_bound(positions.begin(), positions.end(), l.record->position) -
                                    positions.begin());
    return columns;
}

// Interval colouring in order of height: each level goes to the leftmost
// slot whose lowest stack ends above its own. O(n log n).
void assign_slots(std::vector<Level*>& column, Column& c, const Frame& f) {
    std::sort(column.begin(), column.end(), [](const Level* a, const Level* b) { return a->y < b->y; });
    using Entry = std::pair<double, int>;  // bottom of the stack, slot
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> busy;
    std::priority_queue<int, std::vector<int>, std::greater<>> free;
    double half_gap = STACK_GAP * f.font / 2;
    for (Level* l : column) {
        double top = l->y - f.stack, bottom = l->y + f.stack;
        while (!busy.empty() && busy.top().first + half_gap <= top - half_gap) {
            free.push(busy.top().second);
            busy.pop();
        }
        int slot = static_cast<int>(c.slots.size());
        if (!free.empty()) {
            slot = free.top();
            free.pop();
        } else {
            c.slots.emplace_back();
        }
        l->slot = slot;
        busy.push({bottom, slot});
        Slot& s = c.slots[static_cast<std::size_t>(slot)];
        s.occupied.push_back({top, bottom});
        s.width = std::max({s.width, MIN_BAR * f.font, level_width(*l, f.font)});
    }
    c.span = -SLOT_GAP * f.font;
    for (const Slot& s : c.slots) c.span += s.width + SLOT_GAP * f.font;
}

// Gaps between columns in units of columns: the smallest gap is one column
// (or a gap of 1 when all are wider), wider gaps than KEPT_GAP are drawn
// COMPRESSED_GAP wide.
std::vector<double> column_gaps(std::vector<Column>& columns) {
    double unit = 1.0;
    for (std::size_t i = 1; i < columns.size(); ++i)
        unit = std::min(unit, columns[i].position - columns[i - 1].position);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < columns.size(); ++i) {
        double g = (columns[i].position - columns[i - 1].position) / unit;
        columns[i].compressed_before = g > KEPT_GAP;
        gaps.push_back(g > KEPT_GAP ? COMPRESSED_GAP : g);
    }
    return gaps;
}

// Places the columns from `first` (the left end of the first column's
// span) so that the picture is `width` wide where the levels allow;
// returns the width they need.
double place_columns(std::vector<Column>& columns, double first, double width, double font) {
    std::vector<double> gaps = column_gaps(columns);
    double pitch = 0.0, total = 0.0;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        pitch = std::max(pitch, ((columns[i].span + columns[i + 1].span) / 2 + MIN_LINK * font) / gaps[i]);
        total += gaps[i];
    }
    double ends = columns.front().span / 2 + columns.back().span / 2 + MARGIN * font;
    double need = first + ends + total * pitch;
    if (need < width && total > 0) pitch = (width - first - ends) / total;
    double shift = need < width && total == 0 ? (width - need) / 2 : 0.0;
    double x = first + shift + columns.front().span / 2;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) x += gaps[i - 1] * pitch;
        columns[i].x = x;
        double left = x - columns[i].span / 2;
        for (Slot& s : columns[i].slots) {
            s.left = left;
            s.right = left + s.width;
            left = s.right + SLOT_GAP * font;
        }
    }
    return need;
}

// --------------------------------------------------------------- the texts

Box text_box(Point at, double width, double size, Anchor anchor) {
    double left = anchor == Anchor::Start ? at.x : anchor == Anchor::End ? at.x - width : at.x - width / 2;
    return {left, at.y - ASCENT * size, left + width, at.y + DESCENT * size};
}

Text make_text(std::string text, Point at, double size, Anchor anchor, Role role) {
    Text t;
    t.box = text_box(at, text_width(text) * size, size, anchor);
    t.text = std::move(text);
    t.at = at;
    t.size = size;
    t.anchor = anchor;
    t.role = role;
    return t;
}

// The bar of a level, its label and energy (label above unless swapped),
// and its ring.
void add_level(Layout& out, const Level& l, const Slot& s, bool labels_below) {
    double font = out.font_size;
    int index = static_cast<int>(out.bars.size());
    out.bars.push_back({s.left, s.right, l.y, BAR * font, l.colour, l.edge, l.unbalanced, l.record->line});
    double x = (s.left + s.right) / 2;
    double above = l.y - (BAR / 2 + PAD + DESCENT) * font;
    double below = l.y + (BAR / 2 + PAD + ASCENT) * font;
    if (!l.record->label.empty()) {
        Text label = make_text(l.record->label, {x, labels_below ? below : above}, font, Anchor::Middle, Role::Label);
        label.colour = l.colour;
        label.bar = index;
        out.texts.push_back(std::move(label));
    }
    Text energy = make_text(l.record->energy_text, {x, labels_below ? above : below}, font, Anchor::Middle, Role::Energy);
    energy.bar = index;
    if (l.unbalanced)
        out.rings.push_back({{energy.box.right + (RING_GAP + RING) * font, energy.at.y - 0.3 * font}, RING * font});
    out.texts.push_back(std::move(energy));
}

// ------------------------------------------------------------- connectors

// The stack of the slot that comes nearest to the heights [top, bottom]
// (within `clear`), or the end of the list when none does.
using Stacks = std::vector<std::pair<double, double>>;
Stacks::const_iterator hit(const Stacks& o, double top, double bottom, double clear) {
    auto first = std::lower_bound(o.begin(), o.end(), top - clear,
                                  [](const std::pair<double, double>& p, double v) { return p.second < v; });
    return first != o.end() && first->first <= bottom + clear ? first : o.end();
}

// A height at which a line can cross the slot near `y` without coming near
// any of its stacks: the middle of the nearest gap between stacks, or just
// beyond the first or last.
double free_height(const Slot& s, double y, double font) {
    double clear = STACK_GAP * font / 4;
    const Stacks& o = s.occupied;
    auto at = hit(o, y, y, clear);
    if (at == o.end()) return y;
    double up = at == o.begin() ? at->first - 2 * clear : ((at - 1)->second + at->first) / 2;
    double down = at + 1 == o.end() ? at->second + 2 * clear : (at->second + (at + 1)->first) / 2;
    return y - up <= down - y ? up : down;
}

// A connector being drawn from bar `a` to bar `b`. Between slots nothing
// is drawn, so the line is straight except where it would come near a
// stack of a slot between its ends; there it crosses the slot level at a
// free height, and returns to the straight line after it.
class Path {
public:
    Path(const Bar& a, const Bar& b, double font) : a_(a), b_(b), clear_(STACK_GAP * font / 4), font_(font) {
        points.push_back({a.right, a.y});
        last_right_ = a.right;
    }

    // Crosses one slot.
    void cross(const Slot& s) {
        double yl = straight(s.left), yr = straight(s.right);
        if (hit(s.occupied, std::min(yl, yr), std::max(yl, yr), clear_) == s.occupied.end()) {
            if (bent_) points.push_back({s.left, yl});
            bent_ = false;
        } else {
            level(s.left, s.right, free_height(s, straight((s.left + s.right) / 2), font_));
        }
        last_right_ = s.right;
    }

    // Crosses a run of slots at once, above or below all their stacks.
    void cross_block(double left, double right, double top, double bottom) {
        double y = straight((left + right) / 2);
        double up = top - 2 * clear_, down = bottom + 2 * clear_;
        level(left, right, y - up <= down - y ? up : down);
        last_right_ = right;
    }

    Connector finish(std::string colour, int from, int to) {
        points.push_back({b_.left, b_.y});
        return {std::move(points), std::move(colour), from, to};
    }

    std::vector<Point> points;

private:
    double straight(double x) const { return a_.y + (x - a_.right) / (b_.left - a_.right) * (b_.y - a_.y); }
    void level(double left, double right, double y) {
        // Leave the straight line where the last slot crossed on it ends.
        if (!bent_ && last_right_ > a_.right) points.push_back({last_right_, straight(last_right_)});
        points.push_back({left, y});
        points.push_back({right, y});
        bent_ = true;
    }

    const Bar& a_;
    const Bar& b_;
    double clear_, font_;
    double last_right_;
    bool bent_ = false;  // the last point is off the straight line
};

// Runs of more slots than this are crossed as one block: a connector
// through a crowded column costs the same as through a sparse one.
constexpr int DETAILED = 8;

// Crosses slots first..last of a column.
void cross_column(Path& path, const Column& c, int first, int last) {
    if (first > last) return;
    if (last - first < DETAILED) {
        for (int i = first; i <= last; ++i) path.cross(c.slots[static_cast<std::size_t>(i)]);
        return;
    }
    auto i = static_cast<std::size_t>(first), j = static_cast<std::size_t>(last);
    bool suffix = j + 1 == c.slots.size();
    double top = suffix ? c.suffix_top[i] : c.prefix_top[j];
    double bottom = suffix ? c.suffix_bottom[i] : c.prefix_bottom[j];
    path.cross_block(c.slots[i].left, c.slots[j].right, top, bottom);
}

// The highest and lowest stack of every run of slots that begins or ends
// a column.
void summarise(Column& c) {
    std::size_t n = c.slots.size();
    c.prefix_top.resize(n);
    c.prefix_bottom.resize(n);
    c.suffix_top.resize(n);
    c.suffix_bottom.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Slot& s = c.slots[i];
        c.prefix_top[i] = std::min(s.occupied.front().first, i ? c.prefix_top[i - 1] : HUGE_VAL);
        c.prefix_bottom[i] = std::max(s.occupied.back().second, i ? c.prefix_bottom[i - 1] : -HUGE_VAL);
    }
    for (std::size_t i = n; i-- > 0;) {
        const Slot& s = c.slots[i];
        c.suffix_top[i] = std::min(s.occupied.front().first, i + 1 < n ? c.suffix_top[i + 1] : HUGE_VAL);
        c.suffix_bottom[i] = std::max(s.occupied.back().second, i + 1 < n ? c.suffix_bottom[i + 1] : -HUGE_VAL);
    }
}

void add_connectors(Layout& out, const Profile& p, std::vector<Column>& columns) {
    for (Column& c : columns) summarise(c);
    for (const Link& k : p.links) {
        const Level& a = p.levels[static_cast<std::size_t>(k.from)];
        const Level& b = p.levels[static_cast<std::size_t>(k.to)];
        Path path(out.bars[static_cast<std::size_t>(k.from)], out.bars[static_cast<std::size_t>(k.to)], out.font_size);
        for (int c = a.column; c <= b.column; ++c) {
            const Column& col = columns[static_cast<std::size_t>(c)];
            int first = c == a.column ? a.slot + 1 : 0;
            int last = c == b.column ? b.slot - 1 : static_cast<int>(col.slots.size()) - 1;
            cross_column(path, col, first, last);
        }
        out.connectors.push_back(path.finish(k.colour, k.from, k.to));
    }
}

// ------------------------------------------------------------------- axis

// Two short slanted strokes across a line at `at`, `along` the line's
// direction (vertical or horizontal).
void add_break(Layout& out, Point at, bool vertical) {
    double f = out.font_size, d = 0.25 * f, w = 0.5 * f;
    for (double offset : {-d, d}) {
        if (vertical)
            out.breaks.push_back({{at.x - w, at.y + offset + d}, {at.x + w, at.y + offset - d}});
        else
            out.breaks.push_back({{at.x + offset - d, at.y + w}, {at.x + offset + d, at.y - w}});
    }
}

void add_axis(Layout& out, const Frame& f, const Scale& s, double axis_x, bool high, bool low) {
    double font = f.font, d = 0.5 * font;
    double top = high ? f.high_band : f.plot_top, bottom = low ? f.low_band : f.plot_bottom;
    std::vector<double> cuts;  // the axis is interrupted around each break
    if (high) cuts.push_back(f.high_break);
    if (low) cuts.push_back(f.low_break);
    double from = top;
    for (double cut : cuts) {
        out.axis.push_back({{axis_x, from}, {axis_x, cut - d}});
        add_break(out, {axis_x, cut}, true);
        from = cut + d;
    }
    out.axis.push_back({{axis_x, from}, {axis_x, bottom}});
    for (Tick t : s.ticks) {
        t.y = f.plot_top + (s.top - t.value) / (s.top - s.bottom) * (f.plot_bottom - f.plot_top);
        out.axis.push_back({{axis_x - TICK * font, t.y}, {axis_x, t.y}});
        out.texts.push_back(make_text(t.text, {axis_x - (TICK + 0.3) * font, t.y + 0.3 * font}, font, Anchor::End, Role::Tick));
        out.ticks.push_back(std::move(t));
    }
}

void add_unit(Layout& out, const Options& o, const Frame& f) {
    if (o.unit.empty()) return;
    double font = f.font, mid = (f.plot_top + f.plot_bottom) / 2;
    double x = (MARGIN + ASCENT) * font, half = text_width(o.unit) * font / 2;
    Text t = make_text(o.unit, {x, mid}, font, Anchor::Middle, Role::Unit);
    t.vertical = true;
    t.box = {x - ASCENT * font, mid - half, x + DESCENT * font, mid + half};
    out.texts.push_back(std::move(t));
}

// ---------------------------------------------------------------- assembly

// A size in whole pixels, rounded up, for messages.
std::string whole(double v) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::ceil(v), std::chars_format::fixed, 0);
    return std::string(buf, res.ptr);
}

struct Sizes {
    double width, height, plot;
};

double left_of_columns(const Options& o, const std::vector<Tick>& ticks, double font) {
    double widest = 0.0;
    for (const Tick& t : ticks) widest = std::max(widest, text_width(t.text));
    double unit = o.unit.empty() ? 0.0 : ASCENT + DESCENT + 0.5;
    return (MARGIN + unit + widest + 0.3 + TICK + 1.0) * font;
}

// The plot region's height for the picture's height; its least is what
// the unit label needs.
double plot_height(const Options& o, const Rows& rows, std::vector<std::string>& warnings) {
    double font = o.font_size;
    double fixed = frame(rows, 0.0, font).height;
    double least = std::max(4 * font, (o.unit.empty() ? 0.0 : text_width(o.unit) * font) + font);
    double wanted = (o.height > 0 ? o.height : DEFAULT_HEIGHT) - fixed;
    if (wanted >= least) return wanted;
    if (o.height > 0)
        warnings.push_back("the picture needs to be " + whole(fixed + least) + " high; drawn that high instead of " +
                           whole(o.height));
    return least;
}

// The title on top and the legend of the rings at the bottom; the picture
// grows to hold them.
void add_title_and_legend(Layout& out, const Options& o, const Frame& f, bool legend) {
    double font = f.font, x = MARGIN * font;
    Text title = make_text(o.title, {0.0, f.title_baseline}, TITLE * font, Anchor::Middle, Role::Title);
    Text key = make_text(LEGEND, {x + (2 * RING + RING_GAP) * font, f.legend}, font, Anchor::Start, Role::Legend);
    if (!o.title.empty()) out.width = std::max(out.width, title.box.right - title.box.left + 2 * MARGIN * font);
    if (legend) out.width = std::max(out.width, key.box.right + MARGIN * font);
    if (!o.title.empty()) {
        title = make_text(o.title, {out.width / 2, f.title_baseline}, TITLE * font, Anchor::Middle, Role::Title);
        out.texts.push_back(std::move(title));
    }
    if (legend) {
        out.rings.push_back({{x + RING * font, f.legend - 0.3 * font}, RING * font});
        out.texts.push_back(std::move(key));
    }
}

void add_gap_marks(Layout& out, const std::vector<Column>& columns, const Frame& f) {
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (!columns[i].compressed_before) continue;
        double x = (columns[i - 1].x + columns[i].x) / 2, y = f.marks, font = f.font;
        out.axis.push_back({{x - 1.2 * font, y}, {x - 0.45 * font, y}});
        out.axis.push_back({{x + 0.45 * font, y}, {x + 1.2 * font, y}});
        add_break(out, {x, y}, false);
    }
}

// Which rows the picture has besides the plot region.
Rows rows_of(const Profile& p, std::vector<Column>& columns, const Options& o) {
    auto any_level = [&](auto test) { return std::any_of(p.levels.begin(), p.levels.end(), test); };
    column_gaps(columns);
    bool marks = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.compressed_before; });
    return {!o.title.empty(), any_level([](const Level& l) { return l.edge > 0; }),
            any_level([](const Level& l) { return l.edge < 0; }), marks,
            any_level([](const Level& l) { return l.unbalanced; })};
}

// Heights, slots and columns of the levels, then their bars and texts;
// sets the picture's size and returns the left end of the first column.
double place_levels(Layout& out, Profile& p, std::vector<Column>& columns, const Frame& f, const Scale& scale,
                    const Options& o) {
    std::vector<std::vector<Level*>> by_column(columns.size());
    for (Level& l : p.levels) {
        l.y = level_y(l, f, scale);
        by_column[static_cast<std::size_t>(l.column)].push_back(&l);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) assign_slots(by_column[i], columns[i], f);
    double first = left_of_columns(o, scale.ticks, o.font_size);
    double width = o.width > 0 ? o.width : DEFAULT_WIDTH;
    double need = place_columns(columns, first, width, o.font_size);
    if (o.width > 0 && need > o.width)
        out.warnings.push_back("the levels need a picture " + whole(need) + " wide; drawn that wide instead of " +
                               whole(o.width));
    out.width = std::max(width, need);
    out.height = f.height;
    for (const Level& l : p.levels) {
        const Column& c = columns[static_cast<std::size_t>(l.column)];
        add_level(out, l, c.slots[static_cast<std::size_t>(l.slot)], o.labels_below);
    }
    return first;
}

// Options within the bounds that keep every coordinate finite; the program
// refuses anything else before it gets here.
Options sane(Options o) {
    auto within = [](double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; };
    if (!within(o.font_size, 1.0, 1000.0)) o.font_size = Options{}.font_size;
    if (!within(o.width, 0.0, 1e6)) o.width = 0.0;
    if (!within(o.height, 0.0, 1e6)) o.height = 0.0;
    if (o.ymin && !within(*o.ymin, -DRAWABLE_LIMIT, DRAWABLE_LIMIT)) o.ymin.reset();
    if (o.ymax && !within(*o.ymax, -DRAWABLE_LIMIT, DRAWABLE_LIMIT)) o.ymax.reset();
    if (o.ymin && o.ymax && !(*o.ymin < *o.ymax)) o.ymin.reset(), o.ymax.reset();
    return o;
}

}  // namespace

Layout layout(std::span<const Record> records, const Options& given) {
    Options o = sane(given);
    Layout out;
    out.font_size = o.font_size;
    Profile p = profile(records, out.warnings);
    if (p.levels.empty()) return out;
    Scale scale = choose_range(p, o);
    mark_edges(p, scale);
    std::vector<Column> columns = make_columns(p);
    Rows rows = rows_of(p, columns, o);
    double plot = plot_height(o, rows, out.warnings);
    Frame f = frame(rows, plot, o.font_size);
    choose_ticks(scale, plot, o.font_size);
    double first = place_levels(out, p, columns, f, scale, o);
    add_connectors(out, p, columns);
    add_axis(out, f, scale, first - 1.0 * o.font_size, rows.high, rows.low);
    add_unit(out, o, f);
    add_gap_marks(out, columns, f);
    add_title_and_legend(out, o, f, rows.legend);
    return out;
}

}  // namespace plot
