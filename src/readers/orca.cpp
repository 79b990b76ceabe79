// The ORCA reader (2.6 to 6). The last FINAL SINGLE POINT ENERGY is the
// final electronic energy (correlation, a double hybrid's MP2 part,
// dispersion and solvation included); in QM/QM2 and QM/MM jobs it is the
// labelled "FINAL SINGLE POINT ENERGY (QM/QM2)" after the regions' own.
// The thermochemistry prints the electronic energy it used, the zero-point
// energy, the total enthalpy, the Gibbs energy and G-E(el); the
// zero-point-corrected total is their sum. The method and basis come from
// the echo of the input's "!" lines.
#include <array>
#include <cmath>
#include <optional>

#include "layout.h"

namespace readers {

namespace {

// How a run ends and its final energy: lines both readers of the file (values and paths)
// look for, by how they begin.
constexpr std::string_view NORMAL_END = "****ORCA TERMINATED NORMALLY****";
constexpr std::string_view ERROR_END = "ORCA finished by error termination";
constexpr std::string_view FINAL_ENERGY = "FINAL SINGLE POINT ENERGY";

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
        if (s.starts_with(NORMAL_END)) normal_end(s);
        else if (s.starts_with(ERROR_END)) error_end(s);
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
    {FINAL_ENERGY, &OrcaReader::single_point},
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
    {NORMAL_END, &OrcaReader::normal_end},
    {ERROR_END, &OrcaReader::error_end},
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
    std::string_view rest = trim(s.substr(std::string_view(FINAL_ENERGY).size()));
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

// ------------------------------------------------------------ paths
//
// ORCA's paths: IRC, NEB-CI and NEB-TS (4.2 to 6).
//
// IRC: after "Intrinsic Reaction Coordinate Calculation" each direction is
// a star box "FORWARD IRC" / "BACKWARD IRC" with rows
//     0     -1967.123694   -0.987880    0.009347  0.001949
// (iteration from 0, the first point after the displacement; E absolute
// with 6 decimals; dE in kcal/mol from the TS), closed by "THE IRC HAS
// CONVERGED" when the direction reached its minimum. The "IRC PATH SUMMARY"
// lists the backward iterations reversed, the TS row (marked "<= TS") and
// the forward iterations: the path's points, checked against the blocks.
// There is no path coordinate: the step from the TS is the abscissa. The
// TS's own FINAL SINGLE POINT ENERGY, the last before the IRC, gives it its
// digits. The points' geometries are only in the trajectory files the
// settings name ("Storing full IRC trajectory in .... base_IRC_Full_trj.xyz").
//
// NEB: "PATH SUMMARY" rows "58  5.881  -1967.12117  47.08  0.00030
// 0.00011 <= CI" (image, cumulative distance in Angstrom, E with 5
// decimals); the climbing image's energy with 8 decimals is "Energy ....
// -1967.12117352 Eh" under "INFORMATION ABOUT SADDLE POINT". NEB-TS then
// optimises a TS from the climbing image ("THE TS OPTIMIZATION HAS
// CONVERGED"; its energy the last FINAL SINGLE POINT ENERGY) and lists it
// as the row "TS" of "PATH SUMMARY FOR NEB-TS".
namespace {
namespace path_layout {


// A direction's iteration block.
struct Direction {
    bool seen = false, converged = false;
    std::vector<Decimal> rows;
    std::string next = "0";  // the number of the next row
};

class OrcaPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (text.starts_with(NORMAL_END)) normal_ = true;
        else if (text.starts_with(ERROR_END)) error_ = true;
    }
    Path finish() override;

private:
    void table_line(std::string_view s);
    void star_line(std::string_view s);
    Path irc() const;
    Path neb() const;
    bool irc_ = false, neb_ = false, normal_ = false, error_ = false;
    std::optional<Decimal> fspe_, ts_fspe_;  // the last FINAL SINGLE POINT ENERGY; the one before the IRC
    Direction forward_, backward_;
    Direction* direction_ = nullptr;  // the block being read
    std::string trajectory_;          // the full IRC trajectory the settings name
    // The table being read: 1 IRC summary, 2 NEB path summary, 3 NEB-TS summary.
    int table_ = 0;
    bool table_rows_ = false;         // a row of it seen
    std::vector<Decimal> summary_;    // IRC summary energies
    bool summary_closed_ = false;     // a line after its last row seen
    int summary_ts_ = -1;
    struct Image {
        int number;
        double distance;
        Decimal energy;
    };
    std::vector<Image> images_;
    int ci_ = -1;                        // the climbing image's row
    std::optional<int> saddle_image_;    // INFORMATION ABOUT SADDLE POINT
    std::optional<Decimal> saddle_energy_;
    bool neb_converged_ = false, neb_ts_ = false, ts_converged_ = false;
    std::optional<Decimal> neb_ts_row_;  // the "TS" row of the NEB-TS summary
    std::optional<Decimal> ts_opt_fspe_; // the last FSPE once the TS optimisation began
    std::string error_line_;
};

// An energy the program printed as NaN or asterisks: the path is refused
// rather than drawn without the point.
PathFailure not_a_number(std::string_view line) {
    return PathFailure{"an energy that is not a number (\"" + std::string(line) + "\"): the path is not read without it"};
}

// The tokens of a line, split on blanks (ORCA's columns are not fixed):
// up to eight, without allocating; `count` is 9 for a line of more.
struct Tokens {
    std::array<std::string_view, 8> at;
    std::size_t count = 0;
    explicit Tokens(std::string_view s) {
        for (std::string_view rest = s, t = next_token(rest); !t.empty(); t = next_token(rest)) {
            if (count == at.size()) {
                ++count;
                break;
            }
            at[count++] = t;
        }
    }
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return at[i]; }
    std::string_view back() const { return at[count - 1]; }
};

// True for a row number: up to seven digits.
bool whole(std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos && t.size() < 8;
}

void OrcaPathReader::table_line(std::string_view s) {
    const Tokens tok(s);
    const bool marked = tok.size() >= 2 && tok[tok.size() - 2] == "<=";
    const std::size_t columns = marked ? tok.size() - 2 : tok.size();
    // IRC summary: step E dE max(G) RMS(G); NEB: image dist E dE max RMS;
    // NEB-TS: image E dE max RMS, the TS's image "TS".
    const std::size_t expected = table_ == 2 ? 6 : 5;
    if (tok.size() == 0 || tok.size() > 8 || columns != expected || !(whole(tok[0]) || (table_ == 3 && tok[0] == "TS"))) {
        // Headings before the rows; the first other line after them ends the table.
        if (table_rows_) {
            if (table_ == 1) summary_closed_ = true;
            table_ = 0;
        }
        return;
    }
    table_rows_ = true;
    Decimal e;
    const std::size_t energy_column = table_ == 2 ? 2 : 1;
    if (!read_decimal(tok[energy_column], e)) throw not_a_number(s);
    if (table_ == 1) {
        if (marked && tok.back() == "TS") summary_ts_ = static_cast<int>(summary_.size());
        summary_.push_back(e);
    } else if (table_ == 2) {
        Decimal d, n;
        if (!read_decimal(tok[1], d) || !read_decimal(tok[0], n)) throw not_a_number(s);
        if (marked && tok.back() == "CI") ci_ = static_cast<int>(images_.size());
        images_.push_back({static_cast<int>(n.value), d.value, e});
    } else if (tok[0] == "TS") {
        neb_ts_row_ = e;
    }
}

void OrcaPathReader::line(std::string_view text, std::string_view) {
    if (table_ > 0) {
        table_line(text);
        if (table_ > 0) return;
    }
    if (text.empty()) return;
    // Most lines of a long run are the SCF's: their first character tells
    // at once that they are none of these.
    Decimal d;
    switch (text[0]) {
    case 'F':
        if (text.starts_with(FINAL_ENERGY)) {
            if (!number_after(text, FINAL_ENERGY, d)) throw not_a_number(text);
            fspe_ = d;
            if (neb_ts_) ts_opt_fspe_ = d;
        }
        return;
    case 'I':
        if (text.starts_with("Intrinsic Reaction Coordinate Calculation")) {
            irc_ = true;
            ts_fspe_ = fspe_;
        } else if (text.starts_with("IRC PATH SUMMARY")) {
            direction_ = nullptr;
            table_ = 1, table_rows_ = false;
            summary_.clear();
            summary_ts_ = -1;
            summary_closed_ = false;
        }
        return;
    case 'S':
        if (text.starts_with("Storing full IRC trajectory in")) trajectory_ = token_after(text, "....");
        return;
    case 'P':
        if (text.starts_with("PATH SUMMARY FOR NEB-TS")) {
            table_ = 3, table_rows_ = false;
        } else if (text.starts_with("PATH SUMMARY")) {
            neb_ = true;
            table_ = 2, table_rows_ = false;
            images_.clear();
            ci_ = -1;
        }
        return;
    case 'N':
        if (text.starts_with("Nudged Elastic Band Calculation")) neb_ = true;
        else if (text.starts_with("Next a TS optimization is performed on the CI")) neb_ts_ = true;
        return;
    case 'C':
        if (text.starts_with("Climbing image") && number_after(text, "....", d) && d.value >= 0 && d.value < 1e6)
            saddle_image_ = static_cast<int>(d.value);
        return;
    case 'E':
        if (text.starts_with("Energy") && saddle_image_ && !saddle_energy_ && number_after(text, "....", d))
            saddle_energy_ = d;
        return;
    case 'O':
        if (text.starts_with(ERROR_END)) {
            error_ = true;
            error_line_ = text;
        }
        return;
    case '*':
        return star_line(text);
    default:
        break;
    }
    // An iteration row: "0  -1967.123694  -0.987880  0.009347  0.001949",
    // numbered on from 0 (other lines of five columns are not rows).
    if (!direction_ || text[0] < '0' || text[0] > '9') return;
    // The row's number first: the SCF's lines between rows are split only
    // when they begin with it.
    const std::string& want = direction_->next;
    if (!text.starts_with(want) || text.size() == want.size() || (text[want.size()] != ' ' && text[want.size()] != '\t'))
        return;
    const Tokens tok(text);
    if (tok.size() == 5) {
        Decimal e;
        if (!read_decimal(tok[1], e)) throw not_a_number(text);
        direction_->rows.push_back(e);
        direction_->next = std::to_string(direction_->rows.size());
    }
}

// The lines in stars: a direction's box, the convergence boxes, the end.
void OrcaPathReader::star_line(std::string_view text) {
    if (text.starts_with(NORMAL_END)) {
        normal_ = true;
    } else if (text.ends_with("*") && (text.find("FORWARD IRC") != std::string_view::npos ||
                                       text.find("BACKWARD IRC") != std::string_view::npos)) {
        direction_ = text.find("FORWARD IRC") != std::string_view::npos ? &forward_ : &backward_;
        direction_->seen = true;
        direction_->rows.clear();
        direction_->next = "0";
        direction_->converged = false;
    } else if (text.find("THE IRC HAS CONVERGED") != std::string_view::npos) {
        if (direction_) direction_->converged = true;
        direction_ = nullptr;
    } else if (text.find("THE NEB OPTIMIZATION HAS CONVERGED") != std::string_view::npos) {
        neb_converged_ = true;
    } else if (text.find("THE TS OPTIMIZATION HAS CONVERGED") != std::string_view::npos) {
        ts_converged_ = true;
    }
}

// A full-digit energy replaces a rounded one only when it rounds to it.
bool agrees(const Decimal& full, const Decimal& rounded) {
    std::size_t point = rounded.text.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(rounded.text.size() - point - 1);
    return std::fabs(full.value - rounded.value) <= 0.5 * std::pow(10.0, -decimals) + 1e-12;
}

Path OrcaPathReader::irc() const {
    Path p;
    p.kind = PathKind::Irc;
    p.coordinate = "step";
    // A summary cut off before its last row lacks points: then the
    // iterations give the path.
    const bool summary = !summary_.empty() && summary_closed_;
    std::vector<Decimal> energies;
    int ts = -1;
    if (summary) {
        if (summary_ts_ < 0) throw PathFailure{"the IRC PATH SUMMARY has no row marked \"<= TS\": its points cannot be numbered"};
        energies = summary_;
        ts = summary_ts_;
        // The summary against the iteration blocks, row for row.
        const std::size_t nb = backward_.rows.size(), nf = forward_.rows.size();
        if (nb + 1 + nf != summary_.size() || static_cast<std::size_t>(ts) != nb) {
            p.notes.push_back("the IRC PATH SUMMARY lists " + std::to_string(summary_.size()) + " points, the iterations " +
                              std::to_string(nb) + " backward and " + std::to_string(nf) +
                              " forward and the TS: the summary's are used");
        } else {
            for (std::size_t i = 0; i < energies.size(); ++i) {
                if (static_cast<int>(i) == ts) continue;
                const Decimal& it = static_cast<int>(i) < ts ? backward_.rows[nb - 1 - i] : forward_.rows[i - nb - 1];
                if (it.text != energies[i].text)
                    p.notes.push_back("step " + std::to_string(static_cast<int>(i) - ts) + ": the summary's energy " +
                                      energies[i].text + " differs from its iteration's " + it.text);
            }
        }
    } else {
        // No summary (the run stopped): the iterations as they stand.
        if (!ts_fspe_) throw PathFailure{"the IRC has no energy of its TS (no FINAL SINGLE POINT ENERGY before it)"};
        for (auto it = backward_.rows.rbegin(); it != backward_.rows.rend(); ++it) energies.push_back(*it);
        ts = static_cast<int>(energies.size());
        energies.push_back(*ts_fspe_);
        energies.insert(energies.end(), forward_.rows.begin(), forward_.rows.end());
    }
    for (std::size_t i = 0; i < energies.size(); ++i) {
        Point pt;
        pt.number = static_cast<int>(i) - ts;
        pt.coordinate = pt.number;
        pt.energy = energies[i];
        p.points.push_back(pt);
    }
    // The TS's own energy with all its digits.
    Point& tp = p.points[static_cast<std::size_t>(ts)];
    if (ts_fspe_ && agrees(*ts_fspe_, tp.energy)) tp.energy = *ts_fspe_;
    p.ts = ts;
    p.reverse = ts > 0;
    p.forward = static_cast<std::size_t>(ts) + 1 < p.points.size();
    // A direction whose block did not converge stopped at its limit of
    // iterations (MaxIter) or by an error: its end is no minimum.
    p.limit_reverse = backward_.seen && !backward_.converged && p.reverse;
    p.limit_forward = forward_.seen && !forward_.converged && p.forward;
    std::string stopped;
    for (bool reverse : {true, false})
        if (reverse ? p.limit_reverse : p.limit_forward)
            stopped += std::string(stopped.empty() ? "" : "; ") + "the " + (reverse ? "backward" : "forward") +
                       " IRC did not converge (no \"THE IRC HAS CONVERGED\")";
    p.finished = normal_ && !error_ && summary && stopped.empty();
    if (error_) p.unfinished = "ORCA stopped with an error (\"" + error_line_ + "\")";
    else if (!stopped.empty()) p.unfinished = stopped + ": its end is labelled \"end of run\"";
    else if (!summary) p.unfinished = "the file ends before the IRC PATH SUMMARY";
    else if (!normal_) p.unfinished = "the file ends before \"ORCA TERMINATED NORMALLY\"";
    p.notes.push_back("ORCA prints no geometries of the IRC's points in its output" +
                      (trajectory_.empty() ? std::string() : " (they are in " + trajectory_ + " beside it)") +
                      ": the coordinate is the step from the TS, and tracing and --ends need the structures");
    return p;
}

Path OrcaPathReader::neb() const {
    if (images_.empty()) throw PathFailure{"no path: the NEB has no PATH SUMMARY (it stopped before converging)"};
    if (ci_ < 0) throw PathFailure{"the NEB's PATH SUMMARY has no climbing image (\"<= CI\")"};
    Path p;
    p.kind = PathKind::Neb;
    p.coordinate = "Angstrom";
    for (const Image& im : images_) {
        Point pt;
        pt.number = im.number;
        pt.coordinate = im.distance;
        pt.energy = im.energy;
        p.points.push_back(pt);
    }
    p.ts = ci_;
    p.forward = p.reverse = true;
    Point& ci = p.points[static_cast<std::size_t>(ci_)];
    if (saddle_image_ && *saddle_image_ == ci.number && saddle_energy_ && agrees(*saddle_energy_, ci.energy))
        ci.energy = *saddle_energy_;
    if (neb_ts_) {
        if (!neb_ts_row_) {
            p.notes.push_back("the NEB-TS's TS optimisation has no row \"TS\" in its summary: no optimised TS is drawn");
        } else {
            Point ts;
            ts.coordinate = ci.coordinate;
            ts.energy = ts_opt_fspe_ && agrees(*ts_opt_fspe_, *neb_ts_row_) ? *ts_opt_fspe_ : *neb_ts_row_;
            p.optimised_ts = ts;
        }
    }
    p.finished = normal_ && !error_ && neb_converged_ && (!neb_ts_ || ts_converged_);
    if (error_) p.unfinished = "ORCA stopped with an error (\"" + error_line_ + "\")";
    else if (!neb_converged_) p.unfinished = "the NEB did not converge (no \"THE NEB OPTIMIZATION HAS CONVERGED\")";
    else if (neb_ts_ && !ts_converged_) p.unfinished = "the NEB-TS's TS optimisation did not converge";
    else if (!normal_) p.unfinished = "the file ends before \"ORCA TERMINATED NORMALLY\"";
    p.notes.push_back("ORCA prints no geometries of the NEB's images in its output: tracing and --ends need the structures");
    return p;
}

Path OrcaPathReader::finish() {
    if (neb_) return neb();
    if (irc_ || !summary_.empty()) return irc();
    throw PathFailure{"no path: this ORCA output holds neither an IRC (\"IRC PATH SUMMARY\") nor a NEB (\"PATH SUMMARY\"); "
                      "ORCA scans are not read as paths"};
}

}  // namespace path_layout
using namespace path_layout;
}  // namespace

std::unique_ptr<PathReader> orca_path_reader() { return std::make_unique<OrcaPathReader>(); }

}  // namespace readers
