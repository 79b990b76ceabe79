// The Q-Chem reader. A file may hold several jobs, each beginning with a
// "Running Job k of N" line and its banner: the last job's values are the
// file's. The electronic energy is the job's last SCF total or, after it,
// the highest correlated total; in a finite-difference job the displaced
// geometries' energies follow the molecule's, which is the job's first.
// The thermochemistry prints corrections in kcal/mol (3 decimals) and the
// entropy in cal/(mol K): the totals are built on the job's energy.
#include <cmath>

#include "layout.h"

namespace readers {

namespace {

// ------------------------------------ the layout both readers know

// How a job ends: the closing box's sentence, or a fatal error.
constexpr std::string_view THANKS = "Thank you very much for using Q-Chem";
constexpr std::string_view FATAL = "Q-Chem fatal error";
constexpr std::string_view NO_THANKS = "the file ends before Q-Chem's \"Thank you very much for using Q-Chem\" line";

// "Standard Nuclear Orientation (Angstroms)" (or "(Bohr)"), "I  Atom  X  Y
// Z", dashes, rows "1  O  -2.3854380023  -1.1518176397  0.4435466389",
// dashes: the geometry of every SCF.
struct Orientation {
    GeometryTable table;
    int dashes = 0;
    // The heading line: a table begins, in the heading's unit.
    void start(std::string_view heading) {
        table.start(0, heading.find("(Bohr)") != std::string_view::npos ? ANGSTROM_PER_BOHR : 1.0);
        dashes = 0;
    }
    // Takes a line while a table is open (true), else false.
    bool take(std::string_view s) {
        if (!table.open) return false;
        if (is_dash_line(s)) {
            if (++dashes == 2) table.close();
            return true;
        }
        if (dashes == 0) return true;  // the column heading
        int z = element_from_label(token_at(s, 1));
        if (z == 0 || !table.add_row(z, s, 2)) table.drop();
        return true;
    }
};

// "Total energy in the final basis set = -74.9643287668": its last token.
bool final_basis_total(std::string_view s, Decimal& d) {
    std::string_view last;
    for (std::string_view rest = s, tok = next_token(rest); !tok.empty(); tok = next_token(rest)) last = tok;
    return read_decimal(last, d);
}

// A line of the echoed $rem ("METHOD  b3lyp", "BASIS = 6-31G*",
// "JOBTYPE       rpath"): its key and its value.
std::pair<std::string_view, std::string_view> setting(std::string_view s) {
    std::string_view key = next_token(s);
    std::string_view value = next_token(s);
    if (value == "=") value = next_token(s);
    return {key, value};
}

// ----------------------------------------------------- final values

// Slots of the thermochemistry block: corrections and the entropy.
enum : std::size_t {
    ZPE_CORR = Thermo::of(Kind::ZpeCorrection),
    H_CORR = Thermo::of(Kind::EnthalpyCorrection),
    ENTROPY = Thermo::EXTRA,
    TEMPERATURE = Thermo::TEMPERATURE,
};

// u bohr^2 to u Angstrom^2, for the printed moments of inertia.
constexpr double BOHR2 = ANGSTROM_PER_BOHR * ANGSTROM_PER_BOHR;

// Correlated totals after the SCF ("MP2         total energy =
// -75.0023787391 au", the coupled-cluster module's "CCSD total energy =
// -75.01775808", MP4's "EMP4 = -75.016143404"): the number after '='.
struct CorrelatedLine {
    std::string_view prefix;
    std::string_view name;
    int rank;
};
constexpr CorrelatedLine CORRELATED[] = {
    {"MP2 ", "MP2", 1},         {"RI-MP2 TOTAL ENERGY", "MP2", 1}, {"MP3 energy", "MP3", 2},
    {"EMP3 ", "MP3", 2},        {"EMP4SDQ ", "MP4SDQ", 3},         {"EMP4 ", "MP4", 4},
    {"CCD total energy", "CCD", 5}, {"CCSD total energy", "CCSD", 7}, {"CCSD(T) total energy", "CCSD(T)", 8},
};

// Methods whose SCF energy is only the reference of their total.
bool is_correlated(std::string_view upper) {
    return upper.starts_with("MP") || upper.starts_with("RI-MP") || upper.starts_with("RIMP") ||
           upper.starts_with("CC") || upper.starts_with("QCI");
}

class QchemReader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void finish(Reading& reading) override;
    void new_run() override { ending_ = Ending::Truncated; }
    void closing(std::string_view s) override { thanks(s); }

