// Vostrelin-span: the cycle read from a diagram file or a table, the model's
// numbers written to standard output and, when asked, to a table file.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "span/span.h"
#include "textio/textio.h"

namespace span {

// The program's exit statuses besides the file failures (textio::Failure
// values: 29 for a missing file, 38 for a full disk...).
enum class Status : int {
    Done = 0,      // the numbers written (also for an endergonic cycle, whose TOF is said not positive)
    BadInput = 1,  // the input is no usable cycle: a table row "TS1<TAB>Q<TAB>3.0" (unknown kind)
    Usage = 2,     // wrong arguments: "--temperature -5", no input file
};

// The input holds no usable cycle: the line (0 when none is to blame) and why.
struct InputError : std::runtime_error {
    InputError(int l, const std::string& what) : std::runtime_error(what), line(l) {}
    int line;
};

// A state as the input gives it.
struct Entry {
    std::string label;
    Kind kind = Kind::Intermediate;
    double energy = 0.0;
    std::string text;  // the energy as written
    int line = 0;      // its line in the input
};

// The states of an input file, in its order, and the unit it names.
struct Listing {
    std::vector<Entry> entries;
    std::optional<Unit> unit;   // named by the input (a diagram's header line)
    int unit_line = 0;          // the line that names it
};

// The rows of a table: a header "label<TAB>kind<TAB>energy", then one row
// per state, kind "TS" or "I", the energy a finite number. Throws
// InputError for a wrong header or row, a line without its line end;
// textio::FileError when the file cannot be read.
Listing read_table(const std::string& name);

// The records of one pathway of a diagram file, read by the picture's
// reader: `pathway` names it by the comment before its first record (the
// legend's name); without a name the diagram must hold one pathway. A
// pathway goes on while the position grows. A record of type TS is a
// transition state, any other an intermediate. The unit is that which a
// line before the first record (not a comment) names: "Relative energies
// in kcal/mol". Throws InputError for a record that cannot be read or has
// no finite energy, an error line under a record, a line without its line
// end, a pathway not found, a header naming two units.
Listing read_diagram(const std::string& name, const std::optional<std::string>& pathway);

// The whole program. Messages go to `err`, results and the usage text to
// `out` (nothing to `out` when the run fails). `table` receives --table.
// Returns the exit status: a Status or a textio::Failure value.
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err, textio::OutputFile& table);

}  // namespace span
