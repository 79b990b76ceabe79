// The Psi4 reader. The final electronic energy is the last SCF energy or,
// after it, the highest correlated total; but in a finite-difference
// frequency run the displaced geometries' energies come last (the molecule's
// is the one before them), and an IRC's final energy is its last optimised
// point's, not the rejected step after it. The thermochemistry prints every
// total and correction; a block that energy evaluations follow (the start
// geometry of a saddle-point search or IRC) is not the final one.
#include <cctype>

#include "programs.h"

namespace collect {

namespace {

// Slots of the thermochemistry block, in the order Thermo::fill takes; E0
// begins a block.
enum : std::size_t { ZPE_TOTAL, H_TOTAL, G_TOTAL, ZPE_CORR, H_CORR, G_CORR, TEMPERATURE, E0 };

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
    void geometry(std::string_view) { table_.start(0); }
    void geometry_bohr(std::string_view) { table_.start(0, ANGSTROM_PER_BOHR); }
    void harmonic(std::string_view) { freqs_.restart(), findif_ = false; }
    void frequencies(std::string_view s);
    void thermo(std::string_view s);
    void displacement(std::string_view s);
    void basis(std::string_view s) { printed_basis_ = trim(s.substr(s.find(':') + 1)); }
    void exception(std::string_view s);

private:
    bool version_line(std::string_view s);
    bool exit_line(std::string_view s);
    void input_line(std::string_view s);
    void input_words(std::string_view s);
    void driver_call(std::string_view s);
    bool table_line(std::string_view s);
    FinalEnergy& current() { return findif_ ? displaced_ : energy_; }
    void energy_evaluated();
    void fill_energies(Reading& r) const;
    void fill_ending(Reading& r) const;

    std::string version_, basis_, printed_basis_, method_, opt_method_, exception_;
    int input_ = 0;  // 1: before the echo's first dashed line, 2: in it
    bool set_block_ = false, last_call_opt_ = false;
    FinalEnergy energy_, displaced_;
    bool findif_ = false, take_first_displacement_ = false;
    std::optional<Decimal> irc_energy_;
    Thermo thermo_;
    Frequencies freqs_;
    GeometryTable table_;
    Ending ending_ = Ending::Truncated;
    bool unconverged_ = false;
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
    {"PsiException:", &Psi4Reader::exception},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void Psi4Reader::line(std::string_view text, std::string_view) {
    if (input_ > 0) {
        input_line(text);
    } else if (table_.open && table_line(text)) {
        return;
    } else if (!dispatch(*this, PATTERNS, text) && !exit_line(text)) {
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
}

// "optimize('b3lyp')", "e, wfn = energy('scf', return_wfn=True)".
void Psi4Reader::driver_call(std::string_view s) {
    for (std::string_view name : DRIVER_CALLS) {
        std::size_t p = s.find(std::string(name) + "(");
        if (p == std::string_view::npos || (p > 0 && (std::isalnum(static_cast<unsigned char>(s[p - 1])) || s[p - 1] == '_')))
            continue;
        std::string_view args = s.substr(p + name.size() + 1);
        std::size_t open = args.find_first_of("'\"");
        if (open == std::string_view::npos) return;
        std::size_t close = args.find(args[open], open + 1);
        if (close == std::string_view::npos) return;
        method_ = method_name(args.substr(open + 1, close - open - 1));
        last_call_opt_ = name == "optimize" || name == "opt";
        if (last_call_opt_) opt_method_ = method_;
        return;
    }
}

void Psi4Reader::energy_evaluated() {
    thermo_.evaluated();
    freqs_.stale = true;
}

// "@DF-RHF Final Energy:   -40.188...", "@IRC    Final energy:   -92.85..."
void Psi4Reader::at_line(std::string_view s) {
    Decimal d;
    if (s.find(" Final Energy:") != std::string_view::npos && number_after(s, "Final Energy:", d)) {
        energy_evaluated();
        current().scf_energy(d);
    } else if (s.starts_with("@IRC") && number_after(s, "Final energy:", d)) {
        irc_energy_ = d;
    }
}

void Psi4Reader::correlated(std::string_view s) {
    for (const CorrelatedLine& c : CORRELATED) {
        if (!s.starts_with(c.prefix)) continue;
        Decimal d;
        bool found = c.prefix.starts_with("*") ? number_after(s, "=", d) : number_before_eh(s, d);
        if (found && s.find('=') != std::string_view::npos) current().correlated_energy(d, c.rank, c.name);
        return;
    }
}

void Psi4Reader::frequencies(std::string_view s) {
    std::string_view rest = s.substr(s.find(']') + 1);
    for (std::string_view tok = next_token(rest); !tok.empty(); tok = next_token(rest)) {
        double cm = 0.0;
        if (Frequencies::read(tok, cm)) freqs_.add(cm);
    }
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
    if (number == "1") {
        findif_ = true;
        displaced_ = FinalEnergy{};
        take_first_displacement_ = !energy_.value();
    } else if (number == "2" && take_first_displacement_) {
        energy_ = displaced_;
        take_first_displacement_ = false;
    }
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
    std::size_t letters = 0;
    while (letters < symbol.size() && std::isalpha(static_cast<unsigned char>(symbol[letters]))) ++letters;
    int z = element_number(symbol.substr(0, letters));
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
    set_kind(r, Kind::Electronic, irc_energy_ ? irc_energy_ : energy_.value());
    thermo_.fill(r);
    thermo_.explain(r);
}

void Psi4Reader::fill_ending(Reading& r) const {
    r.ending = ending_;
    if (unconverged_) {
        r.ending = Ending::Unconverged;
        r.ending_detail = "the geometry optimisation did not converge";
    } else if (ending_ == Ending::ErrorTermination) {
        r.ending_detail = "Psi4 encountered an error" + (exception_.empty() ? "" : " (" + exception_ + ")");
    } else if (ending_ == Ending::Truncated) {
        r.ending_detail = "the file ends before Psi4's \"exiting successfully\" line";
    }
}

void Psi4Reader::finish(Reading& r) {
    r.version = version_;
    r.method = method_.empty() ? energy_.level : method_;
    r.basis = basis_.empty() ? printed_basis_ : basis_;
    if (!last_call_opt_ && !opt_method_.empty() && opt_method_ != r.method) r.opt_method = opt_method_;
    table_.into(r);
    freqs_.into(r);
    fill_energies(r);
    fill_ending(r);
}

}  // namespace

std::unique_ptr<ProgramReader> psi4_reader() { return std::make_unique<Psi4Reader>(); }

}  // namespace collect
