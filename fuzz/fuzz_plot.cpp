// Fuzz target: the picture of an arbitrary diagram file. The first byte
// chooses options (title, labels below, a chosen energy range, font size,
// size); the rest is the file. Checks that the run ends within a bound,
// that no coordinate of the layout is non-finite, and that the SVG passes
// the structural check (balanced tags, XML 1.0 characters only, finite
// numbers).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "plot/plot.h"
#include "support/svg_check.h"

namespace {

plot::Options options_from(std::uint8_t b) {
    plot::Options o;
    if (b & 1) o.title = "T \xef\xbf\xbe <&>";
    o.labels_below = (b & 2) != 0;
    if (b & 4) o.ymin = -5.0, o.ymax = 20.0;
    o.font_size = 4.0 + ((b >> 3) & 7) * 3.0;
    if (b & 64) o.width = 60, o.height = 60;
    if (b & 128) o.unit = "", o.quantity = "";
    return o;
}

bool finite(double v) { return std::isfinite(v); }

bool finite(const plot::Box& b) { return finite(b.left) && finite(b.top) && finite(b.right) && finite(b.bottom); }

bool all_finite(const plot::Layout& l) {
    if (!finite(l.width) || !finite(l.height)) return false;
    for (const plot::Bar& b : l.bars)
        if (!finite(b.box())) return false;
    for (const plot::Text& t : l.texts)
        if (!finite(t.box) || !finite(t.at.x) || !finite(t.at.y)) return false;
    for (const plot::Connector& c : l.connectors)
        for (const plot::Point& p : c.points)
            if (!finite(p.x) || !finite(p.y)) return false;
    for (const auto* segments : {&l.axis, &l.breaks, &l.tick_marks})
        for (const plot::Segment& s : *segments)
            if (!finite(s.a.x) || !finite(s.a.y) || !finite(s.b.x) || !finite(s.b.y)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    auto start = std::chrono::steady_clock::now();
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    plot::Diagram d;
    try {
        d = plot::read_diagram(text);
    } catch (const plot::ReadError&) {
        return 0;
    }
    plot::Layout l = plot::layout(d.records, options_from(data[0]));
    if (!all_finite(l)) __builtin_trap();
    std::string svg;
    for (const std::string& line : plot::write_svg(l)) svg += line + "\n";
    if (std::string p = svg_check::problem(svg); !p.empty()) {
        std::fprintf(stderr, "bad picture: %s\n", p.c_str());
        __builtin_trap();
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) __builtin_trap();
    return 0;
}