    void version(std::string_view s);
    void running_job(std::string_view s);
    void section(std::string_view s);
    void scf_total(std::string_view s);
    void short_total(std::string_view s);
    void correlated(std::string_view s);
    void finite_difference(std::string_view) { finite_difference_ = true; }
    void orientation(std::string_view s);
    void box(std::string_view s);
    void frequency(std::string_view s) {
        if (vibrations_) freqs_.add_row(s.substr(s.find(':') + 1));
    }
    void thermo_heading(std::string_view s);
    void zpe(std::string_view s) { read_kcal(ZPE_CORR, s, "energy:"); }
    void enthalpy(std::string_view s) { read_kcal(H_CORR, s, "Enthalpy:"); }
    void entropy(std::string_view s) {
        if (harmonic_) thermo_.read(ENTROPY, s, "Entropy:");
    }
    void molecular_mass(std::string_view s) {
        Decimal d;
        if (number_after(s, "Molecular Mass:", d)) facts_.mass = d.value;
    }
    void moments(std::string_view s);
    void symmetry(std::string_view s) { integer_after(s, "Number is", facts_.symmetry); }
    void thanks(std::string_view s) {
        if (s.find(THANKS) != std::string_view::npos) ending_ = Ending::Normal;
    }
    void fatal(std::string_view s) { ending_ = Ending::ErrorTermination, error_ = s; }

private:
    void read_kcal(std::size_t slot, std::string_view s, std::string_view key);
    void rem_line(std::string_view s);
    void scf_energy(const Decimal& d);
    void fill_thermo(Reading& r) const;

