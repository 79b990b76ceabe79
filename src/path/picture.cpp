// The picture of a path: relative energy against the coordinate, the
// computed points marked, a monotone cubic through them, the TS and the
// ends labelled with their energies. The look is the diagram picture's:
// its fonts and sizes, one journal column wide, U+2212 for minus.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "path.h"
#include "plot/plot.h"

namespace path {

namespace {

// The curve's samples along a whole path (at most, unless a path has more
// points) and the vertices of one of its polylines.
constexpr std::size_t CURVE_SAMPLES = 6000;
constexpr std::size_t CURVE_PIECE = 1000;

std::string num(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string s(buf, res.ptr);
    return s == "-0.0" ? "0.0" : s;
}

// A tick label with U+2212 for its minus.
std::string typographic(std::string s) {
    if (!s.empty() && s[0] == '-') s = "\u2212" + s.substr(1);
    return s;
}

struct Frame {
    double left, top, right, bottom;
    double x0, x1, y0, y1;
    double px(double x) const { return left + (x - x0) / (x1 - x0) * (right - left); }
    double py(double y) const { return bottom - (y - y0) / (y1 - y0) * (bottom - top); }
};

std::string text(double x, double y, std::string_view anchor, const std::string& cls, const std::string& s,
                 std::string_view extra = {}) {
    std::string out = "<text class=\"" + cls + "\" x=\"" + num(x) + "\" y=\"" + num(y) + "\"";
    if (anchor != "start") out += " text-anchor=\"" + std::string(anchor) + "\"";
    if (!extra.empty()) out += " " + std::string(extra);
    return out + ">" + plot::xml_text(s) + "</text>";
}

std::string coordinate_label(const Path& p) {
    if (p.coordinate == "amu^1/2 bohr") return "Reaction coordinate (amu\u00bd bohr)";
    if (p.kind == Kind::Neb) return "Distance along the band (\u00c5)";
    if (p.coordinate == "step") return "Step from the TS";
    if (p.kind == Kind::Irc) return "Reaction coordinate (" + p.coordinate + ")";
    return "Scan " + p.coordinate;
}

// The range of values with a margin, never empty.
std::pair<double, double> padded(double lo, double hi, double below, double above) {
    if (hi - lo < 1e-9) lo -= 0.5, hi += 0.5;
    double span = hi - lo;
    return {lo - below * span, hi + above * span};
}

}  // namespace

std::vector<std::pair<double, double>> monotone_curve(const std::vector<double>& x, const std::vector<double>& y,
                                                      int per_interval) {
    std::size_t n = x.size();
    std::vector<std::pair<double, double>> out;
    if (n == 0) return out;
    if (n == 1) return {{x[0], y[0]}};
    std::vector<double> d(n - 1), m(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double h = x[i + 1] - x[i];
        d[i] = h > 0 ? (y[i + 1] - y[i]) / h : 0.0;
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) m[i] = d[i - 1] * d[i] <= 0 ? 0.0 : (d[i - 1] + d[i]) / 2;
    // Fritsch-Carlson: slopes limited so that each piece stays monotone.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (d[i] == 0.0) {
            m[i] = m[i + 1] = 0.0;
            continue;
        }
        double a = m[i] / d[i], b = m[i + 1] / d[i];
        if (a < 0) m[i] = 0, a = 0;
        if (b < 0) m[i + 1] = 0, b = 0;
        double s = a * a + b * b;
        if (s > 9.0) {
            double t = 3.0 / std::sqrt(s);
            m[i] = t * a * d[i];
            m[i + 1] = t * b * d[i];
        }
    }
    out.push_back({x[0], y[0]});
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double h = x[i + 1] - x[i];
        if (h <= 0) {
            out.push_back({x[i + 1], y[i + 1]});
            continue;
        }
        for (int k = 1; k <= per_interval; ++k) {
            double t = static_cast<double>(k) / per_interval;
            double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
            double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
            out.push_back({x[i] + t * h, h00 * y[i] + h10 * h * m[i] + h01 * y[i + 1] + h11 * h * m[i + 1]});
        }
    }
    return out;
}

