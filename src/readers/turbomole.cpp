// The Turbomole reader. A Turbomole calculation is a directory of files
// that its programs share: each program (dscf, ridft, ricc2, aoforce,
// freeh...) writes its printed output to a file of the user's choosing,
// jobex gathers an optimisation's last cycle in job.last, and data groups
// ($coord in bohr, $energy with one row per energy calculation) stand in
// files of their own. Every file is recognised by its first line, never by
// its name: a program's header ("ridft (host) : TURBOMOLE V7.2 ..."; aoforce
// calls itself "force" there) or a data group's opening line.
//
// One file is read into a Part (the values it gives, as it prints them);
// the Reading of a file, or of a directory, joins the Parts: the electronic
// energy from an SCF or ricc2 output (11 decimals), else the last $energy
// row, else aoforce's own copy of it (7 decimals); the frequencies and the
// zero-point energy from aoforce; enthalpy and Gibbs energy only from freeh
// (corrections in kJ/mol at its pressure, 0.1 MPa by default); the
// geometry from $coord, else from the last program header's table (bohr).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "layout.h"

namespace readers {

namespace {

// kJ/mol per hartree (CODATA 2018), for freeh's values.
constexpr double KJ_PER_HARTREE = 2625.4996394798254;
// aoforce prints the SCF energy it adds the zero-point energy to with 7
// decimals: it belongs to the energy taken when it agrees to this (hartree).
constexpr double AOFORCE_AGREES = 0.6e-7;

// The charge row of the electrostatic moments stands this many lines below
// their heading at most.
constexpr int MOMENT_LINES = 6;

// freeh's kJ/mol (2 decimals: 0.005 kJ/mol, 1.9e-6 hartree) in hartree,
// written with 6 decimals.
Decimal from_kj(const Decimal& kj) {
    double h = std::round(kj.value / KJ_PER_HARTREE * 1e6) / 1e6;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", h);
    return Decimal{h, buf};
}

// Where an electronic energy comes from, best last.
enum class Source { None, Aoforce, EnergyGroup, Output };

// What one file gives, as it prints it.
struct Part {
    std::string file;                 // its name, for messages
    std::string programs;             // the programs whose output it holds ("ridft", "force"...)
    std::string version;
    std::string method;
    Source source = Source::None;
    std::optional<Decimal> energy;    // electronic, from `source`
    std::string energy_missing;       // why a program output gives none
    bool no_energy_group = false;     // aoforce: "there is no data group $energy"
    std::optional<Decimal> aoforce_scf, zpe, zpe_total;  // aoforce's box, hartree
    // freeh: corrections in kJ/mol, entropy kJ/(mol K), temperature K, pressure MPa
    std::optional<Decimal> freeh_zpe, chem_pot, enthalpy, temperature, pressure;
    int freeh_rows = 0;               // (T, p) rows of its first table
    bool freeh = false;
    std::optional<int> symmetry;
    std::optional<int> charge;
    Frequencies freqs;
    std::vector<double> rotational;   // cm-1
    GeometryTable table;
    bool coord_group = false;         // the geometry is a $coord data group
    bool program_output = false;      // a program's printed output (has an end line)
    bool finished = true;             // every program output in it says "all done"
    std::string unfinished;           // the program that does not
    bool optimisation = false;        // statpt ran
    bool converged = false;           // jobex's "CONVERGENCY CRITERIA FULFILLED"
};

// What the reader is inside of: a block whose rows follow its title line.
enum class Block { None, Coordinates, CoordGroup, EnergyGroup, FreehTable, FreehEnthalpy, Moments };

// "ridft (host) : TURBOMOLE V7.2 ( 21285 ) ..." names the program "ridft".
std::string_view header_program(std::string_view s) { return token_at(s, 0); }

// "V7.2", "rev. V7.4.1", "V7-8-1" give "7.2", "7.4.1", "7.8.1".
std::string header_version(std::string_view s) {
    std::string_view tok = token_after(s, "TURBOMOLE");
    if (tok == "rev.") tok = token_after(s, "rev.");
    if (tok.starts_with('V')) tok.remove_prefix(1);
    std::string v(tok);
    std::replace(v.begin(), v.end(), '-', '.');
    return v;
}

Reading join_parts(const std::vector<Part>& parts);

// The element of a row "x y z symbol ..." of a coordinate table, in bohr;
// 0 for a line that is no such row.
int atom_row(std::string_view s) {
    double v = 0.0;
    std::string_view rest = s;
    for (int i = 0; i < 3; ++i)
        if (!read_value(next_token(rest), v)) return 0;
    return element_number(next_token(rest));
}

class TurbomoleReader final : public ProgramReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void new_run() override { started_ = false; }
    void closing(std::string_view s) override {
        if (s.find(": all done") != std::string_view::npos) all_done(s);
    }
    void finish(Reading& reading) override { reading = join_parts({take()}); }
    // What the file gave, once its last line was read.
    Part take();

