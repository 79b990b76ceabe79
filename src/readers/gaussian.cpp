// The Gaussian reader (98 to 16). A file holds one or more job steps; only
// the last one counts. Within it the final electronic energy is the last
// "SCF Done" or, after it, the highest correlated total; an ONIOM job's is
// its last extrapolated energy; a double hybrid's is the total printed after
// its SCF part; a composite job (G3, G4, CBS-QB3, W1 and kin) prints totals
// with zero-point energy, enthalpy and Gibbs energy but no electronic one.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "layout.h"

namespace readers {

namespace {

// How a job step ends, its SCF energy, its geometry tables and the scans' summaries: lines both readers of the file (values and paths)
// look for, by how they begin.
constexpr std::string_view NORMAL_TERMINATION = "Normal termination of Gaussian";
constexpr std::string_view ERROR_TERMINATION = "Error termination";
constexpr std::string_view SCF_DONE = "SCF Done:";
constexpr std::string_view INPUT_ORIENTATION = "Input orientation:";
constexpr std::string_view STANDARD_ORIENTATION = "Standard orientation:";
constexpr std::string_view RELAXED_SCAN_SUMMARY = "Summary of Optimized Potential Surface Scan";
constexpr std::string_view RIGID_SCAN_SUMMARY = "Summary of the potential surface scan";

// Correlated totals printed after the last SCF, by level: a higher level
// wins, a later line of the same level replaces an earlier one (the CCSD
// iterations print one line each, the last is converged).
struct Correlated {
    std::string_view prefix;  // the line begins with it
    std::string_view key;     // the value follows this
    int rank;
};
constexpr Correlated CORRELATED[] = {
    {"E2", "EUMP2", 1},           {"E3=", "EUMP3", 2},
    {"E4(DQ)=", "UMP4(DQ)", 3},   {"E4(SDQ)=", "UMP4(SDQ)", 4},
    {"E4(SDTQ)=", "UMP4(SDTQ)", 5}, {"DE(Corr)=", "E(CORR)", 7},
    {"CCSD(T)=", "CCSD(T)", 8},   {"QCISD(T)=", "QCISD(T)", 8},
};

// Composite schemes as they name their totals: "G3(0 K)=", "CBS-QB3 (0 K)=".
constexpr std::string_view COMPOSITES[] = {
    "G1", "G2", "G2MP2", "G3", "G3MP2", "G3B3", "G3MP2B3", "G4", "G4MP2",
    "CBS-4", "CBS-4M", "CBS-Q", "CBS-QB3", "CBS-APNO", "W1U", "W1BD", "W1RO",
};

// The thermochemistry's sums and corrections have 6 decimals.
constexpr double THERMO_TOLERANCE = 2e-6;

bool is_composite(std::string_view key) {
    return std::find(std::begin(COMPOSITES), std::end(COMPOSITES), key) != std::end(COMPOSITES);
}

// Double hybrids: the SCF Done line holds their SCF part only; the total
// follows as "E2(B2PLYPD3) = ... E(B2PLYPD3) = ...".
bool is_double_hybrid(std::string_view key) {
    return (key.starts_with("B2") && key.find("PLYP") != std::string_view::npos) || key.starts_with("MPW2PLYP") ||
           key.starts_with("DSD") || key.starts_with("PBE0DH") || key.starts_with("PBEQIDH") ||
           key.starts_with("B2GP");
}

// Correlated methods (the route's, without R, U or RO): MP2 to MP5, CCD,
// CCSD(T), QCISD(T), CID, CISD, BD(T); their SCF Done is the reference.
// CIS and CIS(D) are excited-state methods on the HF ground state.
bool is_correlated(std::string_view key) {
    bool mp = key.size() > 2 && key.starts_with("MP") && key[2] >= '2' && key[2] <= '5';
    return mp || key.starts_with("CC") || key.starts_with("QCI") || key.starts_with("CID") ||
           key.starts_with("CISD") || key.starts_with("BD");
}

// The totals of one composite scheme; a G2 job prints G1, G2 and G2MP2.
struct CompositeTotals {
    std::string name;
    std::optional<Decimal> zpe, h, g;
};

// The route of a job step: method, basis set and job types.
struct Route {
    std::string method, basis;
    bool opt = false, freq = false, scan = false;
    bool projected = false;     // Freq=Projected: the path direction left out of the vibrations
    bool excited = false;       // TD, TDA or CIS: excited states asked for
    bool scrf = false;          // an SCRF keyword: a solvent model
    bool scrf_check = false;    // SCRF=Check: the model of the step before
    std::string solvent;        // "SMD(water)"
};

// The solvent model of an SCRF keyword: "SCRF=(SMD,Solvent=Water)" gives
// "SMD(water)"; without a model word Gaussian takes IEFPCM, without a
// solvent water. "SCRF=Check" (read from the checkpoint, in the later steps
// of a composite job too) names none.
void scrf_word(Route& r, std::string_view upper) {
    r.scrf = true;
    std::string_view opts = upper.substr(4);
    if (!opts.empty() && opts.front() == '=') opts.remove_prefix(1);
    std::string model = "IEFPCM", solvent = "water";
    bool named = false;
    while (!opts.empty()) {
        std::size_t cut = opts.find_first_of("(),");
        std::string_view opt = opts.substr(0, cut);
        opts = cut == std::string_view::npos ? std::string_view{} : opts.substr(cut + 1);
        if (opt == "SMD" || opt == "CPCM" || opt == "IEFPCM" || opt == "PCM" || opt == "IPCM" || opt == "SCIPCM")
            model = opt, named = true;
        else if (opt == "DIPOLE" || opt == "ONSAGER")
            model = "Onsager", named = true;
        else if (opt.starts_with("SOLVENT="))
            solvent = std::string(opt.substr(8)), named = true;
        else if (opt == "CHECK")
            r.scrf_check = true;
        else if (!opt.empty())
            named = true;
    }
    if (r.scrf_check && !named) return;
    r.scrf_check = false;
    for (char& c : solvent) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    r.solvent = model + "(" + solvent + ")";
}

// Cuts a route into words at blanks outside parentheses.
std::vector<std::string_view> route_words(std::string_view route) {
    std::vector<std::string_view> words;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= route.size(); ++i) {
        char c = i < route.size() ? route[i] : ' ';
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if ((c != ' ' && c != '\t') || depth > 0) continue;
        if (i > start) words.push_back(route.substr(start, i - start));
        start = i + 1;
    }
    return words;
}

// The position of a '/' outside parentheses, or npos.
std::size_t top_level_slash(std::string_view word) {
    int depth = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '(') ++depth;
        if (word[i] == ')' && depth > 0) --depth;
        if (word[i] == '/' && depth == 0) return i;
    }
    return std::string_view::npos;
}

