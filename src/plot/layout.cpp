// The layout of a picture: levels and pathways from records, the energy
// scale, columns with bars of one length (levels that nearly coincide side
// by side), texts fitted to the bars, connectors (bent around what is in
// their way by route.cpp), the axis and the legend, as data.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "plot.h"
#include "room.h"

namespace plot {

namespace {

// Sizes in units of the font size.
constexpr double BAR = 0.3;          // thickness of a bar
constexpr double PAD = 0.25;         // between a bar and its texts
constexpr double ASCENT = 0.8, DESCENT = 0.25;
constexpr double LINE = 1.1;         // from one baseline of a stack of texts to the next
constexpr double STACK_GAP = 0.3;    // between the texts of levels above each other
constexpr double TEXT_MARGIN = 0.1;  // between a text and the ends of its bar
constexpr double MIN_LINK = 1.5;     // the least width of a connector between neighbouring columns
constexpr double MAX_BAR = 10.0;     // the longest bar
constexpr double TEXT_GAP = 0.4;     // between texts of neighbouring columns
constexpr double AXIS_GAP = 0.6;     // between the axis and the plot region
// A text wider than its bar keeps this far from other bars and lines,
// across and up or down.
constexpr double CLEAR_ACROSS = 0.2, CLEAR_DOWN = 0.1;
constexpr int MOST_LINES = 3;        // of a wrapped label
// Levels of a column whose bars' middles are closer than this many bar
// thicknesses (their gap less than half a thickness) are drawn side by side,
// SPLIT_GAP apart.
constexpr double SPLIT_CLOSER = 1.5;
constexpr double SPLIT_GAP = 0.4;
// Levels that would be split into bars shorter than this stay one over the
// other: a column of dozens of levels is no split.
constexpr double SHORTEST_SPLIT = 1.0;
// Levels of a crowded group closer than this (in font sizes) are split too.
constexpr double JOINED = 1.5;
constexpr double RING = 0.3, RING_GAP = 0.3;
constexpr double MARGIN = 0.8, TITLE = 1.2, TICK = 0.4, BREAK_GAP = 1.2;
constexpr double TICK_SPACING = 2.5;  // the least distance between tick labels
constexpr double SAMPLE = 2.0;        // the legend's sample of a pathway's line
constexpr double ENTRY_GAP = 1.2;     // between the legend's entries in one row
// A bar takes this share of the distance between neighbouring columns;
// where texts need it, up to LONG_SHARE, leaving at least SHORT_LINK between bars.
constexpr double BAR_SHARE = 0.7, LONG_SHARE = 0.8, SHORT_LINK = 1.0;
// Gaps between positions up to this many columns are drawn as written;
// wider ones are drawn COMPRESSED_GAP columns wide and marked.
constexpr double KEPT_GAP = 3.0, COMPRESSED_GAP = 2.0;
const std::string RING_LEGEND = "not stoichiometrically equivalent to the base system";

// ------------------------------------------------------ levels and pathways

struct Level {
    const Record* record = nullptr;  // the first record of the level
    std::string colour;
    bool unbalanced = false;
    int edge = 0;  // +1 above the axis range, -1 below it
    double y = 0.0;
    int column = 0;
    std::vector<std::string> label;  // the label's lines as shown
    std::string energy;              // the energy as shown
    // Levels of a column whose bars would run into each other are one
    // split: their bars side by side across the column, `slot` from the left.
    int split = -1;  // the split's first level in the column's order; -1: none
    bool joined = false;  // split with the level below it: their texts crowd a group of three or more
    bool up = false, down = false;  // a connector leaves it upward, downward
    int slot = 0, slots = 1;
    double x = 0.0, half = 0.0;  // its bar's middle and half its length
    std::vector<int> pathways;       // through it, in the legend's order
};

// A step from one level to the next, taken by one pathway or shared by several.
struct Link {
    int from, to;
    std::vector<int> pathways;  // in their order
};

// The texts that found no free place: (level, true for its energy).
using Failures = std::set<std::pair<int, bool>>;

struct Profile {
    std::vector<Level> levels;
    double bar = 0.0;        // the length of every bar not split
    double split_bar = 0.0;  // the length of every bar of a split
    // How far the texts of a split may reach beyond their position's span,
    // into half the least gap between neighbouring positions.
    double overhang = 0.0;
    double first_left = 0.0, last_right = 0.0;  // the ends of the first and last positions' spans
    std::vector<Link> links;
    std::vector<Pathway> pathways;
    std::vector<std::vector<int>> passes;  // the levels of each pathway
};

std::string colour_of(const Record& r, std::vector<std::string>& warnings) {
    if (r.colour.empty()) return "black";
    if (is_svg_colour(r.colour)) return drawn_colour(r.colour);
    warnings.push_back(describe(r) + ": colour \"" + r.colour + "\" is not an SVG colour; drawn in black");
    return "black";
}

// A pathway's colour: that of its first level no other pathway passes that
// is not black, else of its first level that is not black, else black.
void colour_pathways(Profile& p) {
    std::vector<int> users(p.levels.size(), 0);
    for (const std::vector<int>& pass : p.passes)
        for (int l : pass) ++users[static_cast<std::size_t>(l)];
    for (std::size_t i = 0; i < p.pathways.size(); ++i) {
        std::string own, any;
        for (int l : p.passes[i]) {
            const std::string& c = p.levels[static_cast<std::size_t>(l)].colour;
            if (c == "black") continue;
            if (any.empty()) any = c;
            if (own.empty() && users[static_cast<std::size_t>(l)] == 1) own = c;
        }
        p.pathways[i].colour = !own.empty() ? own : !any.empty() ? any : "black";
    }
}

// Records with the same position, energy text and label are one level; a
// pathway goes on from one drawable record to the next while the position
// grows, and every pathway through a level links to that one level. A
// pathway's name is the comment just before its first record.
Profile profile(std::span<const Record> records, std::vector<std::string>& warnings) {
    Profile p;
    std::map<std::tuple<double, std::string_view, std::string_view>, int> index;
    std::unordered_map<std::uint64_t, std::size_t> linked;  // the link of each two levels
    const Record* previous = nullptr;
    int previous_level = -1;
    for (const Record& r : records) {
        if (!r.drawable) {
            previous = nullptr;
            continue;
        }
        bool starts = !previous || !(r.position > previous->position);
        if (starts) {
            p.pathways.push_back({r.comment, ""});
            p.passes.emplace_back();
        }
        int path = static_cast<int>(p.pathways.size()) - 1;
        auto [it, added] = index.try_emplace({r.position, r.energy_text, r.label}, static_cast<int>(p.levels.size()));
        if (added) {
            Level l;
            l.record = &r;
            l.colour = colour_of(r, warnings);
            l.energy = paired_energy(r);
            p.levels.push_back(std::move(l));
        }
        p.levels[static_cast<std::size_t>(it->second)].unbalanced |= r.unbalanced;
        p.passes.back().push_back(it->second);
        p.levels[static_cast<std::size_t>(it->second)].pathways.push_back(path);
        if (!starts) {
            std::uint64_t key = static_cast<std::uint64_t>(previous_level) << 32 | static_cast<std::uint32_t>(it->second);
            auto [link, first] = linked.try_emplace(key, p.links.size());
            if (first) p.links.push_back({previous_level, it->second, {path}});
            else if (p.links[link->second].pathways.back() != path) p.links[link->second].pathways.push_back(path);
        }
        previous = &r;
        previous_level = it->second;
    }
    colour_pathways(p);
    return p;
}

}  // namespace

Range scale_range(std::vector<Energy> e) {
    if (e.empty()) return {};
    std::sort(e.begin(), e.end(), [](const Energy& a, const Energy& b) { return a.value < b.value; });
    std::size_t lo = 0, hi = e.size() - 1;
    for (int pass = 0; pass < 2 && hi - lo >= 2; ++pass) {
        std::size_t g = lo;  // the widest gap lies between e[g] and e[g + 1]
        for (std::size_t i = lo; i < hi; ++i)
            if (e[i + 1].value - e[i].value > e[g + 1].value - e[g].value) g = i;
        std::size_t below = g - lo + 1, above = hi - g;
        if (above == below || std::max(above, below) < 3) break;
        bool top = above < below;  // the outliers are at the top
        std::size_t first = top ? g + 1 : lo, last = top ? hi : g;  // the outliers
        double rest_low = std::min(0.0, top ? e[lo].value : e[g + 1].value);
        double rest_high = std::max(0.0, top ? e[g].value : e[hi].value);
        double whole = std::max(e[hi].value, 0.0) - std::min(e[lo].value, 0.0), rest = rest_high - rest_low;
        bool unbalanced = std::all_of(e.begin() + static_cast<std::ptrdiff_t>(first),
                                      e.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                                      [](const Energy& x) { return x.unbalanced; });
        if (!(rest > 0) || !(rest < whole / (unbalanced ? 5 : 50))) break;
        if (top) hi = g;
        else lo = g + 1;
    }
    return {e[lo].value, e[hi].value};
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

std::string number_text(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 8);
    return std::string(buf, res.ptr);
}

// The range: the user's ends where given, the others from the levels
// within them (less a mistake-sized outlier); a range too narrow for an
// axis is widened, with a warning when the user chose an end of it.
Scale choose_range(const Profile& p, const Options& o, std::vector<std::string>& warnings) {
    std::vector<Energy> inside;
    for (const Level& l : p.levels) {
        double e = l.record->energy;
        if ((o.ymin && e < *o.ymin) || (o.ymax && e > *o.ymax)) continue;
        inside.push_back({e, l.unbalanced});
    }
    Scale s;
    s.range = inside.empty() ? Range{o.ymin.value_or(*o.ymax), o.ymax.value_or(*o.ymin)} : scale_range(inside);
    if (o.ymin) s.range.low = *o.ymin, s.user_low = true;
    if (o.ymax) s.range.high = *o.ymax, s.user_high = true;
    double size = std::max({1.0, std::fabs(s.range.low), std::fabs(s.range.high)});
    if (s.range.high - s.range.low >= 1e-6 * size) return s;
    double half = std::max(1.0, 1e-3 * size);
    Range given = s.range;
    if (s.user_low && s.user_high) {
        double centre = (s.range.low + s.range.high) / 2;
        s.range = {centre - half, centre + half};
        s.user_low = s.user_high = false;
        warnings.push_back("--ymin and --ymax are too close for an axis; drawn from " + number_text(s.range.low) +
                           " to " + number_text(s.range.high));
    } else if (s.user_low) {
        s.range.high = s.range.low + 2 * half;
        warnings.push_back("no level lies above --ymin " + number_text(given.low) + "; the axis drawn up to " +
                           number_text(s.range.high));
    } else if (s.user_high) {
        s.range.low = s.range.high - 2 * half;
        warnings.push_back("no level lies below --ymax " + number_text(given.high) + "; the axis drawn down to " +
                           number_text(s.range.low));
    } else {
        double centre = (s.range.low + s.range.high) / 2;
        s.range = {centre - half, centre + half};
    }
    return s;
}

// Levels beyond the range are drawn beyond a break.
void mark_edges(Profile& p, const Scale& s) {
    for (Level& l : p.levels) {
        double e = l.record->energy;
        l.edge = e > s.range.high ? 1 : e < s.range.low ? -1 : 0;
    }
}

// Ticks for an axis `height` tall; the ends the user chose are kept, the
// others rounded out to a tick, but never as far as a level beyond them.
void choose_ticks(Scale& s, const Profile& p, double height, double font) {
    int most = std::max(1, static_cast<int>(height / (TICK_SPACING * font)));
    bool fixed = s.user_low && s.user_high;
    s.ticks = axis_ticks(s.range.low, s.range.high, most, !fixed);
    double above = HUGE_VAL, below = -HUGE_VAL;  // the nearest levels beyond the range
    for (const Level& l : p.levels) {
        if (l.edge > 0) above = std::min(above, l.record->energy);
        if (l.edge < 0) below = std::max(below, l.record->energy);
    }
    std::erase_if(s.ticks, [&](const Tick& t) {
        return t.value >= above || t.value <= below || (s.user_low && t.value < s.range.low) ||
               (s.user_high && t.value > s.range.high);
    });
    s.bottom = s.ticks.empty() || s.ticks.front().value > s.range.low ? s.range.low : s.ticks.front().value;
    s.top = s.ticks.empty() || s.ticks.back().value < s.range.high ? s.range.high : s.ticks.back().value;
}

// ------------------------------------------------------- vertical frame

// The room texts take around the plot region and the bands beyond breaks.
struct Margins {
    double top = 0.0, bottom = 0.0;
    double high_above = 0.0, high_below = 0.0, low_above = 0.0, low_below = 0.0;
};

Margins at_least(Margins a, const Margins& b) {
    a.top = std::max(a.top, b.top);
    a.bottom = std::max(a.bottom, b.bottom);
    a.high_above = std::max(a.high_above, b.high_above);
    a.high_below = std::max(a.high_below, b.high_below);
    a.low_above = std::max(a.low_above, b.low_above);
    a.low_below = std::max(a.low_below, b.low_below);
    return a;
}

// True when `a` needs no more room than `b` gives, within `slack`.
bool within(const Margins& a, const Margins& b, double slack) {
    return a.top <= b.top + slack && a.bottom <= b.bottom + slack && a.high_above <= b.high_above + slack &&
           a.high_below <= b.high_below + slack && a.low_above <= b.low_above + slack &&
           a.low_below <= b.low_below + slack;
}

// The heights of the picture's rows, from the top.
struct Frame {
    double font = 0.0;
    double title_baseline = 0.0;
    double high_band = 0.0, high_break = 0.0;  // bar and axis break of levels above the range
    double plot_top = 0.0, plot_bottom = 0.0;
    double room_top = 0.0, room_bottom = 0.0;  // the plot region with the room for texts around it
    double low_band = 0.0, low_break = 0.0;
    double marks = 0.0;   // the row of position-gap marks
    double legend = 0.0;  // the legend's first baseline
    double height = 0.0;
};

struct Rows {
    double title = 0.0;  // the title's size; 0: no title
    bool high = false, low = false, marks = false;
    int legend = 0;  // rows of the legend
};

// Places the rows for a plot region `plot` tall.
Frame frame(const Rows& rows, const Margins& m, double plot, double font) {
    Frame f;
    f.font = font;
    double y = MARGIN * font;
    if (rows.title > 0) {
        f.title_baseline = y + ASCENT * rows.title;
        y += (ASCENT + DESCENT) * rows.title + 0.5 * font;
    }
    if (rows.high) {
        f.high_band = y + m.high_above;
        f.high_break = f.high_band + m.high_below + BREAK_GAP * font / 2;
        y = f.high_band + m.high_below + BREAK_GAP * font;
    }
    f.room_top = y;
    f.plot_top = y + m.top;
    f.plot_bottom = f.plot_top + plot;
    y = f.plot_bottom + m.bottom;
    f.room_bottom = y;
    if (rows.low) {
        f.low_break = y + BREAK_GAP * font / 2;
        f.low_band = y + BREAK_GAP * font + m.low_above;
        y = f.low_band + m.low_below;
    }
    if (rows.marks) {
        f.marks = y + 0.8 * font;
        y += 1.6 * font;
    }
    if (rows.legend > 0) {
        f.legend = y + (0.5 + ASCENT) * font;
        y = f.legend + (rows.legend - 1) * LINE * font + DESCENT * font;
    }
    f.height = y + MARGIN * font;
    return f;
}

double level_y(const Level& l, const Frame& f, const Scale& s) {
    if (l.edge > 0) return f.high_band;
    if (l.edge < 0) return f.low_band;
    return f.plot_top + (s.top - l.record->energy) / (s.top - s.bottom) * (f.plot_bottom - f.plot_top);
}

// ---------------------------------------------------------------- columns

struct Column {
    double position = 0.0;
    double units = 0.0;  // from the first column, in drawn columns
    bool compressed_before = false;  // the gap before it is drawn shorter than written
    double x = 0.0;
    std::vector<int> levels;  // top to bottom once placed
};

// Columns at the positions of the levels. The smallest gap between
// positions is one drawn column (or a gap of 1 when all are wider); gaps
// wider than KEPT_GAP are drawn COMPRESSED_GAP wide.
std::vector<Column> make_columns(Profile& p) {
    std::vector<double> positions;
    for (const Level& l : p.levels) positions.push_back(l.record->position);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<Column> columns(positions.size());
    double unit = 1.0;
    for (std::size_t i = 1; i < positions.size(); ++i) unit = std::min(unit, positions[i] - positions[i - 1]);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        columns[i].position = positions[i];
        if (i == 0) continue;
        double g = (positions[i] - positions[i - 1]) / unit;
        columns[i].compressed_before = g > KEPT_GAP;
        columns[i].units = columns[i - 1].units + (g > KEPT_GAP ? COMPRESSED_GAP : g);
    }
    for (std::size_t i = 0; i < p.levels.size(); ++i) {
        Level& l = p.levels[i];
        l.column = static_cast<int>(std::lower_bound(positions.begin(), positions.end(), l.record->position) -
                                    positions.begin());
        columns[static_cast<std::size_t>(l.column)].levels.push_back(static_cast<int>(i));
    }
    return columns;
}