namespace {

// How a point is marked, by its flag, and what the legend says of it.
struct Marker {
    const char* cls;
    const char* look;
    const char* legend;  // nullptr: not in the legend
};
constexpr Marker MARKERS[] = {
    {"point", "r=\"1.8\" fill=\"black\"", nullptr},
    {"point unconverged", "r=\"2.6\" fill=\"white\" stroke=\"red\" stroke-width=\"1.2\"", "not converged"},
    {"point summary", "r=\"2.2\" fill=\"white\" stroke=\"black\" stroke-width=\"0.8\"", "from the run's summary"},
};
// A point past its branch's minimum (whatever its other flag).
constexpr Marker PAST = {"point past-minimum", "r=\"2.0\" fill=\"#999999\"", "past the minimum"};
// An optimised minimum's own energy at the end it matches, and a NEB-TS's
// optimised TS: squares and diamonds, not dots.
constexpr const char* MINIMUM_LEGEND = "optimised minimum";
constexpr const char* OPTIMISED_TS_LEGEND = "optimised TS";

const Marker& marker(const Point& pt) { return pt.past_minimum ? PAST : MARKERS[static_cast<int>(pt.flag)]; }

// A square (a minimum) or a diamond (an optimised TS) centred on x, y.
std::string shape(const char* cls, double x, double y, double r, bool diamond) {
    if (!diamond)
        return std::string("<rect class=\"") + cls + "\" x=\"" + num(x - r) + "\" y=\"" + num(y - r) + "\" width=\"" +
               num(2 * r) + "\" height=\"" + num(2 * r) + "\" fill=\"white\" stroke=\"black\" stroke-width=\"1.2\"/>";
    return std::string("<polygon class=\"") + cls + "\" points=\"" + num(x) + "," + num(y - r) + " " + num(x + r) + "," +
           num(y) + " " + num(x) + "," + num(y + r) + " " + num(x - r) + "," + num(y) +
           "\" fill=\"white\" stroke=\"black\" stroke-width=\"1.2\"/>";
}

// The picture as it is drawn: the frame, the font size, the lines so far.
struct Canvas {
    Frame f;
    double fs;
    std::vector<std::string> svg;
};

// The frame: room for the tick labels and the axis titles, a row for the
// title and one for the legend when they are there.
Frame frame(std::pair<double, double> x_range, std::pair<double, double> y_range, const std::vector<plot::Tick>& yt,
            bool legend, const PictureOptions& o) {
    const double fs = o.font_size;
    double label_w = 0;
    for (const plot::Tick& t : yt) label_w = std::max(label_w, plot::text_width(typographic(t.text)) * fs);
    Frame f{};
    f.left = 1.6 * fs + label_w + 0.6 * fs;
    f.right = o.width - 0.8 * fs;
    f.top = ((o.title.empty() ? 0.8 : 2.2) + (legend ? 1.4 : 0.0)) * fs;
    f.bottom = o.height - 3.0 * fs;
    std::tie(f.x0, f.x1) = x_range;
    std::tie(f.y0, f.y1) = y_range;
    return f;
}

// The left and bottom sides with outward ticks, their labels, the axis
// titles and the picture's title.
void axes(Canvas& c, const std::vector<plot::Tick>& yt, const std::vector<plot::Tick>& xt, const std::string& x_title,
          const std::string& y_title, const PictureOptions& o) {
    const Frame& f = c.f;
    const double fs = c.fs;
    auto line = [](double x1, double y1, double x2, double y2) {
        return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\"/>";
    };
    c.svg.push_back("<g class=\"axis\" stroke=\"black\" stroke-width=\"1\">");
    c.svg.push_back(line(f.left, f.top, f.left, f.bottom));
    c.svg.push_back(line(f.left, f.bottom, f.right, f.bottom));
    for (const plot::Tick& t : yt) c.svg.push_back(line(f.left - 0.3 * fs, f.py(t.value), f.left, f.py(t.value)));
    for (const plot::Tick& t : xt) c.svg.push_back(line(f.px(t.value), f.bottom, f.px(t.value), f.bottom + 0.3 * fs));
    c.svg.push_back("</g>");
    for (const plot::Tick& t : yt)
        c.svg.push_back(text(f.left - 0.5 * fs, f.py(t.value) + 0.35 * fs, "end", "tick", typographic(t.text)));
    for (const plot::Tick& t : xt)
        c.svg.push_back(text(f.px(t.value), f.bottom + 1.3 * fs, "middle", "tick", typographic(t.text)));
    c.svg.push_back(text(f.left + (f.right - f.left) / 2, o.height - 0.5 * fs, "middle", "unit", x_title));
    double vy = f.top + (f.bottom - f.top) / 2, vx = 1.0 * fs;
    c.svg.push_back(text(vx, vy, "middle", "unit", y_title, "transform=\"rotate(-90 " + num(vx) + " " + num(vy) + ")\""));
    if (!o.title.empty()) c.svg.push_back(text(o.width / 2, 1.3 * fs, "middle", "title", o.title));
}

// The line through every point (along increasing coordinates: a scan may
// go down), then the points over it.
void curve_and_points(Canvas& c, const Path& p, const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<double> cx = xs, cy = ys;
    if (cx.size() > 1 && cx.front() > cx.back()) {
        std::reverse(cx.begin(), cx.end());
        std::reverse(cy.begin(), cy.end());
    }
    // Twelve samples between two points, fewer when the points themselves
    // are dense (the picture is a few hundred pixels wide), at least one.
    int per_interval = static_cast<int>(std::clamp<std::size_t>(CURVE_SAMPLES / std::max<std::size_t>(cx.size() - 1, 1), 1, 12));
    std::vector<std::pair<double, double>> curve = monotone_curve(cx, cy, per_interval);
    // In pieces, each from the last vertex of the one before: a points
    // attribute of millions of characters is more than SVG readers take.
    for (std::size_t from = 0; from + 1 < curve.size() || from == 0; from += CURVE_PIECE) {
        std::string line = "<polyline class=\"curve\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\" points=\"";
        for (std::size_t i = from; i < curve.size() && i <= from + CURVE_PIECE; ++i) {
            if (i != from) line += ' ';
            line += num(c.f.px(curve[i].first));
            line += ',';
            line += num(c.f.py(curve[i].second));
        }
        c.svg.push_back(line + "\"/>");
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const Marker& m = marker(p.points[i]);
        c.svg.push_back(std::string("<circle class=\"") + m.cls + "\" cx=\"" + num(c.f.px(xs[i])) + "\" cy=\"" +
                        num(c.f.py(ys[i])) + "\" " + m.look + "/>");
    }
}

// A point's name and energy above or below it, kept inside the frame at
// its sides.
void label(Canvas& c, double px, double py, const std::string& name, const std::string& energy, bool above) {
    const Frame& f = c.f;
    const double fs = c.fs;
    double edge = 0.12 * (f.right - f.left);
    std::string anchor = px < f.left + edge ? "start" : px > f.right - edge ? "end" : "middle";
    double x = px + (anchor == "start" ? -0.3 * fs : anchor == "end" ? 0.3 * fs : 0.0);
    if (above) {
        c.svg.push_back(text(x, py - 1.6 * fs, anchor, "label", name));
        c.svg.push_back(text(x, py - 0.6 * fs, anchor, "energy", energy));
    } else {
        c.svg.push_back(text(x, py + 1.4 * fs, anchor, "energy", energy));
        c.svg.push_back(text(x, py + 2.4 * fs, anchor, "label", name));
    }
}

// What the legend shows: each kind of mark the picture has.
struct LegendMarks {
    bool flag[3] = {};
    bool past = false, minimum = false;
    std::string optimised_ts;  // its legend text, empty without one
};

// The legend of the marked points, in its own row above the frame, clear
// of the labels.
void legend(Canvas& c, const LegendMarks& marks) {
    double lx = c.f.left + 0.6 * c.fs, ly = c.f.top - 0.6 * c.fs;
    auto entry = [&](const std::string& mark, const std::string& words) {
        c.svg.push_back(mark);
        c.svg.push_back(text(lx + 0.6 * c.fs, ly, "start", "legend", words));
        lx += 0.6 * c.fs + plot::text_width(words) * c.fs + 1.2 * c.fs;
    };
    auto dot = [&](const Marker& m) {
        return std::string("<circle class=\"legend ") + (m.cls + 6) + "\" cx=\"" + num(lx) + "\" cy=\"" +
               num(ly - 0.35 * c.fs) + "\" " + m.look + "/>";
    };
    for (Flag flag : {Flag::Unconverged, Flag::Summary})
        if (marks.flag[static_cast<int>(flag)]) entry(dot(MARKERS[static_cast<int>(flag)]), MARKERS[static_cast<int>(flag)].legend);
    if (marks.past) entry(dot(PAST), PAST.legend);
    if (marks.minimum) entry(shape("legend minimum", lx, ly - 0.35 * c.fs, 2.4, false), MINIMUM_LEGEND);
    if (!marks.optimised_ts.empty()) entry(shape("legend optimised-ts", lx, ly - 0.35 * c.fs, 3.0, true), marks.optimised_ts);
}

}  // namespace

