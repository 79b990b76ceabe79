// Reaction paths: the points of an IRC or a relaxed scan read from a
// quantum-chemistry output file, their energies relative to a chosen point,
// the path's ends compared with optimised minima, the table, the end
// structures and the picture: the pieces of Vostrelin-path.
//
// The readers (src/readers) return a Path (points in order along the
// coordinate, with the file's energies); everything after reading works on
// Paths and returns data (rows, verdicts, a layout) that the printers and
// the SVG writer turn into text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "readers/readers.h"

// A path's atoms and program under the names Vostrelin-collect gives them
// (the same types), for code that works with both programs.
namespace collect {
using readers::AtomPosition;
using readers::Program;
}  // namespace collect

namespace path {

// ---------------------------------------- the path (src/readers)

// The readers (src/readers, shared with Vostrelin-collect) read a file's
// path; the path program names what they return as its own.
using Kind = readers::PathKind;
using readers::Flag;
using readers::Path;
using readers::PathFailure;
using readers::Point;
using readers::branch_name;
using readers::read_path_file;

// How far (kcal/mol) a branch's last point may lie above its lowest point
// before the branch counts as stepping past its minimum.
constexpr double OVERSHOOT_KCAL = 0.1;

// ---------------------------------------------------------- branches (read.cpp)

// Joins the two branches of one IRC run as two files (Psi4 runs one
// direction per file): same TS energy within 1e-6 hartree, one branch each
// way. Throws PathFailure when they do not belong together.
Path join_branches(const Path& a, const Path& b);
// Sets each IRC branch's labelled end: its last point, or, when the last
// point lies more than OVERSHOOT_KCAL above the branch's lowest point, that
// lowest point, with the points after it flagged past_minimum and a note.
void mark_ends(Path& p);
// The path drawn the other way round: points in reverse order, coordinates
// negated, the branches (and their ends and limits) swapped.
Path mirrored(const Path& p);

// ------------------------------------------------------ energies (energy.cpp)

enum class Unit { Kcal, Kj, Ev, Hartree };
// The unit named by an option word ("kcal", "kj", "ev", "hartree"); false otherwise.
bool unit_from_word(std::string_view word, Unit& unit);
// The unit as the table's header and the picture write it ("kcal/mol").
std::string_view unit_label(Unit unit);
// Hartree to the unit with the converter's chain of factors (27.21 eV per
// hartree, 23.06 kcal/mol per eV, 4.184 kJ per kcal), multiplied in that
// order as the converter does.
double hartree_factor(Unit unit);

enum class Zero { Ts, Start, Lowest, Reactant, Product };
// The zero named by an option word ("ts", "start", "lowest", "reactant",
// "product"); false otherwise.
bool zero_from_word(std::string_view word, Zero& zero);
// The index of the point the energies are relative to (Ts, Start,
// Lowest); the TS is refused for a scan (throws PathFailure).
std::size_t zero_index(const Path& p, Zero zero);
// Each point's energy minus the zero's, in the unit.
std::vector<double> relative_energies(const Path& p, const readers::Decimal& zero, Unit unit);
// An energy minus the zero, in the unit (the difference of the decimals).
double relative_energy(const readers::Decimal& energy, const readers::Decimal& zero, Unit unit);
// A number as the converter writes energies: rounded to the nearest (ties
// to even), no sign on zero, `decimals` decimals (the converter's one by
// default); a minus written as U+2212 when `typographic`.
std::string rounded(double value, bool typographic, int decimals = 1);
// The decimals of the picture's energies: the converter's one for kcal/mol
// and kJ/mol; 2 for eV and 4 for hartree, where one decimal would round
// every energy of a path to zero.
int picture_decimals(Unit unit);

// -------------------------------------------------- geometry (compare.cpp)

// RMSD in Angstrom of two geometries of the same atoms in the same order
// after the best superposition (translation and proper rotation).
double rmsd(const std::vector<readers::AtomPosition>& a, const std::vector<readers::AtomPosition>& b);
// Empty when both hold the same elements in the same order; else a
// sentence saying how they differ ("3 atoms against 4", "atom 2 is N
// here and H there", the two formulas in order).
std::string order_difference(const std::vector<readers::AtomPosition>& a,
                             const std::vector<readers::AtomPosition>& b);

// A minimum given for the tracing.
struct Minimum {
    std::string role;   // "reactant" or "product"
    std::string file;
    std::vector<readers::AtomPosition> geometry;
    std::optional<readers::Decimal> energy;  // its final electronic energy
    std::string method, basis;
};

// How the path's ends compare with the minima.
enum class Verdict {
    Connects,     // each end matches a different minimum (or the one given)
    NotConnected, // the path does not connect them (status 3)
    Incomparable, // an end or a minimum differs in its atoms (status 4)
};

struct Comparison {
    std::string end;      // "reverse end" / "forward end" / "first point" / "last point"
    std::string minimum;  // its role
    std::optional<double> rmsd;  // absent when the atoms differ
    std::string difference;      // how the atoms differ
};

struct Trace {
    Verdict verdict = Verdict::NotConnected;
    std::vector<Comparison> comparisons;  // every end against every minimum
    // When connected: each end and the role of the minimum it is (the
    // pairing of the verdict; the closer one when two pairings fit).
    std::vector<std::pair<std::string, std::string>> named;
    std::vector<std::string> lines;       // what the program says, one per line
};

// Compares the path's ends (an IRC branch's labelled end, see mark_ends)
// with the minima (one or two) within `tolerance` Angstrom RMSD. Throws
// PathFailure when the path's ends have no geometry.
Trace trace(const Path& p, const std::vector<Minimum>& minima, double tolerance);

// ------------------------------------------------------------ text (text.cpp)

// The table: a header "point\tcoordinate\tenergy_hartree\trelative\tflag"
// and one row per point (the coordinate with 5 decimals, the energy as the
// file printed it, the relative energy with 6 decimals, the flags:
// empty, "unconverged", "summary", "past-minimum", "climbing-image", joined
// by commas); a NEB-TS's optimised TS as a row "TS" after the climbing
// image, its coordinate the climbing image's.
std::vector<std::string> table_lines(const Path& p, const std::vector<double>& relative,
                                     std::optional<double> optimised_ts_relative = std::nullopt);
// An XYZ file of a geometry, with a comment line.
std::vector<std::string> xyz_lines(const std::vector<readers::AtomPosition>& g, std::string_view comment);
// The indices of the two end structures: IRC reverse and forward labelled
// ends (mark_ends), a NEB's first and last image; a scan's lowest and
// highest point.
std::pair<std::size_t, std::size_t> end_points(const Path& p);

// ------------------------------------------------------- picture (picture.cpp)

// The smooth line through the points (x increasing): a monotone cubic
// (Fritsch-Carlson), which never goes above or below its neighbouring
// points between them, sampled `per_interval` times per interval.
std::vector<std::pair<double, double>> monotone_curve(const std::vector<double>& x, const std::vector<double>& y,
                                                      int per_interval);

// An end of an IRC or NEB as the picture labels it.
struct EndLabel {
    std::size_t index = 0;          // the point labelled
    std::string name;               // "reactant", "reverse end", "end of run"...
    // The matched minimum's own energy relative to the zero, drawn as an
    // optimised minimum's mark at the end and labelled instead of the point's.
    std::optional<double> minimum;
};

struct PictureOptions {
    std::string title;
    std::vector<EndLabel> ends;     // IRC and NEB ends
    std::optional<double> optimised_ts;  // NEB-TS: the optimised TS's relative energy
    double width = 321.0;     // 85 mm at 96 px per inch
    double height = 240.0;
    double font_size = 10.0;
};

// The SVG picture of a path's relative energies, one string per line.
std::vector<std::string> picture(const Path& p, const std::vector<double>& relative, Unit unit,
                                 const PictureOptions& options);

// ------------------------------------------------------------ program (cli.cpp)

// Exit statuses of Vostrelin-path.
enum class Status : int {
    Done = 0,
    Unusable = 1,      // no path, an unfinished path without --allow-unfinished, a minimum unreadable
    Usage = 2,
    NotConnected = 3,  // the path does not connect the given minima
    Incomparable = 4,  // an end and a minimum differ in their atoms or their order
    RenderFailed = 5,  // the PDF or PNG picture could not be rendered; nothing written
    NotTraced = 6,     // minima given, but the path's ends have no geometry (ORCA): the rest written
    NotFound = 29,     // an input file does not exist ("missing.out"): the converter's status
};

// Runs Vostrelin-path with the arguments after the program name; the table
// goes to `out` when no file is named, messages to `err`. Returns the exit
// status (a Status value or a textio::Failure value for a file failure).
int run(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace path