// ------------------------------------------------------ fitting the width

// A size in whole pixels and millimetres, for messages.
std::string size_text(double px) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::round(px), std::chars_format::fixed, 0);
    std::string out(buf, res.ptr);
    res = std::to_chars(buf, buf + sizeof buf, std::round(px / PX_PER_MM), std::chars_format::fixed, 0);
    return out + " px (" + std::string(buf, res.ptr) + " mm)";
}

std::string percent_more(double bigger, double smaller) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::ceil(100 * (bigger / smaller - 1)), std::chars_format::fixed, 0);
    return "+" + std::string(buf, res.ptr) + "%";
}

// The font size, bar length and places of the columns across the picture,
// and the lines of each level's label.
struct Fit {
    double font = 0.0, bar = 0.0, pitch = 0.0, left = 0.0, width = 0.0;
    std::vector<int> lines;  // per level
};

// The width left of the first column: margin, axis title, tick labels,
// tick marks, in units of the font size.
double left_part(bool axis_title, double tick_width) {
    return MARGIN + (axis_title ? ASCENT + DESCENT + 0.5 : 0.0) + tick_width + 0.3 + TICK + 0.6;
}

// The widest text of a level (label lines, energy with its ring) with its
// margins, in units of the font size.
double level_need(const Level& l, const std::vector<std::string>& label) {
    double w = 0.0;
    for (const std::string& line : label) w = std::max(w, text_width(line));
    double energy = text_width(l.energy) + (l.unbalanced ? RING_GAP + 2 * RING : 0.0);
    return std::max(w, energy) + 2 * TEXT_MARGIN;
}