std::vector<std::string> picture(const Path& p, const std::vector<double>& rel, Unit unit,
                                 const PictureOptions& o) {
    std::vector<double> xs, ys = rel;
    for (const Point& pt : p.points) xs.push_back(pt.coordinate);
    LegendMarks marks;
    for (const Point& pt : p.points) {
        if (pt.past_minimum) marks.past = true;
        else marks.flag[static_cast<int>(pt.flag)] = true;
    }
    // The minima's energies and an optimised TS are inside the frame too.
    std::vector<double> all = ys;
    for (const EndLabel& e : o.ends)
        if (e.minimum) all.push_back(*e.minimum), marks.minimum = true;
    const bool optimised_ts = p.optimised_ts && o.optimised_ts && p.ts >= 0;
    if (optimised_ts) {
        all.push_back(*o.optimised_ts);
        marks.optimised_ts = std::string(OPTIMISED_TS_LEGEND) + " " + rounded(*o.optimised_ts, true, picture_decimals(unit));
    }
    bool marked = marks.flag[1] || marks.flag[2] || marks.past || marks.minimum || optimised_ts;
    auto [ylo, yhi] = std::minmax_element(all.begin(), all.end());
    auto [xlo, xhi] = std::minmax_element(xs.begin(), xs.end());
    // Room above the highest point for its label, below the lowest for its energy.
    std::pair<double, double> y_range = padded(*ylo, *yhi, 0.24, 0.18);
    std::pair<double, double> x_range = padded(*xlo, *xhi, 0.04, 0.04);
    std::vector<plot::Tick> yt = plot::axis_ticks(y_range.first, y_range.second, 6, false);
    std::vector<plot::Tick> xt = plot::axis_ticks(x_range.first, x_range.second, 6, false);
    Canvas c{frame(x_range, y_range, yt, marked, o), o.font_size, {}};
    c.svg.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    c.svg.push_back("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(o.width) + "\" height=\"" + num(o.height) +
                    "\" viewBox=\"0 0 " + num(o.width) + " " + num(o.height) + "\" font-family=\"" + std::string(plot::FONT_FAMILY) +
                    "\" font-size=\"" + num(o.font_size) + "\">");
    c.svg.push_back("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    axes(c, yt, xt, coordinate_label(p), "Relative energy (" + std::string(unit_label(unit)) + ")", o);
    curve_and_points(c, p, xs, ys);
    // The TS (or a scan's highest point) above, the ends below (a scan's
    // first and last point above when they are higher than their
    // neighbour), each with its energy.
    auto named = [&](std::size_t i, const std::string& name, bool above) {
        label(c, c.f.px(xs[i]), c.f.py(ys[i]), name, rounded(rel[i], true, picture_decimals(unit)), above);
    };
    std::size_t last = xs.size() - 1;
    if (p.kind != Kind::Scan) {
        named(static_cast<std::size_t>(p.ts), p.kind == Kind::Neb ? "CI" : "TS", true);
        for (const EndLabel& e : o.ends) {
            if (!e.minimum) {
                named(e.index, e.name, false);
                continue;
            }
            // The optimised minimum's own energy, marked at the end's coordinate.
            double px = c.f.px(xs[e.index]), py = c.f.py(*e.minimum);
            c.svg.push_back(shape("minimum", px, py, 2.4, false));
            label(c, px, std::max(py, c.f.py(ys[e.index])), e.name, rounded(*e.minimum, true, picture_decimals(unit)), false);
        }
        if (optimised_ts)
            c.svg.push_back(shape("optimised-ts", c.f.px(xs[static_cast<std::size_t>(p.ts)]), c.f.py(*o.optimised_ts), 3.0, true));
    } else {
        std::size_t high = static_cast<std::size_t>(std::max_element(ys.begin(), ys.end()) - ys.begin());
        if (high != 0 && high != last) named(high, "highest", true);
        named(0, "first", ys[0] >= ys[1]);
        named(last, "last", ys[last] >= ys[last - 1]);
    }
    legend(c, marks);
    c.svg.push_back("</svg>");
    return c.svg;
}

}  // namespace path