    std::string version_, method_, basis_, solvent_method_, solvent_name_, error_;
    bool version_final_ = false;  // from the "for <platform>" line
    // The input echo's section being read: 0 none, 1 $rem, 2 $molecule, 3 $solvent or $smx.
    int section_ = 0;
    bool molecule_first_ = false;  // the next $molecule line is charge and multiplicity
    bool finite_difference_ = false, vibrations_ = false, harmonic_ = false;
    bool unconverged_ = false;
    std::optional<Decimal> cycle_;  // the last SCF cycle row's energy (10 decimals)
    FinalEnergy energy_;
    Thermo thermo_;
    Frequencies freqs_;
    Orientation table_;
    Ending ending_ = Ending::Truncated;
    ThermoInput facts_;
};

constexpr Pattern<QchemReader> PATTERN_LIST[] = {
    {"Q-Chem", &QchemReader::version},
    {"Running Job ", &QchemReader::running_job},
    {"$", &QchemReader::section},
    {"Total energy in the final basis set", &QchemReader::scf_total},
    {"Total energy =", &QchemReader::short_total},
    {"MP2 ", &QchemReader::correlated},
    {"RI-MP2 TOTAL ENERGY", &QchemReader::correlated},
    {"MP3 energy", &QchemReader::correlated},
    {"EMP3 ", &QchemReader::correlated},
    {"EMP4", &QchemReader::correlated},
    {"CCD total energy", &QchemReader::correlated},
    {"CCSD total energy", &QchemReader::correlated},
    {"CCSD(T) total energy", &QchemReader::correlated},
    {"# Starting finite difference calculation", &QchemReader::finite_difference},
    {"Standard Nuclear Orientation", &QchemReader::orientation},
    {"**", &QchemReader::box},
    {"Frequency:", &QchemReader::frequency},
    {"STANDARD THERMODYNAMIC QUANTITIES", &QchemReader::thermo_heading},
    {"Zero point vibrational energy:", &QchemReader::zpe},
    {"Total Enthalpy:", &QchemReader::enthalpy},
    {"Total Entropy:", &QchemReader::entropy},
    {"Molecular Mass:", &QchemReader::molecular_mass},
    {"Eigenvalues --", &QchemReader::moments},
    {"Rotational Symmetry Number is", &QchemReader::symmetry},
    {"*  Thank you very much", &QchemReader::thanks},
    {FATAL, &QchemReader::fatal},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void QchemReader::line(std::string_view text, std::string_view) {
    if (section_ > 0 && !text.starts_with("$")) {
        rem_line(text);
        return;
    }
    if (table_.take(text)) return;
    if (dispatch(*this, PATTERNS, text)) return;
    // "15    -270.3705811021      5.30e-09  Convergence criterion met":
    // the converged SCF's energy with 10 decimals (6.1.1 prints 8 in its
    // "Total energy =" line).
    if (text.ends_with("Convergence criterion met")) {
        Decimal d;
        if (number_at(text, 1, d)) cycle_ = d;
    }
}

// " Q-Chem 4.2, Q-Chem, Inc., ...", " Q-Chem 6.1.0 for Intel X86 EM64T
// Linux" (three parts: preferred), " Q-Chem, Version 4.1, ...".
void QchemReader::version(std::string_view s) {
    if (s.starts_with(FATAL)) return fatal(s);
    if (version_final_) return;
    std::string_view v = token_at(s, 1);
    if (v == "Version") v = token_at(s, 2);
    while (!v.empty() && (v.back() == ',' || v.back() == '.')) v.remove_suffix(1);
    if (v.empty() || v[0] < '0' || v[0] > '9') return;
    if (token_at(s, 2) == "for") version_final_ = true, version_ = v;
    else if (version_.empty()) version_ = v;
}

// "Running Job 2 of 2 input.in": a new job; what the one before printed is
// not the file's result.
void QchemReader::running_job(std::string_view s) {
    if (token_at(s, 2) == "1") return;
    energy_ = FinalEnergy{};
    thermo_ = Thermo{};
    freqs_ = Frequencies{};
    // An optimisation that did not converge stays unconverged: the next
    // job starts from its geometry.
    finite_difference_ = vibrations_ = harmonic_ = false;
    cycle_.reset();
}

// "$rem", "$molecule", "$solvent", "$smx" and "$end" of the input echo.
void QchemReader::section(std::string_view s) {
    std::string word = to_upper(token_at(s, 0));
    // Each job's $rem names its own method: an earlier job's (MP2) would
    // refuse a later DFT job's SCF energy as only a reference.
    if (word == "$REM") section_ = 1, method_.clear(), solvent_method_.clear(), solvent_name_.clear();
    else if (word == "$MOLECULE") section_ = 2, molecule_first_ = true;
    else if (word == "$SOLVENT" || word == "$SMX") section_ = 3;
    else section_ = 0;
}

// "METHOD  b3lyp", "BASIS = 6-31G*", "solvent_method  SMD", "0 1" after
// $molecule, "SolventName water" in $solvent.
void QchemReader::rem_line(std::string_view s) {
    auto [key, value] = setting(s);
    if (section_ == 2) {
        if (molecule_first_ && !equals_nocase(key, "read")) {
            Decimal d;
            if (read_decimal(value, d) && d.value >= 1 && d.value < 100) facts_.multiplicity = static_cast<int>(d.value);
        }
        molecule_first_ = false;
        return;
    }
    if (value.empty()) return;
    if (section_ == 3) {
        if (equals_nocase(key, "SolventName") || equals_nocase(key, "Solvent")) solvent_name_ = to_upper(value);
        for (char& c : solvent_name_) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return;
    }
    // "CORRELATION NONE" (a plain SCF) leaves the EXCHANGE functional.
    if (equals_nocase(key, "METHOD") || (equals_nocase(key, "EXCHANGE") && method_.empty()) ||
        (equals_nocase(key, "CORRELATION") && !equals_nocase(value, "NONE")))
        method_ = to_upper(value);
    else if (equals_nocase(key, "BASIS"))
        basis_ = value;
    else if (equals_nocase(key, "SOLVENT_METHOD"))
        solvent_method_ = to_upper(value);
}

void QchemReader::scf_energy(const Decimal& d) {
    // In a finite-difference job every SCF after the first is a displaced geometry's.
    if (finite_difference_ && energy_.value()) return;
    if (ending_ == Ending::Normal) ending_ = Ending::Truncated;  // a job goes on after a sub-job's end
    mark_stale(freqs_, thermo_);
    energy_.scf_energy(d);
}

// "Total energy in the final basis set = -74.9643287668": with a solvent
// model or dispersion the total, not the SCF energy before it.
void QchemReader::scf_total(std::string_view s) {
    Decimal d;
    if (final_basis_total(s, d)) scf_energy(d);
    cycle_.reset();
}

// 6.1.1: "Total energy =  -270.37058110" alone on its line (8 decimals);
// the last SCF cycle row gives the same number with 10. Excited-state
// listings print more after the number.
void QchemReader::short_total(std::string_view s) {
    Decimal d;
    if (!number_at(s, 3, d) || !token_at(s, 4).empty()) return;
    if (cycle_ && std::fabs(cycle_->value - d.value) <= 6e-9) d = *cycle_;
    scf_energy(d);
    cycle_.reset();
}

void QchemReader::correlated(std::string_view s) {
    if (finite_difference_ && energy_.correlated) return;
    for (const CorrelatedLine& c : CORRELATED) {
        if (!s.starts_with(c.prefix)) continue;
        // "MP2 energy = ...": the coupled-cluster module repeats the MP2
        // total with 8 decimals, after the MP2 module's 10.
        if (c.prefix == "MP2 " && (s.find("energy") == std::string_view::npos ||
                                   (s.find("total energy") == std::string_view::npos && energy_.level == "MP2")))
            return;
        std::size_t eq = s.rfind('=');
        if (eq == std::string_view::npos) return;
        Decimal d;
        if (number_at(s.substr(eq + 1), 0, d)) energy_.correlated_energy(d, c.rank, c.name);
        return;
    }
}

// A displaced geometry of a finite-difference job is not kept.
void QchemReader::orientation(std::string_view s) {
    if (finite_difference_ && table_.table.last.total > 0) return;
    table_.start(s);
}

// The starred boxes: "**   VIBRATIONAL ANALYSIS   **" begins a block of
// frequencies; "**  OPTIMIZATION CONVERGED  **" (a transition state's:
// "** TRANSITION STATE CONVERGED  **") and "**  MAXIMUM OPTIMIZATION
// CYCLES REACHED  **" end an optimisation.
void QchemReader::box(std::string_view s) {
    if (s.find("VIBRATIONAL ANALYSIS") != std::string_view::npos) {
        freqs_.restart();
        vibrations_ = true;
    } else if (s.find("MAXIMUM OPTIMIZATION CYCLES REACHED") != std::string_view::npos) {
        unconverged_ = true;
    } else if (s.find("OPTIMIZATION CONVERGED") != std::string_view::npos ||
               s.find("TRANSITION STATE CONVERGED") != std::string_view::npos) {
        unconverged_ = false;
    }
}

// "STANDARD THERMODYNAMIC QUANTITIES AT   298.15 K  AND     1.00 ATM": the
// harmonic block; the anharmonic ones ("... FOR ANHARMONIC VIBRATION --
// VPT2") repeat its labels and are not read.
void QchemReader::thermo_heading(std::string_view s) {
    harmonic_ = s.find(" AT ") != std::string_view::npos && s.ends_with("ATM");
    if (!harmonic_) return;
    thermo_ = Thermo{};
    thermo_.read(TEMPERATURE, s, " AT ");
    Decimal p;
    if (number_after(s, " AND ", p)) facts_.pressure = p.value * 101325.0;
}

// A correction in kcal/mol with 3 decimals, converted to hartree.
void QchemReader::read_kcal(std::size_t slot, std::string_view s, std::string_view key) {
    Decimal d;
    if (!harmonic_ || !number_after(s, key, d)) return;
    thermo_.set(slot, decimal_from_double(d.value / KCAL_PER_HARTREE));
}

// "Eigenvalues --    2.10033    4.09025    6.19058" (u bohr^2): the
// rotational constants; a zero moment is the infinite constant of a
// linear molecule.
void QchemReader::moments(std::string_view s) {
    std::vector<double> constants;
    std::string_view rest = s.substr(s.find("--") + 2);
    for (std::string_view tok = next_token(rest); !tok.empty() && constants.size() < 3; tok = next_token(rest)) {
        Decimal d;
        if (!read_decimal(tok, d)) return;
        constants.push_back(d.value > 0.0 ? thermo::rotational_constant(d.value * BOHR2)
                                          : std::numeric_limits<double>::infinity());
    }
    if (constants.size() == 3) facts_.rotational = constants;
}

// The totals on the job's energy: E + ZPE, H = E + H - E, G = H - T S.
void QchemReader::fill_thermo(Reading& r) const {
    const std::optional<Decimal>& zpe = thermo_[ZPE_CORR];
    const std::optional<Decimal>& h = thermo_[H_CORR];
    const std::optional<Decimal>& s = thermo_[ENTROPY];
    const std::optional<Decimal>& t = thermo_[TEMPERATURE];
    if (thermo_.stale || !freqs_.present || !zpe || !h) {
        thermo_.explain(r, freqs_.present ? "" : "no frequency calculation in the last job");
        return;
    }
    const Decimal* e = r.value(Kind::Electronic);
    set_kind(r, Kind::ZpeCorrection, zpe);
    set_kind(r, Kind::EnthalpyCorrection, h);
    if (e) set_kind(r, Kind::Zpe, decimal_add(*e, *zpe)), set_kind(r, Kind::Enthalpy, decimal_add(*e, *h));
    if (s && t) {
        Decimal g = decimal_from_double(h->value - t->value * s->value / 1000.0 / KCAL_PER_HARTREE);
        set_kind(r, Kind::GibbsCorrection, g);
        if (e) set_kind(r, Kind::Gibbs, decimal_add(*e, g));
    }
    r.temperature = t;
    thermo_.explain(r);
}

void QchemReader::finish(Reading& r) {
    r.version = version_;
    r.method = method_;
    r.basis = basis_;
    if (!solvent_method_.empty())
        r.solvent = solvent_method_ + (solvent_name_.empty() ? "" : "(" + solvent_name_ + ")");
    table_.table.into(r);
    r.thermo = facts_;
    freqs_.into(r);
    std::optional<Decimal> e = energy_.value();
    if (e && !energy_.correlated && is_correlated(method_)) {
        r.missing[Thermo::of(Kind::Electronic)] =
            "the " + method_ + " total is not in the file, or not in a form read here; the SCF energy is only its reference";
        e.reset();
    }
    set_kind(r, Kind::Electronic, e);
    fill_thermo(r);
    set_ending(r, ending_, unconverged_ ? "the geometry optimisation did not converge (maximum cycles reached)" : "",
               "Q-Chem stopped with \"" + error_ + "\"",
               NO_THANKS);
}

}  // namespace

std::unique_ptr<ProgramReader> qchem_reader() { return std::make_unique<QchemReader>(); }

// ------------------------------------------------------------ paths
//
// A reaction path ("jobtype rpath" in the echoed $rem; 5.3 to 6.1). Each
// branch starts from the TS with "Starting direction for rxn path = -1"
// (or 1): the branch of sign -1 is the reverse one, its coordinates
// negative. After each accepted point
//   Step   2 E=    -384.573997 |G|=  0.021392 S_lin= 0.1477 S_tot= 0.1477
// where Step 1 is the TS (in both branches: taken once), E has 6 decimals,
// S_tot is the unsigned path length from the TS (its unit not printed).
// The point's energy with all its digits is the last "Total energy in the
// final basis set" before its Step line, and its geometry the orientation
// of that SCF: predictor and bisector SCFs come before it. A branch ends
// with "IRC -- convergence criterion reached."; the TS's geometry is
// printed again after each branch, so the file's last geometry is the TS.
// Some runs end with two lists, "FORWARD RXN PATH (direction = +1)" then
// "BACKWARD RXN PATH (direction = -1)": they are the first and the second
// branch computed, whatever their signs, with lines "IRC step # k, E =
// -384.572058" (k negative in the second) each followed by the point's
// atoms; every point is checked against them.
namespace {

// One branch as the run computes it.
struct Branch {
    int sign = 0;            // of "Starting direction for rxn path"
    bool converged = false;  // its "IRC -- convergence criterion reached."
    std::vector<Point> points;        // Step 2 on, numbered by step - 1
    std::vector<Decimal> printed;     // each Step line's E, Step 1 first
};

class QchemPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.find(THANKS) != std::string_view::npos) normal_ = true;
    }
    Path finish() override;

    void running_job(std::string_view) { rpath_ = false; }
    void section(std::string_view s) { rem_ = equals_nocase(token_at(s, 0), "$rem"); }
    void orientation(std::string_view s) { table_.start(s); }
    void total(std::string_view s) {
        Decimal d;
        if (!final_basis_total(s, d)) return;
        scf_ = d;
        scf_geometry_ = table_.table.last_positions;
    }
    void direction(std::string_view s);
    void step(std::string_view s);
    void converged(std::string_view) {
        if (!branches_.empty()) branches_.back().converged = true;
    }
    void list_heading(std::string_view) { ++lists_, listed_.emplace_back(); }
    void list_step(std::string_view s);
    void thanks(std::string_view s) { closing(s); }
    void fatal(std::string_view s) { error_ = s; }

