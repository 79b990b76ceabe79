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

constexpr std::string_view FLAG_WORDS[] = {"", "unconverged", "summary"};

}  // namespace

std::vector<std::string> table_lines(const Path& p, const std::vector<double>& relative) {
    std::vector<std::string> out;
    out.push_back("point\tcoordinate\tenergy_hartree\trelative\tflag");
    for (std::size_t i = 0; i < p.points.size(); ++i) {
        const Point& pt = p.points[i];
        out.push_back(std::to_string(pt.number) + "\t" + fixed(pt.coordinate, 5) + "\t" + pt.energy.text + "\t" +
                      fixed(relative[i], 6) + "\t" + std::string(FLAG_WORDS[static_cast<int>(pt.flag)]));
    }
    return out;
}

std::vector<std::string> xyz_lines(const std::vector<collect::AtomPosition>& g, std::string_view comment) {
    std::vector<std::string> out;
    out.push_back(std::to_string(g.size()));
    out.emplace_back(comment);
    for (const collect::AtomPosition& a : g) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%-2s %15.8f %15.8f %15.8f", std::string(collect::element_symbol(a.number)).c_str(),
                      a.x, a.y, a.z);
        out.emplace_back(buf);
    }
    return out;
}

std::pair<std::size_t, std::size_t> end_points(const Path& p) {
    if (p.kind == Kind::Irc) return {0, p.points.size() - 1};
    auto by_energy = [](const Point& a, const Point& b) { return a.energy.value < b.energy.value; };
    auto low = std::min_element(p.points.begin(), p.points.end(), by_energy);
    auto high = std::max_element(p.points.begin(), p.points.end(), by_energy);
    return {static_cast<std::size_t>(low - p.points.begin()), static_cast<std::size_t>(high - p.points.begin())};
}

}  // namespace path
