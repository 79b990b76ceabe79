// Gaussian's IRC and relaxed scans.
//
// IRC: the run is cut into points by blocks
//   Point Number:   3          Path Number:   1
//   CURRENT STRUCTURE ... Cartesian Coordinates (Ang): (centre, atomic number, X, Y, Z)
//   NET REACTION COORDINATE UP TO THIS POINT =    0.43099
// (path 1 forward, 2 reverse; point 0 the TS). A point's energy is the
// last SCF Done before its block; a block with no SCF since the previous
// one (a restarted run's restored point) has none of its own. At the end,
// "Summary of reaction path following" lists every point of the run (also
// those a restart did not compute in this file) relative to the TS energy
// of "Energies reported relative to the TS energy of", reverse end first:
// the summary gives the path's points, the blocks their energies with all
// their digits and their geometries.
//
// A one-direction job says "Rxn path following direction = Reverse" (or
// Forward) and numbers its points "Path Number: 1" in either direction: a
// reverse job's points are the reverse branch, and its summary runs from
// the reverse end to the TS. A branch stopped at maxpoints says "Maximum
// number of steps reached." before "Calculation of REVERSE path complete.".
//
// Gaussian 03 prints no "Point Number:" blocks: each point ends with
// "NET REACTION COORDINATE UP TO THIS POINT" (its energy the last SCF
// before it), "Searching in the other side of the path" turns to the
// second branch, and the first branch computed is the one with negative
// RX.COORD in its "Summary of reaction path following:", whose first block
// of columns holds absolute energies ("ENERGY  RX.COORD  X1 ...") and whose
// later blocks the other geometry variables.
//
// A failed IRC ends "Error termination via Lnk1e in .../l123.exe" after
// the reason ("Maximum number of corrector steps exceded.").
//
// Scans: "Summary of Optimized Potential Surface Scan (add -151.0 to
// energies):" in columns of points: a row of point numbers, the energies
// ("Eigenvalues --", or "EIGENVALUES --" as whole energies in Gaussian 03,
// where numbers may run together), a row per internal coordinate. Each
// point is a constrained optimisation that ends with "-- Stationary point
// found." or "-- Number of steps exceeded" (still in the summary). A
// rigid scan ("Scan" keyword) prints "Summary of the potential surface
// scan:", a header "N  A1  SCF", a dashed line, rows "1  78.2514
// -394.72981" (the scanned variables, then the absolute energy) and a
// dashed line.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "collect/programs.h"
#include "path.h"

