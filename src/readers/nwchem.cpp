// The NWChem reader. The final electronic energy is the last SCF, DFT or
// xTB energy or, after it, the highest correlated total; but a
// finite-difference Hessian (numerical frequencies, Raman) computes the
// displaced geometries after the molecule's own, and those energies are
// not the molecule's. The thermochemistry
// prints corrections only: the totals are built on the final energy, G as
// H - T*S with S from its "Total Entropy" line.
#include <algorithm>
#include <cmath>

#include "layout.h"

namespace readers {

namespace {

// How a run ends, its SCF and DFT energies and its geometry tables: lines both readers of the file (values and paths)
// look for, by how they begin.
constexpr std::string_view TOTAL_TIMES = "Total times";
constexpr std::string_view MANUAL_LINE = "For more information see the NWChem manual";
constexpr std::string_view STOPPED = "NWChem stopped with an error";
constexpr std::string_view TOTAL_SCF = "Total SCF energy";
constexpr std::string_view TOTAL_DFT = "Total DFT energy";
constexpr std::string_view COORDINATES_ANGSTROM = "Output coordinates in angstroms";
constexpr std::string_view COORDINATES_AU = "Output coordinates in a.u.";

// Slots of the thermochemistry block: corrections only, and the entropy.
enum : std::size_t {
    ZPE_CORR = Thermo::of(Kind::ZpeCorrection),
    H_CORR = Thermo::of(Kind::EnthalpyCorrection),
    ENTROPY = Thermo::EXTRA,
    TEMPERATURE = Thermo::TEMPERATURE,
};


// Correlated totals: the value is the last word of the line.
struct CorrelatedLine {
    std::string_view prefix;
    std::string_view name;
    int rank;
};
constexpr CorrelatedLine CORRELATED[] = {
    {"Total MP2 energy", "MP2", 1},
    {"Total CCSD energy", "CCSD", 7},
    {"Total CCSD(T) energy", "CCSD(T)", 8},
    {"MP2 total energy / hartree", "MP2", 1},
    {"MP3 total energy / hartree", "MP3", 2},
    {"MP4 total energy / hartree", "MP4", 5},
    {"CCSD total energy / hartree", "CCSD", 7},
    {"CCSD(T) total energy / hartree", "CCSD(T)", 8},
};

// The rank of a total the TCE prints as "MBPT(3) total energy / hartree":
// a higher-order total outranks the lower ones printed before it.
int tce_rank(std::string_view name) {
    if (name == "MBPT(2)") return 1;
    if (name == "MBPT(3)") return 2;
    if (name == "MBPT(4)") return 5;
    if (name.find("(T)") != std::string_view::npos || name.find("[T]") != std::string_view::npos) return 8;
    if (name.starts_with("CCSDTQ")) return 10;
    if (name.starts_with("CCSDT")) return 9;
    if (name.starts_with("CCSD")) return 7;
    return 6;  // CISD, LCCD, QCISD... each printed alone
}

class NwchemReader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void finish(Reading& reading) override;