// The width of a level's widest text (its label on at most `lines` lines,
// its energy with its ring), in units of the font size.
double level_width(const Level& l, int lines) {
    double w = 0.0;
    for (const std::string& line : wrap_label(shown_label(l.record->label), lines)) w = std::max(w, text_width(line));
    double energy = text_width(l.energy) + (l.unbalanced ? RING_GAP + 2 * RING : 0.0);
    return std::max(w, energy);
}

// The longest bar a picture `width` wide allows, and the pitch of one
// drawn column.
// drawn column; long bars take LONG_SHARE of the pitch and leave SHORT_LINK.
std::pair<double, double> bar_and_pitch(double width, double left, double units, double font, bool long_bars = false) {
    double room = width - left - MARGIN * font;
    if (units <= 0) return {std::min(room, MAX_BAR * font), 0.0};
    double share = long_bars ? LONG_SHARE : BAR_SHARE, link = long_bars ? SHORT_LINK : MIN_LINK;
    double pitch = room / (units + share);
    double bar = std::min({share * pitch, pitch - link * font, MAX_BAR * font});
    return {bar, (room - bar) / units};
}

// The bars and columns of a picture `width` wide at `font`, the labels on
// one line; `left` is left_part() and `units` the drawn columns after the
// first; long bars leave shorter links between them.
Fit fit_at(const Profile& p, double width, double font, double left, double units, bool long_bars) {
    Fit fit;
    fit.font = font;
    fit.width = width;
    fit.left = left * font;
    std::tie(fit.bar, fit.pitch) = bar_and_pitch(width, fit.left, units, font, long_bars);
    fit.lines.assign(p.levels.size(), 1);
    return fit;
}

// The picture wider than asked, at the floor font: bars as long as the
// widest text of any level with its label on up to three lines, each label
// on the fewest lines that fit its bar.
Fit grown_fit(const Profile& p, double font, double left, double units) {
    Fit fit;
    fit.font = font;
    fit.left = left * font;
    fit.bar = MIN_LINK * font;
    for (const Level& l : p.levels) fit.bar = std::max(fit.bar, (level_width(l, MOST_LINES) + 2 * TEXT_MARGIN) * font);
    fit.pitch = units > 0 ? std::max(fit.bar / BAR_SHARE, fit.bar + MIN_LINK * font) : 0.0;
    fit.width = fit.left + units * fit.pitch + fit.bar + MARGIN * font;
    for (const Level& l : p.levels) {
        int n = 1;
        while (n < MOST_LINES && (level_width(l, n) + 2 * TEXT_MARGIN) * font > fit.bar) ++n;
        fit.lines.push_back(n);
    }
    return fit;
}

// The stretch across the picture each column's texts may take: its half of
// the way to each neighbouring column less half a gap, or to the axis, or
// nearly to the picture's right edge. Shares never reach another column's bars.
std::vector<Span> shares(const std::vector<Column>& columns, const Fit& fit) {
    double gap = TEXT_GAP * fit.font;
    std::vector<Span> out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        double left = i == 0 ? fit.left - AXIS_GAP * fit.font + gap : (columns[i - 1].x + columns[i].x) / 2 + gap / 2;
        double right = i + 1 == columns.size() ? fit.width - CLEAR_ACROSS * fit.font
                                               : (columns[i].x + columns[i + 1].x) / 2 - gap / 2;
        out.push_back({left, right});
    }
    return out;
}

// The label lines each level starts from: one, or the fewest that make the
// label no wider than its column's share; empty when a level's energy or
// label on three lines is wider than that.
std::vector<int> first_lines(const Profile& p, const Fit& fit, const std::vector<Span>& share) {
    std::vector<int> lines;
    for (const Level& l : p.levels) {
        const Span& s = share[static_cast<std::size_t>(l.column)];
        double room = (s.second - s.first) / fit.font;
        int n = 1;
        while (n <= MOST_LINES && level_width(l, n) > room) ++n;
        if (n > MOST_LINES) return {};
        lines.push_back(n);
    }
    return lines;
}

// The labels that found no free place wrapped onto one more line; false
// when none of them can be.
bool wrap_more(const Profile& p, std::vector<int>& lines, const Failures& failed) {
    bool more = false;
    for (auto [level, energy] : failed) {
        int& n = lines[static_cast<std::size_t>(level)];
        if (energy || n >= MOST_LINES) continue;
        std::string label = shown_label(p.levels[static_cast<std::size_t>(level)].record->label);
        if (wrap_label(label, n + 1).size() <= wrap_label(label, n).size()) continue;
        ++n;
        more = true;
    }
    return more;
}

// ------------------------------------------------- the texts of a column

// The height from a bar's middle to the far side of `lines` texts beside it.
double reach(int lines, double font) {
    return lines == 0 ? BAR / 2 * font : (BAR / 2 + PAD + (lines - 1) * LINE + ASCENT + DESCENT) * font;
}

// A text of a level: which one, and on which line of it.
struct Line {
    int level;
    bool energy;     // else a label line
    std::size_t part;  // the label's line
};

// Levels of a column whose texts would come too close are one group: the
// upper half of them shows its texts above the group's top bar, the rest
// below its bottom bar, each level's label lines then its energy, in the
// order of their bars. A group of one shows its label above its bar and its
// energy below (or swapped).
struct Group {
    std::size_t first = 0, last = 0;  // in the column's levels, top to bottom
    int above = 0, below = 0;         // lines of text above and below it
    double top = 0.0, bottom = 0.0;   // the far sides of its texts
    bool up = false, down = false;    // a line leaves one of its levels upward, downward
    bool split = false;               // some of its levels stand side by side
};

// The texts of a column's levels: for each level, from the top, the lines
// of its label and its energy, and their sums.
struct ColumnLines {
    std::vector<int> label;  // lines of each level's label
    std::vector<int> sums;   // sums[i]: label lines and energies of levels 0..i-1
};

ColumnLines column_lines(const Column& c, const Profile& p) {
    ColumnLines out;
    out.sums.push_back(0);
    for (int index : c.levels) {
        int label = static_cast<int>(p.levels[static_cast<std::size_t>(index)].label.size());
        out.label.push_back(label);
        out.sums.push_back(out.sums.back() + label + 1);
    }
    return out;
}

const Level& level_at(const Profile& p, const Column& c, std::size_t i) {
    return p.levels[static_cast<std::size_t>(c.levels[i])];
}

// The left end of a split level's texts `width` wide, centred on its bar
// and kept within the column's span and its overhang.
double texts_left(const Level& l, double width, const Profile& p, double column_x) {
    double low = std::max(column_x - p.bar / 2 - p.overhang, p.first_left);
    double high = std::min(column_x + p.bar / 2 + p.overhang, p.last_right);
    return std::clamp(l.x - width / 2, low, std::max(low, high - width));
}

// True when the group is one split whose levels' texts, each centred on its
// own bar (moved within the column's span where they would stick out of
// it), stay apart across: each level then shows its texts above and below
// its own bar.
bool side_by_side(const Group& g, const Column& c, const Profile& p, double font) {
    const Level& first = level_at(p, c, g.first);
    if (first.split < 0 || static_cast<int>(g.last - g.first + 1) != first.slots ||
        level_at(p, c, g.last).split != first.split)
        return false;
    std::vector<std::pair<double, double>> across;  // the texts' ends, in the order of the bars
    for (std::size_t i = g.first; i <= g.last; ++i) {
        const Level& l = level_at(p, c, i);
        double width = level_need(l, l.label) * font, left = texts_left(l, width, p, c.x);
        across.push_back({left, left + width});
    }
    std::sort(across.begin(), across.end());
    for (std::size_t i = 1; i < across.size(); ++i)
        if (across[i].first < across[i - 1].second) return false;
    return true;
}

// Where a group's texts divide between above and below (in the column's
// levels): the upper half of its levels above; of a group with levels side
// by side, whose lines pass beneath or over the bars beside their own, all
// of them above a peak, whose every line leaves it downward, and all below
// a valley. `mode` 1 puts all above, 2 all below.
std::size_t divide(const Group& g, int mode = 0) {
    std::size_t k = g.last - g.first + 1;
    if (k == 1) return g.first + 1;
    if (mode > 0) return mode == 1 ? g.last + 1 : g.first;
    if (g.split && g.down && !g.up) return g.last + 1;
    if (g.split && g.up && !g.down) return g.first;
    return g.first + (k + 1) / 2;
}

