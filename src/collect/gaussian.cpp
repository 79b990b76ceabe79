// The Gaussian reader (98 to 16). A file holds one or more job steps; only
// the last one counts. Within it the final electronic energy is the last
// "SCF Done" or, after it, the highest correlated total; an ONIOM job's is
// its last extrapolated energy; a composite job (G3 and kin) prints totals
// with zero-point energy, enthalpy and Gibbs energy but no electronic one.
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

// The route of a job step: method, basis set and job types.
struct Route {
    std::string method, basis;
    bool opt = false, freq = false, scan = false;
};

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
    if (key == "FREQ") r.freq = true;
    if (key == "SCAN") r.scan = true;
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

// Slots of the thermochemistry block, in the order Thermo::fill takes.
enum : std::size_t { ZPE_SUM, H_SUM, G_SUM, ZPE_CORR, H_CORR, G_CORR, TEMPERATURE };

// What one job step printed.
struct Step {
    Route route;
    std::string scf_label;
    FinalEnergy energy;
    std::optional<Decimal> oniom;
    bool semiempirical = false;
    Thermo thermo;
    std::string composite;
    std::optional<Decimal> composite_zpe, composite_h, composite_g;
    Frequencies freqs;
    bool scan = false, stopped = false, stationary = false, force_no = false, force_table = false;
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
    }
    void frequencies(std::string_view s);
    void orientation(std::string_view) { table_.start(0), dashes_ = 0; }
    void normal_end(std::string_view) { ending_ = Ending::Normal; }
    void error_end(std::string_view s) { ending_ = Ending::ErrorTermination, ending_line_ = s; }
    void new_step(std::string_view);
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
    void fill_thermo(Reading& r) const;
    void fill_ending(Reading& r) const;
    void fill_method(Reading& r) const;

    Step step_;
    std::string version_, route_text_;
    std::string_view raw_;  // the line being dispatched, as it stands
    bool in_route_ = false, after_dashes_ = false, earlier_thermo_ = false;
    std::string opt_method_;
    Ending ending_ = Ending::Truncated;
    std::string ending_line_;
    GeometryTable table_;
    int dashes_ = 0;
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
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void GaussianReader::line(std::string_view text, std::string_view raw) {
    bool dashes = is_dash_line(text);
    if (in_route_) {
        if (dashes) {
            in_route_ = false;
            step_.route = parse_route(route_text_);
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
    step_.freqs.stale = true;
    step_.thermo.evaluated();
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
    for (const Correlated& c : CORRELATED) {
        if (!s.starts_with(c.prefix)) continue;
        Decimal d;
        if (number_after(s, c.key, d)) step_.energy.correlated_energy(d, c.rank, c.key);
        return;
    }
}

// "G3(0 K)=  -226.057893 G3 Energy=  -226.054068" and
// "G3 Enthalpy=  -226.053124 G3 Free Energy=  -226.084161"
void GaussianReader::composite(std::string_view s) {
    if (s.size() < 2 || s[1] < '0' || s[1] > '9') return;
    std::string_view name = s.substr(0, s.find_first_of("( "));
    Decimal d;
    if (number_after(s, "(0 K)=", d)) step_.composite_zpe = d;
    if (number_after(s, " Enthalpy=", d)) step_.composite_h = d;
    if (number_after(s, " Free Energy=", d)) step_.composite_g = d;
    if (step_.composite_zpe || step_.composite_h || step_.composite_g) step_.composite = name;
}

void GaussianReader::frequencies(std::string_view s) {
    std::string_view rest = s.substr(14);
    for (std::string_view tok = next_token(rest); !tok.empty(); tok = next_token(rest)) {
        double cm = 0.0;
        if (Frequencies::read(tok, cm)) step_.freqs.add(cm);
    }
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
    if (step_.route.opt && !step_.route.method.empty()) opt_method_ = step_.route.method;
    earlier_thermo_ = step_.thermo[G_SUM] || step_.thermo[ZPE_CORR] || step_.composite_g;
    step_ = Step{};
    ending_ = Ending::Truncated;
}

std::optional<Decimal> GaussianReader::electronic(Reading& r) const {
    std::size_t k = static_cast<std::size_t>(Kind::Electronic);
    if (!step_.composite.empty()) {
        r.missing[k] = "a " + step_.composite + " job prints no electronic energy of its own (take zpe, enthalpy or gibbs)";
        return std::nullopt;
    }
    if (step_.oniom) return step_.oniom;
    return step_.energy.value();
}

void GaussianReader::fill_thermo(Reading& r) const {
    if (!step_.composite.empty()) {
        set_kind(r, Kind::Zpe, step_.composite_zpe);
        set_kind(r, Kind::Enthalpy, step_.composite_h);
        set_kind(r, Kind::Gibbs, step_.composite_g);
        std::string why = "a " + step_.composite + " job prints its totals, not the corrections alone";
        for (Kind k : {Kind::ZpeCorrection, Kind::EnthalpyCorrection, Kind::GibbsCorrection})
            r.missing[static_cast<std::size_t>(k)] = why;
        return;
    }
    const Thermo& t = step_.thermo;
    t.fill(r);
    t.explain(r, earlier_thermo_ ? "the thermochemistry belongs to an earlier job step, not to the last one" : "");
}

void GaussianReader::fill_ending(Reading& r) const {
    r.ending = ending_;
    if (step_.stopped) {
        r.ending = Ending::Unconverged;
        r.ending_detail = "the geometry optimisation stopped without converging";
    } else if (ending_ == Ending::ErrorTermination) {
        r.ending_detail = "the run ended with \"" + std::string(ending_line_) + "\"";
    } else if (ending_ == Ending::Truncated) {
        r.ending_detail = "the file ends before the \"Normal termination\" line of its last Gaussian job step";
    }
}

void GaussianReader::fill_method(Reading& r) const {
    r.method = step_.route.method;
    r.basis = step_.route.basis;
    if (!step_.composite.empty()) r.method = step_.composite, r.basis.clear();
    if (r.method.empty()) r.method = step_.scf_label;
    std::string opt = step_.route.opt ? step_.route.method : opt_method_;
    if (step_.composite.empty() && !opt.empty() && method_key(opt) != method_key(r.method)) r.opt_method = opt;
}

void GaussianReader::finish(Reading& r) {
    r.version = version_;
    fill_method(r);
    table_.into(r);
    step_.freqs.into(r);
    r.energy[static_cast<std::size_t>(Kind::Electronic)] = electronic(r);
    fill_thermo(r);
    fill_ending(r);
    r.scan = step_.scan || step_.route.scan;
    if (step_.semiempirical && !step_.oniom && !step_.energy.correlated)
        r.notes.push_back("semi-empirical energy: a heat of formation, not a total energy");
    if (step_.route.freq && !step_.route.opt && step_.force_table && step_.force_no && !step_.stationary)
        r.notes.push_back("the frequencies are for a geometry that is not a stationary point (the force test says NO)");
}

}  // namespace

std::unique_ptr<ProgramReader> gaussian_reader() { return std::make_unique<GaussianReader>(); }

}  // namespace collect