    void version(std::string_view s) { version_ = token_after(s, "(NWChem)"); }
    void scf_energy(std::string_view s);
    void correlated(std::string_view s);
    void named_total(std::string_view s);
    // A correlated module begins: until it prints a total that is read, the
    // SCF energy before it is only its reference.
    void correlated_module(std::string_view s) { pending_module_ = s.starts_with("NWChem MP2") ? "MP2" : "TCE"; }
    void basis_summary(std::string_view) { basis_rows_ = -3, basis_.clear(); }
    void coordinates(std::string_view) { table_.start(3); }
    void coordinates_au(std::string_view) { table_.start(3, ANGSTROM_PER_BOHR); }
    void temperature(std::string_view s);
    void zpe(std::string_view s) { thermo_.read(ZPE_CORR, s, "("); }
    void enthalpy(std::string_view s) { thermo_.read(H_CORR, s, "("); }
    void entropy(std::string_view s) { thermo_.read(ENTROPY, s, "="); }
    void frequencies(std::string_view s);
    void opt_step(std::string_view s);
    void converged(std::string_view) { opt_running_ = false; }
    void error(std::string_view) { ending_ = Ending::ErrorTermination; }
    void total_times(std::string_view) { ending_ = Ending::Normal; }
    void xtb_energy(std::string_view s);
    void displacement(std::string_view s);
    void task_end(std::string_view) { displaced_ = false; }
    // "task_raman_doit: ...": a Raman task moves along each normal mode,
    // after the molecule's energy and thermochemistry.
    void raman(std::string_view) { displaced_ = true; }
    // "solvname_long:  water": the solvent parameters of the cosmo module,
    // printed only when the input has a cosmo block.
    void cosmo(std::string_view s) { solvent_ = "COSMO(" + std::string(token_at(s, 1)) + ")"; }
    void new_run() override { ending_ = Ending::Truncated; }
    void closing(std::string_view s) override {
        if (s.starts_with(TOTAL_TIMES)) total_times(s);
    }
    // Facts of the thermochemistry.
    void rotational_header(std::string_view) { facts_.rotational.clear(), facts_.linear = false; }
    void rotational(std::string_view s);
    void linear(std::string_view) { facts_.linear = true; }
    void scaling(std::string_view s) {
        Decimal d;
        if (number_after(s, "=", d)) facts_.scale = d.value;
    }
    void rotational_entropy(std::string_view s) { integer_after(s, "(symmetry #  =", facts_.symmetry); }
    // "- Translational  =   35.800 cal/mol-K (mol. weight =  27.0109)"
    void translational_entropy(std::string_view s) {
        std::string_view token = token_after(s, "mol. weight =");
        if (token.ends_with(')')) token.remove_suffix(1);
        Decimal d;
        if (read_decimal(token, d)) facts_.mass = d.value;
    }
    void multiplicity(std::string_view s) { integer_after(s, "Spin multiplicity:", facts_.multiplicity); }
    // The SCF module: "open shells     =     0" (RHF, ROHF), or
    // "alpha electrons =     9" and "beta  electrons =     7" (UHF).
    void open_shells(std::string_view s);
    void alpha_electrons(std::string_view s) { integer_after(s, "=", alpha_); }
    void beta_electrons(std::string_view s);

private:
    bool table_line(std::string_view s);
    bool basis_line(std::string_view s);
    void fill_thermo(Reading& r, const std::optional<Decimal>& e) const;
    void fill_ending(Reading& r) const;