void size_group(Group& g, const Column& c, const ColumnLines& lines, const Profile& p, bool labels_below, double font) {
    std::size_t k = g.last - g.first + 1;
    if (side_by_side(g, c, p, font)) {
        int label = *std::max_element(lines.label.begin() + static_cast<std::ptrdiff_t>(g.first),
                                      lines.label.begin() + static_cast<std::ptrdiff_t>(g.last) + 1);
        std::size_t half = divide(g);
        g.above = half > g.last ? label + 1 : half == g.first ? 0 : labels_below ? 1 : label;
        g.below = half > g.last ? 0 : half == g.first ? label + 1 : labels_below ? label : 1;
    } else if (k == 1) {
        int label = lines.label[g.first];
        g.above = labels_below ? 1 : label;
        g.below = labels_below ? label : 1;
    } else {
        std::size_t half = divide(g);
        g.above = lines.sums[half] - lines.sums[g.first];
        g.below = lines.sums[g.last + 1] - lines.sums[half];
    }
    g.top = p.levels[static_cast<std::size_t>(c.levels[g.first])].y - reach(g.above, font);
    g.bottom = p.levels[static_cast<std::size_t>(c.levels[g.last])].y + reach(g.below, font);
}

// The groups of a column whose levels are placed and sorted top to bottom.
std::vector<Group> group_column(const Column& c, const Profile& p, bool labels_below, double font) {
    ColumnLines lines = column_lines(c, p);
    std::vector<Group> groups;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
        Group g;
        g.first = g.last = i;
        g.up = level_at(p, c, i).up, g.down = level_at(p, c, i).down, g.split = level_at(p, c, i).split >= 0;
        size_group(g, c, lines, p, labels_below, font);
        groups.push_back(g);
        // A split is never cut between groups.
        auto splits = [&] {
            int split = level_at(p, c, groups.back().first).split;
            return split >= 0 && level_at(p, c, groups[groups.size() - 2].last).split == split;
        };
        while (groups.size() >= 2 &&
               (groups.back().top < groups[groups.size() - 2].bottom + STACK_GAP * font || splits())) {
            Group merged = groups.back();
            groups.pop_back();
            groups.back().last = merged.last;
            groups.back().up |= merged.up, groups.back().down |= merged.down, groups.back().split |= merged.split;
            size_group(groups.back(), c, lines, p, labels_below, font);
        }
    }
    return groups;
}

// The lines of a group's texts, top to bottom, above and below it.
std::pair<std::vector<Line>, std::vector<Line>> group_lines(const Group& g, const Column& c, const Profile& p,
                                                            bool labels_below, int mode) {
    std::vector<Line> above, below;
    auto block = [&](std::vector<Line>& out, int level, bool label, bool energy) {
        const Level& l = p.levels[static_cast<std::size_t>(level)];
        if (label)
            for (std::size_t i = 0; i < l.label.size(); ++i) out.push_back({level, false, i});
        if (energy) out.push_back({level, true, 0});
    };
    std::size_t k = g.last - g.first + 1;
    if (k == 1) {
        int level = c.levels[g.first];
        block(above, level, !labels_below, labels_below);
        block(below, level, labels_below, !labels_below);
    } else {
        std::size_t half = divide(g, mode);
        for (std::size_t i = g.first; i <= g.last; ++i) block(i < half ? above : below, c.levels[i], true, true);
    }
    return {std::move(above), std::move(below)};
}

// The room the groups need beyond the plot region and around the bands.
Margins needed(const std::vector<std::vector<Group>>& groups, const std::vector<Column>& columns, const Profile& p,
               const Frame& f) {
    Margins m;
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (const Group& g : groups[c]) {
            const Level& top = p.levels[static_cast<std::size_t>(columns[c].levels[g.first])];
            const Level& bottom = p.levels[static_cast<std::size_t>(columns[c].levels[g.last])];
            if (top.edge > 0) m.high_above = std::max(m.high_above, f.high_band - g.top);
            else if (top.edge < 0) m.low_above = std::max(m.low_above, f.low_band - g.top);
            else m.top = std::max(m.top, f.plot_top - g.top);
            if (bottom.edge > 0) m.high_below = std::max(m.high_below, g.bottom - f.high_band);
            else if (bottom.edge < 0) m.low_below = std::max(m.low_below, g.bottom - f.low_band);
            else m.bottom = std::max(m.bottom, g.bottom - f.plot_bottom);
        }
    return m;
}


// The most levels of a split whose order across is chosen among all orders.
constexpr std::size_t MOST_ORDERED = 4;

// The lines into or out of the levels of a split whose bars stand across
// the column in `order` that cross another bar of the column: of a level
// not split (at its whole length), and with `split` of the split too (at
// its place).
int lines_into_bars(const std::vector<int>& order, const Column& c, const std::vector<Column>& columns,
                    const Profile& p, const std::vector<std::vector<int>>& links_of, bool split, double font) {
    double n = static_cast<double>(order.size()), gap = SPLIT_GAP * font;
    double bar = (p.bar - (n - 1) * gap) / n, left = c.x - p.bar / 2, half = BAR / 2 * font;
    auto into_bar = [&](Point a, Point b, int level) {
        double h = p.levels[static_cast<std::size_t>(level)].y;
        auto at = std::find(order.begin(), order.end(), level);
        if (at == order.end()) return crosses(a, b, {left, h - half, c.x + p.bar / 2, h + half});
        double x = left + static_cast<double>(at - order.begin()) * (bar + gap);
        return split && crosses(a, b, {x, h - half, x + bar, h + half});
    };
    int into = 0;
    for (std::size_t s = 0; s < order.size(); ++s) {
        int m = order[s];
        double y = p.levels[static_cast<std::size_t>(m)].y;
        Point start{left + static_cast<double>(s) * (bar + gap), y}, end{start.x + bar, y};
        for (int index : links_of[static_cast<std::size_t>(m)]) {
            const Link& k = p.links[static_cast<std::size_t>(index)];
            const Level& o = p.levels[static_cast<std::size_t>(k.to == m ? k.from : k.to)];
            double x = columns[static_cast<std::size_t>(o.column)].x + (k.to == m ? p.bar / 2 : -p.bar / 2);
            Point a = k.to == m ? Point{x, o.y} : end, b = k.to == m ? start : Point{x, o.y};
            into += std::any_of(c.levels.begin(), c.levels.end(), [&](int other) { return other != m && into_bar(a, b, other); });
        }
    }
    return into;
}

// Chooses the order across of a split's levels (given in the order of their
// first records): the first order, by preference, in which no line runs
// into another bar of the split and the texts have one side free of lines;
// in which no line runs into another bar of the split; in which the texts
// have one side free. A line into a bar passes the bars left of it, above
// them when it comes from a higher level (and then misses those lower than
// its own bar); a line out of a bar passes those right of it; a line that
// would pass a neighbour on its wrong side may still miss it by its slope.
// Lines that still run into a neighbour are bent around it later. False
// when every order runs a line into a bar of the column that is not of the
// split. A split of more than MOST_ORDERED levels, or in a column of many
// levels, keeps its order.
bool order_split(std::vector<int>& members, const Column& c, const std::vector<Column>& columns, const Profile& p,
                 const std::vector<std::vector<int>>& links_of, const std::vector<std::array<bool, 4>>& lines,
                 double font) {
    if (members.size() > MOST_ORDERED || c.levels.size() > MOST_ORDERED * MOST_ORDERED) return true;
    std::vector<int> order = members;
    int best = -1;  // the preference of the order kept: 3 best
    do {
        bool above = false, below = false, into = false;
        for (std::size_t s = 0; s < order.size(); ++s) {
            const std::array<bool, 4>& l = lines[static_cast<std::size_t>(order[s])];
            double y = p.levels[static_cast<std::size_t>(order[s])].y;
            for (std::size_t t = 0; t < order.size(); ++t) {
                if (t == s) continue;
                double other = p.levels[static_cast<std::size_t>(order[t])].y;  // below when greater
                bool passes_above = t < s ? l[0] : l[2], passes_below = t < s ? l[1] : l[3];
                above |= passes_above, below |= passes_below;
                into |= (passes_above && other <= y) || (passes_below && other >= y);
            }
        }
        if (lines_into_bars(order, c, columns, p, links_of, false, font) > 0) continue;
        into = into && lines_into_bars(order, c, columns, p, links_of, true, font) > 0;
        bool free = !above || !below;
        int preference = !into && free ? 3 : !into ? 2 : free ? 1 : 0;
        if (preference > best) best = preference, members = order;
    } while (best < 3 && std::next_permutation(order.begin(), order.end()));
    return best >= 0;
}

