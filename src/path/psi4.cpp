// Psi4's IRC (opt_type irc): one direction per run, points from the TS
// outward, each in a block
//   @IRC  **** Point -2 on IRC path is optimized ****
//   @IRC    Final energy:            -92.7959110433422
//   @IRC    Arc path distance:         0.3915648504000
//   @IRC    Cartesian Geometry (in Angstrom)
//   @IRC       C     0.0407988854   0.6256768225   0.0000000000
// A backward run numbers its points negative. The coordinate is the arc
// distance (unsigned in the file; the sign comes from the direction), not
// the nominal step. "@IRC   1   1   -92.79236435 ..." lines are the
// optimiser's sub-steps of a point, not points.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "collect/programs.h"
#include "path.h"

namespace path {

namespace {

using collect::Decimal;

class Psi4PathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with("*** Psi4 exiting successfully")) exited_ = true;
    }
    Path finish() override;

private:
    void point_line(std::string_view s);
    // A point block: its energy and coordinate seen, its geometry table ended.
    struct Pending {
        bool energy = false, coordinate = false, geometry_open = false;
    };
    std::vector<Point> points_;
    std::vector<Pending> complete_;  // of each point
    bool in_geometry_ = false, backward_ = false;
    bool exited_ = false, error_ = false, report_ = false, failed_ = false;
    std::string failure_;
    struct ReportRow {
        int step;
        Decimal energy;
    };
    std::vector<ReportRow> report_rows_;  // of the last report
    std::string error_text_;
};

void Psi4PathReader::line(std::string_view text, std::string_view) {
    if (text.starts_with("@IRC")) {
        // The report after the last point closes an IRC that reached its
        // end (a failing run may print one before its last point).
        if (text.find("****      IRC Report      ****") != std::string_view::npos) {
            report_ = true;
            report_rows_.clear();
        }
        return point_line(collect::trim(text.substr(4)));
    }
    if (in_geometry_ && !points_.empty()) complete_.back().geometry_open = false;
    in_geometry_ = false;
    if (text.starts_with("*** Psi4 exiting successfully")) exited_ = true;
    // An input script that catches the failure lets Psi4 exit normally.
    if (text.starts_with("**** Optimization has failed!")) {
        failed_ = true;
        failure_ = collect::trim(text.substr(4, text.size() - 8));
    }
    if (text.starts_with("*** Psi4 encountered an error") || text.starts_with("PsiException:")) {
        error_ = true;
        if (error_text_.empty()) error_text_ = collect::trim(text.substr(text.find(':') + 1));
    }
}

void Psi4PathReader::point_line(std::string_view s) {
    Decimal d;
    if (s.starts_with("**** Point ")) {
        std::string_view number = collect::token_at(s, 2);
        int n = 0;
        auto res = std::from_chars(number.data(), number.data() + number.size(), n);
        if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return;
        // Two IRCs in one run (an input that calls the optimiser twice)
        // would be read as one zigzag path.
        if (n == 0 && !points_.empty())
            throw PathFailure{"the IRC starts again at point 0 within one run (an input with two IRCs?): "
                              "give each direction as its own file"};
        if (n < 0) backward_ = true;
        points_.push_back(Point{n, 0.0, {}, Flag::None, false, {}});
        complete_.push_back({});
        report_ = false;
        in_geometry_ = false;
    } else if (points_.empty()) {
        return;
    } else if (report_ && collect::token_at(s, 3).empty() && collect::number_at(s, 1, d)) {
        // A row of the report: "22   -92.852076177440    0.003182987352".
        Decimal step, change;
        if (collect::number_at(s, 0, step) && collect::number_at(s, 2, change) && step.text.find('.') == std::string::npos &&
            step.value >= 0 && step.value < 1e6)
            report_rows_.push_back({static_cast<int>(step.value), d});
    } else if (s.starts_with("Final energy:")) {
        // NaN or asterisks: refused, not a path without the point.
        if (!collect::number_after(s, "Final energy:", d))
            throw PathFailure{"point " + std::to_string(points_.back().number) + ": an energy that is not a number (\"" +
                              std::string(s) + "\")"};
        points_.back().energy = d;
        complete_.back().energy = true;
    } else if (s.starts_with("Arc path distance:") && collect::number_after(s, "Arc path distance:", d)) {
        points_.back().coordinate = d.value;
        complete_.back().coordinate = true;
    } else if (s.starts_with("Cartesian Geometry (in Angstrom)")) {
        in_geometry_ = true;
        complete_.back().geometry_open = true;
        points_.back().geometry.clear();
    } else if (in_geometry_) {
        int z = collect::element_number(collect::token_at(s, 0));
        Decimal c[3];
        bool row = z > 0;
        for (int i = 0; row && i < 3; ++i) row = collect::number_at(s, i + 1, c[i]);
        if (row) {
            points_.back().geometry.push_back({z, c[0].value, c[1].value, c[2].value});
        } else {
            in_geometry_ = false;
            complete_.back().geometry_open = false;
        }
    }
}

Path Psi4PathReader::finish() {
    Path p;
    p.kind = Kind::Irc;
    p.coordinate = "amu^1/2 bohr";
    // A point whose block stops before its energy, its coordinate or the end
    // of its geometry table is not a point.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (complete_[i].energy && complete_[i].coordinate && !complete_[i].geometry_open) {
            if (kept != i) points_[kept] = std::move(points_[i]);
            ++kept;
        }
    points_.resize(kept);
    if (points_.empty()) throw PathFailure{"no path: no IRC points (no \"@IRC  **** Point\" blocks with an energy)"};
    for (Point& pt : points_)
        if (backward_) pt.coordinate = -pt.coordinate;
    if (backward_) std::reverse(points_.begin(), points_.end());
    p.points = std::move(points_);
    p.ts = backward_ ? static_cast<int>(p.points.size()) - 1 : 0;
    if (p.points[static_cast<std::size_t>(p.ts)].number != 0) throw PathFailure{"the IRC has no point 0 (the TS)"};
    p.forward = !backward_;
    p.reverse = backward_;
    // The report lists the steps unsigned with 12 decimals: a point that
    // disagrees with it was misread.
    std::multimap<int, const Point*> by_step;
    for (const Point& pt : p.points) by_step.insert({std::abs(pt.number), &pt});
    for (const ReportRow& row : report_rows_)
        for (auto [it, end] = by_step.equal_range(row.step); it != end; ++it)
            if (const Point& pt = *it->second; std::fabs(pt.energy.value - row.energy.value) > 1e-9)
                p.notes.push_back("point " + std::to_string(pt.number) + ": its energy " + pt.energy.text +
                                  " differs from the IRC Report's " + row.energy.text);
    p.finished = exited_ && !error_ && report_ && !failed_;
    if (failed_)
        p.unfinished = "the IRC stopped: \"" + failure_ + "\"";
    else if (error_)
        p.unfinished = "Psi4 stopped with an error" + (error_text_.empty() ? "" : " (" + error_text_ + ")");
    else if (!report_)
        p.unfinished = "the IRC has no \"IRC Report\": it stopped before its end";
    else if (!exited_)
        p.unfinished = "the file ends before Psi4's \"exiting successfully\" line";
    return p;
}

}  // namespace

std::unique_ptr<PathReader> psi4_path_reader() { return std::make_unique<Psi4PathReader>(); }

}  // namespace path
