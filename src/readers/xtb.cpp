// The xtb reader. The final energies stand in one summary box at the end of
// a normal run; the thermochemistry box just before it gives the zero-point
// energy and the Gibbs correction. The elements come from the last charge
// table, which every run type prints (GFN2: the covCN table; GFN1: the
// Mulliken/CM5 table); the coordinates from the "final structure" of an
// optimisation, as XYZ (Angstrom) or as a $coord block (bohr). A path search
// (--path) is refused: its boxes hold the start structure's energy. Versions
// without the summary box are refused by name rather than read from their
// per-SCF boxes.
#include <charconv>

#include "layout.h"

namespace readers {

namespace {

// How a run ends and where a relaxed scan begins: lines both readers of the file (values and paths)
// look for, by how they begin.
constexpr std::string_view FINISHED = "* finished run on ";
constexpr std::string_view RELAXED_SCAN = "RELAXED SCAN";

class XtbReader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void finish(Reading& reading) override;

    void version(std::string_view s) { version_ = token_after(s, "xtb version"); }
    void hamiltonian(std::string_view s) { method_ = token_at(s, 2); }
    void scf_energy(std::string_view s) { number_after(s, ":: total energy", last_energy_); }
    void zero_point(std::string_view s) { zpe_ = read(s, ":: zero point energy"); }
    void g_contribution(std::string_view s) { g_corr_ = read(s, ":: G(RRHO) contrib."); }
    void total_energy(std::string_view s) { energy_ = read(s, "| TOTAL ENERGY"); }
    void total_enthalpy(std::string_view s) { enthalpy_ = read(s, "| TOTAL ENTHALPY"); }
    void total_free_energy(std::string_view s) { gibbs_ = read(s, "| TOTAL FREE ENERGY"); }
    void relaxed_scan(std::string_view) { scan_ = true; }
    void converged(std::string_view) { unconverged_ = false, optimised_ = true; }
    void not_converged(std::string_view) { unconverged_ = true; }
    void finished(std::string_view) { finished_ = true; }
    void frequency_header(std::string_view) { freqs_.restart(); }
    void frequencies(std::string_view s);
    void charge_table(std::string_view) { table_.start(0), table_kind_ = Table::Charges; }
    void mulliken_table(std::string_view) { table_.start(0), table_kind_ = Table::Mulliken; }
    void final_structure(std::string_view) { structure_ = Structure::Rule; }
    void temperature_table(std::string_view) { temperature_rows_ = 2; }
    void gradient_norm(std::string_view s) { gradient_ = read(s, "| GRADIENT NORM"); }
    void solvation_model(std::string_view s) { solvation_ = token_at(s, 3); }
    void solvent(std::string_view s);
    // An appended run: nothing of the run before counts.
    void new_run() override { *this = XtbReader(); }
    void closing(std::string_view s) override {
        if (s.starts_with(FINISHED)) finished(s);
    }
    // Facts of the thermochemistry.
    void rotational(std::string_view s) { read_rotational(s, ":", 1.0, facts_.rotational); }
    // "      molecular mass/u    :       27.0253799"
    void molecular_mass(std::string_view s) {
        Decimal d;
        if (number_after(s, ":", d)) facts_.mass = d.value;
    }
    void moments(std::string_view s);
    void electrons(std::string_view s) { integer_after(s, "# electrons", facts_.electrons); }
    void program_call(std::string_view s);
    void linear(std::string_view s) { facts_.linear = token_at(s, 2) == "true"; }
    void rotational_number(std::string_view s) { integer_after(s, "rotational number", facts_.symmetry); }
    void scaling(std::string_view s) {
        Decimal d;
        if (number_after(s, "scaling factor", d)) facts_.scale = d.value;
    }

private:
    static std::optional<Decimal> read(std::string_view s, std::string_view key) {
        Decimal d;
        if (!number_after(s, key, d)) return std::nullopt;
        return d;
    }
    bool table_line(std::string_view s);
    bool mulliken_line(std::string_view s);
    void structure_line(std::string_view s);
    void temperature_line(std::string_view s);
    void fill_energies(Reading& r) const;
    void fill_notes(Reading& r) const;