    // "|  total energy      =   -951.08210393381  |"
    void total_energy(std::string_view s) {
        Decimal d;
        if (!number_after(s, "=", d)) return;
        part_.energy = d;
        part_.source = Source::Output;
        part_.energy_missing.clear();
        if (part_.method == "MP2") part_.method.clear();
        mark_stale(part_.freqs, stale_thermo_);
    }
    // "*   Final MP2 energy                        :   -384.6609853819      *"
    void final_mp2(std::string_view s) {
        Decimal d;
        if (!number_after(s, ":", d)) return;
        part_.energy = d;
        part_.source = Source::Output;
        part_.energy_missing.clear();
        part_.method = "MP2";
        mark_stale(part_.freqs, stale_thermo_);
    }
    void zero_point(std::string_view s) { read_into(s, ":", part_.zpe); }
    void scf_energy(std::string_view s) { read_into(s, ":", part_.aoforce_scf); }
    void scf_plus_zpe(std::string_view s) { read_into(s, ":", part_.zpe_total); }
    void no_energy_group(std::string_view) { part_.no_energy_group = true; }
    void frequency_heading(std::string_view) { part_.freqs.restart(); }
    void frequency_row(std::string_view s);
    void rotational_row(std::string_view s);
    void coordinates(std::string_view) { part_.table.start(0, ANGSTROM_PER_BOHR), block_ = Block::Coordinates; }
    // "nuc           elec       ->  total": the charge row a few lines below.
    void moments(std::string_view s) {
        if (s.find("->") != std::string_view::npos) block_ = Block::Moments, moment_lines_ = 0;
    }
    void sigma(std::string_view s) { integer_after(s, "SIGMA=", part_.symmetry); }
    void freeh_zpe(std::string_view s) { read_into(s, "zpe=", part_.freeh_zpe); }
    void freeh_heading(std::string_view s);
    void all_done(std::string_view s) {
        if (token_at(s, 1) == program_) finished_ = true;
    }
    void converged(std::string_view) { part_.converged = true; }
    void functional(std::string_view s) {
        if (token_at(s, 1) == "functional" && token_at(s, 2).empty()) part_.method = token_at(s, 0);
    }

private:
    static void read_into(std::string_view s, std::string_view key, std::optional<Decimal>& out) {
        Decimal d;
        if (number_after(s, key, d)) out = d;
    }
    void header(std::string_view s);
    void block_line(std::string_view s);
    void end_program();

