// What the readers of the programs share: the two kinds of reader a
// program has (values, path), the table of programs, the pattern tables
// that hand a line to its handler by its first characters, text helpers,
// the last frequency set, the last geometry table, the keyword tables that
// tell methods and basis sets apart.
#pragma once

#include <memory>

#include "readers.h"

namespace readers {

// ------------------------------------------------ a program's reader

// Gets every line from the one that named the program on, trimmed of
// blanks, tabs and CR at both ends (`text`) and as it stands (`raw`, where
// the columns matter); then fills the reading.
class ProgramReader {
public:
    virtual ~ProgramReader() = default;
    virtual void line(std::string_view text, std::string_view raw) = 0;
    // The program's banner again, before that line: a run appended to the
    // file (a restart) or a Gaussian job step that begins with its banner.
    // What ended before does not end this run.
    virtual void new_run() = 0;
    // The file's last line when it lacks its line end (trimmed): the
    // program may have been cut off while writing it, so no number is taken
    // from it; only a line that closes the run (Psi4's "exiting
    // successfully", Gaussian's "Normal termination", NWChem's "Total
    // times"...) still says how the run ended, cut or not after its words.
    virtual void closing(std::string_view text) = 0;
    virtual void finish(Reading& reading) = 0;
};

// ------------------------------------------------ a program's path reader

// Gets every line of one run (from its banner to the next), trimmed and as
// it stands, and returns the run's path.
class PathReader {
public:
    virtual ~PathReader() = default;
    // Takes a line trimmed of blanks, tabs and CR (`text`) and as it stands.
    virtual void line(std::string_view text, std::string_view raw) = 0;
    // The file's last line when it lacks its line end (trimmed): it may be
    // cut anywhere, so no value is taken from it; only a line that closes
    // the run still says so.
    virtual void closing(std::string_view text) = 0;
    // The path read; throws PathFailure when the run holds none.
    virtual Path finish() = 0;
};

// ---------------------------------------- the readers of each program
// One file per program holds both of its readers and the layout knowledge
// they share; programs.cpp lists them in the table of programs.

std::unique_ptr<ProgramReader> gaussian_reader();      // gaussian.cpp
std::unique_ptr<PathReader> gaussian_path_reader();
std::unique_ptr<ProgramReader> orca_reader();          // orca.cpp
std::unique_ptr<PathReader> orca_path_reader();
std::unique_ptr<ProgramReader> psi4_reader();          // psi4.cpp
std::unique_ptr<PathReader> psi4_path_reader();
std::unique_ptr<ProgramReader> nwchem_reader();        // nwchem.cpp
std::unique_ptr<PathReader> nwchem_path_reader();
std::unique_ptr<ProgramReader> xtb_reader();           // xtb.cpp
std::unique_ptr<PathReader> xtb_path_reader();
std::unique_ptr<ProgramReader> qchem_reader();         // qchem.cpp
std::unique_ptr<PathReader> qchem_path_reader();
std::unique_ptr<ProgramReader> turbomole_reader();     // turbomole.cpp

// ------------------------------------ the table of programs (programs.cpp)

// A program's line in the table of programs: how its banner reads and
// which readers read it. A new program is one such line and one file.
struct ProgramEntry {
    Program program;
    std::string_view name;  // as its users write it
    // Lines that name the program begin with one of these (after blanks);
    // lines, not bare words: ORCA and NWChem outputs mention "Gaussian".
    std::array<std::string_view, 4> banners;
    bool any_case;                             // the banners in any case
    bool (*banner_line)(std::string_view);     // another form of banner, or nullptr
    char banner_line_first;                    // the first character of that form (0: any)
    std::unique_ptr<ProgramReader> (*reader)();    // its final values
    std::unique_ptr<PathReader> (*path_reader)();  // its paths; nullptr: not read
};

// The program's line of the table.
const ProgramEntry& program_entry(Program p);
// The characters a line naming the program can begin with: asked first of
// every line of its file, they turn most lines away at once.
std::array<bool, 256> first_characters(const ProgramEntry& e);
// True when the trimmed line names the program (its banner again).
bool names_program(const ProgramEntry& e, std::string_view line);
// The programs' names in the table's order, joined by ", " and
// `last_joint` before the last ("Gaussian, ORCA, ... or Turbomole");
// `paths_only`: those whose paths are read.
std::string program_list(bool paths_only = false, std::string_view last_joint = " or ");

// Closes a descriptor when the reading ends, also by an exception.
struct Descriptor {
    int fd;
    ~Descriptor();
};

// Hands the lines of the named file, from its banner on, to `reader`
// (without finishing it); false when the file names another program or
// none. Throws ReadFailure as read_output_file() does.
bool read_program_file(const std::string& path, Program program, ProgramReader& reader);
// A Turbomole calculation's directory: every file in it that is a Turbomole
// program's output or data group, joined into one reading. Throws
// ReadFailure when it holds none.
Reading read_turbomole_directory(const std::string& path);  // turbomole.cpp

// A table entry: lines beginning with `prefix` go to `handle`.
template <class R>
struct Pattern {
    std::string_view prefix;
    void (R::*handle)(std::string_view line);
};

// A reader's patterns ordered by their first character (those of one
// character in the order of the list), with where each character's begin.
template <class R, std::size_t N>
struct PatternTable {
    std::array<Pattern<R>, N> patterns;
    std::array<std::size_t, 257> begin{};  // patterns of character c: begin[c] to begin[c + 1]
};

// The table of a list of patterns (none with an empty prefix).
template <class R, std::size_t N>
constexpr PatternTable<R, N> pattern_table(const Pattern<R> (&list)[N]) {
    PatternTable<R, N> table{};
    std::size_t n = 0;
    for (std::size_t c = 0; c < 256; ++c) {
        table.begin[c] = n;
        for (std::size_t i = 0; i < N; ++i)
            if (static_cast<unsigned char>(list[i].prefix[0]) == c) table.patterns[n++] = list[i];
    }
    table.begin[256] = n;
    return table;
}

// Hands the line to the first pattern (in the list's order) whose prefix
// it begins with; false when none matches. Only the patterns of the line's
// first character are tried: most lines have none.
template <class R, std::size_t N>
bool dispatch(R& reader, const PatternTable<R, N>& table, std::string_view line) {
    if (line.empty()) return false;
    auto c = static_cast<unsigned char>(line[0]);
    for (std::size_t i = table.begin[c]; i < table.begin[c + 1]; ++i) {
        const Pattern<R>& p = table.patterns[i];
        if (line.starts_with(p.prefix)) {
            (reader.*p.handle)(line);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------ text (text.cpp)

// The text without blanks, tabs and CR at either end.
std::string_view trim(std::string_view s);
// A text to look for in every line, with the character of it that a scan
// looks for first: its first that is neither a letter nor a blank (rare in
// lines), else its last.
struct Needle {
    std::string_view text;
    std::size_t anchor;
    constexpr Needle(std::string_view t) : text(t), anchor(t.empty() ? 0 : t.size() - 1) {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] != ' ' && !(t[i] >= 'a' && t[i] <= 'z') && !(t[i] >= 'A' && t[i] <= 'Z')) {
                anchor = i;
                break;
            }
    }
};
// Where the needle first appears in `s`, or npos: string_view::find, but
// scanning with memchr for its anchor rather than for its first character
// (often a blank, in every line many times).
std::size_t find_text(std::string_view s, const Needle& needle);
// Cuts the first token (up to a blank or tab) off `rest`; empty at the end.
std::string_view next_token(std::string_view& rest);
// The n-th token of a line, counted from 0; empty when there are fewer.
std::string_view token_at(std::string_view line, int n);
// The first token after `key` (skipping blanks and one '='); empty when the
// key is absent.
std::string_view token_after(std::string_view line, std::string_view key);
// The number after `key`, as token_after finds it; false when there is none.
bool number_after(std::string_view line, std::string_view key, Decimal& out);
// The number in the n-th token; false when there is none.
bool number_at(std::string_view line, int n, Decimal& out);
// Case-insensitive ASCII comparisons.
bool starts_with_nocase(std::string_view s, std::string_view prefix);
bool equals_nocase(std::string_view a, std::string_view b);
bool contains_nocase(std::string_view s, std::string_view part);
// Upper-case ASCII copy.
std::string to_upper(std::string_view s);
// True for a line of at least three dashes and nothing else.
bool is_dash_line(std::string_view s);

// ------------------------------------------ frequencies (text.cpp)

// The frequencies of the latest block: entries printed as zero (the
// translations and rotations) are left out. A block becomes stale when an
// energy evaluation follows it (another geometry or job step): its next
// entry starts a new set, and at the end a stale set does not count.
struct Frequencies {
    bool present = false;
    bool stale = false;
    int imaginary = 0;
    double lowest = 0.0;
    std::vector<double> values;  // every one taken, imaginary ones negative
    // Takes one value in cm-1 (imaginary ones negative).
    void add(double cm);
    // Takes every frequency token of a row of the block ("53.1981 84.7415",
    // "1227.5011i 2237.5791"); other tokens are passed over.
    void add_row(std::string_view row);
    // Starts an empty set (a block header).
    void restart();
    // Reads a frequency token: "-154.3313", or "1227.5011i" (imaginary,
    // taken as negative); false for anything else.
    static bool read(std::string_view token, double& cm);
    // Copies a set that is present and not stale into the reading, the
    // values into reading.thermo.frequencies.
    void into(Reading& reading) const;
};

// ------------------------------- facts for the thermochemistry (text.cpp)

// Reads the rotational constants after `key` in a line: up to three
// tokens, each a number (scaled by `to_cm`, the factor to cm-1) or a field
// of stars, which stands for an infinite constant; false when none.
bool read_rotational(std::string_view line, std::string_view key, double to_cm, std::vector<double>& out);
// Sets `out` to the integer after `key` ("symmetry no. = 2", "Symmetry
// Number:   2", "(symmetry #  =  1)"); false (and `out` kept) when there is none.
bool integer_after(std::string_view line, std::string_view key, std::optional<int>& out);
// Gigahertz and megahertz to cm-1.
constexpr double GHZ_TO_CM = 1e9 / 2.99792458e10;
constexpr double MHZ_TO_CM = 1e6 / 2.99792458e10;
// A rotational temperature (K) to its constant in cm-1: k_B / (h c).
constexpr double KELVIN_TO_CM = 1.380649e-23 / (6.62607015e-34 * 2.99792458e10);

// ------------------------------------- energies in a job (text.cpp)

// The final electronic energy as it builds up: an SCF (or DFT) energy, then
// correlated totals after it, where a higher level wins and a later line of
// the same level replaces an earlier one (iterations print one each).
struct FinalEnergy {
    std::optional<Decimal> scf, correlated;
    int rank = 0;
    std::string level;  // the correlated method, when there is one
    // An SCF energy: a new energy evaluation begins.
    void scf_energy(const Decimal& d);
    // A correlated total of level `rank` (1 and up) named `name`.
    void correlated_energy(const Decimal& d, int rank, std::string_view name);
    std::optional<Decimal> value() const { return correlated ? correlated : scf; }
};

// Thermochemistry values of the latest block, indexed by Kind: the slot of
// a kind holds that kind's value as the file prints it (the Electronic
// slot: the electronic energy the block is built on); after them the
// temperature and one value of the reader's own (NWChem's entropy). A block
// becomes stale when an energy evaluation follows it: it is not for the
// final geometry (or not for the last job step), and the next value starts
// a new block.
struct Thermo {
    static constexpr std::size_t TEMPERATURE = KIND_COUNT;
    static constexpr std::size_t EXTRA = KIND_COUNT + 1;
    static constexpr std::size_t SLOTS = KIND_COUNT + 2;
    // The slot of a kind.
    static constexpr std::size_t of(Kind k) { return static_cast<std::size_t>(k); }
    std::array<std::optional<Decimal>, SLOTS> slot;
    bool stale = false;
    // Stores a value of the current block.
    void set(std::size_t i, const Decimal& d);
    // Reads the number after `key` in the line into slot i; false if none.
    bool read(std::size_t i, std::string_view line, std::string_view key);
    // An energy evaluation begins.
    void evaluated();
    // Unless the block is stale, sets the six thermal kinds from their slots
    // and the temperature.
    void fill(Reading& r) const;
    const std::optional<Decimal>& operator[](std::size_t i) const { return slot[i]; }
    // Sets in the reading, for every thermal kind (all but Electronic)
    // still absent, why: the block is stale, or `other` when given.
    void explain(Reading& r, std::string_view other = {}) const;
};

// An energy evaluation begins (another geometry or job step): the
// frequencies and the thermochemistry printed before it are no longer the
// final geometry's. Every reader marks them here.
inline void mark_stale(Frequencies& freqs, Thermo& thermo) {
    freqs.stale = true;
    thermo.evaluated();
}

// The one ending rule of every reader: an optimisation that did not
// converge outranks how the program ended (its last energy is no stationary
// point's, whatever followed); else the program's own end, `end`, which a
// new banner has reset to Truncated. `unconverged` says why the
// optimisation did not converge (empty: it did), `error` what the program
// reported, `truncated` which closing line the file lacks.
void set_ending(Reading& r, Ending end, std::string_view unconverged, std::string_view error,
                std::string_view truncated);

// Stores a value of a kind in the reading.
inline void set_kind(Reading& r, Kind k, const std::optional<Decimal>& v) {
    r.energy[static_cast<std::size_t>(k)] = v;
}

// ----------------------------------------------- geometry (text.cpp)

// A geometry table read row by row: `skip` header lines after the title,
// then rows until the table's end; the atoms of the last table that ended
// are kept, and its coordinates when every row had them (a later table of
// the same elements without coordinates, a Z-matrix, keeps the earlier
// coordinates).
struct GeometryTable {
    bool open = false;
    int skip = 0;
    Atoms rows;
    Atoms last;
    std::vector<AtomPosition> positions;       // of the open table
    bool complete = true;                      // every row so far had coordinates
    double scale = 1.0;                        // Angstrom per unit of the open table
    std::vector<AtomPosition> last_positions;  // of the last table with coordinates
    // The title line was seen; the rows give lengths in units of
    // `angstrom_per_unit` Angstrom.
    void start(int header_lines, double angstrom_per_unit = 1.0);
    // Counts a row's atom (1 to 118; other numbers, dummy and ghost atoms,
    // are not counted) with its coordinates in the table's unit; false when
    // the number is outside 1 to 118.
    bool add(int z, double x, double y, double zc);
    // Counts a row's atom of which the table gives no coordinates.
    bool add(int z);
    // Reads the coordinates from tokens `first` to `first` + 2 of a row and
    // counts its atom; a row without three numbers there counts the atom
    // without coordinates.
    bool add_row(int z, std::string_view row, int first);
    // The table ended: its atoms become the last table's.
    void close();
    // Leaves a table without keeping it (a broken row).
    void drop() { open = false; }
    // Sets the reading's atoms and, when they are known for every atom,
    // its geometry.
    void into(Reading& r) const;
};

// ----------------------------------------- keyword tables (methods.cpp)

// True when the upper-case token names a method (HF, B3LYP, MP2, CCSD(T),
// PM6, GFN2-XTB...); a Gaussian prefix R, U or RO is allowed before it.
bool is_method(std::string_view upper);
// True when the upper-case token looks like a basis set name (6-31G*,
// DEF2-SVP, CC-PVTZ, STO-3G...).
bool is_basis(std::string_view upper);
// True for semi-empirical methods (their energies are heats of formation).
bool is_semiempirical(std::string_view upper);
// The method without a Gaussian R, U or RO prefix, upper case: what the
// comparison across files uses.
std::string method_key(std::string_view method);

}  // namespace readers