    std::string version_, method_, solvation_, solvent_;
    Decimal last_energy_;
    std::optional<Decimal> energy_, enthalpy_, gibbs_, zpe_, g_corr_, temperature_, gradient_;
    bool scan_ = false, unconverged_ = false, finished_ = false, optimised_ = false, path_ = false;
    int temperature_rows_ = 0;
    enum class Table { Charges, Mulliken } table_kind_ = Table::Charges;
    // Where in the "final structure" block the reader stands.
    enum class Structure { None, Rule, Count, Comment, XyzRows, CoordRows } structure_ = Structure::None;
    std::uint64_t structure_atoms_ = 0;  // atoms an XYZ block announces
    Frequencies freqs_;
    GeometryTable table_;
    ThermoInput facts_;
    std::optional<int> uhf_;
};

constexpr Pattern<XtbReader> PATTERN_LIST[] = {
    {"* xtb version ", &XtbReader::version},
    {":  Hamiltonian ", &XtbReader::hamiltonian},
    {":: total energy ", &XtbReader::scf_energy},
    {":: zero point energy ", &XtbReader::zero_point},
    {":: G(RRHO) contrib. ", &XtbReader::g_contribution},
    {"| TOTAL ENERGY ", &XtbReader::total_energy},
    {"| TOTAL ENTHALPY ", &XtbReader::total_enthalpy},
    {"| TOTAL FREE ENERGY ", &XtbReader::total_free_energy},
    {RELAXED_SCAN, &XtbReader::relaxed_scan},
    {"*** GEOMETRY OPTIMIZATION CONVERGED", &XtbReader::converged},
    {"*** FAILED TO CONVERGE GEOMETRY OPTIMIZATION", &XtbReader::not_converged},
    {FINISHED, &XtbReader::finished},
    {"vibrational frequencies (cm", &XtbReader::frequency_header},
    {"projected vibrational frequencies (cm", &XtbReader::frequency_header},
    {"eigval :", &XtbReader::frequencies},
    {"#   Z          covCN", &XtbReader::charge_table},
    {"Mulliken/CM5 charges", &XtbReader::mulliken_table},
    {"final structure:", &XtbReader::final_structure},
    {"T/K ", &XtbReader::temperature_table},
    {"| GRADIENT NORM ", &XtbReader::gradient_norm},
    {"* Solvation model:", &XtbReader::solvation_model},
    {"Solvent ", &XtbReader::solvent},
    {"rotational constants/cm", &XtbReader::rotational},
    {"molecular mass/u", &XtbReader::molecular_mass},
    {"moments of inertia/u", &XtbReader::moments},
    {":  # electrons ", &XtbReader::electrons},
    {"program call ", &XtbReader::program_call},
    {":  linear? ", &XtbReader::linear},
    {":  rotational number ", &XtbReader::rotational_number},
    {":  scaling factor ", &XtbReader::scaling},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void XtbReader::line(std::string_view text, std::string_view) {
    if (structure_ != Structure::None) return structure_line(text);
    if (table_.open && (table_kind_ == Table::Mulliken ? mulliken_line(text) : table_line(text))) return;
    if (temperature_rows_ > 0) {
        temperature_line(text);
        return;
    }
    dispatch(*this, PATTERNS, text);
}

// A row of the charge table: "1   6 C   1.838 ...", the atomic number second.
bool XtbReader::table_line(std::string_view s) {
    if (s.empty()) {
        table_.close();
        return true;
    }
    Decimal z;
    // The range is checked on the double: "1E300" has no point but no int
    // holds it.
    if (!number_at(s, 1, z) || z.text.find('.') != std::string::npos || z.value < 1 || z.value > 118 ||
        !table_.add(static_cast<int>(z.value)))
        table_.drop();
    return table_.open;
}

// A row of the GFN1 charge table: "1C    -0.00421  0.10913 ...", the index
// and the symbol run together; a blank line ends it.
bool XtbReader::mulliken_line(std::string_view s) {
    if (s.empty()) {
        table_.close();
        return true;
    }
    std::string_view tok = token_at(s, 0);
    std::size_t digits = 0;
    while (digits < tok.size() && tok[digits] >= '0' && tok[digits] <= '9') ++digits;
    if (digits == 0 || !table_.add(element_number(tok.substr(digits)))) table_.drop();
    return table_.open;
}

// The block after "final structure:": a rule of '=', then either an XYZ
// block (the count, a comment, "C  x y z" rows in Angstrom) or a $coord
// block ("x y z c" rows in bohr up to the next '$' line).
void XtbReader::structure_line(std::string_view s) {
    Decimal n;
    switch (structure_) {
    case Structure::Rule:
        if (!s.starts_with("=")) structure_ = Structure::None;
        else structure_ = Structure::Count;
        return;
    case Structure::Count:
        if (s == "$coord") {
            table_.start(0, ANGSTROM_PER_BOHR);
            structure_ = Structure::CoordRows;
        } else if (read_decimal(s, n) && n.text.find('.') == std::string::npos && n.value >= 1 && n.value < 1e7) {
            structure_atoms_ = static_cast<std::uint64_t>(n.value);
            structure_ = Structure::Comment;
        } else {
            structure_ = Structure::None;
        }
        return;
    case Structure::Comment:
        table_.start(0);
        table_kind_ = Table::Charges;
        structure_ = Structure::XyzRows;
        return;
    case Structure::XyzRows:
    case Structure::CoordRows: {
        bool xyz = structure_ == Structure::XyzRows;
        if (!xyz && s.starts_with("$")) {
            table_.close();
            structure_ = Structure::None;
            return;
        }
        int z = element_number(token_at(s, xyz ? 0 : 3));
        Decimal c[3];
        for (int i = 0; i < 3; ++i)
            if (!number_at(s, xyz ? i + 1 : i, c[i])) z = 0;
        if (z == 0 || !table_.add(z, c[0].value, c[1].value, c[2].value)) {
            table_.drop();
            structure_ = Structure::None;
        } else if (xyz && table_.rows.total == structure_atoms_) {
            table_.close();
            structure_ = Structure::None;
        }
        return;
    }
    case Structure::None:
        return;
    }
}

// The temperature table: a dashed line, then "298.15  0.347598E-02 ...".
void XtbReader::temperature_line(std::string_view s) {
    --temperature_rows_;
    if (is_dash_line(s)) return;
    temperature_rows_ = 0;
    Decimal t;
    if (number_at(s, 0, t)) temperature_ = t;
}

// "* Solvation model:               ALPB" then "Solvent     water" (and
// "Solvent mass ...", not a name).
void XtbReader::solvent(std::string_view s) {
    if (solvation_.empty() || !solvent_.empty() || !token_at(s, 2).empty()) return;
    solvent_ = token_at(s, 1);
}

void XtbReader::frequencies(std::string_view s) {
    freqs_.add_row(s.substr(s.find(':') + 1));
}

// "moments of inertia/u·Å² :   0.3216267E+01   0.5275769E+02   0.5275769E+02":
// xtb bounds the free rotor of its entropy by their mean.
void XtbReader::moments(std::string_view s) {
    std::vector<double> m;
    if (!read_rotational(s, ":", 1.66053906660e-27 * 1e-20, m) || m.size() != 3) return;
    facts_.free_rotor_moment = (m[0] + m[1] + m[2]) / 3.0;
}

// "program call               : xtb ch3br.xyz --ohess --uhf 2": the
// number of unpaired electrons, when given, and whether the run is a path
// search (--path), whose summary holds the start structure's energy.
void XtbReader::program_call(std::string_view s) {
    std::string_view rest = s;
    for (std::string_view tok = next_token(rest); !tok.empty(); tok = next_token(rest)) {
        std::optional<int> n;
        if (tok == "--path") path_ = true;
        if (tok == "--uhf" && integer_after(rest, "", n)) uhf_ = n;
        else if (tok.starts_with("--uhf=") && integer_after(tok, "--uhf=", n)) uhf_ = n;
    }
}

void XtbReader::fill_energies(Reading& r) const {
    auto set = [&r](Kind k, const std::optional<Decimal>& v) { r.energy[static_cast<std::size_t>(k)] = v; };
    // Without the summary box (a crash) the last energy printed is the last
    // complete one; a finished run without it is of a version not read.
    std::optional<Decimal> e = energy_;
    if (!e && !finished_ && !last_energy_.text.empty()) e = last_energy_;
    set(Kind::Electronic, e);
    set(Kind::Enthalpy, enthalpy_);
    set(Kind::Gibbs, gibbs_);
    set(Kind::ZpeCorrection, zpe_);
    set(Kind::GibbsCorrection, g_corr_);
    if (energy_ && zpe_) set(Kind::Zpe, decimal_add(*energy_, *zpe_));
    if (energy_ && enthalpy_) set(Kind::EnthalpyCorrection, decimal_subtract(*enthalpy_, *energy_));
}

// Frequencies of a geometry that no optimisation of this run converged
// (--hess on a given structure): a gradient norm above this, twice the
// threshold of xtb's default optimisation level, makes the thermochemistry
// that of a point that is no stationary point.
constexpr double STATIONARY_GRADIENT = 0.002;  // Eh/bohr

void XtbReader::fill_notes(Reading& r) const {
    if (scan_)
        r.notes.push_back("relaxed scan: the summary box repeats the energy of the optimisation before the scan, "
                          "not that of the last scan point");
    if (r.has_frequencies && !optimised_ && gradient_ && gradient_->value > STATIONARY_GRADIENT)
        r.notes.push_back("the frequencies are for a geometry that is not a stationary point (gradient norm " +
                          gradient_->text + " Eh/bohr, no optimisation in this run)");
}

void XtbReader::finish(Reading& r) {
    r.version = version_;
    r.method = method_;
    if (!solvation_.empty()) r.solvent = solvation_ + (solvent_.empty() ? "" : "(" + solvent_ + ")");
    r.temperature = temperature_;
    table_.into(r);
    r.thermo = facts_;
    // xtb pairs the electrons unless told otherwise (--uhf, or one left over).
    if (uhf_) r.thermo.multiplicity = *uhf_ + 1;
    else if (facts_.electrons) r.thermo.multiplicity = *facts_.electrons % 2 + 1;
    freqs_.into(r);
    fill_energies(r);
    r.scan = scan_;
    fill_notes(r);
    if (path_) {
        r.energy = {};
        std::string why = "an xtb reaction path search (--path): its energies are the start structure's, not a path's";
        for (std::string& m : r.missing) m = why;
    } else if (finished_ && !energy_) {
        r.missing[static_cast<std::size_t>(Kind::Electronic)] =
            "xtb " + (version_.empty() ? std::string("(a version without an \"xtb version\" line)") : version_) +
            " prints no summary box (\"| TOTAL ENERGY\"); its energies are not read";
    }
    set_ending(r, finished_ ? Ending::Normal : Ending::Truncated,
               unconverged_ ? "the geometry optimisation did not converge" : "", "",
               "the file ends before xtb's \"finished run\" line (a crash, or a run still going)");
}

}  // namespace

std::unique_ptr<ProgramReader> xtb_reader() { return std::make_unique<XtbReader>(); }

// ------------------------------------------------------------ paths
//
// xtb's relaxed scans ($scan in a detailed input): after "RELAXED SCAN",
// each point is "... step 3 ...", then its "current energy", "bias energy"
// and "unbiased energy" (the energy without the constraint's restraint,
// the one of the point). The output gives neither the scanned values nor
// the points' geometries (they are in xtbscan.log): the coordinate is the
// step number.
namespace {
namespace path_layout {


class XtbPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (scan_ && text.starts_with(FINISHED)) finished_ = true;
    }
    Path finish() override;

private:
    bool scan_ = false, finished_ = false, restarted_ = false;
    std::vector<Point> points_;
    int step_ = 0;
};

void XtbPathReader::line(std::string_view text, std::string_view) {
    if (text == RELAXED_SCAN) {
        scan_ = true;
        return;
    }
    if (!scan_) return;
    if (text.starts_with("... step ") && text.ends_with(" ...")) {
        std::string_view n = token_at(text, 2);
        auto res = std::from_chars(n.data(), n.data() + n.size(), step_);
        if (res.ec != std::errc() || res.ptr != n.data() + n.size()) step_ = 0;
    } else if (text.starts_with("unbiased energy:") && step_ > 0) {
        Decimal d;
        if (!number_after(text, "unbiased energy:", d))
            throw PathFailure{"step " + std::to_string(step_) + ": an energy that is not a number (\"" + std::string(text) + "\")"};
        {
            // Steps that start again belong to another scan of the same file.
            if (!points_.empty() && step_ <= points_.back().number) restarted_ = true;
            Point pt;
            pt.number = step_;
            pt.coordinate = step_;
            pt.energy = d;
            points_.push_back(pt);
        }
        step_ = 0;
    } else if (text.starts_with(FINISHED)) {
        finished_ = true;
    }
}

Path XtbPathReader::finish() {
    if (!scan_) throw PathFailure{"no path: xtb writes a path only for a relaxed scan (\"RELAXED SCAN\")"};
    if (restarted_)
        throw PathFailure{"the scan's steps start again: the file holds several scans, not read as one path"};
    Path p;
    p.kind = PathKind::Scan;
    p.coordinate = "step";
    p.points = std::move(points_);
    p.finished = finished_;
    if (!finished_) p.unfinished = "the file ends before xtb's \"finished run\" line";
    return p;
}

}  // namespace path_layout
using namespace path_layout;
}  // namespace

std::unique_ptr<PathReader> xtb_path_reader() { return std::make_unique<XtbPathReader>(); }

}  // namespace readers