namespace path {

namespace {

using collect::AtomPosition;
using collect::Decimal;
using Geometry = std::vector<AtomPosition>;

struct Block {
    int number = 0, path = 0;
    double net = 0.0;
    std::optional<Decimal> energy;  // the SCF just before it, when it has its own
    Geometry geometry;
    bool has_net = false;
};

struct SummaryRow {
    Decimal energy, coordinate;
};

// A geometry table between its second and third dashed line; rows
// "1  6  0  x y z" or "1  6  x y z" (coordinates the last three tokens).
struct TableReader {
    bool open = false;
    int dashes = 0;
    Geometry rows;
    void start() { open = true, dashes = 0, rows.clear(); }
    // False when the table has ended (after its last dashed line) or broke.
    bool take(std::string_view s) {
        if (collect::is_dash_line(s)) {
            if (++dashes == 3) open = false;
            return open;
        }
        if (dashes < 2) return true;
        // At most six tokens ("1  6  0  x y z"), without allocating.
        std::array<std::string_view, 7> tok;
        std::size_t n = 0;
        for (std::string_view rest = s, t = collect::next_token(rest); !t.empty() && n < tok.size(); t = collect::next_token(rest))
            tok[n++] = t;
        if (n == tok.size()) return open = false;
        Decimal z, c[3];
        if (n < 5 || !collect::read_decimal(tok[1], z)) return open = false;
        for (int i = 0; i < 3; ++i)
            if (!collect::read_decimal(tok[n - 3 + static_cast<std::size_t>(i)], c[i])) return open = false;
        if (z.value >= 1 && z.value <= 118) rows.push_back({static_cast<int>(z.value), c[0].value, c[1].value, c[2].value});
        return true;
    }
};

// An energy the program printed as NaN, Infinity or asterisks: the path is
// refused rather than drawn without the point.
PathFailure not_a_number(std::string_view line) {
    return PathFailure{"an energy that is not a number (\"" + std::string(line) + "\"): the path is not read without it"};
}

// A table row numbered beyond any run's count: damaged, not a point.
PathFailure damaged_row(std::string_view line) {
    return PathFailure{"a row numbered beyond any run (\"" + std::string(line) + "\"): the path is not read without it"};
}

// Splits "-383.33875-383.33871" into its numbers; false for other text.
bool split_numbers(std::string_view tok, std::vector<Decimal>& out) {
    while (!tok.empty()) {
        std::size_t end = 1;
        while (end < tok.size() && !(tok[end] == '-' && tok[end - 1] != 'D' && tok[end - 1] != 'E')) ++end;
        Decimal d;
        if (!collect::read_decimal(tok.substr(0, end), d)) return false;
        out.push_back(d);
        tok.remove_prefix(end);
    }
    return true;
}

class GaussianPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with("Normal termination of Gaussian")) normal_ = true;
        else if (text.starts_with("Error termination")) error_ = true, normal_ = false, error_line_ = text, error_reason_ = previous_;
    }
    Path finish() override;

    // The lines the reader takes, by their beginning (PATTERNS below).
    void scf_done(std::string_view s);
    void orientation(std::string_view) { current_structure_ = false, table_.start(); }
    void current_structure(std::string_view) { current_structure_ = true, table_.start(); }
    void correlated(std::string_view) { correlated_ = true; }
    void double_hybrid(std::string_view s) {
        if (s.find("E(B2PLYP") != std::string_view::npos) correlated_ = true;
    }
    void optimisation_end(std::string_view s);
    void relaxed_scan(std::string_view s);
    void scan_mark(std::string_view s) {
        if (s.find(" Scan ") != std::string_view::npos) scanned_.emplace_back(collect::token_at(s, 1));
    }
    void rigid_heading(std::string_view) { rigid_ = 1, scan_seen_ = true; }
    void normal_end(std::string_view) { normal_ = true; }
    void error_end(std::string_view s) { error_ = true, normal_ = false, error_line_ = s, error_reason_ = previous_; }
    void point_block(std::string_view s);
    void net(std::string_view s);
    void searching_other_side(std::string_view) { other_side_ = true; }
    void direction(std::string_view s) { reverse_only_ = collect::token_after(s, "=") == "Reverse"; }
    void complete(std::string_view) { complete_ = true; }
    void limit(std::string_view) { pending_limit_ = true; }
    void branch_complete(std::string_view s) {
        // "Calculation of REVERSE path complete."
        (s[15] == 'R' ? limit_reverse_ : limit_forward_) |= pending_limit_;
        pending_limit_ = false;
    }
    void ts_energy(std::string_view s) {
        Decimal d;
        if (collect::number_after(s, "energy of", d)) ts_energy_ = d;
    }
    void irc_summary_heading(std::string_view);

