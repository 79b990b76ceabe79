// The ORCA reader (2.6 to 6). The last FINAL SINGLE POINT ENERGY is the
// final electronic energy (correlation, a double hybrid's MP2 part,
// dispersion and solvation included); in QM/QM2 and QM/MM jobs it is the
// labelled "FINAL SINGLE POINT ENERGY (QM/QM2)" after the regions' own.
// The thermochemistry prints the electronic energy it used, the zero-point
// energy, the total enthalpy, the Gibbs energy and G-E(el); the
// zero-point-corrected total is their sum. The method and basis come from
// the echo of the input's "!" lines.
#include "programs.h"

namespace collect {

namespace {

// Slots of the thermochemistry block: "Electronic energy", "Zero point
// energy" (the correction), "Total Enthalpy", the Gibbs energy and G-E(el)
// (the Gibbs correction).
enum : std::size_t {
    E_EL = Thermo::of(Kind::Electronic),
    ZPE = Thermo::of(Kind::ZpeCorrection),
    H_TOTAL = Thermo::of(Kind::Enthalpy),
    G_TOTAL = Thermo::of(Kind::Gibbs),
    G_MINUS_E = Thermo::of(Kind::GibbsCorrection),
    TEMPERATURE = Thermo::TEMPERATURE,
};

// The keywords of one echoed job.
struct EchoJob {
    std::string method, basis, solvent;
    bool opt = false;
};

// The solvent model of a keyword: "CPCM(Water)" gives "CPCM(water)",
// "SMD(water)", "ALPB(toluene)"; empty for other words.
std::string solvent_keyword(std::string_view word) {
    std::string upper = to_upper(word);
    for (std::string_view model : {"CPCMC", "CPCM", "SMD", "ALPB", "DDCOSMO", "COSMORS"}) {
        if (!upper.starts_with(model)) continue;
        std::string_view rest = word.substr(model.size());
        if (!rest.empty() && rest.front() != '(') return {};
        std::string s(model);
        for (char c : rest) s += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        return s;
    }
    return {};
}

class OrcaReader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void finish(Reading& reading) override;

    void version(std::string_view s) { version_ = token_after(s, "Program Version"); }
    void echo(std::string_view s);
    void single_point(std::string_view s);
    void basis(std::string_view s) { printed_basis_ = token_after(s, "basis:"); }
    void new_job(std::string_view);
    void electronic(std::string_view s) { thermo_value(E_EL, s); }
    void zero_point(std::string_view s) { thermo_value(ZPE, s); }
    void enthalpy(std::string_view s) { thermo_value(H_TOTAL, s); }
    void gibbs(std::string_view s) { thermo_value(G_TOTAL, s); }
    void gibbs_minus_e(std::string_view s) { thermo_value(G_MINUS_E, s); }
    void temperature(std::string_view s) { thermo_value(TEMPERATURE, s); }
    void frequency_block(std::string_view) { freqs_.restart(), in_freqs_ = true, freq_rows_ = 0, freq_skipped_ = 0; }
    void coordinates(std::string_view) { table_.start(1); }
    void normal_end(std::string_view) { ending_ = Ending::Normal; }
    void error_end(std::string_view s) { ending_ = Ending::ErrorTermination, ending_line_ = s; }
    void stars(std::string_view s);
    void not_converged(std::string_view) { opt_pending_ = true; }
    void scan(std::string_view) { scan_ = true; }
    void new_run() override { ending_ = Ending::Truncated; }
    void closing(std::string_view s) override {
        if (s.starts_with("****ORCA TERMINATED NORMALLY****")) normal_end(s);
        else if (s.starts_with("ORCA finished by error termination")) error_end(s);
    }
    // Facts of the thermochemistry.
    void pressure(std::string_view s);
    void point_group(std::string_view s) { integer_after(s, "Symmetry Number:", facts_.symmetry); }
    void assumed_symmetry(std::string_view s) { integer_after(s, "We have assumed", facts_.symmetry); }
    void rotational(std::string_view s) { read_rotational(s, "cm-1:", 1.0, facts_.rotational); }
    // "Total Mass          ...     17.03 AMU"
    void total_mass(std::string_view s) {
        Decimal d;
        if (number_after(s, "...", d)) facts_.mass = d.value;
    }
    void multiplicity(std::string_view s);
    void scaling(std::string_view s) {
        Decimal d;
        if (number_after(s, "=", d)) facts_.scale = d.value;
    }

private:
    void cpcm_block(std::string_view s);
    void thermo_value(std::size_t slot, std::string_view s);
    void keywords(std::string_view s);
    void end_echo_job();
    bool frequency_line(std::string_view s);
    bool table_line(std::string_view s);
    void fill_energies(Reading& r) const;
    void fill_ending(Reading& r) const;

