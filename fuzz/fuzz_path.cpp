// Fuzz target: the path readers on arbitrary bytes, then everything the
// program makes of a path: relative energies for each zero, the table, the
// picture, the tracing of the ends against themselves. Checks the promises:
// points in order of the coordinate, the TS within them, finite numbers in
// the picture, a line through every point that never leaves the range of
// the two points it joins.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "path/path.h"

namespace {

void check(path::Path p) {
    if (p.points.size() < 2) __builtin_trap();
    path::mark_ends(p);
    // The labelled ends are points of their branches.
    if (p.reverse_end > p.ts || p.forward_end >= static_cast<int>(p.points.size()) ||
        (p.forward_end >= 0 && p.forward_end < p.ts))
        __builtin_trap();
    path::Path m = path::mirrored(path::mirrored(p));
    if (m.ts != p.ts || m.reverse_end != p.reverse_end || m.forward_end != p.forward_end) __builtin_trap();
    if (p.ts >= static_cast<int>(p.points.size())) __builtin_trap();
    if (p.kind == path::Kind::Irc)
        for (std::size_t i = 1; i < p.points.size(); ++i)
            if (p.points[i].coordinate < p.points[i - 1].coordinate) __builtin_trap();
    for (path::Zero z : {path::Zero::Ts, path::Zero::Start, path::Zero::Lowest}) {
        std::size_t zero = 0;
        try {
            zero = path::zero_index(p, z);
        } catch (const path::PathFailure&) {
            continue;
        }
        std::vector<double> rel = path::relative_energies(p, p.points[zero].energy, path::Unit::Kcal);
        path::table_lines(p, rel);
        bool finite = true;
        std::vector<double> x, y;
        for (std::size_t i = 0; i < rel.size(); ++i) {
            finite = finite && std::isfinite(rel[i]) && std::isfinite(p.points[i].coordinate) &&
                     std::fabs(rel[i]) < 1e12 && std::fabs(p.points[i].coordinate) < 1e12;
            x.push_back(p.points[i].coordinate);
            y.push_back(rel[i]);
        }
        if (!finite) continue;
        for (const std::string& line : path::picture(p, rel, path::Unit::Kcal, {}))
            if (line.find("nan") != std::string::npos || line.find("inf\"") != std::string::npos) __builtin_trap();
        if (p.kind == path::Kind::Irc) {
            auto curve = path::monotone_curve(x, y, 4);
            std::size_t k = 0;
            for (std::size_t i = 0; i + 1 < x.size(); ++i) {
                double lo = std::min(y[i], y[i + 1]), hi = std::max(y[i], y[i + 1]);
                double tol = 1e-9 * (1 + std::fabs(lo) + std::fabs(hi));
                std::size_t steps = x[i + 1] > x[i] ? 4 : 1;
                for (std::size_t s = 1; s <= steps; ++s)
                    if (curve[k + s].second < lo - tol || curve[k + s].second > hi + tol) __builtin_trap();
                k += steps;
            }
        }
    }
    // A structure against itself: zero, to the rounding of the superposition's
    // sums of squares, which grows with the farthest coordinate.
    const auto& g = p.points.front().geometry;
    double far = 0.0;
    for (const auto& a : g) far = std::max({far, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    if (!g.empty() && path::rmsd(g, g) > 1e-6 * (1 + far)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = ::memfd_create("path-fuzz", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        try {
            check(path::read_path_file("/proc/self/fd/" + std::to_string(fd)));
        } catch (const path::PathFailure&) {
        }
    }
    ::close(fd);
    return 0;
}
