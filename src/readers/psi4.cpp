// The Psi4 reader. The final electronic energy is the last SCF energy or,
// after it, the highest correlated total; but in a finite-difference
// frequency run the displaced geometries' energies come last (the molecule's
// is the one before them), and an IRC's final energy is its last optimised
// point's, not the rejected step after it. The thermochemistry prints every
// total and correction; a block that energy evaluations follow (the start
// geometry of a saddle-point search or IRC) is not the final one.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "layout.h"

namespace readers {

namespace {

// How a failed run says so: lines both readers of the file (values and paths)
// look for, by how they begin.
constexpr std::string_view PSI_EXCEPTION = "PsiException:";

// Slots of the thermochemistry block; E0, the electronic energy it is built
// on, begins a block.
enum : std::size_t {
    E0 = Thermo::of(Kind::Electronic),
    ZPE_TOTAL = Thermo::of(Kind::Zpe),
    H_TOTAL = Thermo::of(Kind::Enthalpy),
    G_TOTAL = Thermo::of(Kind::Gibbs),
    ZPE_CORR = Thermo::of(Kind::ZpeCorrection),
    H_CORR = Thermo::of(Kind::EnthalpyCorrection),
    G_CORR = Thermo::of(Kind::GibbsCorrection),
    TEMPERATURE = Thermo::TEMPERATURE,
};

struct ThermoLine {
    std::string_view prefix;
    std::size_t slot;
};
constexpr ThermoLine THERMO_LINES[] = {
    {"Total E0,", E0},           {"Total ZPE,", ZPE_TOTAL},     {"Total H,", H_TOTAL},
    {"Total G,", G_TOTAL},       {"Correction ZPE ", ZPE_CORR}, {"Correction H ", H_CORR},
    {"Correction G ", G_CORR},
};

// Correlated totals after the SCF: "Total Energy = ... [Eh]" of DF-MP2 and
// the starred lines of the coupled-cluster module.
struct CorrelatedLine {
    std::string_view prefix;
    std::string_view name;
    int rank;
};
constexpr CorrelatedLine CORRELATED[] = {
    {"Total Energy ", "MP2", 1},
    {"* MP2 total energy", "MP2", 1},
    {"* CCSD total energy", "CCSD", 7},
    {"* CCSD(T) total energy", "CCSD(T)", 8},
};

// Driver calls of the input and whether they optimise.
constexpr std::string_view DRIVER_CALLS[] = {
    "energy", "optimize", "opt", "gradient", "frequencies", "frequency", "freq", "hessian",
    "properties", "property", "prop",
};

// The number just before "[Eh]" in a line; false when there is none.
bool number_before_eh(std::string_view s, Decimal& out) {
    std::size_t eh = s.find("[Eh]");
    if (eh == std::string_view::npos) return false;
    std::string_view before = trim(s.substr(0, eh));
    std::size_t blank = before.find_last_of(" \t");
    return read_decimal(blank == std::string_view::npos ? before : before.substr(blank + 1), out);
}

// A double hybrid's total outranks the MP2 part printed before it; the
// total a module prints under the method's own name outranks every part.
constexpr int DOUBLE_HYBRID_RANK = 9;
constexpr int OWN_NAME_RANK = 10;
// A basis-set extrapolation's total outranks the totals it is made of.
constexpr int CBS_RANK = 11;

// Methods whose energy is a correlated total on top of the SCF (MP2, MP3,
// OMP2, CCSD(T), CISD, ADC...): their SCF energy is only the reference.
// SAPT computes an interaction energy from the SCF of each monomer: no
// SCF it prints is the system's energy. A word of the name (between
// '-', '(', blanks...) must begin with one of these: "CI" in FREQUENCIES
// or TPSS1KCIS names no method.
bool is_correlated(std::string_view upper) {
    constexpr std::string_view WORDS[] = {"MP2", "MP3", "MP4", "CC", "BCC", "CI", "QCI", "FCI", "DETCI", "MRCC",
                                          "CEPA", "OMP", "ADC", "DLPNO", "LCCD", "ZAPT", "DCT", "ODC", "RPA",
                                          "EOM", "SAPT"};
    for (std::size_t start = 0; start < upper.size();) {
        std::size_t end = start;
        while (end < upper.size() && std::isalnum(static_cast<unsigned char>(upper[end]))) ++end;
        std::string_view word = upper.substr(start, end - start);
        for (std::string_view w : WORDS)
            if (word.starts_with(w)) return true;
        start = end + 1;
    }
    return false;
}

// The thermochemistry prints E0 with 8 decimals.
constexpr double E0_TOLERANCE = 2e-6;

std::string method_name(std::string_view word) {
    std::string upper = to_upper(word);
    return upper == "SCF" ? "HF" : upper;
}

class Psi4Reader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void finish(Reading& reading) override;