private:
    bool scan_summary_line(std::string_view s);
    void irc_summary_line(std::string_view s);
    void rigid_line(std::string_view s);
    void remember(std::string_view s);
    void net_line(const Decimal& net);
    Path irc() const;
    void summary_points(Path& p, bool reverse_only) const;
    void block_points(Path& p, bool reverse_only) const;
    Path scan() const;
    Path rigid_scan() const;

    TableReader table_;
    bool current_structure_ = false;  // the table is a point's CURRENT STRUCTURE
    Geometry orientation_;            // last Input/Standard orientation
    Geometry scf_geometry_;           // the orientation the last SCF was computed at
    std::optional<Decimal> scf_;
    bool scf_since_block_ = false;
    std::vector<Block> blocks_;
    bool irc_ = false, complete_ = false, normal_ = false, error_ = false;
    bool correlated_ = false;
    std::optional<Decimal> ts_energy_;
    int irc_summary_ = 0;  // 1: in the summary table
    bool summary_closed_ = false;  // its "Total number of" line seen
    std::vector<SummaryRow> irc_rows_;
    // Branches: a one-direction job's, the limits each reached.
    bool reverse_only_ = false, point_numbers_ = false;
    bool pending_limit_ = false, limit_forward_ = false, limit_reverse_ = false;
    // Gaussian 03: its points by their NET lines, its second branch, its
    // first SCF (the TS's) and the summary's energy columns.
    bool other_side_ = false, g03_summary_ = false, g03_columns_ = false;
    int g03_points_ = 0;
    std::optional<Decimal> first_scf_;
    Geometry first_scf_geometry_;
    // A failed job: the line before its error termination and that line.
    std::string previous_, error_line_, error_reason_;
    // A rigid scan: 1 heading seen, 2 header, 3 rows, 0 closed.
    int rigid_ = 0;
    std::string rigid_name_;
    std::vector<Point> rigid_points_;
    // scans
    bool scan_summary_ = false, scan_seen_ = false;
    std::optional<Decimal> add_;
    std::vector<int> columns_;
    std::map<int, Decimal> scan_energy_;
    std::map<std::string, std::map<int, double>> scan_coordinates_;
    std::vector<std::string> scanned_;  // names marked "Scan" in the initial parameters
    std::vector<bool> opt_converged_;
    std::vector<Geometry> opt_geometry_;
    std::vector<std::optional<Decimal>> opt_energy_;  // the last SCF of each optimisation
};

using G = GaussianPathReader;
constexpr collect::Pattern<G> PATTERN_LIST[] = {
    {"SCF Done:", &G::scf_done},
    {"Input orientation:", &G::orientation},
    {"Standard orientation:", &G::orientation},
    {"Cartesian Coordinates (Ang):", &G::current_structure},
    {"EUMP2 =", &G::correlated},
    {"E(CORR)=", &G::correlated},
    {"E2(", &G::double_hybrid},
    {"-- Stationary point found", &G::optimisation_end},
    {"-- Number of steps exceeded", &G::optimisation_end},
    {"Summary of Optimized Potential Surface Scan", &G::relaxed_scan},
    {"! ", &G::scan_mark},
    {"Summary of the potential surface scan", &G::rigid_heading},
    {"Normal termination of Gaussian", &G::normal_end},
    {"Error termination", &G::error_end},
    {"Point Number:", &G::point_block},
    {"NET REACTION COORDINATE UP TO THIS POINT", &G::net},
    {"Searching in the other side of the path", &G::searching_other_side},
    {"Rxn path following direction =", &G::direction},
    {"Reaction path calculation complete", &G::complete},
    {"Maximum number of steps reached", &G::limit},
    {"Calculation of FORWARD path complete", &G::branch_complete},
    {"Calculation of REVERSE path complete", &G::branch_complete},
    {"Energies reported relative to the TS energy of", &G::ts_energy},
    {"Summary of reaction path following", &G::irc_summary_heading},
};
constexpr auto PATTERNS = collect::pattern_table(PATTERN_LIST);

void GaussianPathReader::line(std::string_view text, std::string_view) {
    if (table_.open) {
        if (table_.take(text) || table_.open) return;
        if (table_.dashes == 3) {
            if (current_structure_ && !blocks_.empty()) blocks_.back().geometry = table_.rows;
            else orientation_ = table_.rows;
        }
        return;
    }
    if (scan_summary_ && scan_summary_line(text)) return;
    if (irc_summary_ > 0) return irc_summary_line(text);
    if (rigid_ > 0) return rigid_line(text);
    if (text.empty()) return;
    collect::dispatch(*this, PATTERNS, text);
    remember(text);
}

void GaussianPathReader::scf_done(std::string_view text) {
    Decimal d;
    if (!collect::number_after(text, "=", d)) throw not_a_number(text);
    scf_ = d, scf_since_block_ = true, scf_geometry_ = orientation_;
    if (!first_scf_) first_scf_ = d, first_scf_geometry_ = orientation_;
}