private:
    Orientation table_;
    bool rem_ = false, rpath_ = false, normal_ = false;
    std::optional<Decimal> scf_;
    std::vector<AtomPosition> scf_geometry_;
    std::optional<Point> ts_;
    std::vector<Branch> branches_;
    int lists_ = 0;
    std::vector<std::vector<std::pair<int, Decimal>>> listed_;  // per list: step and E
    std::string error_;
};

using Q = QchemPathReader;
constexpr Pattern<Q> PATH_PATTERN_LIST[] = {
    {"Running Job ", &Q::running_job},
    {"$", &Q::section},
    {"Standard Nuclear Orientation", &Q::orientation},
    {"Total energy in the final basis set", &Q::total},
    {"Starting direction for rxn path", &Q::direction},
    {"Step ", &Q::step},
    {"IRC -- convergence criterion reached", &Q::converged},
    {"FORWARD RXN PATH", &Q::list_heading},
    {"BACKWARD RXN PATH", &Q::list_heading},
    {"IRC step #", &Q::list_step},
    {"*  Thank you very much", &Q::thanks},
    {FATAL, &Q::fatal},
};
constexpr auto PATH_PATTERNS = pattern_table(PATH_PATTERN_LIST);

void QchemPathReader::line(std::string_view text, std::string_view) {
    if (rem_ && !text.starts_with("$")) {
        auto [key, value] = setting(text);
        if (equals_nocase(key, "JOBTYPE") && equals_nocase(value, "rpath")) rpath_ = true;
        return;
    }
    if (table_.take(text)) return;
    dispatch(*this, PATH_PATTERNS, text);
}

