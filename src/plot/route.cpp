// Connectors routed around the marks in their way: a line that would cross
// a bar other than its own two, a text or a ring bends above or below them.
#include <algorithm>
#include <cmath>
#include <optional>

#include "plot.h"

namespace plot {

bool crosses(Point p, Point q, const Box& b) {
    double t0 = 0, t1 = 1, dx = q.x - p.x, dy = q.y - p.y;
    const double ps[] = {-dx, dx, -dy, dy};
    const double qs[] = {p.x - b.left, b.right - p.x, p.y - b.top, b.bottom - p.y};
    for (int i = 0; i < 4; ++i) {
        if (ps[i] == 0) {
            if (qs[i] <= 0) return false;
            continue;
        }
        double t = qs[i] / ps[i];
        if (ps[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    return t0 < t1;
}

bool polyline_crosses(const std::vector<Point>& points, const Box& b) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (crosses(points[i], points[i + 1], b)) return true;
    return false;
}

namespace {

// Sizes in units of the font size.
constexpr double CLEARANCE = 0.25;  // between a bent line and the marks it goes around
constexpr double BEND = 2.0;        // a bend costs as much as this much more length
// The picture is drawn with straight lines, unrouted, when its lines times
// its marks exceed this: no figure for a page comes near it, and checking
// every line against every mark would take seconds.
constexpr double MOST_CHECKS = 2e7;
// A line with more marks than this across its span keeps its straight
// course: the bends tried grow with the square of the marks.
constexpr std::size_t MOST_NEAR = 120;

Box grown(const Box& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

bool clear(Point a, Point b, const std::vector<Box>& walls) {
    return std::none_of(walls.begin(), walls.end(), [&](const Box& w) { return crosses(a, b, w); });
}

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The shortest line of one or two bends (a bend costing BEND font sizes)
// from `a` to `b` through corners of the marks grown by `clearance`, going
// on rightward and staying between `top` and `bottom`; none when every one
// crosses a mark.
std::optional<std::vector<Point>> detour(Point a, Point b, const std::vector<Box>& near, double clearance, double top,
                                         double bottom, double font) {
    std::vector<Box> walls;
    std::vector<Point> corners;
    double corner = clearance + 0.02 * font;  // a hair outside the walls
    for (const Box& n : near) {
        walls.push_back(grown(n, clearance));
        Box c = grown(n, corner);
        for (Point p : {Point{c.left, c.top}, Point{c.right, c.top}, Point{c.left, c.bottom}, Point{c.right, c.bottom}})
            if (p.x > a.x && p.x < b.x && p.y >= top && p.y <= bottom) corners.push_back(p);
    }
    std::vector<bool> from_a(corners.size()), to_b(corners.size());
    std::optional<std::vector<Point>> best;
    double best_cost = HUGE_VAL;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        from_a[i] = clear(a, corners[i], walls);
        to_b[i] = clear(corners[i], b, walls);
        double cost = distance(a, corners[i]) + distance(corners[i], b) + BEND * font;
        if (from_a[i] && to_b[i] && cost < best_cost) best_cost = cost, best = std::vector<Point>{a, corners[i], b};
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!from_a[i]) continue;
        for (std::size_t j = 0; j < corners.size(); ++j) {
            if (!to_b[j] || !(corners[j].x > corners[i].x)) continue;
            double cost = distance(a, corners[i]) + distance(corners[i], corners[j]) + distance(corners[j], b) +
                          2 * BEND * font;
            if (cost < best_cost && clear(corners[i], corners[j], walls))
                best_cost = cost, best = std::vector<Point>{a, corners[i], corners[j], b};
        }
    }
    return best;
}

}  // namespace

void route_connectors(Layout& out, std::span<const std::string> bar_names) {
    std::vector<std::pair<Box, int>> marks;  // the marks a line must not cross; the bar's index, or -1
    for (std::size_t i = 0; i < out.bars.size(); ++i) marks.push_back({out.bars[i].box(), static_cast<int>(i)});
    for (const Text& t : out.texts) marks.push_back({t.box, -1});
    for (const Ring& r : out.rings)
        marks.push_back({{r.centre.x - r.radius, r.centre.y - r.radius, r.centre.x + r.radius, r.centre.y + r.radius}, -1});
    if (static_cast<double>(out.connectors.size()) * static_cast<double>(marks.size()) > MOST_CHECKS) {
        out.warnings.push_back(std::to_string(out.connectors.size()) +
                               " lines between levels, too many to lead around the bars and texts; drawn straight");
        return;
    }
    // Lines stay within the height of the levels and their texts.
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const Bar& b : out.bars) top = std::min(top, b.box().top), bottom = std::max(bottom, b.box().bottom);
    for (const Text& t : out.texts)
        if (t.role == Role::Label || t.role == Role::Energy) top = std::min(top, t.box.top), bottom = std::max(bottom, t.box.bottom);
    double font = out.font_size;
    for (Connector& c : out.connectors) {
        Point a = c.points.front(), b = c.points.back();
        std::vector<Box> near;
        bool touches = false, crossed = false;
        for (const auto& [box, bar] : marks) {
            if (bar == c.from || bar == c.to || !(box.right > a.x) || !(box.left < b.x)) continue;
            near.push_back(box);
            touches = touches || crosses(a, b, grown(box, LINE_TOUCH * font));
            crossed = crossed || crosses(a, b, box);
        }
        if (!touches) continue;
        std::optional<std::vector<Point>> route;
        if (near.size() <= MOST_NEAR)
            for (double clearance : {CLEARANCE * font, 0.0}) {
                route = detour(a, b, near, clearance, top, bottom, font);
                if (route) break;
            }
        if (route) {
            c.points = std::move(*route);
            continue;
        }
        if (!crossed) continue;  // it only passes close by
        auto name = [&](int bar) {
            return bar >= 0 && static_cast<std::size_t>(bar) < bar_names.size() ? bar_names[static_cast<std::size_t>(bar)]
                                                                                 : std::string("a level");
        };
        out.warnings.push_back("the line from " + name(c.from) + " to " + name(c.to) +
                               " crosses other bars or texts: no way around them was found");
    }
}

}  // namespace plot