void GaussianPathReader::optimisation_end(std::string_view text) {
    opt_converged_.push_back(text.starts_with("-- Stationary"));
    opt_geometry_.push_back(orientation_);
    opt_energy_.push_back(scf_);
}

void GaussianPathReader::relaxed_scan(std::string_view text) {
    scan_summary_ = scan_seen_ = true;
    Decimal d;
    if (collect::number_after(text, "(add", d)) add_ = d;
}

void GaussianPathReader::remember(std::string_view text) {
    // The reason a failed job gives stands on the last line of words before
    // its error termination (not the IRC-IRC rule before it).
    if (!text.starts_with("IRC-IRC") && !collect::is_dash_line(text)) previous_.assign(text);
}

// The rigid scan's table: its header, a dashed line, rows, a dashed line.
void GaussianPathReader::rigid_line(std::string_view s) {
    // The rules are dashes in columns: " ----  ---------  -----------".
    if (!s.empty() && s.find_first_not_of("- ") == std::string_view::npos) {
        rigid_ = rigid_ == 3 ? 0 : 3;
        return;
    }
    if (rigid_ == 1) {
        // "N  A1  SCF": the first scanned variable names the coordinate.
        rigid_name_ = collect::token_at(s, 1);
        rigid_ = 2;
        return;
    }
    if (rigid_ != 3) return;
    std::vector<std::string_view> tok;
    for (std::string_view rest = s, t = collect::next_token(rest); !t.empty(); t = collect::next_token(rest))
        tok.push_back(t);
    Decimal n, x, e;
    if (tok.size() < 3 || !collect::read_decimal(tok[0], n) || n.text.find('.') != std::string::npos) {
        rigid_ = 0;
        return;
    }
    // A row number no scan reaches is a damaged row, not a point.
    if (!(n.value >= 0 && n.value < 1e6)) throw damaged_row(s);
    if (!collect::read_decimal(tok[1], x) || !collect::read_decimal(tok.back(), e)) throw not_a_number(s);
    Point pt;
    pt.number = static_cast<int>(n.value);
    pt.coordinate = x.value;
    pt.energy = e;
    rigid_points_.push_back(pt);
}

// Gaussian 03: a NET line without a "Point Number:" block ends a point.
void GaussianPathReader::net_line(const Decimal& net) {
    irc_ = true;
    Block b;
    b.number = ++g03_points_;
    b.path = other_side_ ? 1 : 2;
    if (scf_since_block_) b.energy = scf_;
    b.geometry = scf_since_block_ ? scf_geometry_ : orientation_;
    scf_since_block_ = false;
    b.net = net.value;
    b.has_net = true;
    blocks_.push_back(b);
}

void GaussianPathReader::point_block(std::string_view s) {
    if (s.find("Path Number:") == std::string_view::npos) return;
    irc_ = true;
    point_numbers_ = true;
    Block b;
    Decimal n, p;
    if (!collect::number_after(s, "Point Number:", n) || !collect::number_after(s, "Path Number:", p) ||
        !(std::fabs(n.value) < 1e6) || !(std::fabs(p.value) < 10))
        return;
    b.number = static_cast<int>(n.value);
    b.path = static_cast<int>(p.value);
    // A second TS block of the same path within one run: two IRCs read as one.
    if (b.number == 0 &&
        std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& o) { return o.number == 0 && o.path == b.path; }))
        throw PathFailure{"the IRC starts again at point 0 within one run: give each direction as its own file"};
    // Without a CURRENT STRUCTURE table (many atoms) the point's
    // geometry is the last orientation before its energy.
    if (scf_since_block_) b.energy = scf_;
    b.geometry = scf_since_block_ ? scf_geometry_ : orientation_;
    scf_since_block_ = false;
    blocks_.push_back(b);
}

void GaussianPathReader::net(std::string_view s) {
    Decimal d;
    if (!collect::number_after(s, "=", d)) return;
    if (!point_numbers_) return net_line(d);
    if (blocks_.empty()) return;
    blocks_.back().net = d.value;
    blocks_.back().has_net = true;
}