// The splits of every column (its levels sorted top to bottom): runs of
// levels each closer to the one above than SPLIT_CLOSER bar thicknesses (or
// joined), unless their bars would be shorter than SHORTEST_SPLIT. A
// split's bars take their places across the column in the order
// order_split chooses; the bars of all splits have the one length the
// largest split allows. Sets every level's bar middle and half length.
void split_columns(Profile& p, const std::vector<Column>& columns, double font) {
    // For each level: lines in from above, from below, out above, out below.
    std::vector<std::array<bool, 4>> lines(p.levels.size(), {false, false, false, false});
    std::vector<std::vector<int>> links_of(p.levels.size());
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        links_of[static_cast<std::size_t>(p.links[i].from)].push_back(static_cast<int>(i));
        links_of[static_cast<std::size_t>(p.links[i].to)].push_back(static_cast<int>(i));
    }
    for (const Link& k : p.links) {
        double from = p.levels[static_cast<std::size_t>(k.from)].y, to = p.levels[static_cast<std::size_t>(k.to)].y;
        lines[static_cast<std::size_t>(k.to)][from < to ? 0 : 1] = true;
        lines[static_cast<std::size_t>(k.from)][to < from ? 2 : 3] = true;
    }
    std::size_t most = 1;
    for (const Column& c : columns)
        for (std::size_t i = 0; i < c.levels.size();) {
            std::size_t j = i + 1;
            while (j < c.levels.size() && (level_at(p, c, j).y - level_at(p, c, j - 1).y < SPLIT_CLOSER * BAR * font ||
                                           level_at(p, c, j - 1).joined))
                ++j;
            std::vector<int> members(c.levels.begin() + static_cast<std::ptrdiff_t>(i),
                                     c.levels.begin() + static_cast<std::ptrdiff_t>(j));
            std::sort(members.begin(), members.end());
            double n = static_cast<double>(j - i);
            bool too_many = (p.bar - (n - 1) * SPLIT_GAP * font) / n < SHORTEST_SPLIT * font;
            if (j - i > 1 && (too_many || !order_split(members, c, columns, p, links_of, lines, font))) {
                for (int m : members) p.levels[static_cast<std::size_t>(m)].slots = 0;  // placed as one, below
                i = j;
                continue;
            }
            for (std::size_t k = 0; k < members.size(); ++k) {
                Level& l = p.levels[static_cast<std::size_t>(members[k])];
                l.split = j - i > 1 ? c.levels[i] : -1;
                l.slot = static_cast<int>(k);
                l.slots = static_cast<int>(j - i);
            }
            most = std::max(most, j - i);
            i = j;
        }
    double gap = std::min(SPLIT_GAP * font, p.bar / (2.0 * static_cast<double>(most)));
    p.split_bar = most > 1 ? (p.bar - static_cast<double>(most - 1) * gap) / static_cast<double>(most) : p.bar;
    for (const Column& c : columns)
        for (int index : c.levels) {
            Level& l = p.levels[static_cast<std::size_t>(index)];
            if (l.slots <= 1) {
                l.slots = 1, l.split = -1, l.slot = 0;
                l.x = c.x, l.half = p.bar / 2;
                continue;
            }
            double across = l.slots * p.split_bar + (l.slots - 1) * gap;
            l.x = c.x - across / 2 + l.slot * (p.split_bar + gap) + p.split_bar / 2;
            l.half = p.split_bar / 2;
        }
}