    void at_line(std::string_view s);
    void correlated(std::string_view s);
    void input_header(std::string_view) { input_ = 1; }
    // A displaced geometry of a finite-difference run (after the first,
    // which is the molecule's own) is not the molecule's: its table is not kept.
    void geometry(std::string_view) {
        if (!displaced()) table_.start(0);
    }
    void geometry_bohr(std::string_view) {
        if (!displaced()) table_.start(0, ANGSTROM_PER_BOHR);
    }
    void harmonic(std::string_view) { freqs_.restart(), findif_ = false; }
    void frequencies(std::string_view s);
    void thermo(std::string_view s);
    void displacement(std::string_view s);
    void basis(std::string_view s) { printed_basis_ = trim(s.substr(s.find(':') + 1)); }
    void exception(std::string_view s);
    void df_mp2(std::string_view s);
    void optimization_end(std::string_view s);
    // "Final optimized geometry and variables:": the driver prints it after
    // an optimisation that converged, in every version (1.7 prints no
    // "Optimization is complete!" line).
    void optimized(std::string_view) { unconverged_ = false; }
    // "MP2 Hybrid          =           TRUE" in the functional's description
    // before its SCF: a double hybrid, whose SCF energy is only a part.
    void mp2_hybrid(std::string_view s) { double_hybrid_ = token_after(s, "MP2 Hybrid") == "TRUE"; }
    void new_run() override { ending_ = Ending::Truncated; }
    void closing(std::string_view s) override { exit_line(s); }
    // Facts of the thermochemistry.
    void rotational(std::string_view s);
    void electronic_entropy(std::string_view s) { integer_after(s, "(multiplicity =", facts_.multiplicity); }
    void translational_entropy(std::string_view s);
    void rotational_entropy(std::string_view s) { integer_after(s, "(symmetry no. =", facts_.symmetry); }

private:
    void total_line(std::string_view s);
    bool version_line(std::string_view s);
    bool own_total(std::string_view s);
    bool names_method(std::string_view name) const;
    bool cbs_total(std::string_view s);
    // "energy('mp2/cc-pv[dt]z')", "energy(cbs, ...)": a basis-set
    // extrapolation, whose energy is its CBS total alone.
    bool extrapolated() const { return method_.find('[') != std::string::npos || method_.starts_with("CBS"); }
    bool exit_line(std::string_view s);
    void input_line(std::string_view s);
    void input_words(std::string_view s);
    void solvent_words(std::string_view s);
    void driver_call(std::string_view s);
    bool table_line(std::string_view s);
    FinalEnergy& current() { return findif_ ? displaced_ : energy_; }
    bool displaced() const { return findif_ && displacement_ > 1; }
    void energy_evaluated();
    void fill_energies(Reading& r) const;
    void fill_ending(Reading& r) const;