void GaussianPathReader::irc_summary_heading(std::string_view) {
    irc_ = true;
    irc_summary_ = 1;
    summary_closed_ = false;
    g03_summary_ = !point_numbers_;
    g03_columns_ = false;
    irc_rows_.clear();
}

// Rows "index  energy  coordinate" up to "Total number of points:"
// (Gaussian 03: the rows of the first block of columns, under "ENERGY
// RX.COORD", up to "Total number of gradient calculations:").
void GaussianPathReader::irc_summary_line(std::string_view s) {
    if (s.starts_with("Total number of")) {
        irc_summary_ = 0;
        summary_closed_ = true;
        return;
    }
    Decimal i, e, x;
    if (g03_summary_) {
        if (s.starts_with("ENERGY") && s.find("RX.COORD") != std::string_view::npos) {
            g03_columns_ = true;
            return;
        }
        if (!collect::number_at(s, 0, i) || i.text.find('.') != std::string::npos) {
            // The header of the next block of columns: no energies there.
            if (!irc_rows_.empty()) g03_columns_ = false;
            return;
        }
        if (!g03_columns_) return;
        if (!collect::number_at(s, 1, e) || !collect::number_at(s, 2, x)) throw not_a_number(s);
        irc_rows_.push_back({e, x});
        return;
    }
    if (!collect::token_at(s, 3).empty() || !collect::number_at(s, 0, i) || i.text.find('.') != std::string::npos ||
        collect::token_at(s, 2).empty())
        return;
    if (!collect::number_at(s, 1, e) || !collect::number_at(s, 2, x)) throw not_a_number(s);
    irc_rows_.push_back({e, x});
}

// False (and the summary ended) for a line that is none of its rows.
bool GaussianPathReader::scan_summary_line(std::string_view s) {
    std::vector<std::string_view> tok;
    for (std::string_view rest = s, t = collect::next_token(rest); !t.empty(); t = collect::next_token(rest))
        tok.push_back(t);
    if (tok.empty()) return true;
    if (tok[0] == "Eigenvalues" || tok[0] == "EIGENVALUES") {
        std::vector<Decimal> values;
        for (std::size_t k = 2; k < tok.size(); ++k)
            if (!split_numbers(tok[k], values)) throw not_a_number(s);
        for (std::size_t k = 0; k < values.size() && k < columns_.size(); ++k) scan_energy_[columns_[k]] = values[k];
        return true;
    }
    std::vector<int> numbers;
    bool all_int = true;
    for (std::string_view t : tok) {
        int n = 0;
        auto res = std::from_chars(t.data(), t.data() + t.size(), n);
        if (res.ec != std::errc() || res.ptr != t.data() + t.size()) all_int = false;
        numbers.push_back(n);
    }
    if (all_int) {
        columns_ = numbers;
        return true;
    }
    char kind = tok[0][0];
    std::vector<Decimal> values;
    bool numbers_ok = true;
    for (std::size_t k = 1; k < tok.size() && numbers_ok; ++k) numbers_ok = split_numbers(tok[k], values);
    if ((kind == 'R' || kind == 'A' || kind == 'D' || kind == 'L') && numbers_ok && values.size() == columns_.size()) {
        for (std::size_t k = 0; k < values.size(); ++k) scan_coordinates_[std::string(tok[0])][columns_[k]] = values[k].value;
        return true;
    }
    scan_summary_ = false;
    return false;
}

// The coordinate rows that change by one step from point to point
// (dihedrals taken round 360 degrees).
bool steady(const std::string& name, const std::map<int, double>& v) {
    if (v.size() < 2) return false;
    std::vector<double> step;
    for (auto it = std::next(v.begin()); it != v.end(); ++it) {
        double d = it->second - std::prev(it)->second;
        if (name[0] == 'D') d = std::remainder(d, 360.0);
        step.push_back(d);
    }
    // The summary prints 5 decimals; a scanned step is far above them.
    if (std::fabs(step[0]) < 1e-3) return false;
    return std::all_of(step.begin(), step.end(), [&](double d) { return std::fabs(d - step[0]) < 1e-2 * std::fabs(step[0]) + 2e-5; });
}