// The heights of the levels and the groups of every column.
std::vector<std::vector<Group>> place_vertically(Profile& p, std::vector<Column>& columns, const Frame& f,
                                                 const Scale& s, bool labels_below) {
    for (Level& l : p.levels) l.y = level_y(l, f, s);
    std::vector<std::vector<Group>> groups;
    for (Column& c : columns) {
        // Levels beyond a break share one height: the higher energy first,
        // so that their texts read from the top in the order of energy.
        std::stable_sort(c.levels.begin(), c.levels.end(), [&](int a, int b) {
            const Level& x = p.levels[static_cast<std::size_t>(a)];
            const Level& y = p.levels[static_cast<std::size_t>(b)];
            return x.y != y.y ? x.y < y.y : x.record->energy > y.record->energy;
        });
    }
    // A group of three levels or more stacks the texts of a middle level
    // beyond another's bar: its levels within JOINED of each other are
    // split, so that each text stands across from its own bar. Joining only
    // adds to splits: a few rounds.
    for (Level& l : p.levels) l.joined = l.up = l.down = false;
    for (const Link& k : p.links) {
        Level &a = p.levels[static_cast<std::size_t>(k.from)], &b = p.levels[static_cast<std::size_t>(k.to)];
        (b.y < a.y ? a.up : a.down) = true;
        (a.y < b.y ? b.up : b.down) = true;
    }
    for (bool again = true; again;) {
        split_columns(p, columns, f.font);
        groups.clear();
        for (Column& c : columns) groups.push_back(group_column(c, p, labels_below, f.font));
        again = false;
        for (std::size_t k = 0; k < columns.size(); ++k)
            for (const Group& g : groups[k]) {
                const Level& first = level_at(p, columns[k], g.first);
                if (g.last - g.first < 2 || (first.split >= 0 && static_cast<int>(g.last - g.first + 1) == first.slots))
                    continue;
                for (std::size_t i = g.first; i < g.last; ++i) {
                    Level& l = p.levels[static_cast<std::size_t>(columns[k].levels[i])];
                    if (l.joined || level_at(p, columns[k], i + 1).y - l.y > JOINED * f.font) continue;
                    l.joined = again = true;
                }
            }
    }
    return groups;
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

// Where the texts of a level stand across its bar: centred, or against
// the bar's left or right end (out of the way of a line passing the column).
enum class Side { Middle, Left, Right };

// Moves a text (and the ring after it, `ring` wide) across by the least
// that brings it within [low, high]; one wider is centred on it.
void keep_within(Text& t, double ring, double low, double high) {
    double right = t.box.right + ring;
    double d = right - t.box.left > high - low ? (low + high - t.box.left - right) / 2
               : t.box.left < low              ? low - t.box.left
               : right > high                  ? high - right
                                               : 0.0;
    t.at.x += d, t.box.left += d, t.box.right += d;
}

// Where the texts of a column may overhang their bars: the column's share
// of the width and the marks there that they keep clear of; the texts that
// found no free place.
struct Overhang {
    Span share;
    std::vector<Box> bars;                  // the column's
    std::vector<std::vector<Point>> lines;  // connectors that reach into the share
    Failures* failed = nullptr;
};

// A text wider than the inside of its bar `half` long centred at x (with
// `extra` room after it: a ring) moved the least way to a place within the
// column's share that no bar or line meets; noted as failed, and left
// where it is, when there is none. A text within its bar stays.
void settle(Text& t, double extra, double x, double half, const Overhang& room, int level, bool energy) {
    double font = t.size, margin = TEXT_MARGIN * font, slack = 1e-9 * (1 + std::fabs(x) + half);
    double left = t.box.left, width = t.box.right + extra - left;
    if (left >= x - half + margin - slack && left + width <= x + half - margin + slack) return;
    double top = t.box.top - CLEAR_DOWN * font, bottom = t.box.bottom + CLEAR_DOWN * font, clear = CLEAR_ACROSS * font;
    std::vector<Span> taken;
    auto take = [&](std::optional<Span> s) {
        if (s) taken.push_back({s->first - clear, s->second + clear});
    };
    for (const Box& b : room.bars) take(box_span(b, top, bottom));
    for (const std::vector<Point>& line : room.lines)
        for (std::size_t k = 1; k < line.size(); ++k) take(segment_span(line[k - 1], line[k], top, bottom));
    std::optional<double> at = free_place(taken, room.share.first, room.share.second, width, left);
    if (!at) {
        room.failed->insert({level, energy});
        return;
    }
    double d = *at - left;
    t.at.x += d;
    t.box.left += d;
    t.box.right += d;
}

// One line of a group's texts at `baseline`, on the `side` of its level's
// bar, kept within the column's span [low, high] (and the overhang beyond it
// for a split level). The energy of a split level takes its level's
// colour, as its label does. A text of a level alone across its column
// that is wider than its bar overhangs it where there is room; a text of
// a split level wider than the room it is kept within, or reaching past
// its position's span by more than the bars beside its own, has no place.
void add_line(std::vector<Text>& texts, std::vector<Ring>& rings, const Line& line, const Profile& p,
              const std::vector<int>& bar_of, double low, double high, Side side, double baseline, double font,
              const Overhang& room) {
    const Level& l = p.levels[static_cast<std::size_t>(line.level)];
    int bar = bar_of[static_cast<std::size_t>(line.level)];
    double x = l.x, half = l.half;
    Anchor anchor = side == Side::Left ? Anchor::Start : side == Side::Right ? Anchor::End : Anchor::Middle;
    double at = side == Side::Left ? x - half + TEXT_MARGIN * font : side == Side::Right ? x + half - TEXT_MARGIN * font : x;
    double ring = line.energy && l.unbalanced ? (RING_GAP + 2 * RING) * font : 0.0;
    double shift = side == Side::Left ? 0.0 : side == Side::Right ? ring : ring / 2;
    Text t = line.energy ? make_text(l.energy, {at - shift, baseline}, font, anchor, Role::Energy)
                         : make_text(l.label[line.part], {at, baseline}, font, anchor, Role::Label);
    if (!line.energy || l.slots > 1) t.colour = l.colour;
    t.bar = bar;
    if (l.slots > 1) low = std::max(low - p.overhang, p.first_left), high = std::min(high + p.overhang, p.last_right);
    keep_within(t, ring, low + TEXT_MARGIN * font, high - TEXT_MARGIN * font);
    if (l.slots <= 1) settle(t, ring, x, half, room, line.level, line.energy);
    else if (double more = p.bar - 2 * half, slack = 1e-9 * (1 + std::fabs(x));
             t.box.right + ring - t.box.left > high - low - 2 * TEXT_MARGIN * font + slack ||
             t.box.left < x - half - more - slack || t.box.right + ring > x + half + more + slack)
        room.failed->insert({line.level, line.energy});  // wider than its room, or past the bars beside its own
    if (ring > 0) rings.push_back({{t.box.right + (RING_GAP + RING) * font, baseline - 0.3 * font}, RING * font});
    texts.push_back(std::move(t));
}

// The bars of a column.
void add_bars(Layout& out, const Column& c, const Profile& p, std::vector<int>& bar_of) {
    for (int index : c.levels) {
        const Level& l = p.levels[static_cast<std::size_t>(index)];
        bar_of[static_cast<std::size_t>(index)] = static_cast<int>(out.bars.size());
        out.bars.push_back({l.x - l.half, l.x + l.half, l.y, BAR * out.font_size, l.colour, l.edge, l.unbalanced,
                            l.record->line, l.pathways});
    }
}


// The texts of one group set out above its top bar and below its bottom bar.
struct SetOut {
    std::vector<Text> texts;
    std::vector<Ring> rings;
    double top = HUGE_VAL, bottom = -HUGE_VAL;
};

// The sides say where across the bar the texts above and below it stand.
SetOut set_out(const std::vector<Line>& above, const std::vector<Line>& below, double top, double bottom,
               const Profile& p, const std::vector<int>& bar_of, double low, double high, Side up, Side down,
               double font, const Overhang& room) {
    SetOut out;
    double baseline = top - (BAR / 2 + PAD + DESCENT) * font - std::max(0.0, above.size() - 1.0) * LINE * font;
    for (const Line& line : above)
        add_line(out.texts, out.rings, line, p, bar_of, low, high, up, baseline, font, room), baseline += LINE * font;
    baseline = bottom + (BAR / 2 + PAD + ASCENT) * font;
    for (const Line& line : below)
        add_line(out.texts, out.rings, line, p, bar_of, low, high, down, baseline, font, room), baseline += LINE * font;
    for (const Text& t : out.texts) out.top = std::min(out.top, t.box.top), out.bottom = std::max(out.bottom, t.box.bottom);
    return out;
}

// The texts of a split whose texts stand apart across: each level's label
// above its own bar and its energy below (or swapped), the labels' last
// lines on one baseline above the split's top bar, the energies on one below
// its bottom bar; both above a peak and both below a valley, out of the way
// of the lines into the bars beside.
SetOut side_by_side_out(const Group& g, const Column& c, const Profile& p, const std::vector<int>& bar_of,
                        bool labels_below, double low, double high, double font, int mode, const Overhang& room) {
    SetOut out;
    double top = level_at(p, c, g.first).y, bottom = level_at(p, c, g.last).y;
    std::size_t half = divide(g, mode);
    for (std::size_t i = g.first; i <= g.last; ++i) {
        int level = c.levels[i];
        std::vector<Line> label, energy{{level, true, 0}};
        for (std::size_t k = 0; k < level_at(p, c, i).label.size(); ++k) label.push_back({level, false, k});
        std::vector<Line> both = label;
        both.push_back(energy.front());
        auto [up, down] = half > g.last    ? std::pair{both, std::vector<Line>{}}
                          : half == g.first ? std::pair{std::vector<Line>{}, both}
                          : labels_below    ? std::pair{energy, label}
                                            : std::pair{label, energy};
        SetOut one = set_out(up, down, top, bottom, p, bar_of, low, high, Side::Middle, Side::Middle, font, room);
        for (Text& t : one.texts) out.texts.push_back(std::move(t));
        for (const Ring& r : one.rings) out.rings.push_back(r);
        out.top = std::min(out.top, one.top), out.bottom = std::max(out.bottom, one.bottom);
    }
    return out;
}

// A column crossed by more lines than this keeps every level's first
// arrangement: looking for another costs lines times levels.
constexpr std::size_t MOST_PASSING = 64;

// The texts of a column's groups. A group of several levels sets its texts
// out as sized, else all above, else all below, then the same two within the
// column's span, whichever first keeps its room and out of the way of the
// lines near it. A level alone whose texts a line passing the column would
// cross takes the first arrangement no line crosses that keeps within its
// room: label and energy swapped, both above, both below; then each of the
// four with its texts against the ends of the bar (above right and below
// left, the other way round, all right, all left). Lines still crossing a
// text are bent afterwards (route_connectors). A text of a level alone
// across wider than its bar overhangs it within the column's `share` where
// no bar or line is in the way; an arrangement where one finds no such
// place is taken only when no other is found, and those texts go to `failed`.
void add_texts(Layout& out, const Column& c, const std::vector<Group>& groups, Profile& p, bool labels_below,
               const std::vector<int>& bar_of, const Frame& f, Span share, Failures& failed) {
    double font = out.font_size, half = out.bar_length / 2;
    Overhang room;
    room.share = share;
    for (int level : c.levels) room.bars.push_back(out.bars[static_cast<std::size_t>(bar_of[static_cast<std::size_t>(level)])].box());
    for (const Connector& k : out.connectors) {
        auto [low, high] = std::minmax_element(k.points.begin(), k.points.end(),
                                               [](const Point& a, const Point& b) { return a.x < b.x; });
        if (low->x < share.second && high->x > share.first) room.lines.push_back(k.points);
    }
    std::vector<const Connector*> passing;
    for (const Connector& k : out.connectors)
        if (k.points[0].x < c.x - half && k.points[1].x > c.x + half) passing.push_back(&k);
    auto crossed = [&](const SetOut& s) {
        for (const Connector* k : passing)
            for (const Text& t : s.texts)
                if (crosses(k->points[0], k->points[1], t.box)) return true;
        return false;
    };
    // Lines into the bars of a split pass beside the other bars of it.
    std::vector<const Connector*> near;
    double reach = half + p.overhang;
    for (const Connector& k : out.connectors)
        if (k.points[0].x < c.x + reach && k.points[1].x > c.x - reach && near.size() <= MOST_PASSING) near.push_back(&k);
    auto crossed_near = [&](const SetOut& s) {
        for (const Connector* k : near)
            for (const Text& t : s.texts)
                if (crosses(k->points[0], k->points[1], t.box)) return true;
        return false;
    };
    double previous_bottom = f.room_top;  // of the texts and bars set out so far
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        const Level& top = p.levels[static_cast<std::size_t>(c.levels[g.first])];
        const Level& bottom = p.levels[static_cast<std::size_t>(c.levels[g.last])];
        double low = c.x - half, high = c.x + half;
        double room_top = i > 0 ? previous_bottom + STACK_GAP * font : f.room_top;
        double room_bottom = i + 1 < groups.size() ? groups[i + 1].top - STACK_GAP * font : f.room_bottom;
        // A group of several levels: their texts divided as sized, else all
        // above, else all below, then the same two within the position's
        // span, whichever first keeps its room and out of the way of the
        // lines near it.
        SetOut chosen;
        Failures unplaced;  // of the arrangement chosen
        double overhang = p.overhang;
        for (int mode = 0; mode < (g.first == g.last || near.size() > MOST_PASSING ? 1 : 5); ++mode) {
            p.overhang = mode < 3 ? overhang : 0.0;
            auto [above, below] = group_lines(g, c, p, labels_below, mode < 3 ? mode : mode - 2);
            Failures trial;
            room.failed = &trial;
            SetOut s = side_by_side(g, c, p, font)
                           ? side_by_side_out(g, c, p, bar_of, labels_below, low, high, font, mode < 3 ? mode : mode - 2, room)
                           : set_out(above, below, top.y, bottom.y, p, bar_of, low, high, Side::Middle, Side::Middle, font, room);
            bool fits = mode == 0 || (s.top >= room_top && s.bottom <= room_bottom);
            if (mode == 0) chosen = s, unplaced = trial;
            if (fits && trial.empty() && (g.first == g.last || near.size() > MOST_PASSING || !crossed_near(s))) {
                chosen = std::move(s);
                unplaced.clear();
                break;
            }
        }
        p.overhang = overhang;
        auto [above, below] = group_lines(g, c, p, labels_below, 0);
        if (g.first == g.last && top.edge == 0 && !passing.empty() && passing.size() <= MOST_PASSING && crossed(chosen)) {
            std::vector<Line> label, energy{{c.levels[g.first], true, 0}};
            for (std::size_t k = 0; k < top.label.size(); ++k) label.push_back({c.levels[g.first], false, k});
            std::vector<Line> both = label;
            both.insert(both.end(), energy.begin(), energy.end());
            const std::pair<std::vector<Line>, std::vector<Line>> arrangements[] = {
                {above, below}, {below, above}, {both, {}}, {{}, both}};
            // Centred first; then against the bar's ends, out of the way of
            // a line that passes the column diagonally.
            const std::pair<Side, Side> sides[] = {{Side::Middle, Side::Middle}, {Side::Right, Side::Left},
                                                   {Side::Left, Side::Right},    {Side::Right, Side::Right},
                                                   {Side::Left, Side::Left}};
            bool found = false;
            for (std::size_t k = 1; !found && k < std::size(arrangements) * std::size(sides); ++k) {
                const auto& [up, down] = arrangements[k % std::size(arrangements)];
                auto [side_up, side_down] = sides[k / std::size(arrangements)];
                Failures trial;
                room.failed = &trial;
                SetOut s = set_out(up, down, top.y, top.y, p, bar_of, low, high, side_up, side_down, font, room);
                if (s.top >= room_top && s.bottom <= room_bottom && !crossed(s) && trial.empty())
                    chosen = std::move(s), found = true, unplaced.clear();
            }
        }
        failed.insert(unplaced.begin(), unplaced.end());
        previous_bottom = std::max(chosen.bottom, bottom.y + BAR / 2 * font);
        for (Text& t : chosen.texts) out.texts.push_back(std::move(t));
        for (const Ring& r : chosen.rings) out.rings.push_back(r);
    }
}