    Part part_;
    Thermo stale_thermo_;        // the frequencies' staleness is all that counts here
    Block block_ = Block::None;
    bool started_ = false;       // the current program's header was seen
    bool finished_ = true;       // the current program said "all done"
    std::string program_;        // the current program's name in its header
    bool energy_mp2_ = false;    // the $energy group has an MP2 column
    std::optional<Decimal> group_row_;  // the last $energy row's energy
    int moment_lines_ = 0;       // lines read since the moments' heading
};

constexpr Pattern<TurbomoleReader> PATTERN_LIST[] = {
    {"|  total energy ", &TurbomoleReader::total_energy},
    {"*   Final MP2 energy ", &TurbomoleReader::final_mp2},
    {"*  zero point VIBRATIONAL energy ", &TurbomoleReader::zero_point},
    {"*    SCF-energy ", &TurbomoleReader::scf_energy},
    {"*    SCF + E(vib0) ", &TurbomoleReader::scf_plus_zpe},
    {"<geterg> : there is no data group $energy", &TurbomoleReader::no_energy_group},
    {"NORMAL MODES and VIBRATIONAL FREQUENCIES", &TurbomoleReader::frequency_heading},
    {"frequency ", &TurbomoleReader::frequency_row},
    {"b   :", &TurbomoleReader::rotational_row},
    {"atomic coordinates ", &TurbomoleReader::coordinates},
    {"nuc ", &TurbomoleReader::moments},
    {"exchange group is SIGMA=", &TurbomoleReader::sigma},
    {"zpe=", &TurbomoleReader::freeh_zpe},
    {"T ", &TurbomoleReader::freeh_heading},
    {"****  ", &TurbomoleReader::all_done},
    {"CONVERGENCY CRITERIA FULFILLED", &TurbomoleReader::converged},
};
constexpr auto PATTERNS = pattern_table(PATTERN_LIST);

void TurbomoleReader::line(std::string_view text, std::string_view) {
    if (!started_) return header(text);
    if (block_ != Block::None) return block_line(text);
    if (!text.empty() && text.back() == 'l' && text.ends_with(" functional")) return functional(text);
    dispatch(*this, PATTERNS, text);
}

// The first line of a program's output or of a data group.
void TurbomoleReader::header(std::string_view s) {
    started_ = true;
    end_program();
    block_ = Block::None;
    if (s.starts_with("$coord")) {
        part_.table.start(0, ANGSTROM_PER_BOHR);
        part_.coord_group = true;
        block_ = Block::CoordGroup;
        return;
    }
    if (s.starts_with("$energy")) {
        energy_mp2_ = token_at(s, 4) == "MP2";
        block_ = Block::EnergyGroup;
        return;
    }
    program_ = std::string(header_program(s));
    part_.program_output = true;
    finished_ = false;
    if (part_.version.empty()) part_.version = header_version(s);
    part_.programs += (part_.programs.empty() ? "" : ", ") + program_;
    if (program_ == "statpt") part_.optimisation = true;
    if (program_ == "freeh") part_.freeh = true;
    if (program_ == "ricc2") {
        // Its "Final MP2 energy" is the one taken; a ricc2 run without it
        // (another method) gives none, not its SCF reference.
        part_.energy.reset();
        part_.source = Source::None;
        part_.energy_missing = "a ricc2 output without a \"Final MP2 energy\" line (only MP2 is read)";
    }
}

// A program's output ends at the next header or at the end of the file.
void TurbomoleReader::end_program() {
    if (program_.empty()) return;
    if (!finished_ && part_.finished) {
        part_.finished = false;
        part_.unfinished = program_;
    }
    program_.clear();
}

// "frequency        i113.75     0.00     0.00": imaginary modes carry an i
// in front; zeros (translations, rotations) are left out.
void TurbomoleReader::frequency_row(std::string_view s) {
    std::string_view rest = s.substr(std::strlen("frequency"));
    for (std::string_view tok = next_token(rest); !tok.empty(); tok = next_token(rest)) {
        bool imaginary = tok.front() == 'i';
        if (imaginary) tok.remove_prefix(1);
        double cm = 0.0;
        if (!read_value(tok, cm) || cm < 0.0) continue;
        part_.freqs.add(imaginary ? -cm : cm);
    }
}

// "b   :   0.3361234567  0.2733333333  0.1622222222     (cm**(-1))"; the
// MHz row may hold stars and is not read.
void TurbomoleReader::rotational_row(std::string_view s) {
    if (!s.ends_with("(cm**(-1))")) return;
    std::vector<double> constants;
    if (read_rotational(s, ":", 1.0, constants)) part_.rotational = constants;
}

// freeh's two tables: "T  p  ln(qtrans) ... chem.pot.  energy  entropy"
// and "T  P  Cv  Cp  enthalpy".
void TurbomoleReader::freeh_heading(std::string_view s) {
    if (!part_.freeh) return;
    if (s.ends_with("entropy") && s.find("chem.pot.") != std::string_view::npos) {
        block_ = Block::FreehTable;
        part_.freeh_rows = 0;
    } else if (s.ends_with("enthalpy")) {
        block_ = Block::FreehEnthalpy;
    }
}

void TurbomoleReader::block_line(std::string_view s) {
    switch (block_) {
    case Block::Coordinates: {
        // "0.05814498   -3.50738391    0.00000000    o      8.000     0"
        int z = atom_row(s);
        if (z == 0 || !part_.table.add_row(z, s, 0)) {
            part_.table.close();
            block_ = Block::None;
            return line(s, s);
        }
        return;
    }
    case Block::CoordGroup: {
        // "0.00000000000000      0.00000000000000     -4.21900803486429  cl"
        if (s.starts_with('$')) {
            part_.table.close();
            block_ = Block::None;
            return;
        }
        int z = atom_row(s);
        if (z == 0 || !part_.table.add_row(z, s, 0)) part_.table.drop(), block_ = Block::None;
        return;
    }
    case Block::EnergyGroup: {
        // "1 -383.3770671214  382.693453  -766.070520  -1.280937035935"; the
        // MP2 column is the correlation energy, written as "-.776...".
        if (s.starts_with('$')) {
            block_ = Block::None;
            if (group_row_) part_.energy = group_row_, part_.source = Source::EnergyGroup;
            return;
        }
        Decimal scf;
        group_row_.reset();
        if (!number_at(s, 1, scf)) return;
        if (!energy_mp2_) {
            group_row_ = scf;
            return;
        }
        std::string mp2(token_at(s, 4));
        if (mp2.starts_with("-.")) mp2.insert(1, "0");
        else if (mp2.starts_with('.')) mp2.insert(0, "0");
        Decimal corr;
        if (read_decimal(mp2, corr)) group_row_ = decimal_add(scf, corr);
        part_.method = "MP2";
        return;
    }
    case Block::FreehTable: {
        // "298.15   0.1000000   19.88   13.98   9.31   -61.97   71.30   0.45532"
        Decimal t, p, g;
        if (s.starts_with('(') || s.empty()) return;
        if (!number_at(s, 0, t) || !number_at(s, 1, p) || !number_at(s, 5, g)) {
            block_ = Block::None;
            return line(s, s);
        }
        ++part_.freeh_rows;
        part_.temperature = t, part_.pressure = p, part_.chem_pot = g;
        return;
    }
    case Block::FreehEnthalpy: {
        // "298.15   0.1000000   0.0253   0.0336   73.78": the last column
        Decimal t, h;
        if (s.starts_with('(') || s.empty()) return;
        if (!number_at(s, 0, t) || !number_at(s, 4, h)) {
            block_ = Block::None;
            return line(s, s);
        }
        part_.enthalpy = h;
        return;
    }
    case Block::Moments: {
        // "83.000000     -82.000000       1.000000": nuclear, electronic,
        // total, after rules and the word "charge".
        Decimal nuc, elec, q;
        bool row = number_at(s, 0, nuc) && number_at(s, 1, elec) && number_at(s, 2, q);
        if (row && q.value == std::round(q.value) && std::fabs(q.value) < 1000) part_.charge = static_cast<int>(q.value);
        if (row || ++moment_lines_ > MOMENT_LINES) block_ = Block::None;
        return;
    }
    case Block::None: return;
    }
}

Part TurbomoleReader::take() {
    if (block_ == Block::Coordinates || block_ == Block::CoordGroup) part_.table.close();
    if (block_ == Block::EnergyGroup && group_row_) part_.energy = group_row_, part_.source = Source::EnergyGroup;
    block_ = Block::None;
    end_program();
    return std::move(part_);
}

// "ridft.out: " in a directory, nothing for a file given alone.
std::string where(const Part& p) { return p.file.empty() ? std::string() : p.file + ": "; }

// The electronic energy of the best source, or why there is none.
const Part* electronic(const std::vector<Part>& parts, Reading& r) {
    auto source = [](const Part& p) {
        if (p.source != Source::None) return p.source;
        return p.aoforce_scf && !p.no_energy_group ? Source::Aoforce : Source::None;
    };
    const Part* best = nullptr;
    for (const Part& p : parts)
        if (source(p) != Source::None && (best == nullptr || source(p) > source(*best))) best = &p;
    std::string& why = r.missing[Thermo::of(Kind::Electronic)];
    if (best == nullptr) {
        for (const Part& p : parts) {
            if (!p.energy_missing.empty()) why = where(p) + p.energy_missing;
            else if (p.no_energy_group)
                why = where(p) + "aoforce prints \"there is no data group $energy\": it holds no electronic energy";
        }
        if (why.empty() && std::all_of(parts.begin(), parts.end(), [](const Part& p) { return p.freeh; }))
            why = "freeh prints no electronic energy, only corrections";
        return nullptr;
    }
    auto energy = [&](const Part& p) -> const Decimal& { return source(p) == Source::Aoforce ? *p.aoforce_scf : *p.energy; };
    const Decimal& e = energy(*best);
    for (const Part& p : parts) {
        if (&p == best || source(p) != source(*best)) continue;
        const Decimal& other = energy(p);
        if (std::fabs(other.value - e.value) > 1e-10) {
            why = "two electronic energies, " + best->file + " " + e.text + " and " + p.file + " " + other.text +
                  ": give the file to take";
            return nullptr;
        }
    }
    set_kind(r, Kind::Electronic, e);
    return best;
}

// The first part that has `what`, or nullptr.
template <class F>
const Part* first_with(const std::vector<Part>& parts, F what) {
    for (const Part& p : parts)
        if (what(p)) return &p;
    return nullptr;
}

// Every thermal kind absent for one reason.
void thermal_missing(Reading& r, const std::string& why) {
    for (std::size_t k = 1; k < KIND_COUNT; ++k) {
        r.energy[k].reset();
        r.missing[k] = why;
    }
}

// aoforce's zero-point energy and frequencies; H and G from freeh.
void thermal(const std::vector<Part>& parts, const Part* source, Reading& r) {
    const Decimal* e = r.value(Kind::Electronic);
    const Part* force = first_with(parts, [](const Part& p) { return p.zpe.has_value(); });
    const Part* freeh = first_with(parts, [](const Part& p) { return p.freeh; });
    if (force != nullptr) {
        force->freqs.into(r);
        r.thermo.rotational = force->rotational;
        set_kind(r, Kind::ZpeCorrection, *force->zpe);
        if (e != nullptr) set_kind(r, Kind::Zpe, decimal_add(*e, *force->zpe));
    }
    const std::string no_freeh =
        "Turbomole's aoforce prints no enthalpy or Gibbs energy: give freeh's output too (in the directory) or use --recompute";
    for (Kind k : {Kind::Enthalpy, Kind::Gibbs, Kind::EnthalpyCorrection, Kind::GibbsCorrection})
        r.missing[Thermo::of(k)] = no_freeh;
    if (freeh != nullptr) {
        r.thermo.symmetry = freeh->symmetry;
        if (freeh->freeh_rows > 1) {
            for (Kind k : {Kind::Enthalpy, Kind::Gibbs, Kind::EnthalpyCorrection, Kind::GibbsCorrection})
                r.missing[Thermo::of(k)] = where(*freeh) + "freeh prints " + std::to_string(freeh->freeh_rows) +
                                          " temperatures or pressures; run it for one";
        } else if (freeh->chem_pot && freeh->enthalpy && freeh->temperature && freeh->pressure) {
            Decimal h = from_kj(*freeh->enthalpy);
            Decimal g = from_kj(*freeh->chem_pot);
            set_kind(r, Kind::EnthalpyCorrection, h);
            set_kind(r, Kind::GibbsCorrection, g);
            if (e != nullptr) {
                set_kind(r, Kind::Enthalpy, decimal_add(*e, h));
                set_kind(r, Kind::Gibbs, decimal_add(*e, g));
            }
            r.temperature = freeh->temperature;
            r.thermo.pressure = freeh->pressure->value * 1e6;
        }
        if (force == nullptr && freeh->freeh_zpe) {
            Decimal z = from_kj(*freeh->freeh_zpe);
            set_kind(r, Kind::ZpeCorrection, z);
            if (e != nullptr) set_kind(r, Kind::Zpe, decimal_add(*e, z));
        }
        // freeh's 2 decimals of kJ/mol carry 0.005.
        if (force != nullptr && freeh->freeh_zpe &&
            std::fabs(freeh->freeh_zpe->value - force->zpe->value * KJ_PER_HARTREE) > 0.006)
            r.notes.push_back("freeh's zero-point energy, " + freeh->freeh_zpe->text + " kJ/mol, is not aoforce's (" +
                              decimal_from_double(std::round(force->zpe->value * KJ_PER_HARTREE * 100) / 100).text +
                              "): other frequencies or a scale factor");
    }
    if (e == nullptr) {
        for (Kind k : {Kind::Zpe, Kind::Enthalpy, Kind::Gibbs}) {
            r.energy[Thermo::of(k)].reset();
            r.missing[Thermo::of(k)] = r.missing[Thermo::of(Kind::Electronic)];
        }
    }
    // The frequencies belong to the energy taken only when aoforce's copy of
    // it (7 decimals) agrees.
    if (force != nullptr && source != nullptr && source != force && force->aoforce_scf &&
        std::fabs(force->aoforce_scf->value - e->value) > AOFORCE_AGREES) {
        thermal_missing(r, where(*force) + "aoforce's SCF energy, " + force->aoforce_scf->text +
                               ", is not the electronic energy taken (" + e->text + (source->file.empty() ? "" : " from ") +
                               source->file + "): its frequencies are of another calculation");
        r.has_frequencies = false;
        r.thermo.frequencies.clear();
    }
}

// The number of electrons from the nuclear charges and the molecular
// charge; the multiplicity taken as the lowest for it, as no Turbomole
// output read here prints one (a recomputation says so).
void multiplicity(const std::optional<int>& charge, Reading& r) {
    if (!charge || r.atoms.total == 0) return;
    long long electrons = -*charge;
    for (std::size_t z = 1; z < r.atoms.count.size(); ++z) electrons += static_cast<long long>(z) * r.atoms.count[z];
    if (electrons < 0) return;
    if (electrons > 1000000) return;
    r.thermo.electrons = static_cast<int>(electrons);
    r.thermo.multiplicity = electrons % 2 == 0 ? 1 : 2;
}

Reading join_parts(const std::vector<Part>& parts) {
    Reading r;
    r.program = Program::Turbomole;
    const Part* unfinished = first_with(parts, [](const Part& p) { return !p.finished; });
    const Part* unconverged = first_with(parts, [](const Part& p) { return p.optimisation && !p.converged; });
    std::string truncated, optimisation;
    if (unfinished != nullptr)
        truncated = where(*unfinished) + "the " + unfinished->unfinished + " output has no \"all done\" line (unfinished)";
    if (unconverged != nullptr)
        optimisation = where(*unconverged) +
                       "statpt ran but jobex's \"CONVERGENCY CRITERIA FULFILLED\" line is missing (not the optimisation's end)";
    set_ending(r, unfinished != nullptr ? Ending::Truncated : Ending::Normal, optimisation, "", truncated);
    for (const Part& p : parts) {
        if (r.version.empty()) r.version = p.version;
        if (r.method.empty()) r.method = p.method;
    }
    // The geometry: a $coord group (the final one after jobex), else the
    // last table a program printed.
    const Part* geometry = first_with(parts, [](const Part& p) { return p.coord_group && p.table.last.total > 0; });
    for (const Part& p : parts)
        if (geometry == nullptr && p.table.last.total > 0) geometry = &p;
    if (geometry != nullptr) geometry->table.into(r);
    const Part* source = electronic(parts, r);
    thermal(parts, source, r);
    const Part* charged = first_with(parts, [](const Part& p) { return p.charge.has_value(); });
    if (charged != nullptr) multiplicity(charged->charge, r);
    // Files of another molecule in the directory join nothing.
    for (const Part& p : parts) {
        if (p.table.last.total == 0 || p.table.last.count == r.atoms.count) continue;
        std::string why = p.file + " is of " + hill_formula(p.table.last) + ", " + geometry->file + " of " + hill_formula(r.atoms);
        for (std::size_t k = 0; k < KIND_COUNT; ++k) r.energy[k].reset(), r.missing[k] = why;
        break;
    }
    return r;
}

}  // namespace

std::unique_ptr<ProgramReader> turbomole_reader() { return std::make_unique<TurbomoleReader>(); }

Reading read_turbomole_directory(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind)) names.push_back(it->path().filename().string());
    }
    if (ec) throw ReadFailure{"cannot read the directory: " + ec.message()};
    std::sort(names.begin(), names.end());
    std::vector<Part> parts;
    for (const std::string& name : names) {
        TurbomoleReader reader;
        try {
            if (!read_program_file(path + "/" + name, Program::Turbomole, reader)) continue;
        } catch (const ReadFailure&) {
            continue;  // binary files (and unreadable ones) are no program's output
        }
        parts.push_back(reader.take());
        parts.back().file = name;
    }
    if (parts.empty())
        throw ReadFailure{"a directory without Turbomole outputs or data groups (only a Turbomole calculation is read from a directory)"};
    return join_parts(parts);
}

}  // namespace readers
