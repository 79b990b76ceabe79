// ORCA's paths: IRC, NEB-CI and NEB-TS (4.2 to 6).
//
// IRC: after "Intrinsic Reaction Coordinate Calculation" each direction is
// a star box "FORWARD IRC" / "BACKWARD IRC" with rows
//     0     -1967.123694   -0.987880    0.009347  0.001949
// (iteration from 0, the first point after the displacement; E absolute
// with 6 decimals; dE in kcal/mol from the TS), closed by "THE IRC HAS
// CONVERGED" when the direction reached its minimum. The "IRC PATH SUMMARY"
// lists the backward iterations reversed, the TS row (marked "<= TS") and
// the forward iterations: the path's points, checked against the blocks.
// There is no path coordinate: the step from the TS is the abscissa. The
// TS's own FINAL SINGLE POINT ENERGY, the last before the IRC, gives it its
// digits. The points' geometries are only in the trajectory files the
// settings name ("Storing full IRC trajectory in .... base_IRC_Full_trj.xyz").
//
// NEB: "PATH SUMMARY" rows "58  5.881  -1967.12117  47.08  0.00030
// 0.00011 <= CI" (image, cumulative distance in Angstrom, E with 5
// decimals); the climbing image's energy with 8 decimals is "Energy ....
// -1967.12117352 Eh" under "INFORMATION ABOUT SADDLE POINT". NEB-TS then
// optimises a TS from the climbing image ("THE TS OPTIMIZATION HAS
// CONVERGED"; its energy the last FINAL SINGLE POINT ENERGY) and lists it
// as the row "TS" of "PATH SUMMARY FOR NEB-TS".
#include <array>
#include <cmath>
#include <optional>

#include "collect/programs.h"
#include "path.h"

namespace path {

namespace {

using collect::Decimal;

// A direction's iteration block.
struct Direction {
    bool seen = false, converged = false;
    std::vector<Decimal> rows;
    std::string next = "0";  // the number of the next row
};

class OrcaPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with("****ORCA TERMINATED NORMALLY****")) normal_ = true;
        else if (text.starts_with("ORCA finished by error termination")) error_ = true;
    }
    Path finish() override;

private:
    void table_line(std::string_view s);
    void star_line(std::string_view s);
    Path irc() const;
    Path neb() const;
    bool irc_ = false, neb_ = false, normal_ = false, error_ = false;
    std::optional<Decimal> fspe_, ts_fspe_;  // the last FINAL SINGLE POINT ENERGY; the one before the IRC
    Direction forward_, backward_;
    Direction* direction_ = nullptr;  // the block being read
    std::string trajectory_;          // the full IRC trajectory the settings name
    // The table being read: 1 IRC summary, 2 NEB path summary, 3 NEB-TS summary.
    int table_ = 0;
    bool table_rows_ = false;         // a row of it seen
    std::vector<Decimal> summary_;    // IRC summary energies
    bool summary_closed_ = false;     // a line after its last row seen
    int summary_ts_ = -1;
    struct Image {
        int number;
        double distance;
        Decimal energy;
    };
    std::vector<Image> images_;
    int ci_ = -1;                        // the climbing image's row
    std::optional<int> saddle_image_;    // INFORMATION ABOUT SADDLE POINT
    std::optional<Decimal> saddle_energy_;
    bool neb_converged_ = false, neb_ts_ = false, ts_converged_ = false;
    std::optional<Decimal> neb_ts_row_;  // the "TS" row of the NEB-TS summary
    std::optional<Decimal> ts_opt_fspe_; // the last FSPE once the TS optimisation began
    std::string error_line_;
};

// An energy the program printed as NaN or asterisks: the path is refused
// rather than drawn without the point.
PathFailure not_a_number(std::string_view line) {
    return PathFailure{"an energy that is not a number (\"" + std::string(line) + "\"): the path is not read without it"};
}

// The tokens of a line, split on blanks (ORCA's columns are not fixed):
// up to eight, without allocating; `count` is 9 for a line of more.
struct Tokens {
    std::array<std::string_view, 8> at;
    std::size_t count = 0;
    explicit Tokens(std::string_view s) {
        for (std::string_view rest = s, t = collect::next_token(rest); !t.empty(); t = collect::next_token(rest)) {
            if (count == at.size()) {
                ++count;
                break;
            }
            at[count++] = t;
        }
    }
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return at[i]; }
    std::string_view back() const { return at[count - 1]; }
};