// ------------------------------------------------------------- connectors

// Straight from the right end of one bar to the left end of the next, in
// the pathway's colour, left out where it passes an axis break. A step that
// several pathways share is one line, belonging to none of them: black, or
// its levels' colour when both ends have the same one.
void add_connectors(Layout& out, const Profile& p, const std::vector<int>& bar_of, const Frame& f) {
    double d = 0.5 * f.font;
    for (const Link& k : p.links) {
        int from = bar_of[static_cast<std::size_t>(k.from)], to = bar_of[static_cast<std::size_t>(k.to)];
        const Bar& a = out.bars[static_cast<std::size_t>(from)];
        const Bar& b = out.bars[static_cast<std::size_t>(to)];
        Connector c;
        c.points = {{a.right, a.y}, {b.left, b.y}};
        if ((a.edge > 0) != (b.edge > 0)) c.gaps.push_back({f.high_break - d, f.high_break + d});
        if ((a.edge < 0) != (b.edge < 0)) c.gaps.push_back({f.low_break - d, f.low_break + d});
        bool shared = k.pathways.size() > 1;
        c.pathway = shared ? -1 : k.pathways.front();
        c.pathways = k.pathways;
        c.colour = !shared ? p.pathways[static_cast<std::size_t>(c.pathway)].colour : a.colour == b.colour ? a.colour : "black";
        c.from = from;
        c.to = to;
        out.connectors.push_back(std::move(c));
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
        out.tick_marks.push_back({{axis_x - TICK * font, t.y}, {axis_x, t.y}});
        out.texts.push_back(
            make_text(minus_sign(t.text), {axis_x - (TICK + 0.3) * font, t.y + 0.3 * font}, font, Anchor::End, Role::Tick));
        out.ticks.push_back(std::move(t));
    }
}

std::string axis_title(const Options& o) {
    if (o.unit.empty()) return o.quantity;
    return o.quantity.empty() ? o.unit : o.quantity + " (" + o.unit + ")";
}

void add_axis_title(Layout& out, const Options& o, const Frame& f) {
    std::string title = axis_title(o);
    if (title.empty()) return;
    double font = f.font, mid = (f.room_top + f.room_bottom) / 2;
    double x = (MARGIN + ASCENT) * font, half = text_width(title) * font / 2;
    Text t = make_text(title, {x, mid}, font, Anchor::Middle, Role::Unit);
    t.vertical = true;
    t.box = {x - ASCENT * font, mid - half, x + DESCENT * font, mid + half};
    out.texts.push_back(std::move(t));
}

void add_gap_marks(Layout& out, const std::vector<Column>& columns, const Frame& f) {
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (!columns[i].compressed_before) continue;
        double x = (columns[i - 1].x + columns[i].x) / 2, y = f.marks, font = f.font;
        out.breaks.push_back({{x - 1.2 * font, y}, {x - 0.45 * font, y}});
        out.breaks.push_back({{x + 0.45 * font, y}, {x + 1.2 * font, y}});
        add_break(out, {x, y}, false);
    }
}

// ----------------------------------------------------- title and legend

// An entry of the legend: a pathway's line and name, the ring, or a note.
constexpr int RING_ENTRY = -1, NOTE_ENTRY = -2;
struct Entry {
    int pathway = RING_ENTRY;  // or NOTE_ENTRY
    std::string text;
    double width = 0.0;  // in units of the font size
};

// The named pathways when two or more have names, the ring when a level
// has one, and what the energies in parentheses are.
std::vector<Entry> legend_entries(const Profile& p, const Options& o) {
    std::vector<Entry> entries;
    int named = 0;
    for (const Pathway& w : p.pathways) named += !w.name.empty();
    if (named >= 2)
        for (std::size_t i = 0; i < p.pathways.size(); ++i)
            if (!p.pathways[i].name.empty())
                entries.push_back({static_cast<int>(i), p.pathways[i].name, SAMPLE + 0.4 + text_width(p.pathways[i].name)});
    if (std::any_of(p.levels.begin(), p.levels.end(), [](const Level& l) { return l.unbalanced; }))
        entries.push_back({RING_ENTRY, RING_LEGEND, 2 * RING + RING_GAP + text_width(RING_LEGEND)});
    if (!o.second_name.empty()) {
        std::string note = "In parentheses: " + o.second_name;
        entries.push_back({NOTE_ENTRY, note, text_width(note)});
    }
    return entries;
}

// A warning for each two named pathways of the legend drawn in one colour
// and one line pattern, both with lines of their own: their lines cannot be
// told apart.
void warn_same_colours(const std::vector<Entry>& entries, const Profile& p, LineStyle style,
                       std::vector<std::string>& warnings) {
    std::set<int> drawn;  // pathways with a line
    for (const Link& k : p.links)
        if (k.pathways.size() == 1) drawn.insert(k.pathways.front());
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            if (!drawn.contains(entries[i].pathway) || !drawn.contains(entries[j].pathway)) continue;
            const Pathway& a = p.pathways[static_cast<std::size_t>(entries[j].pathway)];
            const Pathway& b = p.pathways[static_cast<std::size_t>(entries[i].pathway)];
            if (a.colour != b.colour || line_pattern(entries[i].pathway, style).dashes !=
                                            line_pattern(entries[j].pathway, style).dashes)
                continue;
            warnings.push_back("the pathways \"" + a.name + "\" and \"" + b.name + "\" are drawn in one colour (" +
                               a.colour + (style == LineStyle::Patterns ? ") and one line pattern" : ")") +
                               "; the legend cannot tell them apart");
            break;
        }
}

// The legend's entries flow left to right in rows within the picture, the
// note on a row of its own; returns the row and the left end of each entry.
std::vector<std::pair<int, double>> flow(const std::vector<Entry>& entries, double width, double font) {
    std::vector<std::pair<int, double>> at;
    int row = 0;
    double x = MARGIN * font;
    for (const Entry& e : entries) {
        if (x > MARGIN * font && (e.pathway == NOTE_ENTRY || x + e.width * font > width - MARGIN * font))
            ++row, x = MARGIN * font;
        at.push_back({row, x});
        x += (e.width + ENTRY_GAP) * font;
    }
    return at;
}

void add_legend(Layout& out, const std::vector<Entry>& entries, const Profile& p, const Frame& f) {
    double font = f.font;
    std::vector<std::pair<int, double>> at = flow(entries, out.width, font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        double baseline = f.legend + at[i].first * LINE * font, x = at[i].second, middle = baseline - 0.3 * font;
        // An entry wider than the picture is made smaller (the picture is
        // as wide as the entry needs at the floor).
        double size = std::min(font, (out.width - 2 * MARGIN * font) / e.width);
        double text_x = x;
        if (e.pathway >= 0) {
            const Pathway& w = p.pathways[static_cast<std::size_t>(e.pathway)];
            out.legend_lines.push_back({{{x, middle}, {x + SAMPLE * size, middle}}, w.colour, e.pathway, {}});
            text_x += (SAMPLE + 0.4) * size;
        } else if (e.pathway == RING_ENTRY) {
            out.legend_rings.push_back({{x + RING * size, middle}, RING * size});
            text_x += (2 * RING + RING_GAP) * size;
        }
        out.texts.push_back(make_text(e.text, {text_x, baseline}, size, Anchor::Start, Role::Legend));
    }
}

// The title's size: TITLE times the font, smaller down to the floor to fit.
double title_size(const Options& o, double width, double font) {
    if (o.title.empty()) return 0.0;
    double room = width - 2 * MARGIN * font, w = text_width(o.title);
    return std::max(std::min(TITLE * font, room / w), std::min(font, FLOOR_FONT));
}

// The width the title and each legend entry need at their smallest.
double least_width(const Options& o, const std::vector<Entry>& entries) {
    double floor = std::min(o.font_size, FLOOR_FONT), least = 0.0;
    if (!o.title.empty()) least = text_width(o.title) * floor + 2 * MARGIN * floor;
    for (const Entry& e : entries) least = std::max(least, (e.width + 2 * MARGIN) * floor);
    return least;
}

// ---------------------------------------------------------------- assembly

// The widest tick label any plot height up to `plot` could give, in units
// of the font size.
double widest_tick(const Scale& s, const Profile& p, double plot, double font) {
    int most = std::max(1, static_cast<int>(plot / (TICK_SPACING * std::min(font, FLOOR_FONT))));
    double widest = 0.0;
    for (int m = 1; m <= most; m = m < 40 ? m + 1 : std::max(m + 1, most)) {
        Scale t = s;
        choose_ticks(t, p, (m + 0.5) * TICK_SPACING * font, font);
        for (const Tick& k : t.ticks) widest = std::max(widest, text_width(minus_sign(k.text)));
    }
    return widest;
}

