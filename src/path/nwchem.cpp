// NWChem's Gonzalez-Schlegel minimum energy path (task ... mepgs): after
// the TS (its energy the last one before the first branch), each branch
// ("Forward IRC optimization", "Backward IRC optimization") is a series of
// constrained optimisations, each closed by
//   &  Point      Energy     svalue   stotal
//   & -------  ------------ -------- --------
//   &    3     -93.35814831  0.02500  0.62077
// (stotal: the arc length from the TS in NWChem's own path coordinates,
// which the run's settings print as "mass weight coordinates (mswg) = F":
// its unit is not stated, and it is kept as NWChem's stotal). The point's energy
// with all its digits is the last "Total ... energy" before that row, its
// geometry the last "Output coordinates" table. NWChem numbers the first
// point after the TS 0: a point's number here is the file's plus one, the
// TS 0, the backward branch negative.
#include <algorithm>
#include <cmath>

#include "collect/programs.h"
#include "path.h"

namespace path {

namespace {

using collect::AtomPosition;
using collect::Decimal;

class NwchemPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with("Total times")) normal_ = true;
    }
    Path finish() override;

private:
    void table_line(std::string_view s);
    int table_ = 0;  // header lines left + 1 while in a coordinates table
    double scale_ = 1.0;
    std::vector<AtomPosition> rows_, geometry_, ts_geometry_;
    std::optional<Decimal> energy_, ts_energy_;
    int branch_ = 0;  // +1 forward, -1 backward
    bool forward_ = false, backward_ = false;
    std::vector<Point> points_;
    bool normal_ = false, error_ = false;
    std::string error_text_;
    int branch_points_ = 0;
};

void NwchemPathReader::table_line(std::string_view s) {
    if (table_ > 1) {
        --table_;
        return;
    }
    Decimal charge, c[3];
    bool row = collect::number_at(s, 2, charge);
    for (int i = 0; row && i < 3; ++i) row = collect::number_at(s, 3 + i, c[i]);
    if (!row) {
        table_ = 0;
        geometry_ = rows_;
        // The TS: the last geometry before the path (a saddle search in the
        // same run prints its start first).
        if (branch_ == 0) ts_geometry_ = rows_;
        return;
    }
    int z = charge.value >= 1 && charge.value <= 118 ? static_cast<int>(charge.value) : 0;
    if (z >= 1 && z == charge.value)
        rows_.push_back({z, c[0].value * scale_, c[1].value * scale_, c[2].value * scale_});
}

void NwchemPathReader::line(std::string_view text, std::string_view) {
    if (table_ > 0) return table_line(text);
    Decimal d;
    if (text.starts_with("Output coordinates in angstroms") || text.starts_with("Output coordinates in a.u.")) {
        table_ = 4;
        scale_ = text.starts_with("Output coordinates in a.u.") ? collect::ANGSTROM_PER_BOHR : 1.0;
        rows_.clear();
    } else if (text.starts_with("Total DFT energy") || text.starts_with("Total SCF energy")) {
        // NaN or asterisks: refused, not a path without the point.
        if (!collect::number_after(text, "=", d))
            throw PathFailure{"an energy that is not a number (\"" + std::string(text) + "\")"};
        energy_ = d;
    } else if (text == "Forward IRC optimization" || text == "Backward IRC optimization") {
        if (branch_ == 0) ts_energy_ = energy_;
        branch_ = text[0] == 'F' ? 1 : -1;
        // The same branch twice in one run: a second path task.
        if (branch_ > 0 ? forward_ : backward_)
            throw PathFailure{"the " + std::string(branch_ > 0 ? "forward" : "backward") +
                              " IRC branch starts again within one run (a second path task?): give each run as its own file"};
        (branch_ > 0 ? forward_ : backward_) = true;
        branch_points_ = 0;
    } else if (text.starts_with("&") && branch_ != 0) {
        Decimal n, e, s, total;
        std::string_view row = collect::trim(text.substr(1));
        if (!collect::number_at(row, 0, n) || collect::token_at(row, 3).empty()) return;  // the heading
        if (!collect::number_at(row, 1, e) || !collect::number_at(row, 2, s) || !collect::number_at(row, 3, total))
            throw PathFailure{"a path row with a value that is not a number (\"" + std::string(text) + "\")"};
        if (n.value != branch_points_ || n.text.find('.') != std::string::npos)
            throw PathFailure{"the path's point " + n.text + " follows point " + std::to_string(branch_points_ - 1) +
                              " in one branch (\"" + std::string(text) + "\")"};
        Point pt;
        pt.number = branch_ * ++branch_points_;
        pt.coordinate = branch_ * total.value;
        pt.energy = energy_ && std::fabs(energy_->value - e.value) < 6e-9 ? *energy_ : e;
        pt.geometry = geometry_;
        points_.push_back(pt);
    } else if (text.starts_with("Total times")) {
        normal_ = true;
    } else if (text.starts_with("For more information see the NWChem manual")) {
        error_ = true;
    } else if (text.starts_with("mepgs:") && error_text_.empty()) {
        // "mepgs: could not optimize                   0": the words alone.
        std::string_view rest = text;
        for (std::string_view t = collect::next_token(rest); !t.empty(); t = collect::next_token(rest))
            error_text_ += (error_text_.empty() ? "" : " ") + std::string(t);
    }
}

Path NwchemPathReader::finish() {
    if (!forward_ && !backward_) throw PathFailure{"no path: no \"Forward/Backward IRC optimization\" branch of mepgs"};
    if (!ts_energy_) throw PathFailure{"no energy of the TS before the path"};
    Path p;
    p.kind = Kind::Irc;
    p.coordinate = "NWChem stotal";
    Point ts;
    ts.energy = *ts_energy_;
    ts.geometry = ts_geometry_;
    points_.push_back(ts);
    std::stable_sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.coordinate < b.coordinate; });
    p.points = std::move(points_);
    for (std::size_t i = 0; i < p.points.size(); ++i)
        if (p.points[i].number == 0) p.ts = static_cast<int>(i);
    p.forward = forward_;
    p.reverse = backward_;
    p.finished = normal_ && !error_;
    if (error_)
        p.unfinished = "NWChem stopped with an error" + (error_text_.empty() ? "" : " (" + error_text_ + ")");
    else if (!normal_)
        p.unfinished = "the file ends before NWChem's \"Total times\" line";
    return p;
}

}  // namespace

std::unique_ptr<PathReader> nwchem_path_reader() { return std::make_unique<NwchemPathReader>(); }

}  // namespace path
