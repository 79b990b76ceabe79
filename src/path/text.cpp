// The table of a path, XYZ files of its end structures.
#include <algorithm>
#include <cstdio>

#include "path.h"

namespace path {

namespace {

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // "-0.000000" is zero.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

// Indexed by the integer value of a point's flag; the first word is empty, so an unflagged point
// adds no word.
constexpr std::string_view FLAG_WORDS[] = {"", "unconverged", "summary"};

// The flags of a point, joined by commas.
std::string flags(const Path& p, std::size_t i) {
    std::string s(FLAG_WORDS[static_cast<int>(p.points[i].flag)]);
    // Commas go only between words, so unconverged plus past-minimum gives
    // "unconverged,past-minimum".
    auto add = [&s](std::string_view w) { s += (s.empty() ? "" : ",") + std::string(w); };
    if (p.points[i].past_minimum) add("past-minimum");
    // In an NEB path the `ts` index marks the climbing image.
    if (p.kind == Kind::Neb && static_cast<int>(i) == p.ts) add("climbing-image");
    return s;
}

}  // namespace

// `relative` must hold one value per point, in the same order.
std::vector<std::string> table_lines(const Path& p, const std::vector<double>& relative,
                                     std::optional<double> optimised_ts_relative) {
    std::vector<std::string> out;
    // Room for the header, one row per point and at most one optimised-TS row.
    out.reserve(p.points.size() + 2);
    out.push_back("point\tcoordinate\tenergy_hartree\trelative\tflag");
    for (std::size_t i = 0; i < p.points.size(); ++i) {
        const Point& pt = p.points[i];
        out.push_back(std::to_string(pt.number) + "\t" + fixed(pt.coordinate, 5) + "\t" + pt.energy.text + "\t" +
                      fixed(relative[i], 6) + "\t" + flags(p, i));
        // The optimised TS row follows the TS point's row and shares its coordinate. It is written
        // only when both the structure and its relative energy are given.
        if (p.optimised_ts && optimised_ts_relative && static_cast<int>(i) == p.ts)
            out.push_back("TS\t" + fixed(pt.coordinate, 5) + "\t" + p.optimised_ts->energy.text + "\t" +
                          fixed(*optimised_ts_relative, 6) + "\toptimised-ts");
    }
    return out;
}

// XYZ layout: an atom count, a comment line, then one line per atom with its symbol padded to two
// characters and coordinates at 8 decimals.
std::vector<std::string> xyz_lines(const std::vector<readers::AtomPosition>& g, std::string_view comment) {
    std::vector<std::string> out;
    out.push_back(std::to_string(g.size()));
    out.emplace_back(comment);
    for (const readers::AtomPosition& a : g) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%-2s %15.8f %15.8f %15.8f", std::string(readers::element_symbol(a.number)).c_str(),
                      a.x, a.y, a.z);
        out.emplace_back(buf);
    }
    return out;
}

std::pair<std::size_t, std::size_t> end_points(const Path& p) {
    // IRC paths use the ends set by `mark_ends`, and fall back to the first and last points where
    // an end is -1.
    if (p.kind == Kind::Irc)
        return {p.reverse_end >= 0 ? static_cast<std::size_t>(p.reverse_end) : 0,
                p.forward_end >= 0 ? static_cast<std::size_t>(p.forward_end) : p.points.size() - 1};
    if (p.kind == Kind::Neb) return {0, p.points.size() - 1};
    // Any other path returns its lowest- and highest-energy points; on ties, the first such point
    // is taken.
    auto by_energy = [](const Point& a, const Point& b) { return a.energy.value < b.energy.value; };
    auto low = std::min_element(p.points.begin(), p.points.end(), by_energy);
    auto high = std::max_element(p.points.begin(), p.points.end(), by_energy);
    return {static_cast<std::size_t>(low - p.points.begin()), static_cast<std::size_t>(high - p.points.begin())};
}

}  // namespace path