// True for a row number: up to seven digits.
bool whole(std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos && t.size() < 8;
}

void OrcaPathReader::table_line(std::string_view s) {
    const Tokens tok(s);
    const bool marked = tok.size() >= 2 && tok[tok.size() - 2] == "<=";
    const std::size_t columns = marked ? tok.size() - 2 : tok.size();
    // IRC summary: step E dE max(G) RMS(G); NEB: image dist E dE max RMS;
    // NEB-TS: image E dE max RMS, the TS's image "TS".
    const std::size_t expected = table_ == 2 ? 6 : 5;
    if (tok.size() == 0 || tok.size() > 8 || columns != expected || !(whole(tok[0]) || (table_ == 3 && tok[0] == "TS"))) {
        // Headings before the rows; the first other line after them ends the table.
        if (table_rows_) {
            if (table_ == 1) summary_closed_ = true;
            table_ = 0;
        }
        return;
    }
    table_rows_ = true;
    Decimal e;
    const std::size_t energy_column = table_ == 2 ? 2 : 1;
    if (!collect::read_decimal(tok[energy_column], e)) throw not_a_number(s);
    if (table_ == 1) {
        if (marked && tok.back() == "TS") summary_ts_ = static_cast<int>(summary_.size());
        summary_.push_back(e);
    } else if (table_ == 2) {
        Decimal d, n;
        if (!collect::read_decimal(tok[1], d) || !collect::read_decimal(tok[0], n)) throw not_a_number(s);
        if (marked && tok.back() == "CI") ci_ = static_cast<int>(images_.size());
        images_.push_back({static_cast<int>(n.value), d.value, e});
    } else if (tok[0] == "TS") {
        neb_ts_row_ = e;
    }
}

void OrcaPathReader::line(std::string_view text, std::string_view) {
    if (table_ > 0) {
        table_line(text);
        if (table_ > 0) return;
    }
    if (text.empty()) return;
    // Most lines of a long run are the SCF's: their first character tells
    // at once that they are none of these.
    Decimal d;
    switch (text[0]) {
    case 'F':
        if (text.starts_with("FINAL SINGLE POINT ENERGY")) {
            if (!collect::number_after(text, "FINAL SINGLE POINT ENERGY", d)) throw not_a_number(text);
            fspe_ = d;
            if (neb_ts_) ts_opt_fspe_ = d;
        }
        return;
    case 'I':
        if (text.starts_with("Intrinsic Reaction Coordinate Calculation")) {
            irc_ = true;
            ts_fspe_ = fspe_;
        } else if (text.starts_with("IRC PATH SUMMARY")) {
            direction_ = nullptr;
            table_ = 1, table_rows_ = false;
            summary_.clear();
            summary_ts_ = -1;
            summary_closed_ = false;
        }
        return;
    case 'S':
        if (text.starts_with("Storing full IRC trajectory in")) trajectory_ = collect::token_after(text, "....");
        return;
    case 'P':
        if (text.starts_with("PATH SUMMARY FOR NEB-TS")) {
            table_ = 3, table_rows_ = false;
        } else if (text.starts_with("PATH SUMMARY")) {
            neb_ = true;
            table_ = 2, table_rows_ = false;
            images_.clear();
            ci_ = -1;
        }
        return;
    case 'N':
        if (text.starts_with("Nudged Elastic Band Calculation")) neb_ = true;
        else if (text.starts_with("Next a TS optimization is performed on the CI")) neb_ts_ = true;
        return;
    case 'C':
        if (text.starts_with("Climbing image") && collect::number_after(text, "....", d) && d.value >= 0 && d.value < 1e6)
            saddle_image_ = static_cast<int>(d.value);
        return;
    case 'E':
        if (text.starts_with("Energy") && saddle_image_ && !saddle_energy_ && collect::number_after(text, "....", d))
            saddle_energy_ = d;
        return;
    case 'O':
        if (text.starts_with("ORCA finished by error termination")) {
            error_ = true;
            error_line_ = text;
        }
        return;
    case '*':
        return star_line(text);
    default:
        break;
    }
    // An iteration row: "0  -1967.123694  -0.987880  0.009347  0.001949",
    // numbered on from 0 (other lines of five columns are not rows).
    if (!direction_ || text[0] < '0' || text[0] > '9') return;
    // The row's number first: the SCF's lines between rows are split only
    // when they begin with it.
    const std::string& want = direction_->next;
    if (!text.starts_with(want) || text.size() == want.size() || (text[want.size()] != ' ' && text[want.size()] != '\t'))
        return;
    const Tokens tok(text);
    if (tok.size() == 5) {
        Decimal e;
        if (!collect::read_decimal(tok[1], e)) throw not_a_number(text);
        direction_->rows.push_back(e);
        direction_->next = std::to_string(direction_->rows.size());
    }
}

