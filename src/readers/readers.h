// The readers of quantum-chemistry output files, one per program, and what
// they return: a file's final values (a Reading) and its reaction path (a
// Path). Vostrelin-collect, its recomputation of the thermochemistry and
// Vostrelin-path all read through them; each program then makes its own
// choices (which value, the variable block; the path's table and picture).
//
// A reader goes through a file once, line by line, keeping only what the
// answer needs (the last value of a kind, the last complete geometry table,
// the points of the path). The table of programs (programs.cpp) says for
// each one how its banner reads and which readers read it; the layouts
// themselves live in the program's own file (gaussian.cpp, orca.cpp...),
// one file per program. layout.h holds what the readers share.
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

namespace readers {

// ------------------------------------------------------ values (values.cpp)

enum class Program { Gaussian, Orca, Psi4, Nwchem, Xtb, Qchem, Turbomole };
// The program's name as its users write it ("Gaussian", "ORCA", "xtb"):
// from the table of programs in programs.cpp.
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

// ------------------------------------------------ reading (programs.cpp)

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


// ------------------------------------------------------- paths (paths.cpp)

enum class PathKind {
    Irc,   // an IRC: the TS at coordinate 0, a reverse and a forward branch
    Scan,  // a relaxed or rigid scan of a coordinate
    Neb,   // a nudged elastic band: images from one end to the other, the climbing image its TS
};

// Why a point is marked.
enum class Flag {
    None,
    Unconverged,  // the optimisation at this point stopped before converging
    Summary,      // not computed in this file: taken from the run's summary table
};

struct Point {
    int number = 0;                 // as the file numbers it (IRC: reverse branch negative)
    double coordinate = 0.0;        // IRC: amu^1/2 bohr from the TS, reverse negative; scan: the coordinate
    Decimal energy;                 // total energy, hartree, with the file's digits
    Flag flag = Flag::None;
    bool past_minimum = false;      // beyond its branch's lowest point (an overshoot)
    std::vector<AtomPosition> geometry;  // empty when the file prints none
};

struct Path {
    PathKind kind = PathKind::Irc;
    Program program = Program::Gaussian;
    std::string coordinate;         // what the coordinate is: "amu^1/2 bohr", "A1 (degree)", "step"
    std::vector<Point> points;      // in order of the coordinate
    int ts = -1;                    // the TS point's index (IRC; NEB: the climbing image), -1 for a scan
    bool forward = false, reverse = false;  // IRC branches present
    // A branch stopped by a step or point limit (Gaussian's maxpoints,
    // ORCA's MaxIter), not at a minimum.
    bool limit_reverse = false, limit_forward = false;
    // The index of each branch's labelled end, set by the path program: its
    // last point, or its lowest when the branch stepped past it; -1 without the branch.
    int reverse_end = -1, forward_end = -1;
    // NEB-TS: the TS optimised from the climbing image (not a point of the
    // band: drawn at the climbing image's coordinate).
    std::optional<Point> optimised_ts;
    std::string method, basis;      // of the energies, when read with them (empty: not known)
    bool finished = false;          // the run ended normally and its path is complete
    std::string unfinished;         // why not, for messages
    std::vector<std::string> notes; // warnings the file gives rise to
};

// Why a file holds no path that can be used: one line of text.
struct PathFailure {
    std::string reason;
};

// Reads the path of the named output file (every program of the table
// with a path reader): a banner of its program again starts a new run,
// and the last run's path is read (an earlier run with a path named in a
// note; refused when the last run is unfinished or holds none). An IRC's
// points are put in order of the coordinate. `with_method` also reads the
// method and basis of the energies with the program's reader of values.
// Throws PathFailure for a file that cannot be read, is of another program,
// or holds no path of at least two points.
Path read_path_file(const std::string& name, bool with_method = false);
// "reverse" or "forward".
std::string branch_name(bool reverse);

}  // namespace readers
