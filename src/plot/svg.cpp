// Writing a layout as SVG.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "plot.h"

namespace plot {

namespace {


// Appends a coordinate with one decimal. The buffer holds any double.
void put(std::string& out, double v) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    // Small negatives such as -0.04 round to "-0.0", which is written as "0.0".
    out.append(s == "-0.0" ? std::string_view("0.0") : s);
}

// Used where a coordinate sits inside another attribute's text, as in viewBox and rotate.
std::string num(double v) {
    std::string s;
    put(s, v);
    return s;
}

// Appends name="v".
void attr(std::string& out, const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    put(out, v);
    out += '"';
}

std::string line(const Segment& s) {
    std::string out = "<line";
    attr(out, "x1", s.a.x);
    attr(out, "y1", s.a.y);
    attr(out, "x2", s.b.x);
    attr(out, "y2", s.b.y);
    return out + "/>";
}

// The class of each kind of text.
const char* text_class(Role role) {
    switch (role) {
    case Role::Label: return "label";
    case Role::Energy: return "energy";
    case Role::Tick: return "tick";
    case Role::Unit: return "axis";
    case Role::Title: return "title";
    case Role::Legend: return "legend";
    }
    return "label";
}

std::string text(const Text& t, double font) {
    static constexpr const char* ANCHOR[] = {"start", "middle", "end"};
    std::string s = "<text class=\"" + std::string(text_class(t.role)) + "\"";
    attr(s, "x", t.at.x);
    attr(s, "y", t.at.y);
    // Start is SVG's default anchor, so only middle and end are written; ANCHOR is indexed by the
    // enum's value.
    if (t.anchor != Anchor::Start) s += std::string(" text-anchor=\"") + ANCHOR[static_cast<int>(t.anchor)] + "\"";
    // Otherwise the size is inherited from the root's font-size.
    if (t.size != font) attr(s, "font-size", t.size);
    if (!t.colour.empty() && t.colour != "black") s += " fill=\"" + t.colour + "\"";
    // Rotates by -90 degrees about the text's own anchor point, so the text reads upward from
    // there.
    if (t.vertical) s += " transform=\"rotate(-90 " + num(t.at.x) + " " + num(t.at.y) + ")\"";
    return s + ">" + xml_text(t.text) + "</text>";
}

// Appends " M x,y L x,y" for a piece of a line.
void piece(std::string& d, Point a, Point b) {
    // Each piece opens its own subpath with M, so the parts between pieces stay undrawn.
    d += d.empty() ? "M" : " M";
    put(d, a.x);
    d += ',';
    put(d, a.y);
    d += " L";
    put(d, b.x);
    d += ',';
    put(d, b.y);
}

// A dash pattern started `offset` into it; nothing for a solid line.
std::string dashes(const std::vector<double>& pattern, double offset) {
    if (pattern.empty()) return "";
    std::string s = " stroke-dasharray=\"";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i > 0) s += ',';
        put(s, pattern[i]);
    }
    s += '"';
    if (offset != 0) {
        s += " stroke-dashoffset=\"";
        put(s, offset);
        s += '"';
    }
    return s;
}

// The pieces of one straight segment left after cutting out the heights
// of the gaps.
void cut_segment(std::string& d, Point a, Point b, const std::vector<std::pair<double, double>>& gaps) {
    // Holds 0, then each gap's entry and exit as fractions of the segment, then 1. For a.y=0,
    // b.y=100 and a gap (40,60), the cuts are 0, 0.4, 0.6, 1, and the pieces drawn are 0–0.4 and
    // 0.6–1. Gaps beyond the segment clamp to equal cuts.
    std::vector<double> cuts{0.0};  // along the segment, from a to b
    for (auto [top, bottom] : gaps) {
        // A level segment has no height to cut and is skipped by every gap.
        if (b.y == a.y) continue;
        double t0 = (top - a.y) / (b.y - a.y), t1 = (bottom - a.y) / (b.y - a.y);
        cuts.push_back(std::clamp(std::min(t0, t1), 0.0, 1.0));
        cuts.push_back(std::clamp(std::max(t0, t1), 0.0, 1.0));
    }
    cuts.push_back(1.0);
    // Only the middle is sorted; 0 and 1 stay at the ends.
    std::sort(cuts.begin() + 1, cuts.end() - 1);
    auto at = [&](double t) { return Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; };
    for (std::size_t i = 0; i + 1 < cuts.size(); i += 2)
        if (cuts[i + 1] > cuts[i]) piece(d, at(cuts[i]), at(cuts[i + 1]));
}

