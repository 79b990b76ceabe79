// Writing a layout as SVG.
#include <charconv>
#include <cmath>

#include "plot.h"

namespace plot {

namespace {

// Fonts of one metrics class first, then the generic family, so that
// browsers and librsvg draw texts of about the widths the layout took.
constexpr const char* FONTS = "Helvetica, Arial, 'Liberation Sans', 'DejaVu Sans', sans-serif";

// Appends a coordinate with one decimal. The buffer holds any double.
void put(std::string& out, double v) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    out.append(s == "-0.0" ? std::string_view("0.0") : s);
}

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

std::string text(const Text& t, double font) {
    static constexpr const char* ANCHOR[] = {"start", "middle", "end"};
    std::string s = "<text";
    attr(s, "x", t.at.x);
    attr(s, "y", t.at.y);
    if (t.anchor != Anchor::Start) s += std::string(" text-anchor=\"") + ANCHOR[static_cast<int>(t.anchor)] + "\"";
    if (t.size != font) attr(s, "font-size", t.size);
    if (!t.colour.empty() && t.colour != "black") s += " fill=\"" + t.colour + "\"";
    if (t.vertical) s += " transform=\"rotate(-90 " + num(t.at.x) + " " + num(t.at.y) + ")\"";
    return s + ">" + xml_text(t.text) + "</text>";
}

std::string connector(const Connector& c, double dash) {
    std::string s = "<polyline points=\"";
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        if (i > 0) s += ' ';
        put(s, c.points[i].x);
        s += ',';
        put(s, c.points[i].y);
    }
    s += "\" fill=\"none\" stroke=\"" + c.colour + "\" stroke-width=\"1\" stroke-dasharray=\"";
    put(s, dash);
    s += ',';
    put(s, dash * 0.7);
    return s + "\"/>";
}

std::string bar(const Bar& b) {
    std::string s = "<line";
    attr(s, "x1", b.left);
    attr(s, "y1", b.y);
    attr(s, "x2", b.right);
    attr(s, "y2", b.y);
    s += " stroke=\"" + b.colour + "\"";
    attr(s, "stroke-width", b.thickness);
    return s + "/>";
}

std::string ring(const Ring& r) {
    std::string s = "<circle";
    attr(s, "cx", r.centre.x);
    attr(s, "cy", r.centre.y);
    attr(s, "r", r.radius);
    return s + " fill=\"none\" stroke=\"red\" stroke-width=\"1\"/>";
}

void add_lines(std::vector<std::string>& svg, const std::vector<Segment>& segments, const char* group) {
    if (segments.empty()) return;
    svg.push_back(group);
    for (const Segment& s : segments) svg.push_back(line(s));
    svg.push_back("</g>");
}

}  // namespace

std::vector<std::string> write_svg(const Layout& l) {
    std::vector<std::string> svg;
    svg.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    attr(head, "width", l.width);
    attr(head, "height", l.height);
    head += " viewBox=\"0 0 " + num(l.width) + " " + num(l.height) + "\" font-family=\"" + FONTS + "\"";
    attr(head, "font-size", l.font_size);
    svg.push_back(head + ">");
    svg.push_back("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    add_lines(svg, l.axis, "<g stroke=\"black\" stroke-width=\"1\">");
    add_lines(svg, l.breaks, "<g stroke=\"black\" stroke-width=\"1\">");
    for (const Connector& c : l.connectors) svg.push_back(connector(c, l.font_size / 2));
    for (const Bar& b : l.bars) svg.push_back(bar(b));
    for (const Ring& r : l.rings) svg.push_back(ring(r));
    for (const Text& t : l.texts) svg.push_back(text(t, l.font_size));
    svg.push_back("</svg>");
    return svg;
}

}  // namespace plot