Path GaussianPathReader::scan() const {
    Path p;
    p.kind = Kind::Scan;
    std::string name;
    for (const std::string& n : scanned_)
        if (scan_coordinates_.count(n) && name.empty()) name = n;
    if (name.empty()) {
        std::vector<std::string> candidates;
        for (const auto& [n, v] : scan_coordinates_)
            if (steady(n, v)) candidates.push_back(n);
        if (candidates.size() == 1) name = candidates[0];
    }
    if (name.empty()) {
        p.coordinate = "point";
        p.notes.push_back("the scanned coordinate cannot be told from the others: the coordinate is the point number");
    } else {
        p.coordinate = name + (name[0] == 'R' ? " (Angstrom)" : " (degree)");
    }
    // A scanned dihedral wraps at 180 degrees (174.3, then -175.7): its
    // values are taken round so that the coordinate runs on (184.3).
    std::map<int, double> values = name.empty() ? std::map<int, double>{} : scan_coordinates_.at(name);
    if (!name.empty() && name[0] == 'D' && values.size() >= 2) {
        bool wrapped = false;
        double previous = values.begin()->second;
        for (auto& [n, v] : values) {
            double u = previous + std::remainder(v - previous, 360.0);
            wrapped = wrapped || u != v;
            v = previous = u;
        }
        if (wrapped) p.notes.push_back("the dihedral " + name + " passes 180 degrees: its values are continued beyond it");
    }
    const bool aligned = opt_converged_.size() == scan_energy_.size();
    for (const auto& [n, e] : scan_energy_) {
        Point pt;
        pt.number = n;
        pt.energy = add_ ? collect::decimal_add(*add_, e) : e;
        pt.coordinate = values.count(n) ? values.at(n) : n;
        // The n-th optimisation is the n-th point only when there is one
        // per point; otherwise neither flag nor geometry is guessed.
        std::size_t k = n >= 1 && aligned ? static_cast<std::size_t>(n - 1) : opt_converged_.size();
        if (k < opt_converged_.size()) {
            if (!opt_converged_[k]) pt.flag = Flag::Unconverged;
            pt.geometry = opt_geometry_[k];
            // The optimisation's own energy has all the digits the summary
            // rounds to 5 decimals.
            const std::optional<Decimal>& own = opt_energy_[k];
            if (own && std::fabs(own->value - pt.energy.value) < 6e-6) pt.energy = *own;
        }
        p.points.push_back(pt);
    }
    if (opt_converged_.size() != scan_energy_.size() && !opt_converged_.empty())
        p.notes.push_back("the file holds " + std::to_string(opt_converged_.size()) +
                          " constrained optimisations for " + std::to_string(scan_energy_.size()) +
                          " points of the summary: no point takes its flag, geometry or energy from them");
    p.finished = normal_;
    if (!normal_) p.unfinished = error_ ? "Gaussian ended with an error termination" : "the file ends before Gaussian's normal termination";
    return p;
}

// The sign of a block's branch: the reverse branch negative (Path Number
// 2, or every point of a reverse-only job; Gaussian 03: the branch computed
// first).
int branch_sign(const Block& b, bool reverse_only) { return b.path == 2 || reverse_only ? -1 : 1; }

