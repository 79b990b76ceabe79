// Diagram conversion: the driver with its line loop, the variable block and
// the system block readers, and the conversion state they share.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "evaluate/evaluate.h"
#include "strings/strings.h"
#include "textio/textio.h"

namespace driver {

constexpr std::size_t TABLE_SIZE = 100;  // variables and systems of a block
constexpr std::size_t MAX_WORDS = 15;    // fields taken from one line

// Unit codes: 1 hartree, 2 electronvolt, 3 kcal/mol, 4 kJ/mol.
constexpr double START_FACTOR = 2625.3035184;  // hartree to kJ/mol

// The conversion state shared by the driver and the block readers.
struct VARS {
    std::array<int, 2> IUNITS{1, 4};  // input unit, output unit
    double FACTOR = START_FACTOR;     // energy difference, input to output unit
    std::string BASESYS;              // base expression of the last BASE line
    // The variable table of the last variable block.
    int NVAR = 0;
    std::array<std::string, TABLE_SIZE> VARNAME;
    std::array<double, TABLE_SIZE> VARVAL{};
    std::array<double, TABLE_SIZE> VARMASS{};  // kept from block to block
    // The systems of the current system block, by line number; entries keep
    // their contents from block to block.
    double BASEVAL = 0.0;
    std::array<std::string, TABLE_SIZE> SYSTYP;
    std::array<std::int32_t, TABLE_SIZE> ISYSRC{};
    std::array<double, TABLE_SIZE> SYSVAL{};
    std::array<std::string, TABLE_SIZE> SYSLABEL;
    std::array<std::string, TABLE_SIZE> SYSCOLOR;
};

// Exit statuses of the converter besides those of failed file operations
// (textio::Failure).
enum class Status : int {
    Done = 0,
    Usage = 2,  // "Vostrelin in.lvi -x", "Vostrelin in.lvi -o"
};

// One run's conversion of a description into a diagram file.
class Converter {
public:
    Converter(textio::InputFile& in, textio::RecordSink& out, textio::RecordSink& console);
    // The line loop: every top-level line of the description until its end.
    void convert();
    // Reads a variable block into the variable table, up to a blank line.
    void READVARS();
    // Reads a system block and writes a record (and any mass-balance error
    // line) for each of its system lines, up to a blank line.
    void READDIAGRAM();
    // Defines every variable of the table in the evaluator with the given
    // values (VARVAL or VARMASS).
    void SETVARS(const std::array<double, TABLE_SIZE>& values);

    VARS vars;
    evaluate::Evaluator evaluator;

private:
    void base_line(std::string_view line);
    // Reads a value or mass field with VALUE_DR and reports a field that is
    // no number ("Error: value -76.4X of variable H2O is not a valid number").
    void read_number(std::string_view text, double& x, std::string_view what, std::string_view name);
    void unit_line(std::string_view upper);
    void unknown_unit();
    // A system line whose comment is cut off, with the scan of it; true when
    // the head of the line (head_ afterwards) is in the line.
    bool system_line(std::string& line, const strings::LineScan& scan, std::size_t n, double basemass);
    // The head and the tail of a plain system line whose first quote is at
    // `quote` (its size when none), cut as compacting and SPLIT would cut
    // them, up to runs of blanks; sets the label and the entry's colour
    // where the line has them.
    void cut_plain(std::string_view line, std::size_t quote, std::size_t n, std::string_view& head,
                   std::string_view& tail);
    void write_record(std::size_t n);
    // Energy (values loaded) and mass (masses loaded) of an expression from
    // its compiled form in one pass, when the variables are linked so that
    // their loads write nothing and the expression holds no quotes. False,
    // with nothing written, when the expression needs the engine, which then
    // reports what it finds. Leaves the masses loaded.
    bool evaluate_both(std::string_view expression, double& energy, double& mass);

    // After the first SETVARS of a variable block, the parameter entries of
    // its variables are linked to their places in the variable table, and a
    // load only chooses VARVAL or VARMASS as the evaluator's bank. A block
    // with a name the table refuses (an improper name, a full table) is
    // loaded by name every time instead, which reports it every time.
    bool entries_known_ = false;
    bool linked_ = false;

    textio::InputFile& in_;
    textio::RecordSink& out_;
    textio::RecordSink& console_;
    std::array<std::string, MAX_WORDS> words_;
    // The entry whose label is the last label read; a line without one
    // takes it.
    std::size_t label_entry_ = 0;
    // The expression text of the last system line, as written: a view into
    // lines_[held_], the buffer of that line, which stays as it is until the
    // next system line (the block reader reads into the other one).
    std::string_view head_;
    std::array<std::string, 2> lines_;
    std::size_t held_ = 0;
    std::string line_, upper_, expression_;
    evaluate::Program program_;
    // Top-level lines that open a block or set the base, and lines copied
    // that are no comments: a description with only the latter is a file
    // of another kind (a program's output) given by mistake.
    long diagram_lines_ = 0, copied_lines_ = 0;
};

// Writes the text without its trailing blanks as one line.
void WRITELINE(textio::RecordSink& destination, std::string_view str);
// Cuts the text at its first "!", inside quotes too.
void REMOVECOMMENT(std::string& str);

// The whole program: arguments, files, conversion. Returns the exit status:
// 0 at a normal end and after the usage text, Status::Usage for arguments
// it cannot follow, a textio::Failure value after a failed file operation
// (reported on `errors`).
int run(std::span<const std::string> args, textio::Console& console, textio::Console& errors,
        textio::OutputFile& output);

}  // namespace driver