// "Starting direction for rxn path = -1": a branch begins.
void QchemPathReader::direction(std::string_view s) {
    Decimal d;
    if (!number_after(s, "=", d) || (d.value != 1 && d.value != -1))
        throw PathFailure{"a branch whose direction is not read (\"" + std::string(s) + "\")"};
    Branch b;
    b.sign = static_cast<int>(d.value);
    branches_.push_back(std::move(b));
}

// "Step   2 E=    -384.573997 |G|=  0.021392 S_lin= 0.1477 S_tot= 0.1477".
void QchemPathReader::step(std::string_view s) {
    Decimal k, e, total;
    if (!rpath_ || !number_at(s, 1, k) || !number_after(s, "E=", e)) return;
    if (branches_.empty()) throw PathFailure{"a Step line before any branch's direction (\"" + std::string(s) + "\")"};
    if (!number_after(s, "S_tot=", total)) throw PathFailure{"a Step line without its S_tot (\"" + std::string(s) + "\")"};
    Branch& b = branches_.back();
    const int n = static_cast<int>(k.value);
    if (n != static_cast<int>(b.printed.size()) + 1)
        throw PathFailure{"the Step lines of a branch do not count up from 1 (\"" + std::string(s) + "\")"};
    b.printed.push_back(e);
    Point pt;
    pt.number = b.sign * (n - 1);
    pt.coordinate = b.sign * total.value;
    // The last SCF before the Step line, when it is this point's (its E
    // rounded to 6 decimals); else the Step line's own E.
    pt.energy = scf_ && std::fabs(scf_->value - e.value) <= 5e-7 + 1e-12 ? *scf_ : e;
    pt.geometry = scf_geometry_;
    if (n > 1) b.points.push_back(std::move(pt));
    else if (!ts_) ts_ = std::move(pt);
}

