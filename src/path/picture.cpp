// The picture of a path: relative energy against the coordinate, the
// computed points marked, a monotone cubic through them, the TS and the
// ends labelled with their energies. The look is the diagram picture's:
// its fonts and sizes, one journal column wide, U+2212 for minus.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "path.h"
#include "plot/plot.h"

namespace path {

namespace {

constexpr const char* FONTS = "Helvetica, Arial, 'Liberation Sans', 'DejaVu Sans', sans-serif";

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

std::vector<std::string> picture(const Path& p, const std::vector<double>& rel, Unit unit,
                                 const PictureOptions& o) {
    const double fs = o.font_size;
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < p.points.size(); ++i) xs.push_back(p.points[i].coordinate), ys.push_back(rel[i]);
    auto [ylo, yhi] = std::minmax_element(ys.begin(), ys.end());
    auto [xlo, xhi] = std::minmax_element(xs.begin(), xs.end());
    // Room above the highest point for its label, below the lowest for its energy.
    auto [y0, y1] = padded(*ylo, *yhi, 0.24, 0.18);
    auto [x0, x1] = padded(*xlo, *xhi, 0.04, 0.04);
    std::vector<plot::Tick> yt = plot::axis_ticks(y0, y1, 6, false);
    std::vector<plot::Tick> xt = plot::axis_ticks(x0, x1, 6, false);
    double label_w = 0;
    for (const plot::Tick& t : yt) label_w = std::max(label_w, plot::text_width(typographic(t.text)) * fs);
    bool has_unconverged = false, has_summary = false;
    for (const Point& pt : p.points) {
        has_unconverged = has_unconverged || pt.flag == Flag::Unconverged;
        has_summary = has_summary || pt.flag == Flag::Summary;
    }
    Frame f{};
    f.left = 1.6 * fs + label_w + 0.6 * fs;
    f.right = o.width - 0.8 * fs;
    f.top = ((o.title.empty() ? 0.8 : 2.2) + (has_unconverged || has_summary ? 1.4 : 0.0)) * fs;
    f.bottom = o.height - 3.0 * fs;
    f.x0 = x0, f.x1 = x1, f.y0 = y0, f.y1 = y1;