    std::string version_, xc_, basis_;
    int basis_rows_ = 0;  // negative: header lines left; positive: in the rows
    FinalEnergy energy_;
    FinalEnergy displaced_energy_;  // of a displaced geometry: not kept
    bool displaced_ = false;        // from the first displacement to the task's end
    bool dft_ = false, xtb_ = false;
    std::string pending_module_;  // a correlated module without its total yet
    std::string solvent_;
    FinalEnergy& current() { return displaced_ ? displaced_energy_ : energy_; }
    Thermo thermo_;
    Frequencies freqs_;
    GeometryTable table_;
    Ending ending_ = Ending::Truncated;
    bool opt_running_ = false;
    ThermoInput facts_;
    std::optional<int> alpha_;
};

constexpr Pattern<NwchemReader> PATTERN_LIST[] = {
    {"Northwest Computational Chemistry Package (NWChem)", &NwchemReader::version},
    {TOTAL_SCF, &NwchemReader::scf_energy},
    {TOTAL_DFT, &NwchemReader::scf_energy},
    {"NWChem Extensible Many-Electron Theory Module", &NwchemReader::correlated_module},
    {"NWChem MP2 Semi-direct", &NwchemReader::correlated_module},
    {"Total MP2 energy", &NwchemReader::correlated},
    {"Total CCSD", &NwchemReader::correlated},
    {"MP2 total energy / hartree", &NwchemReader::correlated},
    {"MP3 total energy / hartree", &NwchemReader::correlated},
    {"MP4 total energy / hartree", &NwchemReader::correlated},
    {"CCSD", &NwchemReader::correlated},
    {"Summary of \"ao basis\"", &NwchemReader::basis_summary},
    {COORDINATES_ANGSTROM, &NwchemReader::coordinates},
    {COORDINATES_AU, &NwchemReader::coordinates_au},
    {"Temperature ", &NwchemReader::temperature},
    {"Zero-Point correction to Energy", &NwchemReader::zpe},
    {"Thermal correction to Enthalpy", &NwchemReader::enthalpy},
    {"Total Entropy", &NwchemReader::entropy},
    {"P.Frequency", &NwchemReader::frequencies},
    {"@", &NwchemReader::opt_step},
    {"Optimization converged", &NwchemReader::converged},
    {MANUAL_LINE, &NwchemReader::error},
    {TOTAL_TIMES, &NwchemReader::total_times},
    {"Total xTB energy", &NwchemReader::xtb_energy},
    {"atom:", &NwchemReader::displacement},
    {"task_raman_doit", &NwchemReader::raman},
    {"Task  times", &NwchemReader::task_end},
    {"solvname_long:", &NwchemReader::cosmo},
    {"Rotational Constants", &NwchemReader::rotational_header},
    {"A=", &NwchemReader::rotational},
    {"B=", &NwchemReader::rotational},
    {"C=", &NwchemReader::rotational},
    {"Linear Molecule", &NwchemReader::linear},
    {"frequency scaling parameter", &NwchemReader::scaling},
    {"- Rotational ", &NwchemReader::rotational_entropy},
    {"- Translational ", &NwchemReader::translational_entropy},
    {"Spin multiplicity:", &NwchemReader::multiplicity},
    {"open shells ", &NwchemReader::open_shells},
    {"alpha electrons ", &NwchemReader::alpha_electrons},
    {"beta  electrons ", &NwchemReader::beta_electrons},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void NwchemReader::line(std::string_view text, std::string_view) {
    if (table_.open && table_line(text)) return;
    if (basis_rows_ != 0 && basis_line(text)) return;
    // "B3LYP Method XC Potential" (7.0), "PBE0 Method XC Functional" (7.2)
    if (!text.empty() && text.back() == 'l' &&
        (text.ends_with(" Method XC Potential") || text.ends_with(" Method XC Functional"))) {
        xc_ = text.substr(0, text.find(" Method XC"));
        return;
    }
    if (!dispatch(*this, PATTERNS, text)) named_total(text);
}

void NwchemReader::scf_energy(std::string_view s) {
    Decimal d;
    if (!number_after(s, "=", d)) return;
    current().scf_energy(d);
    if (displaced_) return;
    dft_ = s.starts_with("Total DFT");
    xtb_ = false;
    mark_stale(freqs_, thermo_);
}

// "Total xTB energy = -5.07..." of the semi-empirical xTB interface (7.2
// and later); the value is the last number of the line.
void NwchemReader::xtb_energy(std::string_view s) {
    std::string_view last;
    for (std::string_view rest = s, tok = next_token(rest); !tok.empty(); tok = next_token(rest)) last = tok;
    Decimal d;
    if (!read_decimal(last, d)) return;
    current().scf_energy(d);
    if (displaced_) return;
    xtb_ = true;
    dft_ = false;
    mark_stale(freqs_, thermo_);
}

// " atom:   1 xyz: 1(+) wall time: ...": a finite-difference Hessian moves
// to a displaced geometry; the molecule's energy came before the first.
void NwchemReader::displacement(std::string_view s) {
    if (s.find(" xyz:") != std::string_view::npos) displaced_ = true;
}

void NwchemReader::correlated(std::string_view s) {
    for (const CorrelatedLine& c : CORRELATED) {
        if (!s.starts_with(c.prefix)) continue;
        std::string_view after = s.substr(c.prefix.size());
        // "Total CCSD energy" must not take "Total CCSD+T(CCSD) energy".
        if (!after.empty() && after[0] != ' ' && after[0] != ':') continue;
        std::string_view last;
        for (std::string_view rest = after, tok = next_token(rest); !tok.empty(); tok = next_token(rest)) last = tok;
        Decimal d;
        if (read_decimal(last, d)) current().correlated_energy(d, c.rank, c.name), pending_module_.clear();
        return;
    }
    named_total(s);
}

// "MBPT(3) total energy / hartree       =       -75.008372529203157": the
// TCE's totals, named as the TCE names them (MBPT(n) is MPn).
void NwchemReader::named_total(std::string_view s) {
    static constexpr Needle TOTAL(" total energy / hartree");
    // The total is the line's last token: a number ends in a digit or a point.
    if (s.empty() || !((s.back() >= '0' && s.back() <= '9') || s.back() == '.')) return;
    std::size_t at = find_text(s, TOTAL);
    if (at == std::string_view::npos) return;
    std::string_view name = s.substr(0, at);
    std::string_view last;
    for (std::string_view rest = s.substr(at), tok = next_token(rest); !tok.empty(); tok = next_token(rest)) last = tok;
    Decimal d;
    if (name.empty() || !read_decimal(last, d)) return;
    std::string shown = name.starts_with("MBPT(") && name.size() == 7 ? "MP" + std::string(1, name[5]) : std::string(name);
    current().correlated_energy(d, tce_rank(name), shown);
    pending_module_.clear();
}

// "A=  13.765261 cm-1  ( 19.804697 K)", one constant a line; a zero one is
// the infinite constant of a linear molecule.
void NwchemReader::rotational(std::string_view s) {
    Decimal d;
    if (token_at(s, 2) != "cm-1" || !number_at(s, 1, d) || facts_.rotational.size() >= 3) return;
    facts_.rotational.push_back(d.value);
}

void NwchemReader::open_shells(std::string_view s) {
    std::optional<int> open;
    if (integer_after(s, "=", open)) facts_.multiplicity = *open + 1;
}

void NwchemReader::beta_electrons(std::string_view s) {
    std::optional<int> beta;
    if (alpha_ && integer_after(s, "=", beta) && *alpha_ >= *beta) facts_.multiplicity = *alpha_ - *beta + 1;
}

// "Temperature                      =   298.15K"
void NwchemReader::temperature(std::string_view s) {
    std::string_view tok = token_after(s, "Temperature");
    if (tok.ends_with("K")) tok.remove_suffix(1);
    Decimal d;
    if (read_decimal(tok, d)) thermo_.set(TEMPERATURE, d);
}

void NwchemReader::frequencies(std::string_view s) {
    freqs_.add_row(s.substr(std::string_view("P.Frequency").size()));
}

// "@ Step       Energy      Delta E ...": an optimisation begins (its step
// lines follow, the last repeated after "Optimization converged").
void NwchemReader::opt_step(std::string_view s) {
    if (token_at(s, 1) == "Step") opt_running_ = true;
}

// Rows "1 C   6.0000   0.000   0.000   -0.501" (Angstrom, or bohr after
// "Output coordinates in a.u."): the element from the nuclear
// charge (the tag is the user's label), or from the tag when the charge is
// not a whole number; charge 0 is a ghost atom.
bool NwchemReader::table_line(std::string_view s) {
    if (table_.skip > 0) {
        --table_.skip;
        return true;
    }
    if (s.empty()) {
        table_.close();
        return true;
    }
    Decimal charge;
    if (!number_at(s, 2, charge) || charge.value < 0 || charge.value > 118) {
        table_.drop();
        return false;
    }
    int z = static_cast<int>(charge.value);
    if (z != charge.value) {
        // The row is an atom (it has a charge): a tag such as "HW" or "CB"
        // whose letters are no symbol is the element of its first letter.
        std::string_view tag = token_at(s, 1);
        z = element_from_label(tag);
        if (z == 0) z = element_number(tag.substr(0, 1));
    }
    if (z > 0) table_.add_row(z, s, 3);
    return true;
}

// Rows of the basis summary: "C    6-31G*    6   15   3s2p1d" or
// "*    6-31G*    on all atoms"; one name for all atoms, or "mixed".
bool NwchemReader::basis_line(std::string_view s) {
    if (basis_rows_ < 0) {
        ++basis_rows_;
        if (basis_rows_ == 0) basis_rows_ = 1;
        return true;
    }
    if (s.empty()) {
        basis_rows_ = 0;
        return true;
    }
    std::string_view name = token_at(s, 1);
    if (basis_.empty()) basis_ = name;
    else if (basis_ != name) basis_ = "mixed";
    return true;
}

void NwchemReader::fill_thermo(Reading& r, const std::optional<Decimal>& e) const {
    const Thermo& t = thermo_;
    if (!t.stale) {
        set_kind(r, Kind::ZpeCorrection, t[ZPE_CORR]);
        set_kind(r, Kind::EnthalpyCorrection, t[H_CORR]);
        r.temperature = t[TEMPERATURE];
        if (e && t[ZPE_CORR]) set_kind(r, Kind::Zpe, decimal_add(*e, *t[ZPE_CORR]));
        if (e && t[H_CORR]) set_kind(r, Kind::Enthalpy, decimal_add(*e, *t[H_CORR]));
        if (t[H_CORR] && t[ENTROPY] && t[TEMPERATURE]) {
            double ts = t[TEMPERATURE]->value * t[ENTROPY]->value / 1000.0 / KCAL_PER_HARTREE;
            set_kind(r, Kind::GibbsCorrection, decimal_from_double(t[H_CORR]->value - ts));
            if (e) set_kind(r, Kind::Gibbs, decimal_from_double(decimal_add(*e, *t[H_CORR]).value - ts));
        }
    }
    t.explain(r);
}

void NwchemReader::fill_ending(Reading& r) const {
    set_ending(r, ending_, opt_running_ ? "the geometry optimisation did not converge" : "",
               STOPPED, "the file ends before NWChem's closing \"Total times\" line");
}

void NwchemReader::finish(Reading& r) {
    r.version = version_;
    r.method = energy_.correlated ? energy_.level : xtb_ ? "xTB" : (dft_ ? (xc_.empty() ? "DFT" : xc_) : "HF");
    if (!energy_.value()) r.method.clear();
    r.basis = xtb_ ? "" : basis_;
    r.solvent = solvent_;
    table_.into(r);
    r.thermo = facts_;
    freqs_.into(r);
    std::optional<Decimal> e = energy_.value();
    if (e && !energy_.correlated && !pending_module_.empty()) {
        r.missing[Thermo::of(Kind::Electronic)] = "the " + pending_module_ +
                                                  " module ran after the SCF but its total is not in the file, or not "
                                                  "in a form read here; the SCF energy is only its reference";
        r.method = pending_module_;
        e.reset();
    }
    set_kind(r, Kind::Electronic, e);
    fill_thermo(r, e);
    fill_ending(r);
}

}  // namespace

std::unique_ptr<ProgramReader> nwchem_reader() { return std::make_unique<NwchemReader>(); }

// ------------------------------------------------------------ paths
//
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
namespace {
namespace path_layout {


class NwchemPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with(TOTAL_TIMES)) normal_ = true;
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
    bool row = number_at(s, 2, charge);
    for (int i = 0; row && i < 3; ++i) row = number_at(s, 3 + i, c[i]);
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
    if (text.starts_with(COORDINATES_ANGSTROM) || text.starts_with(COORDINATES_AU)) {
        table_ = 4;
        scale_ = text.starts_with(COORDINATES_AU) ? ANGSTROM_PER_BOHR : 1.0;
        rows_.clear();
    } else if (text.starts_with(TOTAL_DFT) || text.starts_with(TOTAL_SCF)) {
        // NaN or asterisks: refused, not a path without the point.
        if (!number_after(text, "=", d))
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
        std::string_view row = trim(text.substr(1));
        if (!number_at(row, 0, n) || token_at(row, 3).empty()) return;  // the heading
        if (!number_at(row, 1, e) || !number_at(row, 2, s) || !number_at(row, 3, total))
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
    } else if (text.starts_with(TOTAL_TIMES)) {
        normal_ = true;
    } else if (text.starts_with(MANUAL_LINE)) {
        error_ = true;
    } else if (text.starts_with("mepgs:") && error_text_.empty()) {
        // "mepgs: could not optimize                   0": the words alone.
        std::string_view rest = text;
        for (std::string_view t = next_token(rest); !t.empty(); t = next_token(rest))
            error_text_ += (error_text_.empty() ? "" : " ") + std::string(t);
    }
}

Path NwchemPathReader::finish() {
    if (!forward_ && !backward_) throw PathFailure{"no path: no \"Forward/Backward IRC optimization\" branch of mepgs"};
    if (!ts_energy_) throw PathFailure{"no energy of the TS before the path"};
    Path p;
    p.kind = PathKind::Irc;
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
        p.unfinished = std::string(STOPPED) + (error_text_.empty() ? "" : " (" + error_text_ + ")");
    else if (!normal_)
        p.unfinished = "the file ends before NWChem's \"Total times\" line";
    return p;
}

}  // namespace path_layout
using namespace path_layout;
}  // namespace

std::unique_ptr<PathReader> nwchem_path_reader() { return std::make_unique<NwchemPathReader>(); }

}  // namespace readers