// The lines in stars: a direction's box, the convergence boxes, the end.
void OrcaPathReader::star_line(std::string_view text) {
    if (text.starts_with("****ORCA TERMINATED NORMALLY****")) {
        normal_ = true;
    } else if (text.ends_with("*") && (text.find("FORWARD IRC") != std::string_view::npos ||
                                       text.find("BACKWARD IRC") != std::string_view::npos)) {
        direction_ = text.find("FORWARD IRC") != std::string_view::npos ? &forward_ : &backward_;
        direction_->seen = true;
        direction_->rows.clear();
        direction_->next = "0";
        direction_->converged = false;
    } else if (text.find("THE IRC HAS CONVERGED") != std::string_view::npos) {
        if (direction_) direction_->converged = true;
        direction_ = nullptr;
    } else if (text.find("THE NEB OPTIMIZATION HAS CONVERGED") != std::string_view::npos) {
        neb_converged_ = true;
    } else if (text.find("THE TS OPTIMIZATION HAS CONVERGED") != std::string_view::npos) {
        ts_converged_ = true;
    }
}

// A full-digit energy replaces a rounded one only when it rounds to it.
bool agrees(const Decimal& full, const Decimal& rounded) {
    std::size_t point = rounded.text.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(rounded.text.size() - point - 1);
    return std::fabs(full.value - rounded.value) <= 0.5 * std::pow(10.0, -decimals) + 1e-12;
}

Path OrcaPathReader::irc() const {
    Path p;
    p.kind = Kind::Irc;
    p.coordinate = "step";
    // A summary cut off before its last row lacks points: then the
    // iterations give the path.
    const bool summary = !summary_.empty() && summary_closed_;
    std::vector<Decimal> energies;
    int ts = -1;
    if (summary) {
        if (summary_ts_ < 0) throw PathFailure{"the IRC PATH SUMMARY has no row marked \"<= TS\": its points cannot be numbered"};
        energies = summary_;
        ts = summary_ts_;
        // The summary against the iteration blocks, row for row.
        const std::size_t nb = backward_.rows.size(), nf = forward_.rows.size();
        if (nb + 1 + nf != summary_.size() || static_cast<std::size_t>(ts) != nb) {
            p.notes.push_back("the IRC PATH SUMMARY lists " + std::to_string(summary_.size()) + " points, the iterations " +
                              std::to_string(nb) + " backward and " + std::to_string(nf) +
                              " forward and the TS: the summary's are used");
        } else {
            for (std::size_t i = 0; i < energies.size(); ++i) {
                if (static_cast<int>(i) == ts) continue;
                const Decimal& it = static_cast<int>(i) < ts ? backward_.rows[nb - 1 - i] : forward_.rows[i - nb - 1];
                if (it.text != energies[i].text)
                    p.notes.push_back("step " + std::to_string(static_cast<int>(i) - ts) + ": the summary's energy " +
                                      energies[i].text + " differs from its iteration's " + it.text);
            }
        }
    } else {
        // No summary (the run stopped): the iterations as they stand.
        if (!ts_fspe_) throw PathFailure{"the IRC has no energy of its TS (no FINAL SINGLE POINT ENERGY before it)"};
        for (auto it = backward_.rows.rbegin(); it != backward_.rows.rend(); ++it) energies.push_back(*it);
        ts = static_cast<int>(energies.size());
        energies.push_back(*ts_fspe_);
        energies.insert(energies.end(), forward_.rows.begin(), forward_.rows.end());
    }
    for (std::size_t i = 0; i < energies.size(); ++i) {
        Point pt;
        pt.number = static_cast<int>(i) - ts;
        pt.coordinate = pt.number;
        pt.energy = energies[i];
        p.points.push_back(pt);
    }
    // The TS's own energy with all its digits.
    Point& tp = p.points[static_cast<std::size_t>(ts)];
    if (ts_fspe_ && agrees(*ts_fspe_, tp.energy)) tp.energy = *ts_fspe_;
    p.ts = ts;
    p.reverse = ts > 0;
    p.forward = static_cast<std::size_t>(ts) + 1 < p.points.size();
    // A direction whose block did not converge stopped at its limit of
    // iterations (MaxIter) or by an error: its end is no minimum.
    p.limit_reverse = backward_.seen && !backward_.converged && p.reverse;
    p.limit_forward = forward_.seen && !forward_.converged && p.forward;
    std::string stopped;
    for (bool reverse : {true, false})
        if (reverse ? p.limit_reverse : p.limit_forward)
            stopped += std::string(stopped.empty() ? "" : "; ") + "the " + (reverse ? "backward" : "forward") +
                       " IRC did not converge (no \"THE IRC HAS CONVERGED\")";
    p.finished = normal_ && !error_ && summary && stopped.empty();
    if (error_) p.unfinished = "ORCA stopped with an error (\"" + error_line_ + "\")";
    else if (!stopped.empty()) p.unfinished = stopped + ": its end is labelled \"end of run\"";
    else if (!summary) p.unfinished = "the file ends before the IRC PATH SUMMARY";
    else if (!normal_) p.unfinished = "the file ends before \"ORCA TERMINATED NORMALLY\"";
    p.notes.push_back("ORCA prints no geometries of the IRC's points in its output" +
                      (trajectory_.empty() ? std::string() : " (they are in " + trajectory_ + " beside it)") +
                      ": the coordinate is the step from the TS, and tracing and --ends need the structures");
    return p;
}

