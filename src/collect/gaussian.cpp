// The Gaussian reader (98 to 16). A file holds one or more job steps; only
// the last one counts. Within it the final electronic energy is the last
// "SCF Done" or, after it, the highest correlated total; an ONIOM job's is
// its last extrapolated energy; a double hybrid's is the total printed after
// its SCF part; a composite job (G3, G4, CBS-QB3, W1 and kin) prints totals
// with zero-point energy, enthalpy and Gibbs energy but no electronic one.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "programs.h"

namespace collect {

namespace {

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
        if (s.starts_with("Normal termination of Gaussian")) normal_end(s);
        else if (s.starts_with("Error termination")) error_end(s);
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
    {"SCF Done:", &GaussianReader::scf_done},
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
    {"Standard orientation:", &GaussianReader::orientation},
    {"Input orientation:", &GaussianReader::orientation},
    {"Z-Matrix orientation:", &GaussianReader::orientation},
    {"Normal termination of Gaussian", &GaussianReader::normal_end},
    {"Error termination", &GaussianReader::error_end},
    {"Link1:  Proceeding to internal job step number", &GaussianReader::new_step},
    {"-- Stationary point found.", &GaussianReader::stationary},
    {"Optimization stopped.", &GaussianReader::stopped},
    {"Maximum Force ", &GaussianReader::force_test},
    {"RMS     Force ", &GaussianReader::force_test},
    {"Maximum Displacement ", &GaussianReader::force_test},
    {"RMS     Displacement ", &GaussianReader::force_test},
    {"Scan completed.", &GaussianReader::scan},
    {"Summary of the potential surface scan", &GaussianReader::scan},
    {"Summary of Optimized Potential Surface Scan", &GaussianReader::scan},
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

}  // namespace collect
