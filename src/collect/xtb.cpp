// The xtb reader. The final energies stand in one summary box at the end of
// a normal run; the thermochemistry box just before it gives the zero-point
// energy and the Gibbs correction. The elements come from the last charge
// table, which every run type prints (GFN2: the covCN table; GFN1: the
// Mulliken/CM5 table); the coordinates from the "final structure" of an
// optimisation, as XYZ (Angstrom) or as a $coord block (bohr).
#include "programs.h"

namespace collect {

namespace {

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
    void converged(std::string_view) { unconverged_ = false; }
    void not_converged(std::string_view) { unconverged_ = true; }
    void finished(std::string_view) { finished_ = true; }
    void frequency_header(std::string_view) { freqs_.restart(); }
    void frequencies(std::string_view s);
    void charge_table(std::string_view) { table_.start(0), table_kind_ = Table::Charges; }
    void mulliken_table(std::string_view) { table_.start(0), table_kind_ = Table::Mulliken; }
    void final_structure(std::string_view) { structure_ = Structure::Rule; }
    void temperature_table(std::string_view) { temperature_rows_ = 2; }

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

    std::string version_, method_;
    Decimal last_energy_;
    std::optional<Decimal> energy_, enthalpy_, gibbs_, zpe_, g_corr_, temperature_;
    bool scan_ = false, unconverged_ = false, finished_ = false;
    int temperature_rows_ = 0;
    enum class Table { Charges, Mulliken } table_kind_ = Table::Charges;
    // Where in the "final structure" block the reader stands.
    enum class Structure { None, Rule, Count, Comment, XyzRows, CoordRows } structure_ = Structure::None;
    std::uint64_t structure_atoms_ = 0;  // atoms an XYZ block announces
    Frequencies freqs_;
    GeometryTable table_;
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
    {"RELAXED SCAN", &XtbReader::relaxed_scan},
    {"*** GEOMETRY OPTIMIZATION CONVERGED", &XtbReader::converged},
    {"*** FAILED TO CONVERGE GEOMETRY OPTIMIZATION", &XtbReader::not_converged},
    {"* finished run on ", &XtbReader::finished},
    {"vibrational frequencies (cm", &XtbReader::frequency_header},
    {"projected vibrational frequencies (cm", &XtbReader::frequency_header},
    {"eigval :", &XtbReader::frequencies},
    {"#   Z          covCN", &XtbReader::charge_table},
    {"Mulliken/CM5 charges", &XtbReader::mulliken_table},
    {"final structure:", &XtbReader::final_structure},
    {"T/K ", &XtbReader::temperature_table},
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

void XtbReader::frequencies(std::string_view s) {
    std::string_view rest = s.substr(s.find(':') + 1);
    for (std::string_view tok = next_token(rest); !tok.empty(); tok = next_token(rest)) {
        double cm = 0.0;
        if (Frequencies::read(tok, cm)) freqs_.add(cm);
    }
}

void XtbReader::fill_energies(Reading& r) const {
    auto set = [&r](Kind k, const std::optional<Decimal>& v) { r.energy[static_cast<std::size_t>(k)] = v; };
    // Without the summary box (a crash) the last energy printed is the last
    // complete one.
    std::optional<Decimal> e = energy_;
    if (!e && !last_energy_.text.empty()) e = last_energy_;
    set(Kind::Electronic, e);
    set(Kind::Enthalpy, enthalpy_);
    set(Kind::Gibbs, gibbs_);
    set(Kind::ZpeCorrection, zpe_);
    set(Kind::GibbsCorrection, g_corr_);
    if (energy_ && zpe_) set(Kind::Zpe, decimal_add(*energy_, *zpe_));
    if (energy_ && enthalpy_) set(Kind::EnthalpyCorrection, decimal_subtract(*enthalpy_, *energy_));
}

void XtbReader::finish(Reading& r) {
    r.version = version_;
    r.method = method_;
    r.temperature = temperature_;
    table_.into(r);
    freqs_.into(r);
    fill_energies(r);
    r.scan = scan_;
    if (scan_)
        r.notes.push_back("relaxed scan: the summary box repeats the energy of the optimisation before the scan, "
                          "not that of the last scan point");
    if (unconverged_) {
        r.ending = Ending::Unconverged;
        r.ending_detail = "the geometry optimisation did not converge";
    } else if (finished_) {
        r.ending = Ending::Normal;
    } else {
        r.ending = Ending::Truncated;
        r.ending_detail = "the file ends before xtb's \"finished run\" line (a crash, or a run still going)";
    }
}

}  // namespace

std::unique_ptr<ProgramReader> xtb_reader() { return std::make_unique<XtbReader>(); }

}  // namespace collect