void route_word(Route& r, std::string_view word) {
    std::string upper = to_upper(word);
    std::string key = upper.substr(0, upper.find_first_of("=("));
    if (key == "OPT" || key == "FOPT" || key == "POPT") r.opt = true;
    if (key == "FREQ") r.freq = true, r.projected = r.projected || upper.find("PROJECTED") != std::string::npos;
    if (key == "SCAN") r.scan = true;
    std::string_view head = std::string_view(key).substr(0, key.find('/'));  // "CIS/6-31G*"
    if (head == "TD" || head == "TDA" || head == "CIS") r.excited = true;
    if (key == "SCRF") scrf_word(r, upper);
    std::size_t slash = top_level_slash(word);
    if (slash != std::string_view::npos && key != "IOP" && r.method.empty()) {
        r.method = word.substr(0, slash);
        r.basis = word.substr(slash + 1);
    } else if (key.starts_with("ONIOM") && r.method.empty()) {
        r.method = word;
    } else if (is_method(upper) && r.method.empty()) {
        r.method = word;
    } else if (is_method(key) && r.method.empty()) {
        r.method = word.substr(0, key.size());  // "ZINDO(NStates=10)"
    } else if (is_basis(upper) && r.basis.empty()) {
        r.basis = word;
    }
}

Route parse_route(std::string_view text) {
    Route r;
    for (std::string_view word : route_words(text)) {
        if (word.starts_with("#")) {
            word.remove_prefix(1);
            if (word.size() <= 1 && (word.empty() || std::string_view("PpNnTt").find(word[0]) != std::string_view::npos))
                continue;
        }
        route_word(r, word);
    }
    if (r.method.empty() && !r.basis.empty()) r.method = "HF";
    return r;
}

// Slots of the thermochemistry block: the "Sum of electronic and ..." lines
// are the totals, the "correction" lines the corrections.
enum : std::size_t {
    ZPE_SUM = Thermo::of(Kind::Zpe),
    H_SUM = Thermo::of(Kind::Enthalpy),
    G_SUM = Thermo::of(Kind::Gibbs),
    ZPE_CORR = Thermo::of(Kind::ZpeCorrection),
    H_CORR = Thermo::of(Kind::EnthalpyCorrection),
    G_CORR = Thermo::of(Kind::GibbsCorrection),
    TEMPERATURE = Thermo::TEMPERATURE,
};

