// Fuzz target: the span and barrier arrows on the picture of an arbitrary
// diagram file, and the span model behind them. The first byte chooses the
// temperature, a chosen energy range and the barrier asked for (between
// the first two records' labels); the rest is the file. Checks that the
// run ends within a bound, that every degree of TOF control is within
// [0, 1] with the controls of each kind adding up to 1, that no coordinate
// of an arrow is non-finite, and that the SVG passes the structural check.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "plot/plot.h"
#include "span/span.h"
#include "support/svg_check.h"

namespace {

bool finite(const plot::Segment& s) {
    return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) && std::isfinite(s.b.y);
}

// The model on the records as one cycle, its controls checked.
void check_model(const plot::Diagram& d, double temperature) {
    span::Cycle c;
    c.temperature = temperature;
    for (const plot::Record& r : d.records)
        c.states.push_back({r.label, r.type == "TS" ? span::Kind::TransitionState : span::Kind::Intermediate, r.energy});
    if (!c.states.empty()) c.reaction_energy = c.states.back().energy - c.states.front().energy;
    if (span::check(c) != span::Problem::None) return;
    span::Result r = span::analyse(c);
    double sum[2] = {0, 0};
    for (std::size_t k = 0; k < c.states.size(); ++k) {
        if (!(r.control[k] >= 0 && r.control[k] <= 1)) __builtin_trap();
        sum[c.states[k].kind == span::Kind::TransitionState] += r.control[k];
    }
    if (std::fabs(sum[0] - 1) > 1e-9 || std::fabs(sum[1] - 1) > 1e-9) __builtin_trap();
    if (!std::isfinite(r.span) || (r.tof_positive && !std::isfinite(r.log_tof))) __builtin_trap();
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
    const std::uint8_t b = data[0];
    plot::ArrowRequest request;
    request.span = true;
    request.unit = "kcal/mol";
    request.temperature = (b & 1) ? 200.0 : 298.15;
    check_model(d, request.temperature);
    plot::Options o;
    if (b & 2) o.ymin = -5.0, o.ymax = 20.0;
    if ((b & 4) && d.records.size() >= 2)
        request.barriers.push_back(plot::shown_label(d.records[0].label) + ":" + plot::shown_label(d.records[1].label));
    plot::Layout l = plot::layout(d.records, o);
    try {
        plot::add_arrows(l, d.records, d, request);
    } catch (const plot::ReadError&) {
        return 0;
    }
    for (const plot::Arrow& a : l.arrows) {
        if (!std::isfinite(a.x) || !std::isfinite(a.top) || !std::isfinite(a.bottom)) __builtin_trap();
        for (const plot::Segment& g : a.guides)
            if (!finite(g)) __builtin_trap();
    }
    std::string svg;
    for (const std::string& line : plot::write_svg(l)) svg += line + "\n";
    if (std::string p = svg_check::problem(svg); !p.empty()) {
        std::fprintf(stderr, "bad picture: %s\n", p.c_str());
        __builtin_trap();
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) __builtin_trap();
    return 0;
}
