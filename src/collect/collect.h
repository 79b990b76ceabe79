// Quantum-chemistry output files read for their final energies and atoms,
// and the variable block of a diagram description written from them: the
// pieces of Vostrelin-collect.
//
// The readers (src/readers, shared with Vostrelin-path) go through a file
// once and return a Reading. Choosing the value of the requested kind,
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

#include "readers/readers.h"
#include "textio/textio.h"
#include "thermo/thermo.h"

namespace collect {

// --------------------------------------------- what the readers give

// The readers (src/readers) give a file's values as a Reading; the
// collector names them as its own.
using readers::ANGSTROM_PER_BOHR;
using readers::AtomPosition;
using readers::Atoms;
using readers::Decimal;
using readers::Ending;
using readers::KCAL_PER_HARTREE;
using readers::Kind;
using readers::KIND_COUNT;
using readers::Program;
using readers::ReadFailure;
using readers::Reading;
using readers::ThermoInput;
using readers::atomic_weight;
using readers::decimal_add;
using readers::decimal_from_double;
using readers::decimal_subtract;
using readers::element_from_label;
using readers::element_number;
using readers::element_symbol;
using readers::find_banner;
using readers::hill_formula;
using readers::isotope_mass;
using readers::molecular_mass;
using readers::program_name;
using readers::read_decimal;
using readers::read_output;
using readers::read_output_file;
using readers::read_value;
using readers::recognise;

// ------------------------------------------------------ values (values.cpp)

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
