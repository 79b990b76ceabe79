// Writing a layout as SVG.
#include <charconv>
#include <cmath>

#include "plot.h"

namespace plot {

namespace {

// Fonts of one metrics class first, then the generic family, so that
// browsers and librsvg draw texts of about the widths the layout took.
constexpr const char* FONTS = "Helvetica, Arial, 'Liberation Sans', 'DejaVu Sans', sans-serif";

// A coordinate with one decimal. The buffer holds any double.
std::string num(double v) {
    char buf[400];
    if (v == 0.0) v = 0.0;  // no "-0.0"
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    std::string s(buf, res.ptr);
    return s == "-0.0" ? "0.0" : s;
}

std::string attr(const char* name, double v) { return std::string(" ") + name + "=\"" + num(v) + "\""; }

std::string points(const std::vector<Point>& ps) {
    std::string s;
    for (const Point& p : ps) s += (s.empty() ? "" : " ") + num(p.x) + "," + num(p.y);
    return s;
}

std::string line(const Segment& s) {
    return "<line" + attr("x1", s.a.x) + attr("y1", s.a.y) + attr("x2", s.b.x) + attr("y2", s.b.y) + "/>";
}

std::string text(const Text& t, double font) {
    static constexpr const char* ANCHOR[] = {"start", "middle", "end"};
    std::string s = "<text" + attr("x", t.at.x) + attr("y", t.at.y);
    if (t.anchor != Anchor::Start) s += std::string(" text-anchor=\"") + ANCHOR[static_cast<int>(t.anchor)] + "\"";
    if (t.size != font) s += attr("font-size", t.size);
    if (!t.colour.empty() && t.colour != "black") s += " fill=\"" + t.colour + "\"";
    if (t.vertical) s += " transform=\"rotate(-90 " + num(t.at.x) + " " + num(t.at.y) + ")\"";
    return s + ">" + xml_text(t.text) + "</text>";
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
    svg.push_back("<svg xmlns=\"http://www.w3.org/2000/svg\"" + attr("width", l.width) + attr("height", l.height) +
                  " viewBox=\"0 0 " + num(l.width) + " " + num(l.height) + "\" font-family=\"" + FONTS + "\"" +
                  attr("font-size", l.font_size) + ">");
    svg.push_back("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    add_lines(svg, l.axis, "<g stroke=\"black\" stroke-width=\"1\">");
    add_lines(svg, l.breaks, "<g stroke=\"black\" stroke-width=\"1\">");
    double dash = l.font_size / 2;
    for (const Connector& c : l.connectors)
        svg.push_back("<polyline points=\"" + points(c.points) + "\" fill=\"none\" stroke=\"" + c.colour +
                      "\" stroke-width=\"1\" stroke-dasharray=\"" + num(dash) + "," + num(dash * 0.7) + "\"/>");
    for (const Bar& b : l.bars)
        svg.push_back("<line" + attr("x1", b.left) + attr("y1", b.y) + attr("x2", b.right) + attr("y2", b.y) +
                      " stroke=\"" + b.colour + "\"" + attr("stroke-width", b.thickness) + "/>");
    for (const Ring& r : l.rings)
        svg.push_back("<circle" + attr("cx", r.centre.x) + attr("cy", r.centre.y) + attr("r", r.radius) +
                      " fill=\"none\" stroke=\"red\" stroke-width=\"1\"/>");
    for (const Text& t : l.texts) svg.push_back(text(t, l.font_size));
    svg.push_back("</svg>");
    return svg;
}

}  // namespace plot