    std::vector<std::string> svg;
    svg.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    svg.push_back("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(o.width) + "\" height=\"" + num(o.height) +
                  "\" viewBox=\"0 0 " + num(o.width) + " " + num(o.height) + "\" font-family=\"" + FONTS +
                  "\" font-size=\"" + num(fs) + "\">");
    svg.push_back("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    // Axes: a frame's left and bottom sides with outward ticks.
    svg.push_back("<g class=\"axis\" stroke=\"black\" stroke-width=\"1\">");
    svg.push_back("<line x1=\"" + num(f.left) + "\" y1=\"" + num(f.top) + "\" x2=\"" + num(f.left) + "\" y2=\"" +
                  num(f.bottom) + "\"/>");
    svg.push_back("<line x1=\"" + num(f.left) + "\" y1=\"" + num(f.bottom) + "\" x2=\"" + num(f.right) + "\" y2=\"" +
                  num(f.bottom) + "\"/>");
    for (const plot::Tick& t : yt)
        svg.push_back("<line x1=\"" + num(f.left - 0.3 * fs) + "\" y1=\"" + num(f.py(t.value)) + "\" x2=\"" +
                      num(f.left) + "\" y2=\"" + num(f.py(t.value)) + "\"/>");
    for (const plot::Tick& t : xt)
        svg.push_back("<line x1=\"" + num(f.px(t.value)) + "\" y1=\"" + num(f.bottom) + "\" x2=\"" + num(f.px(t.value)) +
                      "\" y2=\"" + num(f.bottom + 0.3 * fs) + "\"/>");
    svg.push_back("</g>");
    for (const plot::Tick& t : yt)
        svg.push_back(text(f.left - 0.5 * fs, f.py(t.value) + 0.35 * fs, "end", "tick", typographic(t.text)));
    for (const plot::Tick& t : xt)
        svg.push_back(text(f.px(t.value), f.bottom + 1.3 * fs, "middle", "tick", typographic(t.text)));
    svg.push_back(text(f.left + (f.right - f.left) / 2, o.height - 0.5 * fs, "middle", "unit", coordinate_label(p)));
    double vy = f.top + (f.bottom - f.top) / 2, vx = 1.0 * fs;
    svg.push_back(text(vx, vy, "middle", "unit", "Relative energy (" + std::string(unit_label(unit)) + ")",
                       "transform=\"rotate(-90 " + num(vx) + " " + num(vy) + ")\""));
    if (!o.title.empty()) svg.push_back(text(o.width / 2, 1.3 * fs, "middle", "title", o.title));

    // The line through every point, then the points over it.
    std::string line = "<polyline class=\"curve\" fill=\"none\" stroke=\"black\" stroke-width=\"1.2\" points=\"";
    bool first = true;
    // The curve runs along increasing coordinates (a scan may go down).
    std::vector<double> cx = xs, cy = ys;
    if (cx.size() > 1 && cx.front() > cx.back()) {
        std::reverse(cx.begin(), cx.end());
        std::reverse(cy.begin(), cy.end());
    }
    for (auto [x, y] : monotone_curve(cx, cy, 12)) {
        line += (first ? "" : " ") + num(f.px(x)) + "," + num(f.py(y));
        first = false;
    }
    svg.push_back(line + "\"/>");
    bool unconverged = false, summary = false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const Point& pt = p.points[i];
        std::string at = "cx=\"" + num(f.px(xs[i])) + "\" cy=\"" + num(f.py(ys[i])) + "\"";
        if (pt.flag == Flag::Unconverged) {
            unconverged = true;
            svg.push_back("<circle class=\"point unconverged\" " + at + " r=\"2.6\" fill=\"white\" stroke=\"red\" stroke-width=\"1.2\"/>");
        } else if (pt.flag == Flag::Summary) {
            summary = true;
            svg.push_back("<circle class=\"point summary\" " + at + " r=\"2.2\" fill=\"white\" stroke=\"black\" stroke-width=\"0.8\"/>");
        } else {
            svg.push_back("<circle class=\"point\" " + at + " r=\"1.8\" fill=\"black\"/>");
        }
    }
    // Labels: the TS (or a scan's highest point) above, the ends below, each
    // with its energy.
    auto label = [&](std::size_t i, const std::string& name, bool above) {
        double x = f.px(xs[i]), y = f.py(ys[i]);
        std::string anchor = x < f.left + 0.12 * (f.right - f.left) ? "start"
                             : x > f.right - 0.12 * (f.right - f.left) ? "end" : "middle";
        double dx = anchor == "start" ? -0.3 * fs : anchor == "end" ? 0.3 * fs : 0.0;
        std::string energy = rounded(rel[i], true, picture_decimals(unit));
        if (above) {
            svg.push_back(text(x + dx, y - 1.6 * fs, anchor, "label", name));
            svg.push_back(text(x + dx, y - 0.6 * fs, anchor, "energy", energy));
        } else {
            svg.push_back(text(x + dx, y + 1.4 * fs, anchor, "energy", energy));
            svg.push_back(text(x + dx, y + 2.4 * fs, anchor, "label", name));
        }
    };
    std::size_t last = xs.size() - 1;
    if (p.kind == Kind::Irc) {
        label(static_cast<std::size_t>(p.ts), "TS", true);
        if (p.reverse) label(0, o.reverse_name, false);
        if (p.forward) label(last, o.forward_name, false);
    } else {
        std::size_t high = static_cast<std::size_t>(std::max_element(ys.begin(), ys.end()) - ys.begin());
        if (high != 0 && high != last) label(high, "highest", true);
        label(0, "first", ys[0] >= ys[std::min<std::size_t>(1, last)] ? true : false);
        label(last, "last", ys[last] >= ys[last - 1] ? true : false);
    }
    // The legend stands in its own row above the frame, clear of the labels.
    double lx = f.left + 0.6 * fs, ly = f.top - 0.6 * fs;
    auto legend = [&](const char* cls, const char* circle, const char* words) {
        svg.push_back(std::string("<circle class=\"legend ") + cls + "\" cx=\"" + num(lx) + "\" cy=\"" +
                      num(ly - 0.35 * fs) + "\" " + circle + "/>");
        svg.push_back(text(lx + 0.6 * fs, ly, "start", "legend", words));
        lx += 0.6 * fs + plot::text_width(words) * fs + 1.2 * fs;
    };
    if (unconverged) legend("unconverged", "r=\"2.6\" fill=\"white\" stroke=\"red\" stroke-width=\"1.2\"", "not converged");
    if (summary) legend("summary", "r=\"2.2\" fill=\"white\" stroke=\"black\" stroke-width=\"0.8\"", "from the run's summary");
    svg.push_back("</svg>");
    return svg;
}

}  // namespace path