std::string height_text(double px) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::ceil(px), std::chars_format::fixed, 0);
    return std::string(buf, res.ptr) + " px";
}

// Places the levels' heights and groups, shrinking the plot region until
// every group's texts have room above and below it within the picture's
// height; past a few rounds the picture grows instead. Returns the frame.
Frame place_levels(Profile& p, std::vector<Column>& columns, Scale& scale, const Rows& rows, const Options& o,
                   double font, std::vector<std::vector<Group>>& groups, std::vector<std::string>& warnings) {
    double requested = o.height > 0 ? o.height : DEFAULT_HEIGHT;
    double title = text_width(axis_title(o)) * font + font;
    Margins m;
    m.top = m.bottom = m.high_above = m.high_below = m.low_above = m.low_below = reach(1, font);
    Frame f;
    for (int round = 0;; ++round) {
        // The axis title takes the height of the plot region and the room around it.
        double least = std::max(4 * font, title - m.top - m.bottom);
        double plot = std::max(least, requested - frame(rows, m, 0.0, font).height);
        f = frame(rows, m, plot, font);
        choose_ticks(scale, p, plot, font);
        groups = place_vertically(p, columns, f, scale, o.labels_below);
        Margins need = needed(groups, columns, p, f);
        if (within(need, m, 0.0)) break;
        // Each round asks for less than the one before; a little more than
        // asked ends the rounds sooner.
        m = at_least(m, need);
        if (round < 11) {
            double more = 0.1 * font;
            m.top += more, m.bottom += more, m.high_above += more, m.high_below += more;
            m.low_above += more, m.low_below += more;
        }
        if (round == 11) {  // the same plot height: the groups stay as they are
            f = frame(rows, m, plot, font);
            groups = place_vertically(p, columns, f, scale, o.labels_below);
            break;
        }
    }
    if (f.height > requested + 1e-9)
        warnings.push_back("the texts need a picture " + height_text(f.height) + " high; drawn that high instead of " +
                           height_text(requested) + " (" + percent_more(f.height, requested) + ")");
    return f;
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

// The columns' places across the picture, their block centred in the room.
void place_columns(std::vector<Column>& columns, const Fit& fit) {
    double room = fit.width - fit.left - MARGIN * fit.font;
    double used = columns.back().units * fit.pitch + fit.bar;
    double x = fit.left + std::max(0.0, (room - used) / 2) + fit.bar / 2;
    for (Column& c : columns) c.x = x + c.units * fit.pitch;
}

// The picture at a fit: the parts of `out` (which holds the warnings so
// far) laid out with the columns placed; texts that overhang their bars
// and find no free place go to `failed`.
Layout draw(Layout out, Profile p, std::vector<Column> columns, Scale scale, const Options& o,
            const std::vector<Entry>& entries, const Fit& fit, const std::vector<Span>& share, Failures& failed) {
    out.font_size = fit.font;
    out.bar_length = fit.bar;
    out.width = fit.width;
    p.bar = fit.bar;
    p.overhang = std::max(0.0, (fit.pitch - fit.bar) / 2 - 0.5 * fit.font);
    p.first_left = columns.front().x - fit.bar / 2;
    p.last_right = columns.back().x + fit.bar / 2;
    for (std::size_t i = 0; i < p.levels.size(); ++i) {
        Level& l = p.levels[i];
        std::string label = shown_label(l.record->label);
        if (!label.empty()) l.label = wrap_label(label, fit.lines[i]);
    }

    // Down: the rows, the heights of the levels and their groups.
    Rows rows;
    rows.title = title_size(o, out.width, fit.font);
    rows.high = std::any_of(p.levels.begin(), p.levels.end(), [](const Level& l) { return l.edge > 0; });
    rows.low = std::any_of(p.levels.begin(), p.levels.end(), [](const Level& l) { return l.edge < 0; });
    rows.marks = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.compressed_before; });
    std::vector<std::pair<int, double>> legend_at = flow(entries, out.width, fit.font);
    rows.legend = legend_at.empty() ? 0 : legend_at.back().first + 1;
    std::vector<std::vector<Group>> groups;
    Frame f = place_levels(p, columns, scale, rows, o, fit.font, groups, out.warnings);
    out.height = f.height;
    out.split_bar_length = p.split_bar;

    // The parts.
    std::vector<int> bar_of(p.levels.size(), -1);
    for (const Column& c : columns) add_bars(out, c, p, bar_of);
    add_connectors(out, p, bar_of, f);
    for (std::size_t c = 0; c < columns.size(); ++c)
        add_texts(out, columns[c], groups[c], p, o.labels_below, bar_of, f, share[c], failed);
    add_axis(out, f, scale, fit.left - AXIS_GAP * fit.font, rows.high, rows.low);
    add_axis_title(out, o, f);
    add_gap_marks(out, columns, f);
    if (rows.title > 0)
        out.texts.push_back(make_text(o.title, {out.width / 2, f.title_baseline}, rows.title, Anchor::Middle, Role::Title));
    add_legend(out, entries, p, f);
    std::vector<std::string> bar_names(out.bars.size());
    for (std::size_t i = 0; i < p.levels.size(); ++i)
        bar_names[static_cast<std::size_t>(bar_of[i])] = describe(*p.levels[i].record);
    route_connectors(out, bar_names);
    out.pathways = p.pathways;
    set_line_styles(out, o);
    return out;
}

// The widths a picture is tried at: the one asked for (or the least its
// title and legend need), then each page width wider than that.
std::vector<double> widths_to_try(double first) {
    std::vector<double> widths{first};
    for (double page : PAGE_WIDTHS)
        if (page > first + 1e-9) widths.push_back(page);
    return widths;
}

// The warning for a picture drawn wider than asked.
std::string width_warning(double width, double requested, bool page) {
    std::string more = " (" + percent_more(width, requested) + ")";
    if (page)
        return "the texts do not fit a picture " + size_text(requested) + " wide; drawn " + size_text(width) +
               " wide instead, the next page width" + more;
    return "the texts need a picture " + size_text(width) + " wide; drawn that wide instead of " + size_text(requested) +
           more;
}

}  // namespace

Layout layout(std::span<const Record> records, const Options& given) {
    Options o = sane(given);
    Layout out;
    out.font_size = o.font_size;
    Profile p = profile(records, out.warnings);
    if (p.levels.empty()) return out;
    Scale scale = choose_range(p, o, out.warnings);
    mark_edges(p, scale);
    std::vector<Column> columns = make_columns(p);
    std::vector<Entry> entries = legend_entries(p, o);
    warn_same_colours(entries, p, o.style, out.warnings);

    // Across: texts overhang their bars where there is room, labels wrap,
    // all texts shrink down to the floor; only then the picture widens, to
    // the next page width and past the last one as far as the texts need.
    double requested = o.width > 0 ? o.width : DEFAULT_WIDTH;
    double least = std::max(requested, least_width(o, entries));
    double plot_guess = std::max(4.0 * o.font_size, (o.height > 0 ? o.height : DEFAULT_HEIGHT));
    bool axis_title = !o.quantity.empty() || !o.unit.empty();
    double left = left_part(axis_title, widest_tick(scale, p, plot_guess, o.font_size));
    double units = columns.back().units, floor = std::min(o.font_size, FLOOR_FONT);
    std::size_t warned = out.warnings.size();
    auto finish = [&](Layout drawn, bool page) {
        if (drawn.width > requested + 1e-9)
            drawn.warnings.insert(drawn.warnings.begin() + static_cast<std::ptrdiff_t>(warned),
                                  width_warning(drawn.width, requested, page && drawn.width > least + 1e-9));
        return drawn;
    };
    // The picture at one width and font size, when every text finds its
    // place there: bars first as long as they are, then longer; labels
    // wrapped further each time a text does not fit.
    auto attempt = [&](double width, double font) -> std::optional<Layout> {
        for (bool long_bars : {false, true}) {
            Fit fit = fit_at(p, width, font, left, units, long_bars);
            place_columns(columns, fit);
            std::vector<Span> share = shares(columns, fit);
            fit.lines = first_lines(p, fit, share);
            while (!fit.lines.empty()) {
                Failures failed;
                Layout drawn = draw(out, p, columns, scale, o, entries, fit, share, failed);
                if (failed.empty()) return drawn;
                if (!wrap_more(p, fit.lines, failed)) break;
            }
        }
        return std::nullopt;
    };
    for (double width : widths_to_try(least)) {
        // Texts only grow with the font: a width where they do not fit at
        // the floor is passed over without trying every size above it.
        if (o.font_size > floor && !attempt(width, floor)) continue;
        for (double font = o.font_size;; font = std::max(floor, font - 0.25)) {
            if (std::optional<Layout> drawn = attempt(width, font)) return finish(std::move(*drawn), true);
            if (font == floor) break;
        }
    }
    // Even at the floor on the widest page the texts do not fit: the bars
    // grow to hold them.
    Fit fit = grown_fit(p, floor, left, units);
    fit.width = std::max(fit.width, least);
    place_columns(columns, fit);
    Failures failed;
    return finish(draw(out, p, columns, scale, o, entries, fit, shares(columns, fit), failed), false);
}

}  // namespace plot