// "IRC step # -3, E = -92.809877".
void QchemPathReader::list_step(std::string_view s) {
    Decimal k, e;
    std::string_view rest = s.substr(s.find('#') + 1);
    std::string_view number = token_at(rest, 0);
    if (number.ends_with(',')) number.remove_suffix(1);
    if (listed_.empty() || !read_decimal(number, k) || !number_after(rest, "E =", e)) return;
    listed_.back().emplace_back(static_cast<int>(k.value), e);
}

Path QchemPathReader::finish() {
    if (!rpath_)
        throw PathFailure{"no path: Q-Chem paths are not read from a job other than a reaction path (jobtype rpath), "
                          "and the file's last job is not one"};
    if (!error_.empty()) throw PathFailure{"the reaction path failed: \"" + error_ + "\""};
    if (!ts_) throw PathFailure{"no path: the reaction path has no Step line"};
    if (branches_.size() > 2 || (branches_.size() == 2 && branches_[0].sign == branches_[1].sign))
        throw PathFailure{"the reaction path has more than one branch in one direction: give each run as its own file"};
    // The closing lists: the first and the second branch computed, step
    // for step (the second's steps negative), E as the Step lines print it.
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        const std::vector<Decimal>* printed = i < branches_.size() ? &branches_[i].printed : nullptr;
        const auto& list = listed_[i];
        if (!printed || list.size() != printed->size())
            throw PathFailure{"the closing list of branch " + std::to_string(i + 1) + " holds " +
                              std::to_string(list.size()) + " steps and the branch " +
                              std::to_string(printed ? printed->size() : 0) + ": the file is not read"};
        for (std::size_t j = 0; j < list.size(); ++j)
            if (std::abs(list[j].first) != static_cast<int>(j) + 1 ||
                std::fabs(list[j].second.value - (*printed)[j].value) > 5e-7 + 1e-12)
                throw PathFailure{"the closing list's step " + std::to_string(list[j].first) + " (E = " +
                                  list[j].second.text + ") differs from the branch's Step " +
                                  std::to_string(j + 1) + " (E = " + (*printed)[j].text + ")"};
    }
    Path p;
    p.kind = PathKind::Irc;
    p.coordinate = "Q-Chem S_tot";
    p.points.push_back(*ts_);
    bool converged = true;
    for (const Branch& b : branches_) {
        (b.sign < 0 ? p.reverse : p.forward) = !b.points.empty();
        converged = converged && b.converged;
        p.points.insert(p.points.end(), b.points.begin(), b.points.end());
    }
    p.finished = normal_ && converged && !branches_.empty();
    if (!normal_) p.unfinished = NO_THANKS;
    else if (!p.finished) p.unfinished = "a branch ends before \"IRC -- convergence criterion reached.\"";
    return p;
}

}  // namespace

std::unique_ptr<PathReader> qchem_path_reader() { return std::make_unique<QchemPathReader>(); }

}  // namespace readers