// What one job step printed.
struct Step {
    Route route;
    std::string scf_label;
    FinalEnergy energy;
    std::optional<Decimal> oniom;
    bool semiempirical = false;
    Thermo thermo;
    std::vector<CompositeTotals> composites;
    std::string double_hybrid;  // its name, once its total line is read
    Frequencies freqs;
    bool scan = false, stopped = false, stationary = false, force_no = false, force_table = false;
    bool begun = false;  // a route or an energy was read
};

class GaussianReader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void finish(Reading& reading) override;

    void version(std::string_view s);
    void route_start(std::string_view s);
    void scf_done(std::string_view s);
    void semiempirical_energy(std::string_view s);
    void correlated(std::string_view s);
    void oniom(std::string_view s) { set(step_.oniom, s, "energy ="); }
    void composite(std::string_view s);
    void zpe_correction(std::string_view s) { step_.thermo.read(ZPE_CORR, s, "correction="); }
    void enthalpy_correction(std::string_view s) { step_.thermo.read(H_CORR, s, "Enthalpy="); }
    void gibbs_correction(std::string_view s) { step_.thermo.read(G_CORR, s, "Free Energy="); }
    void zpe_sum(std::string_view s) { step_.thermo.read(ZPE_SUM, s, "Energies="); }
    void enthalpy_sum(std::string_view s) { step_.thermo.read(H_SUM, s, "Enthalpies="); }
    void gibbs_sum(std::string_view s) { step_.thermo.read(G_SUM, s, "Free Energies="); }
    void temperature(std::string_view s) {
        if (s.find("Kelvin") != std::string_view::npos) step_.thermo.read(TEMPERATURE, s, "Temperature");
        pressure(s);
    }
    void frequencies(std::string_view s);
    // Facts of the thermochemistry.
    void pressure(std::string_view s);
    void rotational(std::string_view s);
    // "Rotational temperatures (Kelvin)  14.66527 ..." (G98: "ROTATIONAL TEMPERATURE (KELVIN)").
    void rotational_temperature(std::string_view s) {
        temperatures_ = read_rotational(s, ")", KELVIN_TO_CM, facts_.rotational);
    }
    void symmetry_number(std::string_view s) { integer_after(s, "number", facts_.symmetry); }
    // " Molecular mass:    17.02655 amu."
    void molecular_mass(std::string_view s) {
        Decimal d;
        if (number_after(s, "Molecular mass:", d)) facts_.mass = d.value;
    }
    void symmetry_number_g98(std::string_view s) { integer_after(s, "NUMBER", facts_.symmetry); }
    void multiplicity(std::string_view s) { integer_after(s, "Multiplicity =", facts_.multiplicity); }
    void orientation(std::string_view) { table_.start(0), dashes_ = 0, temperatures_ = false; }
    void normal_end(std::string_view) { ending_ = Ending::Normal; }
    void error_end(std::string_view s) { ending_ = Ending::ErrorTermination, ending_line_ = s; }
    void new_step(std::string_view);
    void new_run() override;
    void closing(std::string_view s) override {
        if (s.starts_with(NORMAL_TERMINATION)) normal_end(s);
        else if (s.starts_with(ERROR_TERMINATION)) error_end(s);
    }
    void stationary(std::string_view) { step_.stationary = true; }
    void stopped(std::string_view) { step_.stopped = true; }
    void force_test(std::string_view s);
    void scan(std::string_view) { step_.scan = true; }

private:
    static void set(std::optional<Decimal>& slot, std::string_view s, std::string_view key) {
        Decimal d;
        if (number_after(s, key, d)) slot = d;
    }
    void energy_evaluated();
    bool table_line(std::string_view s);
    void route_line(std::string_view raw);
    std::optional<Decimal> electronic(Reading& r) const;
    const CompositeTotals* composite_totals(Reading& r) const;
    void fill_thermo(Reading& r) const;
    void thermo_check(Reading& r) const;
    void fill_ending(Reading& r) const;
    void fill_method(Reading& r) const;

    Step step_;
    std::string version_, route_text_;
    std::string_view raw_;  // the line being dispatched, as it stands
    bool in_route_ = false, after_dashes_ = false, earlier_thermo_ = false, earlier_scan_ = false;
    std::string opt_method_;
    std::string composite_job_;  // the scheme a composite job's first step names
    std::string solvent_;        // of the last step (SCRF=Check keeps the one before)
    Ending ending_ = Ending::Truncated;
    std::string ending_line_;
    GeometryTable table_;
    int dashes_ = 0;
    bool temperatures_ = false;  // the thermochemistry's rotational temperatures were read last
    ThermoInput facts_;
};

