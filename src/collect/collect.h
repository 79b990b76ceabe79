// Quantum-chemistry output files read for their final energies and atoms,
// and the variable block of a diagram description written from them: the
// pieces of Vostrelin-collect.
//
// A reader goes through a file once, line by line, keeping only what the
// final answer needs (the last value of a kind, the last complete geometry
// table), and returns a Reading. Choosing the value of the requested kind,
// naming the variable and the checks across files work on Readings; the
// block printer turns the chosen entries into text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/textio.h"
#include "thermo/thermo.h"

namespace collect {

// ------------------------------------------------------ values (values.cpp)

enum class Program { Gaussian, Orca, Psi4, Nwchem, Xtb, Qchem, Turbomole };
// The program's name as its users write it ("Gaussian", "ORCA", "xtb"):
// from the table of programs in reader.cpp.
std::string_view program_name(Program p);

// The energies a file can give, as chosen with --energy.
enum class Kind {
    Electronic,          // final total energy of the job's method
    Zpe,                 // electronic + zero-point energy
    Enthalpy,            // total enthalpy
    Gibbs,               // total Gibbs energy
    ZpeCorrection,       // zero-point energy alone
    EnthalpyCorrection,  // enthalpy minus electronic energy
    GibbsCorrection,     // Gibbs energy minus electronic energy
};
constexpr std::size_t KIND_COUNT = 7;
// The option word of a kind ("zpe-correction").
std::string_view kind_word(Kind k);
// The kind named by an option word; false for an unknown word.
bool kind_from_word(std::string_view word, Kind& k);
// True for the three corrections: they carry mass 0 in the block.
bool is_correction(Kind k);
// True for the kinds that depend on the temperature (H, G and their corrections).
bool depends_on_temperature(Kind k);
// Words for comments and messages ("Gibbs energy", "zero-point correction").
std::string_view kind_description(Kind k);

// A number as a file printed it: its value and a plain decimal text (no
// exponent where it fits) that reads back to exactly that value.
struct Decimal {
    double value = 0.0;
    std::string text;
};
// Reads a number token: a sign, digits with at most one point, an optional
// E or D exponent ("-0.75002282127785D+02" gives "-75.002282127785"). False
// for anything else, "inf" and "nan" included.
bool read_decimal(std::string_view token, Decimal& out);
// The value alone of a token read_decimal() takes (false where it fails),
// without building its text: for the many numbers of geometry rows.
bool read_value(std::string_view token, double& out);
// a + b and a - b computed on the decimal texts, exactly (the result has
// the larger number of decimals); through doubles when a text has an
// exponent.
Decimal decimal_add(const Decimal& a, const Decimal& b);
Decimal decimal_subtract(const Decimal& a, const Decimal& b);
// A computed value: the shortest text that reads back to it.
Decimal decimal_from_double(double x);

// How a run ended.
enum class Ending {
    Normal,
    ErrorTermination,  // the program reported an error
    Truncated,         // the file stops before the program's closing line
    Unconverged,       // an optimisation stopped without converging
};

// The atoms of a geometry, counted by atomic number (1 to 118); dummy and
// ghost atoms are not counted.
struct Atoms {
    std::array<std::uint32_t, 119> count{};
    std::uint64_t total = 0;
    // Counts one atom; false (and nothing counted) outside 1 to 118.
    bool add(int z);
};

// What a recomputation of the thermochemistry needs from a file, as the
// file prints it; absent when the file does not say.
struct ThermoInput {
    std::vector<double> frequencies;  // of the final geometry, cm-1, imaginary ones negative, zeros left out
    std::optional<double> pressure;   // Pa, of the printed thermochemistry
    std::optional<int> symmetry;      // rotational symmetry number
    std::optional<int> multiplicity;
    std::optional<int> electrons;     // xtb: the multiplicity follows from it and --uhf; Turbomole: the lowest is assumed
    // Rotational constants in cm-1 of the final geometry, three as printed;
    // a zero, negative, huge or unprintable one ("*****") is taken as infinite.
    std::vector<double> rotational;
    std::optional<double> scale;      // frequency scale factor of the printed thermochemistry
    bool linear = false;              // the program says the molecule is linear
    bool projected = false;           // the program left the path direction out of the vibrations (3N-7)
    double free_rotor_moment = 0.0;   // xtb: the mean principal moment, kg m^2 (0: not printed)
    std::optional<double> mass;       // u, the molecular mass the program prints (its isotopes)
};

// One atom of a geometry: its atomic number and where it stands.
struct AtomPosition {
    int number = 0;
    double x = 0.0, y = 0.0, z = 0.0;  // Angstrom
};

// Angstrom per bohr (CODATA 2018): tables printed in atomic units are
// converted with it.
constexpr double ANGSTROM_PER_BOHR = 0.529177210903;
// kcal/mol per hartree (CODATA 2018, 4.184 J per cal): the factor of the
// thermochemistry printed in kcal/mol (NWChem, Q-Chem).
constexpr double KCAL_PER_HARTREE = 627.5094740631;

// What one output file holds. An energy is present only when it belongs to
// the final geometry of the last job step; for an absent kind `missing`
// may say why (empty: no such value in the file).
struct Reading {
    Program program = Program::Gaussian;
    std::string version;     // "16 C.01", "6.0.0", "1.3.2"; empty if not read
    std::string method;      // of the last job step, as the file names it
    std::string basis;       // empty when the file names none
    std::string solvent;  // implicit solvent model as the file names it ("SMD(water)", "CPCM", "ALPB(water)"); empty: gas phase
    std::string opt_method;  // of the optimisation, when it differs
    std::optional<Decimal> temperature;  // kelvin, of the thermochemistry
    std::array<std::optional<Decimal>, KIND_COUNT> energy;
    std::array<std::string, KIND_COUNT> missing;
    Atoms atoms;
    // The final geometry's atoms in file order, dummy and ghost atoms left
    // out; empty when the file prints no coordinates of it (a Z-matrix, an
    // xtb single point).
    std::vector<AtomPosition> geometry;
    bool has_frequencies = false;  // frequencies of the final geometry
    int imaginary = 0;             // how many of them are imaginary
    double lowest_imaginary = 0.0; // the lowest, negative, in cm-1
    Ending ending = Ending::Truncated;
    std::string ending_detail;     // how the file says so, for messages
    bool scan = false;             // a relaxed or unrelaxed scan
    std::string path;              // a reaction-path run, in words ("a Psi4 IRC"); empty: none
    ThermoInput thermo;            // for a recomputation of the thermochemistry
    std::vector<std::string> notes;  // warnings the file gives rise to
    // The energy of `kind`, or nullptr.
    const Decimal* value(Kind kind) const;
};

// ------------------------------------------ elements (elements.cpp)

// The atomic number of an element symbol in any case ("C", "cl", "BR"); 0
// for anything else.
int element_number(std::string_view symbol);
// The element of an atom label as output files print it, shared by the
// readers: its leading letters read as a symbol ("C", "Cl", "C1", "H_a"
// give C, Cl, C, H); 0 when they are none ("Q", "Center", "HOH", "1").
int element_from_label(std::string_view label);
// The symbol of atomic number z (1 to 118), "" outside.
std::string_view element_symbol(int z);
// The standard atomic weight of element z (1 to 118): IUPAC 2021 abridged
// value, or the mass number of the longest-lived isotope where the element
// has none.
double atomic_weight(int z);
// The mass (u) of the most abundant isotope of element z; 0 for an element
// without a stable or primordial isotope, and outside 1 to 118.
double isotope_mass(int z);
// Sum of the standard atomic weights over the atoms.
double molecular_mass(const Atoms& atoms);
// The molecular formula in Hill order: C, then H, then the other elements
// alphabetically; without carbon all alphabetically, H included ("C2H4O",
// "CH3Br", "H2O", "ClNa"). A count of 1 is not written; "" for no atoms.
std::string hill_formula(const Atoms& atoms);

// ------------------------------------------------ reading (reader.cpp)

// Why a file could not be read at all (missing, empty, binary, unknown
// program, read error): one line of text.
struct ReadFailure {
    std::string reason;
};

// Recognises the program that wrote a line (leading blanks allowed); false
// for a line that names none.
bool recognise(std::string_view line, Program& program);
// Finds the program's banner where the reader looks for one (the first 150
// lines, within the first MiB), leaving `line` at the banner line. False when
// there is none; throws ReadFailure for a binary file and for a line longer
// than a line can be before any banner (a stream without line ends). Sets
// `*banner_line`, when given, to the banner's line number (from 1).
bool find_banner(textio::LineReader& lines, std::string_view& line, Program& program,
                 std::uint64_t* banner_line = nullptr);
// Reads an output file from a descriptor: finds the program's banner, then
// hands the lines from it on to that program's reader. Throws ReadFailure.
Reading read_output(int fd);
// Opens the named file and reads it; a directory is read as a Turbomole
// calculation (read_turbomole_directory). Throws ReadFailure.
Reading read_output_file(const std::string& path);

// --------------------------------------------- symmetry (symmetry.cpp)

// Atoms may stand this far (Angstrom) from the symmetrised geometry: an
// operation is taken when it brings every atom within twice this distance
// of an atom of the same element.
constexpr double SYMMETRY_TOLERANCE = 0.01;

// A point group as found from coordinates: its Schoenflies name ("C3v",
// "D3d", "Td"; "C*v" and "D*h" for linear molecules, "Kh" for an atom) and
// its rotational symmetry number, the number of its proper rotations.
struct PointGroup {
    std::string name = "C1";
    int sigma = 1;
    bool linear = false;
};
// The point group of a geometry (Angstrom) at the given tolerance.
PointGroup point_group(const std::vector<AtomPosition>& geometry, double tolerance = SYMMETRY_TOLERANCE);

// --------------------------------------------- choosing (choose.cpp)

// Which file a name opens: device and inode (two names, one file).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// One file of a run, from its argument to the value chosen.
struct Entry {
    std::string path;        // as given
    std::string name;        // variable name
    bool name_given = false; // given as NAME=FILE (not made from the path)
    Kind kind = Kind::Electronic;
    int group = 0;           // the --energy option it falls under
    Reading reading;
    Decimal value;
    double mass = 0.0;       // 0 for a correction
    std::string failure;     // why the file is refused; empty when taken
    std::vector<std::string> warnings;
    std::optional<FileIdentity> identity;  // of the file read; none when unknown
    double concentration = 0.0;  // standard state of a recomputation, mol/L; 0: gas at 1 atm
    std::string thermo_text;     // the thermochemistry's model, in words, for the comment line
    std::string conformer_text;  // how the conformers given this name were combined, for the comment line
    std::optional<PointGroup> found_group;  // of the final geometry, when the file prints all its atoms
    std::optional<int> symmetry;      // --symmetry: the symmetry number to use (none: the file's)
    bool symmetry_auto = false;       // --symmetry auto: the one of `found_group`
    std::string symmetry_text;        // the symmetry number used, in words, for the comment line
};

// Why `kind` cannot be taken from the reading (unfinished run, scan, value
// absent, no atoms); empty when it can.
std::string refusal(const Reading& reading, Kind kind, bool allow_unfinished);
// Fills value, mass and warnings of an entry whose reading is set, or its
// failure.
void choose(Entry& entry, bool allow_unfinished);
// The variable name made from a path: last component without extension,
// upper case, other characters than letters, digits and '_' made '_', and
// "X" in front of a leading non-letter.
std::string name_from_path(std::string_view path);
// Why a name cannot be a variable of the converter; empty when it can.
std::string name_problem(std::string_view name);
// Refuses every entry whose name another taken entry also has.
void refuse_shared_names(std::vector<Entry>& entries);
// Warns on a taken entry that reads the same file (same identity) for the
// same kind as an earlier taken entry under another name, naming both.
void warn_same_files(std::vector<Entry>& entries);
// A basis set's name in one spelling, for comparing: upper case without
// blanks, and Pople's stars written as shells (6-31G* and 6-31G(d) are one
// set, 6-311+G** and 6-311+G(d,p) another); 3-21G* is not 3-21G(d).
std::string basis_key(std::string_view basis);
// Warns on taken entries of one --energy group that differ in program,
// method, basis set, implicit solvent (gas phase included) or temperature.
void compare_entries(std::vector<Entry>& entries);

// ------------------------------------------- conformers (conformers.cpp)

// How the conformers of one species (files given one name) become one value.
enum class Conformers {
    Lowest,     // the lowest value of the kind collected
    Boltzmann,  // sum of p_i E_i, p_i = exp(-E_i/RT) / sum exp(-E_j/RT)
    Ensemble,   // -RT ln sum exp(-E_i/RT): the average minus T times the conformational entropy
};
// The mode named by an option word ("lowest", "boltzmann", "ensemble"); false for another word.
bool conformers_from_word(std::string_view word, Conformers& mode);
// The combined value of energies (hartree, at least one) at temperature
// (K), and each one's Boltzmann weight at it (summing to 1).
double combine_conformers(const std::vector<double>& energies, Conformers mode, double temperature,
                          std::vector<double>& weights);
// Folds the entries that share a name given as NAME=FILE into one, the lowest one's, with the
// combined value and the conformers' differences in conformer_text; the
// weights at `temperature` (0: the lowest file's, else 298.15 K). Refuses
// them all when one is refused, when their formulas differ (naming both
// files), when they differ in kind, or for a correction.
void merge_conformers(std::vector<Entry>& entries, Conformers mode, double temperature);

// ----------------------------------- thermochemistry (thermochem.cpp)

// How every file of a run has its thermochemistry recomputed.
struct Recompute {
    bool on = false;
    double temperature = 0.0;  // K; 0: each file's own
    thermo::Entropy entropy = thermo::Entropy::Rrho;
    thermo::Enthalpy enthalpy = thermo::Enthalpy::Rrho;
    double cutoff = 100.0;     // cm-1
    double scale = 1.0;
};

// The model a file's printed thermochemistry follows, in words
// ("RRHO (Gaussian)", "quasi-RRHO entropy, 100 cm-1 (ORCA)").
std::string printed_model(const Reading& r);
// True for a composite method (G3, G4, CBS-QB3...), whose totals no
// recomputation can rebuild.
bool is_composite(std::string_view method);
// Where thermo_molecule() took what the file does not print.
struct MoleculeSources {
    bool assumed_symmetry = false;     // no symmetry number in the file: 1
    bool rotor_from_geometry = false;  // no rotational constants: from the final geometry
    std::string projected;       // the vibrations are 3N-7 as the program's (path projected out), in words
    std::string program_choice;  // a nearly linear molecule treated as non-linear as the program did, in words
};
// The rotational constants (cm-1) of the final geometry with the program's
// masses: none for an atom, one for a linear molecule (smallest moment at
// most thermo::LINEAR_MOMENT of the largest), three otherwise. Returns why
// not (no coordinates, all atoms at one point, a molecule the file calls
// linear that is not); empty when done.
std::string rotational_from_geometry(const Reading& r, std::vector<double>& constants);
// The molecule of the formulas from what the file gives: the program's
// masses (most abundant isotopes for Gaussian, Psi4 and NWChem, average
// weights for ORCA and xtb), rotational constants (from the final geometry
// when the file prints none), symmetry number (1 when absent), multiplicity
// and real frequencies; `sources` says what was not printed. xtb's own
// treatment keeps its modes between -20 and 0 cm-1 as positive and drops
// those within 1 cm-1 of zero. Returns why not (empty when done).
std::string thermo_molecule(const Reading& r, bool xtb_modes, thermo::Molecule& m, MoleculeSources& sources);
// The program's own model at the file's temperature and 1 atm: RRHO for
// Gaussian, Psi4, NWChem and ORCA before 4; Grimme's entropy at 100 cm-1
// for ORCA 4 and later; xtb's Grimme entropy at 50 cm-1 bounded by the
// mean moment, without electronic entropy; NWChem without electronic
// entropy and with its own rounded constants. Returns why not (empty when done).
std::string own_model(const Reading& r, thermo::Model& model);
// The model of a recomputation for one entry.
thermo::Model requested_model(const Recompute& options, const Entry& e, double file_temperature);
// Replaces the reading's thermal kinds (ZPE-corrected energy, H, G and the
// corrections) by recomputed ones, and states the model in thermo_text;
// sets the entry's failure for a composite method, for a file whose
// electronic energy cannot be taken, or when it lacks what that needs.
void recompute(Entry& e, const Recompute& options, bool allow_unfinished);

// Symmetry of a read entry before its value is chosen: finds the point
// group of its final geometry; for a Gibbs energy (or correction) warns
// when the program's symmetry number differs from the group's, and uses the
// one --symmetry gives (or the group's with symmetry_auto): a recomputation
// takes it as it is, otherwise the file's Gibbs values are moved by
// RT ln(new/old). Sets symmetry_text, or the failure when the file lacks
// what that needs.
void apply_symmetry(Entry& e, bool recomputing);

// ----------------------------------------------- the block (block.cpp)

// The comment line of a taken entry: name and molecular formula, file,
// program and version, method, solvent model, kind and temperature,
// imaginary frequencies, symmetry number, warnings. When the warnings do
// not fit, the model's words are left out first; the file's name is
// shortened from its front only after that.
std::string comment_line(const Entry& entry);
// True when a taken entry's comment does not fit on its line even without
// the file's name: the line then ends after the last whole clause that fits,
// with ", ... (in full on standard error)". True too when the model's words
// were left out to make room for the file's warnings, which then all stand
// on the line.
bool comment_cut(const Entry& entry);
// A taken entry's comment in full, as comment_line() would write it with
// room enough, without the warnings.
std::string full_comment(const Entry& entry);
// The comment line of an entry skipped with --keep-going.
std::string skipped_line(const Entry& entry);
// The whole text: comment lines in argument order, then "VARIABLES", one
// line per taken entry (name, value, mass) and an empty line; LF line ends.
// Without a taken entry only the comment lines.
std::string variable_block(const std::vector<Entry>& entries);
// What --template puts after the block: "UNIT KCAL", "BASE" with the first
// taken name that has a mass, and a system block with one line per taken
// entry, each commented out ("!" first; a correction's line says to add it
// to a system instead). "" when no entry was taken.
std::string description_skeleton(const std::vector<Entry>& entries);
// A file name made safe for one line of text (control characters as '?').
std::string printable(std::string_view text);

// --------------------------------------------- the program (cli.cpp)

// Runs Vostrelin-collect with the arguments after the program name; the
// block goes to `out` (or to the -o file), messages to `err`. Returns the
// exit status: 0 done (also --help, --version), 1 a file failed, 2 usage,
// 29 an input file does not exist, 30 the -o file is an input, an output
// file of a program or a diagram file (nothing read or written).
int run(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace collect