    std::string version_, basis_, printed_basis_, method_, opt_method_, exception_;
    int input_ = 0;  // 1: before the echo's first dashed line, 2: in it
    bool set_block_ = false, last_call_opt_ = false, pcm_ = false;
    std::string pcm_solver_, pcm_solvent_;
    FinalEnergy energy_, displaced_;
    bool findif_ = false, take_first_displacement_ = false;
    bool double_hybrid_ = false;  // a double hybrid's SCF without its total yet
    bool cbs_read_ = false;       // a CBS total was read
    std::optional<Decimal> irc_energy_;
    Thermo thermo_;
    Frequencies freqs_;
    GeometryTable table_;
    Ending ending_ = Ending::Truncated;
    bool unconverged_ = false;
    int displacement_ = 0;
    ThermoInput facts_;
};

constexpr Pattern<Psi4Reader> PATTERN_LIST[] = {
    {"@", &Psi4Reader::at_line},
    {"Total Energy ", &Psi4Reader::correlated},
    {"* MP2 total energy", &Psi4Reader::correlated},
    {"* CCSD total energy", &Psi4Reader::correlated},
    {"* CCSD(T) total energy", &Psi4Reader::correlated},
    {"==> Input File <==", &Psi4Reader::input_header},
    {"Geometry (in Angstrom)", &Psi4Reader::geometry},
    {"Geometry (in Bohr)", &Psi4Reader::geometry_bohr},
    {"==> Harmonic Vibrational Analysis <==", &Psi4Reader::harmonic},
    {"Freq [cm^-1]", &Psi4Reader::frequencies},
    {"Total E0,", &Psi4Reader::thermo},
    {"Total ZPE,", &Psi4Reader::thermo},
    {"Total H,", &Psi4Reader::thermo},
    {"Total G,", &Psi4Reader::thermo},
    {"Correction ZPE ", &Psi4Reader::thermo},
    {"Correction H ", &Psi4Reader::thermo},
    {"Correction G ", &Psi4Reader::thermo},
    {"//    Loading displacement ", &Psi4Reader::displacement},
    {"Basis Set:", &Psi4Reader::basis},
    {PSI_EXCEPTION, &Psi4Reader::exception},
    {"DF-MP2 Total Energy", &Psi4Reader::df_mp2},
    {"**** Optimization ", &Psi4Reader::optimization_end},
    {"Final optimized geometry and variables:", &Psi4Reader::optimized},
    {"MP2 Hybrid ", &Psi4Reader::mp2_hybrid},
    {"Rotational constants: A =", &Psi4Reader::rotational},
    {"Electronic S ", &Psi4Reader::electronic_entropy},
    {"Translational S ", &Psi4Reader::translational_entropy},
    {"Rotational S ", &Psi4Reader::rotational_entropy},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void Psi4Reader::line(std::string_view text, std::string_view) {
    if (input_ > 0) {
        input_line(text);
    } else if (table_.open && table_line(text)) {
        return;
    } else if (!dispatch(*this, PATTERNS, text) && !exit_line(text) && !own_total(text) && !cbs_total(text)) {
        version_line(text);
    }
}

// "Psi4 1.3.2 release", "Psi4 1.0.54 Driver", "PSI 4.0.0-beta5 Driver".
bool Psi4Reader::version_line(std::string_view s) {
    if (!version_.empty() || !(starts_with_nocase(s, "psi4 ") || starts_with_nocase(s, "psi "))) return false;
    std::string_view rest = s;
    next_token(rest);
    std::string_view number = next_token(rest);
    std::string_view word = next_token(rest);
    if (!equals_nocase(word, "release") && !equals_nocase(word, "driver")) return false;
    version_ = number;
    return true;
}

// True when a module's name of a total is the input's method: the same
// name, without the frozen-natural-orbital prefix FNO-; MP4 is printed as
// MP4(SDTQ), LCCD as CEPA(0).
bool Psi4Reader::names_method(std::string_view name) const {
    std::string m = to_upper(method_), n = to_upper(name);
    if (m.starts_with("FNO-")) m.erase(0, 4);
    return !m.empty() && (n == m || (m == "MP4" && n == "MP4(SDTQ)") || (m == "LCCD" && n == "CEPA(0)"));
}

// "MP3 Total Energy (a.u.)            :   -76.20472737661613" (the OCC
// module), "* CISD total energy:     -76.200137705986" and "* CCSD(T) total
// energy      -76.209716465553" (the FNOCC module): the modules print the
// totals of the method and of its variants and parts (SCS-MP3, MP2.5,
// MP2...); the one named as the input names the method is its energy.
bool Psi4Reader::own_total(std::string_view s) {
    static constexpr Needle OCC_TOTAL(" Total Energy (a.u.)"), FNOCC_TOTAL(" total energy");
    // The total is the line's last token: a number ends in a digit or a
    // point. (A line that ends otherwise is neither a CBS total nor a
    // version line, which the caller tries next.)
    if (s.empty() || !((s.back() >= '0' && s.back() <= '9') || s.back() == '.')) return false;
    std::size_t at = find_text(s, OCC_TOTAL);
    std::string_view name;
    if (at != std::string_view::npos) {
        name = s.substr(0, at);
    } else if (s.starts_with("* ") && (at = find_text(s, FNOCC_TOTAL)) != std::string_view::npos) {
        name = s.substr(2, at - 2);
    } else {
        return false;
    }
    if (!names_method(name)) return false;
    std::string_view last;
    for (std::string_view rest = s.substr(at), tok = next_token(rest); !tok.empty(); tok = next_token(rest)) last = tok;
    Decimal d;
    if (read_decimal(last, d)) current().correlated_energy(d, OWN_NAME_RANK, method_);
    return true;
}

// "total                  CBS                                      -76.36211969":
// the last row of the "==> CBS <==" table of a basis-set extrapolation.
bool Psi4Reader::cbs_total(std::string_view s) {
    if (!s.starts_with("total ") || token_at(s, 1) != "CBS") return false;
    Decimal d;
    if (number_at(s, 2, d) && token_at(s, 3).empty()) {
        current().correlated_energy(d, CBS_RANK, method_);
        cbs_read_ = true;
    }
    return true;
}

// "*** Psi4 exiting successfully. ..." or "*** PSI4 encountered an error. ..."
bool Psi4Reader::exit_line(std::string_view s) {
    if (!s.starts_with("*** ")) return false;
    if (contains_nocase(s, "psi4 exiting successfully")) ending_ = Ending::Normal;
    else if (contains_nocase(s, "psi4 encountered an error")) ending_ = Ending::ErrorTermination;
    return true;
}

// The input as Psi4 echoes it between two dashed lines; its last line may
// run into the closing dashes.
void Psi4Reader::input_line(std::string_view s) {
    std::size_t dashes = s.find("----------");
    if (input_ == 1) {
        if (dashes != std::string_view::npos) input_ = 2;
        return;
    }
    if (dashes != std::string_view::npos) {
        input_ = 0;
        s = s.substr(0, dashes);
    }
    input_words(s);
}

// "set basis 6-31G*", "basis sto-3g" in a set block, and driver calls.
void Psi4Reader::input_words(std::string_view s) {
    std::string_view rest = s;
    std::string_view first = next_token(rest);
    std::string_view second = next_token(rest);
    std::string_view third = next_token(rest);
    if (equals_nocase(first, "set") && (second == "{" || third == "{")) set_block_ = true;
    if (set_block_ && first.starts_with("}")) set_block_ = false;
    if (equals_nocase(first, "set") && equals_nocase(second, "basis") && !third.empty()) basis_ = third;
    if (set_block_ && equals_nocase(first, "basis") && !second.empty() && second != "{") basis_ = second;
    if (s.find('(') != std::string_view::npos) driver_call(s);
    solvent_words(s);
}

// "set pcm true" and the pcm block's "SolverType = IEFPCM", "Solvent =
// Water": "IEFPCM(water)"; PCM alone when the block names no solver.
void Psi4Reader::solvent_words(std::string_view s) {
    std::string_view rest = s;
    std::string_view first = next_token(rest), second = next_token(rest), third = next_token(rest);
    if (equals_nocase(first, "set") && equals_nocase(second, "pcm")) pcm_ = equals_nocase(third, "true");
    if (set_block_ && equals_nocase(first, "pcm") && !second.empty() && second != "=" && second != "{")
        pcm_ = equals_nocase(second, "true");  // "pcm true" in a set block
    std::string_view value = third;
    if (second.starts_with("=") && second.size() > 1) value = second.substr(1);
    if (equals_nocase(first, "SolverType") && !value.empty()) pcm_solver_ = to_upper(value);
    if (equals_nocase(first, "Solvent") && !value.empty()) {
        pcm_solvent_ = value;
        for (char& c : pcm_solvent_) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
}

// "optimize('b3lyp')", "e, wfn = energy('scf', return_wfn=True)",
// "energy(cbs, ...)": a call of the driver names its method first. A
// method of an object ("wfn.frequencies()" in a check line), a call whose
// first argument is no name, and a comment ("# frequencies('mp2')") are
// no driver call.
void Psi4Reader::driver_call(std::string_view s) {
    s = s.substr(0, s.find('#'));
    for (std::string_view name : DRIVER_CALLS) {
        for (std::size_t p = s.find(name); p != std::string_view::npos; p = s.find(name, p + 1)) {
            std::size_t after = p + name.size();
            if (after >= s.size() || s[after] != '(') continue;
            if (p > 0 && (std::isalnum(static_cast<unsigned char>(s[p - 1])) || s[p - 1] == '_' || s[p - 1] == '.'))
                continue;
            std::string_view args = trim(s.substr(after + 1));
            std::string method;
            if (!args.empty() && (args[0] == '\'' || args[0] == '"')) {
                std::size_t close = args.find(args[0], 1);
                if (close == std::string_view::npos) continue;
                method = method_name(args.substr(1, close - 1));
            } else if (starts_with_nocase(args, "cbs") && (args.size() == 3 || args[3] == ',' || args[3] == ' ' || args[3] == ')')) {
                method = "CBS";
            } else {
                continue;
            }
            method_ = method;
            last_call_opt_ = name == "optimize" || name == "opt";
            if (last_call_opt_) opt_method_ = method_;
            return;
        }
    }
}

void Psi4Reader::energy_evaluated() { mark_stale(freqs_, thermo_); }

// "DF-MP2 Total Energy (a.u.)         :   -76.19894716249672": the OCC
// module's density-fitted MP2 total (qc_module occ); its SCS and SOS
// variants begin otherwise.
void Psi4Reader::df_mp2(std::string_view s) {
    if (double_hybrid_) return;
    Decimal d;
    if (number_after(s, ":", d)) current().correlated_energy(d, 1, "MP2");
}

// "@Total DLPNO-CCSD(T) Energy: ..." and the like: a local correlation
// method's total, of the level its name says.
void Psi4Reader::total_line(std::string_view s) {
    std::size_t end = s.find(" Energy");
    if (end == std::string_view::npos || end <= 7) return;
    std::string_view name = s.substr(7, end - 7);
    std::string_view last;
    for (std::string_view rest = s.substr(end + 7), tok = next_token(rest); !tok.empty(); tok = next_token(rest))
        if (tok != ":" && tok != "=") last = tok;
    while (!last.empty() && (last.front() == ':' || last.front() == '=')) last.remove_prefix(1);
    Decimal d;
    if (!read_decimal(last, d)) return;
    int rank = name.find("(T)") != std::string_view::npos ? 8 : name.find("CCSD") != std::string_view::npos ? 7 : 1;
    current().correlated_energy(d, rank, name);
}

// "**** Optimization is complete! (in 5 steps) ****" or "**** Optimization
// has failed! ...": the last optimisation decides, also after a failed one
// that the input script caught.
void Psi4Reader::optimization_end(std::string_view s) {
    if (s.find("is complete!") != std::string_view::npos) unconverged_ = false;
    if (s.find("has failed!") != std::string_view::npos) unconverged_ = true;
}

// "@DF-RHF Final Energy:   -40.188...", "@IRC    Final energy:   -92.85..."
void Psi4Reader::at_line(std::string_view s) {
    Decimal d;
    if (s.starts_with("@DF-MP2 Total Energy")) return df_mp2(s);
    if (s.starts_with("@Total ")) return total_line(s);
    // "@Final double-hybrid DFT total energy =   -76.35379783427766": the
    // double hybrid's total, its SCF part plus its scaled MP2 part.
    if (s.starts_with("@Final double-hybrid") && number_after(s, "=", d)) {
        current().correlated_energy(d, DOUBLE_HYBRID_RANK, method_);
        double_hybrid_ = false;
        return;
    }
    static constexpr Needle FINAL(" Final Energy:");
    if (find_text(s, FINAL) != std::string_view::npos && number_after(s, "Final Energy:", d)) {
        energy_evaluated();
        current().scf_energy(d);
    } else if (s.starts_with("@IRC") && number_after(s, "Final energy:", d)) {
        irc_energy_ = d;
    }
}

void Psi4Reader::correlated(std::string_view s) {
    // A double hybrid's MP2 module prints an unscaled MP2 total on the
    // functional's orbitals: no energy of any method.
    if (double_hybrid_) return;
    for (const CorrelatedLine& c : CORRELATED) {
        if (!s.starts_with(c.prefix)) continue;
        Decimal d;
        bool found = c.prefix.starts_with("*") ? number_after(s, "=", d) : number_before_eh(s, d);
        if (found && s.find('=') != std::string_view::npos) current().correlated_energy(d, c.rank, c.name);
        else own_total(s);  // the FNOCC module's lines, without '='
        return;
    }
}

void Psi4Reader::frequencies(std::string_view s) {
    freqs_.add_row(s.substr(s.find(']') + 1));
}

void Psi4Reader::thermo(std::string_view s) {
    findif_ = false;
    for (const ThermoLine& t : THERMO_LINES) {
        if (!s.starts_with(t.prefix)) continue;
        Decimal d;
        if (t.slot == E0) thermo_ = Thermo{};
        if (number_before_eh(s, d)) thermo_.set(t.slot, d);
        if (t.slot == H_TOTAL && number_after(s, " at", d)) thermo_.set(TEMPERATURE, d);
        return;
    }
}

// "//    Loading displacement 1 of 6    //": the molecule's energy is the one
// before the first displacement, or else the first displacement's.
void Psi4Reader::displacement(std::string_view s) {
    std::string_view number = token_at(s, 3);
    displacement_ = number == "1" ? 1 : displacement_ + 1;
    if (number == "1") {
        findif_ = true;
        displaced_ = FinalEnergy{};
        take_first_displacement_ = !energy_.value();
    } else if (number == "2" && take_first_displacement_) {
        energy_ = displaced_;
        take_first_displacement_ = false;
    }
}

// "Rotational constants: A = ************  B =  45982.29884  C = ... [MHz]";
// the displaced geometries of a finite-difference run (after the first,
// which is the molecule's own) are not the molecule's.
void Psi4Reader::rotational(std::string_view s) {
    if (displaced()) return;
    if (s.ends_with("[MHz]")) read_rotational(s, "Rotational constants:", MHZ_TO_CM, facts_.rotational);
}

// "... (mol. weight = 27.0109 [u], P = 101325.00 [Pa])"
void Psi4Reader::translational_entropy(std::string_view s) {
    Decimal d;
    if (number_after(s, "P =", d) && s.ends_with("[Pa])")) facts_.pressure = d.value;
    if (number_after(s, "mol. weight =", d)) facts_.mass = d.value;
}

void Psi4Reader::exception(std::string_view s) {
    exception_ = trim(s.substr(s.find(':') + 1));
    if (s.find("Could not converge geometry optimization") != std::string_view::npos) unconverged_ = true;
}

// Rows of a geometry table, "C   0.000   0.000   -0.547   12.000", or of a
// Z-matrix, "N   1   1.132455", after a heading line ("Center  X  Y  Z
// Mass", or "... ZN") and dashes.
bool Psi4Reader::table_line(std::string_view s) {
    if (s.empty()) {
        if (table_.rows.total > 0) table_.close();
        return true;
    }
    std::string_view symbol = token_at(s, 0);
    if (symbol == "Center" || is_dash_line(symbol) || symbol.starts_with("Gh(")) return true;
    int z = element_from_label(symbol);
    if (z == 0) {
        table_.drop();
        return false;
    }
    // Cartesian rows carry the mass or the nuclear charge (ZN) after the
    // coordinates; a Z-matrix row has none.
    if (token_at(s, 1).find('.') == std::string_view::npos)
        table_.add(z);
    else
        table_.add_row(z, s, 1);
    return true;
}

void Psi4Reader::fill_energies(Reading& r) const {
    // An IRC ends with one more step that it rejects: its energy is not
    // the last point's.
    std::optional<Decimal> e = irc_energy_ ? irc_energy_ : energy_.value();
    if (double_hybrid_ && e) {
        r.missing[Thermo::of(Kind::Electronic)] =
            "the " + (method_.empty() ? std::string("double hybrid") : method_) +
            " total (\"@Final double-hybrid DFT total energy\") is not in the file; the SCF energy is only its SCF part";
        e.reset();
    }
    if (extrapolated() && !cbs_read_ && e) {
        r.missing[Thermo::of(Kind::Electronic)] = "the total of the basis-set extrapolation " + method_ +
                                                  " (the \"total CBS\" row) is not in the file; the energies of "
                                                  "single basis sets are only its parts";
        e.reset();
    } else if (!irc_energy_ && e && !energy_.correlated && is_correlated(to_upper(method_))) {
        r.missing[Thermo::of(Kind::Electronic)] = "the " + method_ + " total is not in the file, or not in a form read "
                                                  "here; the SCF energy is only its reference";
        e.reset();
    } else if (!irc_energy_ && e && energy_.correlated && is_correlated(to_upper(method_)) &&
               !names_method(energy_.level) && !equals_nocase(energy_.level, method_)) {
        r.missing[Thermo::of(Kind::Electronic)] = "the " + method_ + " total is not in the file, or not in a form read "
                                                  "here; the " + energy_.level + " total before it is only a part";
        e.reset();
    }
    // The thermochemistry that no energy evaluation follows is the final
    // geometry's, and its E0 the molecule's electronic energy: a last energy
    // that differs is another geometry's (a displacement the reader did not
    // recognise as one).
    const std::optional<Decimal>& e0 = thermo_[E0];
    if (e && e0 && !thermo_.stale && std::abs(e->value - e0->value) > E0_TOLERANCE) {
        r.notes.push_back("the last energy, " + e->text + ", is not the one the thermochemistry is built on (" +
                          e0->text + ", \"Total E0\"), which is taken: energies of displaced geometries follow "
                          "the molecule's");
        e = e0;
    }
    set_kind(r, Kind::Electronic, e);
    thermo_.fill(r);
    thermo_.explain(r);
}

void Psi4Reader::fill_ending(Reading& r) const {
    set_ending(r, ending_, unconverged_ ? "the geometry optimisation did not converge" : "",
               "Psi4 encountered an error" + (exception_.empty() ? "" : " (" + exception_ + ")"),
               "the file ends before Psi4's \"exiting successfully\" line");
}

void Psi4Reader::finish(Reading& r) {
    r.version = version_;
    r.method = method_.empty() ? energy_.level : method_;
    r.basis = basis_.empty() ? printed_basis_ : basis_;
    if (std::size_t slash = method_.find('/'); slash != std::string::npos)  // "MP2/CC-PV[DT]Z"
        r.method = method_.substr(0, slash), r.basis = method_.substr(slash + 1);
    if (!last_call_opt_ && !opt_method_.empty() && opt_method_ != r.method) r.opt_method = opt_method_;
    if (pcm_)
        r.solvent = (pcm_solver_.empty() ? "PCM" : pcm_solver_) + (pcm_solvent_.empty() ? "" : "(" + pcm_solvent_ + ")");
    table_.into(r);
    r.thermo = facts_;
    freqs_.into(r);
    fill_energies(r);
    fill_ending(r);
}

}  // namespace

std::unique_ptr<ProgramReader> psi4_reader() { return std::make_unique<Psi4Reader>(); }

// ------------------------------------------------------------ paths
//
// Psi4's IRC (opt_type irc): one direction per run, points from the TS
// outward, each in a block
//   @IRC  **** Point -2 on IRC path is optimized ****
//   @IRC    Final energy:            -92.7959110433422
//   @IRC    Arc path distance:         0.3915648504000
//   @IRC    Cartesian Geometry (in Angstrom)
//   @IRC       C     0.0407988854   0.6256768225   0.0000000000
// A backward run numbers its points negative. The coordinate is the arc
// distance (unsigned in the file; the sign comes from the direction), not
// the nominal step. "@IRC   1   1   -92.79236435 ..." lines are the
// optimiser's sub-steps of a point, not points.
namespace {
namespace path_layout {


class Psi4PathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with("*** Psi4 exiting successfully")) exited_ = true;
    }
    Path finish() override;

private:
    void point_line(std::string_view s);
    // A point block: its energy and coordinate seen, its geometry table ended.
    struct Pending {
        bool energy = false, coordinate = false, geometry_open = false;
    };
    std::vector<Point> points_;
    std::vector<Pending> complete_;  // of each point
    bool in_geometry_ = false, backward_ = false;
    bool exited_ = false, error_ = false, report_ = false, failed_ = false;
    std::string failure_;
    struct ReportRow {
        int step;
        Decimal energy;
    };
    std::vector<ReportRow> report_rows_;  // of the last report
    std::string error_text_;
};

void Psi4PathReader::line(std::string_view text, std::string_view) {
    if (text.starts_with("@IRC")) {
        // The report after the last point closes an IRC that reached its
        // end (a failing run may print one before its last point).
        if (text.find("****      IRC Report      ****") != std::string_view::npos) {
            report_ = true;
            report_rows_.clear();
        }
        return point_line(trim(text.substr(4)));
    }
    if (in_geometry_ && !points_.empty()) complete_.back().geometry_open = false;
    in_geometry_ = false;
    if (text.starts_with("*** Psi4 exiting successfully")) exited_ = true;
    // An input script that catches the failure lets Psi4 exit normally.
    if (text.starts_with("**** Optimization has failed!")) {
        failed_ = true;
        failure_ = trim(text.substr(4, text.size() - 8));
    }
    if (text.starts_with("*** Psi4 encountered an error") || text.starts_with(PSI_EXCEPTION)) {
        error_ = true;
        if (error_text_.empty()) error_text_ = trim(text.substr(text.find(':') + 1));
    }
}

void Psi4PathReader::point_line(std::string_view s) {
    Decimal d;
    if (s.starts_with("**** Point ")) {
        std::string_view number = token_at(s, 2);
        int n = 0;
        auto res = std::from_chars(number.data(), number.data() + number.size(), n);
        if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return;
        // Two IRCs in one run (an input that calls the optimiser twice)
        // would be read as one zigzag path.
        if (n == 0 && !points_.empty())
            throw PathFailure{"the IRC starts again at point 0 within one run (an input with two IRCs?): "
                              "give each direction as its own file"};
        if (n < 0) backward_ = true;
        points_.push_back(Point{n, 0.0, {}, Flag::None, false, {}});
        complete_.push_back({});
        report_ = false;
        in_geometry_ = false;
    } else if (points_.empty()) {
        return;
    } else if (report_ && token_at(s, 3).empty() && number_at(s, 1, d)) {
        // A row of the report: "22   -92.852076177440    0.003182987352".
        Decimal step, change;
        if (number_at(s, 0, step) && number_at(s, 2, change) && step.text.find('.') == std::string::npos &&
            step.value >= 0 && step.value < 1e6)
            report_rows_.push_back({static_cast<int>(step.value), d});
    } else if (s.starts_with("Final energy:")) {
        // NaN or asterisks: refused, not a path without the point.
        if (!number_after(s, "Final energy:", d))
            throw PathFailure{"point " + std::to_string(points_.back().number) + ": an energy that is not a number (\"" +
                              std::string(s) + "\")"};
        points_.back().energy = d;
        complete_.back().energy = true;
    } else if (s.starts_with("Arc path distance:") && number_after(s, "Arc path distance:", d)) {
        points_.back().coordinate = d.value;
        complete_.back().coordinate = true;
    } else if (s.starts_with("Cartesian Geometry (in Angstrom)")) {
        in_geometry_ = true;
        complete_.back().geometry_open = true;
        points_.back().geometry.clear();
    } else if (in_geometry_) {
        int z = element_number(token_at(s, 0));
        Decimal c[3];
        bool row = z > 0;
        for (int i = 0; row && i < 3; ++i) row = number_at(s, i + 1, c[i]);
        if (row) {
            points_.back().geometry.push_back({z, c[0].value, c[1].value, c[2].value});
        } else {
            in_geometry_ = false;
            complete_.back().geometry_open = false;
        }
    }
}

Path Psi4PathReader::finish() {
    Path p;
    p.kind = PathKind::Irc;
    p.coordinate = "amu^1/2 bohr";
    // A point whose block stops before its energy, its coordinate or the end
    // of its geometry table is not a point.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (complete_[i].energy && complete_[i].coordinate && !complete_[i].geometry_open) {
            if (kept != i) points_[kept] = std::move(points_[i]);
            ++kept;
        }
    points_.resize(kept);
    if (points_.empty()) throw PathFailure{"no path: no IRC points (no \"@IRC  **** Point\" blocks with an energy)"};
    for (Point& pt : points_)
        if (backward_) pt.coordinate = -pt.coordinate;
    if (backward_) std::reverse(points_.begin(), points_.end());
    p.points = std::move(points_);
    p.ts = backward_ ? static_cast<int>(p.points.size()) - 1 : 0;
    if (p.points[static_cast<std::size_t>(p.ts)].number != 0) throw PathFailure{"the IRC has no point 0 (the TS)"};
    p.forward = !backward_;
    p.reverse = backward_;
    // The report lists the steps unsigned with 12 decimals: a point that
    // disagrees with it was misread.
    std::multimap<int, const Point*> by_step;
    for (const Point& pt : p.points) by_step.insert({std::abs(pt.number), &pt});
    for (const ReportRow& row : report_rows_)
        for (auto [it, end] = by_step.equal_range(row.step); it != end; ++it)
            if (const Point& pt = *it->second; std::fabs(pt.energy.value - row.energy.value) > 1e-9)
                p.notes.push_back("point " + std::to_string(pt.number) + ": its energy " + pt.energy.text +
                                  " differs from the IRC Report's " + row.energy.text);
    p.finished = exited_ && !error_ && report_ && !failed_;
    if (failed_)
        p.unfinished = "the IRC stopped: \"" + failure_ + "\"";
    else if (error_)
        p.unfinished = "Psi4 stopped with an error" + (error_text_.empty() ? "" : " (" + error_text_ + ")");
    else if (!report_)
        p.unfinished = "the IRC has no \"IRC Report\": it stopped before its end";
    else if (!exited_)
        p.unfinished = "the file ends before Psi4's \"exiting successfully\" line";
    return p;
}

}  // namespace path_layout
using namespace path_layout;
}  // namespace

std::unique_ptr<PathReader> psi4_path_reader() { return std::make_unique<Psi4PathReader>(); }

}  // namespace readers
