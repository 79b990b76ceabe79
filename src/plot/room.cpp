// Free room beside a bar, along one line of text.
#include "room.h"

#include <algorithm>
#include <cmath>

namespace plot {

std::optional<Span> segment_span(Point p, Point q, double top, double bottom) {
    if (p.y > q.y) std::swap(p, q);
    if (q.y < top || p.y > bottom) return std::nullopt;
    if (q.y == p.y) return Span{std::min(p.x, q.x), std::max(p.x, q.x)};
    // The points where the segment enters and leaves the heights.
    auto x_at = [&](double y) { return p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y); };
    double a = x_at(std::max(p.y, top)), b = x_at(std::min(q.y, bottom));
    return Span{std::min(a, b), std::max(a, b)};
}

std::optional<Span> box_span(const Box& b, double top, double bottom) {
    if (b.bottom <= top || b.top >= bottom) return std::nullopt;
    return Span{b.left, b.right};
}

std::optional<double> free_place(const std::vector<Span>& taken, double low, double high, double width,
                                 double preferred) {
    if (!(high - low >= width)) return std::nullopt;
    auto clear = [&](double x) {
        return std::none_of(taken.begin(), taken.end(),
                            [&](const Span& s) { return s.first < x + width && x < s.second; });
    };
    // The best place is the preferred one moved as little as it must: up
    // against one of the taken stretches, or against an end.
    std::vector<double> tries{std::clamp(preferred, low, high - width)};
    for (const Span& s : taken)
        for (double x : {s.second, s.first - width})
            if (x >= low && x <= high - width) tries.push_back(x);
    std::optional<double> best;
    for (double x : tries)
        if (clear(x) && (!best || std::fabs(x - preferred) < std::fabs(*best - preferred))) best = x;
    return best;
}

}  // namespace plot