Path OrcaPathReader::neb() const {
    if (images_.empty()) throw PathFailure{"no path: the NEB has no PATH SUMMARY (it stopped before converging)"};
    if (ci_ < 0) throw PathFailure{"the NEB's PATH SUMMARY has no climbing image (\"<= CI\")"};
    Path p;
    p.kind = Kind::Neb;
    p.coordinate = "Angstrom";
    for (const Image& im : images_) {
        Point pt;
        pt.number = im.number;
        pt.coordinate = im.distance;
        pt.energy = im.energy;
        p.points.push_back(pt);
    }
    p.ts = ci_;
    p.forward = p.reverse = true;
    Point& ci = p.points[static_cast<std::size_t>(ci_)];
    if (saddle_image_ && *saddle_image_ == ci.number && saddle_energy_ && agrees(*saddle_energy_, ci.energy))
        ci.energy = *saddle_energy_;
    if (neb_ts_) {
        if (!neb_ts_row_) {
            p.notes.push_back("the NEB-TS's TS optimisation has no row \"TS\" in its summary: no optimised TS is drawn");
        } else {
            Point ts;
            ts.coordinate = ci.coordinate;
            ts.energy = ts_opt_fspe_ && agrees(*ts_opt_fspe_, *neb_ts_row_) ? *ts_opt_fspe_ : *neb_ts_row_;
            p.optimised_ts = ts;
        }
    }
    p.finished = normal_ && !error_ && neb_converged_ && (!neb_ts_ || ts_converged_);
    if (error_) p.unfinished = "ORCA stopped with an error (\"" + error_line_ + "\")";
    else if (!neb_converged_) p.unfinished = "the NEB did not converge (no \"THE NEB OPTIMIZATION HAS CONVERGED\")";
    else if (neb_ts_ && !ts_converged_) p.unfinished = "the NEB-TS's TS optimisation did not converge";
    else if (!normal_) p.unfinished = "the file ends before \"ORCA TERMINATED NORMALLY\"";
    p.notes.push_back("ORCA prints no geometries of the NEB's images in its output: tracing and --ends need the structures");
    return p;
}

Path OrcaPathReader::finish() {
    if (neb_) return neb();
    if (irc_ || !summary_.empty()) return irc();
    throw PathFailure{"no path: this ORCA output holds neither an IRC (\"IRC PATH SUMMARY\") nor a NEB (\"PATH SUMMARY\"); "
                      "ORCA scans are not read as paths"};
}

}  // namespace

std::unique_ptr<PathReader> orca_path_reader() { return std::make_unique<OrcaPathReader>(); }

}  // namespace path