constexpr Pattern<GaussianReader> PATTERN_LIST[] = {
    {SCF_DONE, &GaussianReader::scf_done},
    {"Energy=", &GaussianReader::semiempirical_energy},
    {"E2", &GaussianReader::correlated},
    {"E3=", &GaussianReader::correlated},
    {"E4(", &GaussianReader::correlated},
    {"DE(Corr)=", &GaussianReader::correlated},
    {"CCSD(T)=", &GaussianReader::correlated},
    {"QCISD(T)=", &GaussianReader::correlated},
    {"ONIOM: extrapolated energy", &GaussianReader::oniom},
    {"Zero-point correction=", &GaussianReader::zpe_correction},
    {"Thermal correction to Enthalpy=", &GaussianReader::enthalpy_correction},
    {"Thermal correction to Gibbs Free Energy=", &GaussianReader::gibbs_correction},
    {"Sum of electronic and zero-point Energies=", &GaussianReader::zpe_sum},
    {"Sum of electronic and thermal Enthalpies=", &GaussianReader::enthalpy_sum},
    {"Sum of electronic and thermal Free Energies=", &GaussianReader::gibbs_sum},
    {"Temperature ", &GaussianReader::temperature},
    {"Rotational constants (GHZ):", &GaussianReader::rotational},
    {"Rotational constant (GHZ):", &GaussianReader::rotational},
    {"Rotational temperature", &GaussianReader::rotational_temperature},
    {"ROTATIONAL TEMPERATURE", &GaussianReader::rotational_temperature},
    {"Rotational symmetry number", &GaussianReader::symmetry_number},
    {"Molecular mass:", &GaussianReader::molecular_mass},
    {"ROTATIONAL SYMMETRY NUMBER", &GaussianReader::symmetry_number_g98},
    {"Charge =", &GaussianReader::multiplicity},
    {"Frequencies -- ", &GaussianReader::frequencies},
    {STANDARD_ORIENTATION, &GaussianReader::orientation},
    {INPUT_ORIENTATION, &GaussianReader::orientation},
    {"Z-Matrix orientation:", &GaussianReader::orientation},
    {NORMAL_TERMINATION, &GaussianReader::normal_end},
    {ERROR_TERMINATION, &GaussianReader::error_end},
    {"Link1:  Proceeding to internal job step number", &GaussianReader::new_step},
    {"-- Stationary point found.", &GaussianReader::stationary},
    {"Optimization stopped.", &GaussianReader::stopped},
    {"Maximum Force ", &GaussianReader::force_test},
    {"RMS     Force ", &GaussianReader::force_test},
    {"Maximum Displacement ", &GaussianReader::force_test},
    {"RMS     Displacement ", &GaussianReader::force_test},
    {"Scan completed.", &GaussianReader::scan},
    {RIGID_SCAN_SUMMARY, &GaussianReader::scan},
    {RELAXED_SCAN_SUMMARY, &GaussianReader::scan},
    {"Gaussian ", &GaussianReader::version},
    {"#", &GaussianReader::route_start},
    {"G", &GaussianReader::composite},
    {"CBS-", &GaussianReader::composite},
    {"W1", &GaussianReader::composite},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void GaussianReader::line(std::string_view text, std::string_view raw) {
    bool dashes = is_dash_line(text);
    if (in_route_) {
        if (dashes) {
            in_route_ = false;
            step_.route = parse_route(route_text_);
            step_.begun = true;
            std::string key = method_key(step_.route.method);
            if (composite_job_.empty() && is_composite(key)) composite_job_ = key;
            if (!step_.route.scrf) solvent_.clear();
            else if (!step_.route.scrf_check) solvent_ = step_.route.solvent;
        } else {
            route_line(raw);
        }
    } else if (!(table_.open && table_line(text))) {
        raw_ = raw;
        dispatch(*this, PATTERNS, text);
    }
    after_dashes_ = dashes;
}

// The route is wrapped after 70 characters, even inside a word: its lines
// are joined, each without its first blank.
void GaussianReader::route_line(std::string_view raw) {
    if (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    if (route_text_.size() < 4 * textio::LineReader::MAX_LINE) route_text_ += raw;
}

void GaussianReader::route_start(std::string_view) {
    if (!after_dashes_ || in_route_) return;
    in_route_ = true;
    route_text_.clear();
    route_line(raw_);
}

void GaussianReader::version(std::string_view s) {
    // "Gaussian 16:  ES64L-G16RevC.01 3-Jul-2019"
    if (!version_.empty() || s.size() < 12 || s[11] != ':') return;
    version_ = s.substr(9, 2);
    std::string_view build = token_at(s, 2);
    std::size_t rev = build.find("Rev");
    if (rev != std::string_view::npos) version_ += " " + std::string(build.substr(rev + 3));
}

// An energy evaluation: what was printed for the geometry before no longer
// describes the final one.
void GaussianReader::energy_evaluated() {
    mark_stale(step_.freqs, step_.thermo);
    step_.begun = true;
}

void GaussianReader::scf_done(std::string_view s) {
    Decimal d;
    if (!number_after(s, "=", d)) return;
    energy_evaluated();
    step_.energy.scf_energy(d);
    std::size_t open = s.find("E(");
    std::size_t close = s.find(')', open);
    if (open != std::string_view::npos && close != std::string_view::npos)
        step_.scf_label = s.substr(open + 2, close - open - 2);
    step_.semiempirical = is_semiempirical(to_upper(step_.scf_label));
}

// G98 and G03 semi-empirical jobs: " Energy=    0.172272018655 NIter=  14."
void GaussianReader::semiempirical_energy(std::string_view s) {
    Decimal d;
    if (s.find("NIter=") == std::string_view::npos || !number_after(s, "Energy=", d)) return;
    energy_evaluated();
    step_.energy.scf_energy(d);
    step_.semiempirical = true;
}

void GaussianReader::correlated(std::string_view s) {
    // "E2(B2PLYPD3) =    -0.1088064135D+00 E(B2PLYPD3) =    -0.11352519626D+03":
    // a double hybrid's total; its SCF Done line was the SCF part alone.
    if (s.starts_with("E2(")) {
        std::string_view name = s.substr(3, s.find(')') - 3);
        Decimal d;
        if (s.find(')') != std::string_view::npos && number_after(s, " E(" + std::string(name) + ")", d)) {
            step_.energy.correlated_energy(d, 1, name);
            step_.double_hybrid = name;
        }
        return;
    }
    for (const Correlated& c : CORRELATED) {
        if (!s.starts_with(c.prefix)) continue;
        Decimal d;
        if (number_after(s, c.key, d)) step_.energy.correlated_energy(d, c.rank, c.key);
        return;
    }
}

// "G3(0 K)=  -226.057893 G3 Energy=  -226.054068",
// "G3 Enthalpy=  -226.053124 G3 Free Energy=  -226.084161", and so for
// "CBS-QB3 (0 K)=" (a blank before the parenthesis), G4, G4MP2, W1U...
// "G3 Energy=" is the thermal energy, no electronic energy.
void GaussianReader::composite(std::string_view s) {
    std::string_view name = s.substr(0, s.find_first_of("( "));
    if (!is_composite(name)) return;
    Decimal zpe, h, g;
    bool has_zpe = number_after(s, "(0 K)=", zpe);
    bool has_h = number_after(s, " Enthalpy=", h);
    bool has_g = number_after(s, " Free Energy=", g);
    if (!has_zpe && !has_h && !has_g) return;
    auto same = [&](const CompositeTotals& c) { return c.name == name; };
    auto it = std::find_if(step_.composites.begin(), step_.composites.end(), same);
    if (it == step_.composites.end()) it = step_.composites.insert(it, CompositeTotals{std::string(name), {}, {}, {}});
    if (has_zpe) it->zpe = zpe;
    if (has_h) it->h = h;
    if (has_g) it->g = g;
}

// "Temperature   298.150 Kelvin.  Pressure   1.00000 Atm."
void GaussianReader::pressure(std::string_view s) {
    Decimal d;
    if (number_after(s, "Pressure", d) && s.find("Atm.") != std::string_view::npos) facts_.pressure = d.value * 101325.0;
}

void GaussianReader::frequencies(std::string_view s) {
    step_.freqs.add_row(s.substr(14));
}

// "Rotational constants (GHZ):  ************ 11.0584 11.0583": the
// thermochemistry prints the constants after the temperatures, whose
// wider field holds a nearly linear molecule's large A that the constants'
// field prints as stars; that A is kept.
void GaussianReader::rotational(std::string_view s) {
    std::vector<double> constants;
    if (!read_rotational(s, "(GHZ):", GHZ_TO_CM, constants)) return;
    if (temperatures_ && constants.size() == facts_.rotational.size())
        for (std::size_t i = 0; i < constants.size(); ++i)
            if (std::isinf(constants[i])) constants[i] = facts_.rotational[i];
    facts_.rotational = std::move(constants);
    temperatures_ = false;
}

// Rows of an orientation table, between its second and third dashed line:
// "1   6   0   0.000000   0.000000   0.000000", the atomic number second
// (0 or -1 for dummy and ghost atoms), Angstrom.
bool GaussianReader::table_line(std::string_view s) {
    if (is_dash_line(s)) {
        if (++dashes_ == 3) table_.close();
        return true;
    }
    if (dashes_ < 2) return true;
    Decimal z;
    if (!number_at(s, 1, z) || z.value > 118 || z.text.find('.') != std::string::npos) {
        table_.drop();
        return false;
    }
    // Gaussian 03 and later put the atom type before the coordinates.
    if (z.value >= 1) table_.add_row(static_cast<int>(z.value), s, token_at(s, 5).empty() ? 2 : 3);
    return true;
}

void GaussianReader::force_test(std::string_view s) {
    if (s.starts_with("Maximum Force")) step_.force_no = false;
    step_.force_table = true;
    std::string_view last;
    for (std::string_view rest = s, tok = next_token(rest); !tok.empty(); tok = next_token(rest)) last = tok;
    if (last == "NO") step_.force_no = true;
}

void GaussianReader::new_step(std::string_view) {
    if (step_.begun) {
        if (step_.route.opt && !step_.route.method.empty()) opt_method_ = step_.route.method;
        earlier_thermo_ = earlier_thermo_ || step_.thermo[G_SUM] || step_.thermo[ZPE_CORR] || !step_.composites.empty();
        earlier_scan_ = earlier_scan_ || step_.scan || step_.route.scan;
        step_ = Step{};
    }
    ending_ = Ending::Truncated;
}

// A banner starts a job step too: Gaussian 09 A.02 prints no "Proceeding to
// internal job step" line before the next step of a --Link1-- input, so an
// earlier step's normal termination must not end the file.
void GaussianReader::new_run() { new_step({}); }

std::optional<Decimal> GaussianReader::electronic(Reading& r) const {
    std::string& why = r.missing[static_cast<std::size_t>(Kind::Electronic)];
    if (!composite_job_.empty()) {
        why = "a " + composite_job_ + " job prints no electronic energy of its own (take zpe, enthalpy or gibbs)";
        return std::nullopt;
    }
    if (step_.oniom) return step_.oniom;
    std::string key = method_key(step_.route.method);
    if (is_double_hybrid(key) && step_.double_hybrid.empty() && step_.energy.scf) {
        why = "the " + step_.route.method + " total (its \"E(" + key +
              ")\" line after the SCF part) is not in the file; the SCF Done energy is only its SCF part";
        return std::nullopt;
    }
    if (is_correlated(key) && !step_.energy.correlated && step_.energy.scf) {
        why = "the " + step_.route.method + " total is not in the file, or not in a form read here; the SCF Done "
              "energy is only its reference";
        return std::nullopt;
    }
    return step_.energy.value();
}

// The totals of the scheme the job names; a G2 job prints G1 and G2MP2
// totals beside its own.
const CompositeTotals* GaussianReader::composite_totals(Reading& r) const {
    for (const CompositeTotals& c : step_.composites)
        if (c.name == composite_job_) return &c;
    if (step_.composites.size() == 1 && composite_job_.starts_with(step_.composites[0].name))
        return &step_.composites[0];  // CBS-4M prints "CBS-4 (0 K)="
    std::string why = "the " + composite_job_ + " totals (\"" + composite_job_ + "(0 K)=\" and the like) are not in the file";
    for (std::size_t k = 1; k < KIND_COUNT; ++k) r.missing[k] = why;
    return nullptr;
}

void GaussianReader::fill_thermo(Reading& r) const {
    if (!composite_job_.empty()) {
        // The thermochemistry block of a composite job is its HF step's.
        const CompositeTotals* c = composite_totals(r);
        if (c == nullptr) return;
        set_kind(r, Kind::Zpe, c->zpe);
        set_kind(r, Kind::Enthalpy, c->h);
        set_kind(r, Kind::Gibbs, c->g);
        std::string why = "a " + composite_job_ + " job prints its totals, not the corrections alone";
        for (Kind k : {Kind::ZpeCorrection, Kind::EnthalpyCorrection, Kind::GibbsCorrection})
            r.missing[static_cast<std::size_t>(k)] = why;
        return;
    }
    const Thermo& t = step_.thermo;
    t.fill(r);
    t.explain(r, earlier_thermo_ ? "the thermochemistry belongs to an earlier job step, not to the last one" : "");
}

// The thermochemistry's sums are built on the electronic energy of its own
// geometry: "Sum of electronic and zero-point Energies" less the
// "Zero-point correction". A last energy that differs is another
// geometry's (the displacements of a numerical frequency job) or another
// method's: said, with the energy the thermochemistry is built on.
void GaussianReader::thermo_check(Reading& r) const {
    const Thermo& t = step_.thermo;
    const std::optional<Decimal>& e = r.energy[static_cast<std::size_t>(Kind::Electronic)];
    if (!composite_job_.empty() || t.stale || !e || !t[ZPE_SUM] || !t[ZPE_CORR]) return;
    double built_on = t[ZPE_SUM]->value - t[ZPE_CORR]->value;
    if (std::abs(built_on - e->value) <= THERMO_TOLERANCE) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", built_on);
    r.notes.push_back("the last energy, " + e->text + ", is not the one the thermochemistry is built on (" + text +
                      ", the zero-point sum less its correction): an energy of another geometry or method came last");
}

void GaussianReader::fill_ending(Reading& r) const {
    set_ending(r, ending_, step_.stopped ? "the geometry optimisation stopped without converging" : "",
               "the run ended with \"" + ending_line_ + "\"",
               "the file ends before the \"Normal termination\" line of its last Gaussian job step");
}

void GaussianReader::fill_method(Reading& r) const {
    r.method = step_.route.method;
    r.basis = step_.route.basis;
    if (!composite_job_.empty()) r.method = composite_job_, r.basis.clear();
    if (r.method.empty()) r.method = step_.scf_label;
    std::string opt = step_.route.opt ? step_.route.method : opt_method_;
    if (composite_job_.empty() && !opt.empty() && method_key(opt) != method_key(r.method)) r.opt_method = opt;
    r.solvent = solvent_;
}

void GaussianReader::finish(Reading& r) {
    r.version = version_;
    fill_method(r);
    table_.into(r);
    r.thermo = facts_;
    r.thermo.projected = step_.route.projected;
    step_.freqs.into(r);
    r.energy[static_cast<std::size_t>(Kind::Electronic)] = electronic(r);
    thermo_check(r);
    fill_thermo(r);
    fill_ending(r);
    r.scan = step_.scan || step_.route.scan;
    if (step_.semiempirical && !step_.oniom && !step_.energy.correlated)
        r.notes.push_back("semi-empirical energy: a heat of formation, not a total energy");
    if (step_.route.freq && !step_.route.opt && step_.force_table && step_.force_no && !step_.stationary)
        r.notes.push_back("the frequencies are for a geometry that is not a stationary point (the force test says NO)");
    if (step_.route.excited)
        r.notes.push_back("the job computes excited states (" + std::string(step_.route.opt ? "and optimises one" : "TD or CIS") +
                          "): the energy taken is the ground state's SCF Done, not an excited state's total");
    if (earlier_scan_ && !r.scan)
        r.notes.push_back("an earlier job step is a scan: the last step's structure is a scan point taken from it "
                          "(with Geom=Check its last point), not a structure optimised on its own");
}

}  // namespace

std::unique_ptr<ProgramReader> gaussian_reader() { return std::make_unique<GaussianReader>(); }

// ------------------------------------------------------------ paths
//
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
namespace {
namespace path_layout {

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
        if (is_dash_line(s)) {
            if (++dashes == 3) open = false;
            return open;
        }
        if (dashes < 2) return true;
        // At most six tokens ("1  6  0  x y z"), without allocating.
        std::array<std::string_view, 7> tok;
        std::size_t n = 0;
        for (std::string_view rest = s, t = next_token(rest); !t.empty() && n < tok.size(); t = next_token(rest))
            tok[n++] = t;
        if (n == tok.size()) return open = false;
        Decimal z, c[3];
        if (n < 5 || !read_decimal(tok[1], z)) return open = false;
        for (int i = 0; i < 3; ++i)
            if (!read_decimal(tok[n - 3 + static_cast<std::size_t>(i)], c[i])) return open = false;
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
        if (!read_decimal(tok.substr(0, end), d)) return false;
        out.push_back(d);
        tok.remove_prefix(end);
    }
    return true;
}

class GaussianPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with(NORMAL_TERMINATION)) normal_ = true;
        else if (text.starts_with(ERROR_TERMINATION)) error_ = true, normal_ = false, error_line_ = text, error_reason_ = previous_;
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
        if (s.find(" Scan ") != std::string_view::npos) scanned_.emplace_back(token_at(s, 1));
    }
    void rigid_heading(std::string_view) { rigid_ = 1, scan_seen_ = true; }
    void normal_end(std::string_view) { normal_ = true; }
    void error_end(std::string_view s) { error_ = true, normal_ = false, error_line_ = s, error_reason_ = previous_; }
    void point_block(std::string_view s);
    void net(std::string_view s);
    void searching_other_side(std::string_view) { other_side_ = true; }
    void direction(std::string_view s) { reverse_only_ = token_after(s, "=") == "Reverse"; }
    void complete(std::string_view) { complete_ = true; }
    void limit(std::string_view) { pending_limit_ = true; }
    void branch_complete(std::string_view s) {
        // "Calculation of REVERSE path complete."
        (s[15] == 'R' ? limit_reverse_ : limit_forward_) |= pending_limit_;
        pending_limit_ = false;
    }
    void ts_energy(std::string_view s) {
        Decimal d;
        if (number_after(s, "energy of", d)) ts_energy_ = d;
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
constexpr Pattern<G> PATTERN_LIST[] = {
    {SCF_DONE, &G::scf_done},
    {INPUT_ORIENTATION, &G::orientation},
    {STANDARD_ORIENTATION, &G::orientation},
    {"Cartesian Coordinates (Ang):", &G::current_structure},
    {"EUMP2 =", &G::correlated},
    {"E(CORR)=", &G::correlated},
    {"E2(", &G::double_hybrid},
    {"-- Stationary point found", &G::optimisation_end},
    {"-- Number of steps exceeded", &G::optimisation_end},
    {RELAXED_SCAN_SUMMARY, &G::relaxed_scan},
    {"! ", &G::scan_mark},
    {RIGID_SCAN_SUMMARY, &G::rigid_heading},
    {NORMAL_TERMINATION, &G::normal_end},
    {ERROR_TERMINATION, &G::error_end},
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
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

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
    dispatch(*this, PATTERNS, text);
    remember(text);
}

void GaussianPathReader::scf_done(std::string_view text) {
    Decimal d;
    if (!number_after(text, "=", d)) throw not_a_number(text);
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
    if (number_after(text, "(add", d)) add_ = d;
}

void GaussianPathReader::remember(std::string_view text) {
    // The reason a failed job gives stands on the last line of words before
    // its error termination (not the IRC-IRC rule before it).
    if (!text.starts_with("IRC-IRC") && !is_dash_line(text)) previous_.assign(text);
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
        rigid_name_ = token_at(s, 1);
        rigid_ = 2;
        return;
    }
    if (rigid_ != 3) return;
    std::vector<std::string_view> tok;
    for (std::string_view rest = s, t = next_token(rest); !t.empty(); t = next_token(rest))
        tok.push_back(t);
    Decimal n, x, e;
    if (tok.size() < 3 || !read_decimal(tok[0], n) || n.text.find('.') != std::string::npos) {
        rigid_ = 0;
        return;
    }
    // A row number no scan reaches is a damaged row, not a point.
    if (!(n.value >= 0 && n.value < 1e6)) throw damaged_row(s);
    if (!read_decimal(tok[1], x) || !read_decimal(tok.back(), e)) throw not_a_number(s);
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
    if (!number_after(s, "Point Number:", n) || !number_after(s, "Path Number:", p) ||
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
    if (!number_after(s, "=", d)) return;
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
        if (!number_at(s, 0, i) || i.text.find('.') != std::string::npos) {
            // The header of the next block of columns: no energies there.
            if (!irc_rows_.empty()) g03_columns_ = false;
            return;
        }
        if (!g03_columns_) return;
        if (!number_at(s, 1, e) || !number_at(s, 2, x)) throw not_a_number(s);
        irc_rows_.push_back({e, x});
        return;
    }
    if (!token_at(s, 3).empty() || !number_at(s, 0, i) || i.text.find('.') != std::string::npos ||
        token_at(s, 2).empty())
        return;
    if (!number_at(s, 1, e) || !number_at(s, 2, x)) throw not_a_number(s);
    irc_rows_.push_back({e, x});
}

// False (and the summary ended) for a line that is none of its rows.
bool GaussianPathReader::scan_summary_line(std::string_view s) {
    std::vector<std::string_view> tok;
    for (std::string_view rest = s, t = next_token(rest); !t.empty(); t = next_token(rest))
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
    p.kind = PathKind::Scan;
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
        pt.energy = add_ ? decimal_add(*add_, e) : e;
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
    p.kind = PathKind::Irc;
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
        const Decimal total = g03_summary_ ? row.energy : decimal_add(*ts_energy_, row.energy);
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
    p.kind = PathKind::Scan;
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

}  // namespace path_layout
using namespace path_layout;
}  // namespace

std::unique_ptr<PathReader> gaussian_path_reader() { return std::make_unique<GaussianPathReader>(); }

}  // namespace readers