// A connector's line: one path through its points, in pieces where it is
// left out at its gaps. A line without gaps is one piece, so that its
// dashes run on around its bends.
std::string connector(const Connector& c) {
    std::string d;
    if (c.gaps.empty()) {
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            d += i == 0 ? "M" : " L";
            put(d, c.points[i].x);
            d += ',';
            put(d, c.points[i].y);
        }
    } else {
        // With gaps, each segment is cut on its own, so dashes restart at every piece.
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) cut_segment(d, c.points[i], c.points[i + 1], c.gaps);
    }
    return "<path class=\"connector\" d=\"" + d + "\" fill=\"none\" stroke=\"" + c.colour + "\" stroke-width=\"1\"" +
           dashes(c.dashes, c.dash_offset) + "/>";
}

std::string bar(const Bar& b) {
    std::string s = "<line class=\"level\"";
    attr(s, "x1", b.left);
    attr(s, "y1", b.y);
    attr(s, "x2", b.right);
    attr(s, "y2", b.y);
    s += " stroke=\"" + b.colour + "\"";
    attr(s, "stroke-width", b.thickness);
    return s + "/>";
}

std::string ring(const Ring& r, const char* kind) {
    std::string s = "<circle class=\"" + std::string(kind) + "\"";
    attr(s, "cx", r.centre.x);
    attr(s, "cy", r.centre.y);
    attr(s, "r", r.radius);
    return s + " fill=\"none\" stroke=\"red\" stroke-width=\"1\"/>";
}

// The group carries the stroke so each line inherits it; an empty list writes no group.
void add_lines(std::vector<std::string>& svg, const std::vector<Segment>& segments, const char* kind) {
    if (segments.empty()) return;
    svg.push_back("<g class=\"" + std::string(kind) + "\" stroke=\"black\" stroke-width=\"1\">");
    for (const Segment& s : segments) svg.push_back(line(s));
    svg.push_back("</g>");
}

std::string sample(const LegendLine& l) {
    std::string s = "<line class=\"legend\"";
    attr(s, "x1", l.line.a.x);
    attr(s, "y1", l.line.a.y);
    attr(s, "x2", l.line.b.x);
    attr(s, "y2", l.line.b.y);
    return s + " stroke=\"" + l.colour + "\" stroke-width=\"1\"" + dashes(l.dashes, 0.0) + "/>";
}

}  // namespace

// Returns one string per line of the file. Elements are written in paint order, later over
// earlier: axes, ticks and breaks first, connectors under the bars, then rings, legend samples,
// texts, and arrows on top.
std::vector<std::string> write_svg(const Layout& l) {
    std::vector<std::string> svg;
    svg.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    attr(head, "width", l.width);
    attr(head, "height", l.height);
    head += " viewBox=\"0 0 " + num(l.width) + " " + num(l.height) + "\" font-family=\"" + std::string(FONT_FAMILY) + "\"";
    attr(head, "font-size", l.font_size);
    svg.push_back(head + ">");
    // Paints a white background under everything else.
    svg.push_back("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    add_lines(svg, l.axis, "axis");
    add_lines(svg, l.tick_marks, "tick");
    add_lines(svg, l.breaks, "break");
    for (const Connector& c : l.connectors) svg.push_back(connector(c));
    for (const Bar& b : l.bars) svg.push_back(bar(b));
    for (const Ring& r : l.rings) svg.push_back(ring(r, "level"));
    for (const Ring& r : l.legend_rings) svg.push_back(ring(r, "legend"));
    for (const LegendLine& s : l.legend_lines) svg.push_back(sample(s));
    for (const Text& t : l.texts) svg.push_back(text(t, l.font_size));
    for (const Arrow& a : l.arrows)
        for (std::string& line : arrow_svg(a, l.font_size)) svg.push_back(std::move(line));
    svg.push_back("</svg>");
    return svg;
}

}  // namespace plot