    std::string version_, printed_basis_, ending_line_;
    EchoJob echo_job_;
    std::string method_, basis_, opt_method_, solvent_;
    Decimal fspe_;
    std::string embedded_;  // "QM/QM2": the label of the job's total
    bool in_cpcm_ = false, smd_ = false;
    std::string smd_solvent_;
    bool has_fspe_ = false, inf_ = false, keywords_seen_ = false, earlier_thermo_ = false;
    Thermo thermo_;
    Frequencies freqs_;
    bool in_freqs_ = false;
    int freq_rows_ = 0, freq_skipped_ = 0;
    GeometryTable table_;
    Ending ending_ = Ending::Truncated;
    bool opt_pending_ = false, scan_ = false;
    ThermoInput facts_;
};

constexpr Pattern<OrcaReader> PATTERN_LIST[] = {
    {"Program Version ", &OrcaReader::version},
    {"|", &OrcaReader::echo},
    {"FINAL SINGLE POINT ENERGY", &OrcaReader::single_point},
    {"Your calculation utilizes the basis:", &OrcaReader::basis},
    {"Electronic energy ", &OrcaReader::electronic},
    {"Zero point energy ", &OrcaReader::zero_point},
    {"Total Enthalpy ", &OrcaReader::enthalpy},
    {"Final Gibbs free energy ", &OrcaReader::gibbs},
    {"Final Gibbs free enthalpy ", &OrcaReader::gibbs},
    {"G-E(el) ", &OrcaReader::gibbs_minus_e},
    {"Temperature ", &OrcaReader::temperature},
    {"Pressure ", &OrcaReader::pressure},
    {"Point Group:", &OrcaReader::point_group},
    {"sn is the rotational symmetry number", &OrcaReader::assumed_symmetry},
    {"Rotational constants in cm-1:", &OrcaReader::rotational},
    {"Total Mass ", &OrcaReader::total_mass},
    {"Multiplicity ", &OrcaReader::multiplicity},
    {"Scaling factor for frequencies", &OrcaReader::scaling},
    {"VIBRATIONAL FREQUENCIES", &OrcaReader::frequency_block},
    {"CARTESIAN COORDINATES (ANGSTROEM)", &OrcaReader::coordinates},
    {"****ORCA TERMINATED NORMALLY****", &OrcaReader::normal_end},
    {"ORCA finished by error termination", &OrcaReader::error_end},
    {"The optimization has not yet converged", &OrcaReader::not_converged},
    {"* Parameter Scan Calculation *", &OrcaReader::scan},
    {"TRAJECTORY STEP", &OrcaReader::scan},
    {"JOB NUMBER", &OrcaReader::new_job},
    {"COMPOUND JOB", &OrcaReader::new_job},
    {"*", &OrcaReader::stars},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void OrcaReader::line(std::string_view text, std::string_view) {
    if (in_freqs_ && frequency_line(text)) return;
    if (table_.open && table_line(text)) return;
    dispatch(*this, PATTERNS, text);
}

// "Pressure            ... 1.00 atm"
void OrcaReader::pressure(std::string_view s) {
    Decimal d;
    if (number_after(s, "...", d) && s.ends_with("atm")) facts_.pressure = d.value * 101325.0;
}

// "Multiplicity           Mult            ....    1" (the SCF settings).
void OrcaReader::multiplicity(std::string_view s) {
    if (token_at(s, 1) == "Mult") integer_after(s, "....", facts_.multiplicity);
}

// "|  1> !B3LYP Def2-SVP Opt": the input as ORCA read it, all jobs at once.
void OrcaReader::echo(std::string_view s) {
    std::size_t mark = s.find("> ");
    if (mark == std::string_view::npos) return;
    std::string_view input = trim(s.substr(mark + 1));
    if (input.starts_with("!")) keywords(input.substr(1));
    if (starts_with_nocase(input, "%cpcm")) in_cpcm_ = true, input.remove_prefix(5);
    if (in_cpcm_) cpcm_block(input);
    if (starts_with_nocase(input, "$new_job")) end_echo_job();
}

void OrcaReader::keywords(std::string_view s) {
    keywords_seen_ = true;
    for (std::string_view word = next_token(s); !word.empty(); word = next_token(s)) {
        std::string upper = to_upper(word);
        if (is_method(upper)) echo_job_.method = word;
        else if (is_basis(upper)) echo_job_.basis = word;
        else if (std::string model = solvent_keyword(word); !model.empty()) echo_job_.solvent = model;
        if (upper.find("OPT") != std::string::npos) echo_job_.opt = true;
    }
    // The current job's keywords so far decide until the next job's echo.
    if (!echo_job_.method.empty()) method_ = echo_job_.method;
    if (!echo_job_.basis.empty()) basis_ = echo_job_.basis;
    if (!echo_job_.solvent.empty()) solvent_ = echo_job_.solvent;
}

// "%cpcm smd true", "SMDsolvent \"water\"", "end": the SMD model chosen in
// the block, with its solvent.
void OrcaReader::cpcm_block(std::string_view s) {
    for (std::string_view rest = s, word = next_token(rest); !word.empty(); word = next_token(rest)) {
        if (equals_nocase(word, "end")) {
            in_cpcm_ = false;
            return;
        }
        if (equals_nocase(word, "smd")) smd_ = equals_nocase(next_token(rest), "true");
        if (equals_nocase(word, "smdsolvent")) {
            std::string_view name = next_token(rest);
            while (!name.empty() && name.front() == '"') name.remove_prefix(1);
            while (!name.empty() && name.back() == '"') name.remove_suffix(1);
            smd_solvent_ = to_upper(name);
            for (char& c : smd_solvent_) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
}

// A job's echo ends: a job without a method keyword keeps the one before.
void OrcaReader::end_echo_job() {
    if (echo_job_.opt) opt_method_ = method_;
    echo_job_ = EchoJob{};
}

// "FINAL SINGLE POINT ENERGY      -382.055108614160"; in a QM/QM2 or QM/MM
// job the regions print their own (plain or labelled) before the job's
// total, "FINAL SINGLE POINT ENERGY (QM/QM2)   -382.1...". Once a job has
// printed such a total, its plain lines are a region's energy alone.
void OrcaReader::single_point(std::string_view s) {
    std::string_view rest = trim(s.substr(std::string_view("FINAL SINGLE POINT ENERGY").size()));
    std::string_view label;
    if (rest.starts_with("(")) {
        std::size_t close = rest.find(')');
        if (close == std::string_view::npos) return;
        label = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
    }
    Decimal d;
    if (!read_decimal(next_token(rest), d)) return;
    mark_stale(freqs_, thermo_);
    bool total = label.find('/') != std::string_view::npos;
    if (total) embedded_ = label;
    else if (!label.empty() || !embedded_.empty()) return;
    fspe_ = d;
    has_fspe_ = true;
}

// A new job of a compound or multi-job input: what the job before printed
// is not the last step's.
void OrcaReader::new_job(std::string_view) {
    earlier_thermo_ = earlier_thermo_ || thermo_[G_TOTAL] || thermo_[ZPE];
    thermo_ = Thermo{};
    freqs_ = Frequencies{};
    embedded_.clear();
    opt_pending_ = false;
    scan_ = false;
}

// "Zero point energy   ...   0.17701463 Eh   111.08 kcal/mol"; a value
// printed as "inf" (one atom) leaves the slot empty.
void OrcaReader::thermo_value(std::size_t slot, std::string_view s) {
    if (s.find("...") == std::string_view::npos) return;
    std::string_view tok = token_after(s, "...");
    if (tok == "inf" || tok == "-inf") inf_ = true;
    Decimal d;
    if (read_decimal(tok, d)) thermo_.set(slot, d);
}

// Boxed headings: "***  THE OPTIMIZATION HAS CONVERGED  ***", and the
// heading of each further job, "*  JOB NUMBER  2  *" (ORCA 4) or
// "COMPOUND JOB  2" (ORCA 6).
void OrcaReader::stars(std::string_view s) {
    if (s.find("THE OPTIMIZATION HAS CONVERGED") != std::string_view::npos) opt_pending_ = false;
    if (s.find("JOB NUMBER") != std::string_view::npos || s.find("COMPOUND JOB") != std::string_view::npos) new_job(s);
}

// "6:   45.66 cm**-1" rows after the header, a dashed line, a blank line and
// a scaling line; the first other line after the rows ends the block.
bool OrcaReader::frequency_line(std::string_view s) {
    std::string_view rest = s;
    std::string_view index = next_token(rest);
    double cm = 0.0;
    if (index.size() > 1 && index.back() == ':' && Frequencies::read(next_token(rest), cm)) {
        freqs_.add(cm);
        ++freq_rows_;
        return true;
    }
    if (s.empty() || (freq_rows_ == 0 && ++freq_skipped_ < 8)) return true;
    in_freqs_ = false;
    return false;
}

// "C     -1.415253    0.230222    0.000000" rows after a dashed line, up to
// a blank line; a symbol of another token (ghost atoms, point charges) is
// stripped to its letters.
bool OrcaReader::table_line(std::string_view s) {
    if (table_.skip > 0) {
        --table_.skip;
        return true;
    }
    if (s.empty()) {
        table_.close();
        return true;
    }
    std::string letters;
    for (char c : token_at(s, 0))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
    int z = element_from_label(letters);
    if (z == 0 && !letters.empty() && letters != "Q" && letters != "DA") {
        table_.drop();
        return false;
    }
    if (z > 0) table_.add_row(z, s, 1);
    return true;
}

void OrcaReader::fill_energies(Reading& r) const {
    if (has_fspe_) set_kind(r, Kind::Electronic, fspe_);
    const Thermo& t = thermo_;
    if (!t.stale) {
        if (t[E_EL] && t[ZPE]) set_kind(r, Kind::Zpe, decimal_add(*t[E_EL], *t[ZPE]));
        set_kind(r, Kind::Enthalpy, t[H_TOTAL]);
        set_kind(r, Kind::Gibbs, t[G_TOTAL]);
        set_kind(r, Kind::ZpeCorrection, t[ZPE]);
        if (t[E_EL] && t[H_TOTAL]) set_kind(r, Kind::EnthalpyCorrection, decimal_subtract(*t[H_TOTAL], *t[E_EL]));
        set_kind(r, Kind::GibbsCorrection, t[G_MINUS_E]);
        r.temperature = t[TEMPERATURE];
    }
    if (inf_) t.explain(r, "the file prints the Gibbs energy as inf (a single atom)");
    t.explain(r, earlier_thermo_ ? "the thermochemistry belongs to an earlier job, not to the last one" : "");
}

void OrcaReader::fill_ending(Reading& r) const {
    set_ending(r, ending_, opt_pending_ ? "the geometry optimisation did not converge" : "",
               "the run ended with \"" + ending_line_ + "\"",
               "the file ends before ORCA's \"ORCA TERMINATED NORMALLY\" line");
}

void OrcaReader::finish(Reading& r) {
    r.version = version_;
    // Without a method keyword ORCA runs Hartree-Fock.
    r.method = method_.empty() && keywords_seen_ ? "HF" : method_;
    r.basis = printed_basis_.empty() ? basis_ : printed_basis_;
    if (echo_job_.opt) r.opt_method.clear();
    else if (!opt_method_.empty() && method_key(opt_method_) != method_key(r.method)) r.opt_method = opt_method_;
    r.solvent = smd_ ? "SMD" + (smd_solvent_.empty() ? "" : "(" + smd_solvent_ + ")") : solvent_;
    if (!embedded_.empty()) r.method = embedded_ + " " + r.method;
    table_.into(r);
    r.thermo = facts_;
    freqs_.into(r);
    fill_energies(r);
    fill_ending(r);
    r.scan = scan_;
}

}  // namespace

std::unique_ptr<ProgramReader> orca_reader() { return std::make_unique<OrcaReader>(); }

}  // namespace collect