Path GaussianPathReader::irc() const {
    Path p;
    p.kind = Kind::Irc;
    p.coordinate = "amu^1/2 bohr";
    // A summary cut off before its last row lacks points: then the blocks
    // give the path.
    const bool summary = !irc_rows_.empty() && summary_closed_;
    // A one-direction job without its direction line: a summary with no
    // point beyond the TS on the forward side is a reverse job's.
    bool reverse_only = reverse_only_;
    if (summary && point_numbers_ && !reverse_only &&
        std::none_of(irc_rows_.begin(), irc_rows_.end(), [](const SummaryRow& r) { return r.coordinate.value > 0; }) &&
        std::none_of(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.path == 2; }))
        reverse_only = true;
    if (summary) summary_points(p, reverse_only);
    else block_points(p, reverse_only);
    for (const Point& pt : p.points) {
        if (pt.coordinate < 0) p.reverse = true;
        if (pt.coordinate > 0) p.forward = true;
    }
    p.finished = (complete_ || (g03_summary_ && summary)) && normal_;
    if (error_) p.unfinished = "Gaussian ended with an error termination before the path was complete (\"" + error_line_ + "\")";
    else if (!complete_ && !(g03_summary_ && summary)) p.unfinished = "the file ends before \"Reaction path calculation complete\"";
    else if (!normal_) p.unfinished = "the file ends before Gaussian's normal termination";
    // A limit reached without a branch named: the branch of the last block.
    bool limit_forward = limit_forward_, limit_reverse = limit_reverse_;
    if (pending_limit_ && !blocks_.empty()) (branch_sign(blocks_.back(), reverse_only) < 0 ? limit_reverse : limit_forward) = true;
    p.limit_forward = limit_forward && p.forward;
    p.limit_reverse = limit_reverse && p.reverse;
    for (bool reverse : {true, false})
        if (reverse ? p.limit_reverse : p.limit_forward)
            p.notes.push_back("the " + branch_name(reverse) +
                              " branch stopped at the maximum number of points (maxpoints): its end is labelled \"end of run\", "
                              "not a minimum, unless a minimum given matches it");
    return p;
}

// The points of the summary table, each with its block's digits and
// geometry where a block agrees with its row.
void GaussianPathReader::summary_points(Path& p, bool reverse_only) const {
    auto signed_net = [&](const Block& b) { return branch_sign(b, reverse_only) * b.net; };
    if (!ts_energy_ && !g03_summary_)
        throw PathFailure{"the IRC summary has no TS energy (\"Energies reported relative to the TS energy of\")"};
    std::size_t ts_row = irc_rows_.size();
    for (std::size_t i = 0; i < irc_rows_.size(); ++i)
        if (irc_rows_[i].coordinate.value == 0.0) ts_row = i;
    if (ts_row == irc_rows_.size())
        throw PathFailure{"the IRC summary has no row of the TS (reaction coordinate 0.00000): its points cannot be numbered"};
    // The blocks by their signed coordinate, so that each row finds its
    // own in logarithmic time (a path of 10^5 points stays fast).
    std::vector<std::pair<double, std::size_t>> by_coordinate;
    for (std::size_t k = 0; k < blocks_.size(); ++k)
        if (blocks_[k].has_net || blocks_[k].number == 0)
            by_coordinate.push_back({blocks_[k].number == 0 && point_numbers_ ? 0.0 : signed_net(blocks_[k]), k});
    std::sort(by_coordinate.begin(), by_coordinate.end());
    for (std::size_t i = 0; i < irc_rows_.size(); ++i) {
        const SummaryRow& row = irc_rows_[i];
        // Gaussian 03 prints absolute energies, later versions relative to the TS.
        const Decimal total = g03_summary_ ? row.energy : collect::decimal_add(*ts_energy_, row.energy);
        Point pt;
        pt.number = static_cast<int>(i) - static_cast<int>(ts_row);
        pt.coordinate = row.coordinate.value;
        pt.energy = total;
        pt.flag = Flag::Summary;
        // The blocks within the summary's rounding of the row, in the
        // file's order: a later block replaces an earlier one.
        std::vector<std::size_t> near;
        for (auto it = std::lower_bound(by_coordinate.begin(), by_coordinate.end(),
                                        std::pair{row.coordinate.value - 1.5e-5, std::size_t{0}});
             it != by_coordinate.end() && it->first <= row.coordinate.value + 1.5e-5; ++it)
            near.push_back(it->second);
        std::sort(near.begin(), near.end());
        for (std::size_t k : near) {
            const Block& b = blocks_[k];
            if (b.number == 0 && point_numbers_ && row.coordinate.value != 0.0) continue;
            if (!b.geometry.empty()) pt.geometry = b.geometry;
            if (b.energy) {
                // The last SCF before the block is the point's energy
                // only when the summary agrees (another method's
                // total, an ONIOM layer, would not): else the
                // summary's is kept.
                if (std::fabs(b.energy->value - total.value) > 2e-5) {
                    p.notes.push_back("point " + std::to_string(pt.number) + ": the last SCF energy before its block, " +
                                      b.energy->text + ", and the summary's " + total.text +
                                      " differ: the summary's is used");
                    continue;
                }
                pt.energy = *b.energy;
                pt.flag = Flag::None;
            }
        }
        if (i == ts_row && pt.flag == Flag::Summary) {
            if (ts_energy_) {
                // The TS energy itself is printed with all the run's digits.
                pt.energy = *ts_energy_;
                pt.flag = Flag::None;
            } else if (first_scf_ && std::fabs(first_scf_->value - total.value) < 6e-6) {
                // Gaussian 03: the run's first SCF is the TS's.
                pt.energy = *first_scf_;
                pt.geometry = first_scf_geometry_;
                pt.flag = Flag::None;
            }
        }
        p.points.push_back(pt);
    }
    p.ts = static_cast<int>(ts_row);
}

// The points of the blocks (a run without its summary): those with an
// energy and a coordinate, the TS its point 0 (Gaussian 03: the run's first SCF).
void GaussianPathReader::block_points(Path& p, bool reverse_only) const {
    auto signed_net = [&](const Block& b) { return branch_sign(b, reverse_only) * b.net; };
    for (const Block& b : blocks_) {
        if (!b.energy || (!b.has_net && b.number != 0)) continue;
        if (b.number == 0 && p.ts >= 0) continue;
        Point pt;
        pt.number = branch_sign(b, reverse_only) * b.number;
        pt.coordinate = b.number == 0 ? 0.0 : signed_net(b);
        pt.energy = *b.energy;
        pt.geometry = b.geometry;
        p.points.push_back(pt);
        if (b.number == 0) p.ts = 0;
    }
    if (!point_numbers_ && first_scf_ && !p.points.empty()) {
        // Gaussian 03 without its summary: the TS is the run's first SCF.
        Point ts;
        ts.energy = *first_scf_;
        ts.geometry = first_scf_geometry_;
        p.points.push_back(ts);
    }
    std::stable_sort(p.points.begin(), p.points.end(), [](const Point& a, const Point& b) { return a.coordinate < b.coordinate; });
    p.ts = -1;
    for (std::size_t i = 0; i < p.points.size(); ++i)
        if (p.points[i].number == 0) p.ts = static_cast<int>(i);
    if (p.ts < 0 && !p.points.empty()) throw PathFailure{"the IRC has no energy for its TS (point 0)"};
    if (!irc_rows_.empty())
        p.notes.push_back("the IRC summary stops before its end: the path is read from the points' own blocks");
}

Path GaussianPathReader::rigid_scan() const {
    Path p;
    p.kind = Kind::Scan;
    p.coordinate = rigid_name_.empty() ? "point" : rigid_name_;
    p.points = rigid_points_;
    p.finished = normal_;
    if (!normal_) p.unfinished = error_ ? "Gaussian ended with an error termination (\"" + error_line_ + "\")"
                                        : "the file ends before Gaussian's normal termination";
    return p;
}

Path GaussianPathReader::finish() {
    if (correlated_)
        throw PathFailure{"the path's method prints its total energy after SCF Done (MP2, double hybrids, coupled cluster): not read yet"};
    if (!rigid_points_.empty()) return rigid_scan();
    if (scan_seen_) {
        if (scan_energy_.empty()) throw PathFailure{"the scan summary holds no energies"};
        return scan();
    }
    if (irc_) {
        Path p = irc();
        // A failed IRC: its reason and its error line, not a path of one point.
        if (error_ && p.points.size() < 2)
            throw PathFailure{"the IRC failed: \"" + error_reason_ + "\" (\"" + error_line_ + "\")"};
        return p;
    }
    throw PathFailure{"no path: neither IRC points (\"Point Number:\") nor a scan summary"};
}

}  // namespace

std::unique_ptr<PathReader> gaussian_path_reader() { return std::make_unique<GaussianPathReader>(); }

}  // namespace path
