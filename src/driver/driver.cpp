// The driver: arguments and file names, the line loop over the top level of
// the description, BASE and UNIT lines, copied lines.
#include "driver.h"
#include "strings/strings.h"

namespace driver {

namespace {

// Words of a UNIT line that name a unit, tested in this order; a later
// match overrides an earlier one ("KCAL/KJ" is kJ/mol).
struct UnitName {
    std::string_view text;
    int code;
};
constexpr UnitName UNIT_NAMES[] = {
    {"AU", 1}, {"A.U.", 1}, {"HARTREE", 1}, {"EV", 2}, {"KCAL", 3}, {"KJ", 4},
};

// The chain of conversion steps: hartree -> eV -> kcal/mol -> kJ/mol.
constexpr double UNIT_STEPS[] = {27.21, 23.06, 4.184};

// The unit of each code, as a message names it.
constexpr std::string_view UNIT_WORDS[] = {"hartree", "eV", "kcal/mol", "kJ/mol"};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

Converter::Converter(textio::InputFile& in, textio::RecordSink& out, textio::RecordSink& console)
    : evaluator(console), in_(in), out_(out), console_(console) {}

void Converter::convert() {
    diagram_lines_ = copied_lines_ = 0;
    while (!in_.ATEND()) {
        in_.GETLINE(line_);
        if (strings::is_blank(line_)) continue;
        strings::left_adjust(line_);
        if (line_[0] == '!') {
            WRITELINE(out_, line_);
            continue;
        }
        strings::UPPERCASE(line_, upper_);
        if (starts_with(upper_, "VARI")) {
            ++diagram_lines_;
            READVARS();
        } else if (starts_with(upper_, "SYST")) {
            ++diagram_lines_;
            READDIAGRAM();
        } else if (starts_with(upper_, "BASE")) {
            ++diagram_lines_;
            base_line(line_);
        } else if (starts_with(upper_, "UNIT")) {
            unit_line(upper_);
        } else {
            WRITELINE(out_, line_);
            ++copied_lines_;
        }
    }
    if (diagram_lines_ == 0 && copied_lines_ > 0) {
        std::string count = std::to_string(copied_lines_);
        bool one = copied_lines_ == 1;
        textio::SAYLINE(console_, {"Warning: ", in_.name(), " holds no diagram:"});
        textio::SAYLINE(console_, {"no variable block, no system block, no BASE line; ", count,
                                   one ? " line that is no" : " lines that are no"});
        textio::SAYLINE(console_, {one ? "comment was" : "comments were",
                                   " copied to the diagram file. Is it a diagram description?"});
        textio::SAYLINE(console_, {});
    }
}

// The base expression is the first word after the keyword, as written.
void Converter::base_line(std::string_view line) {
    strings::PARSE(line, " ", words_);
    vars.BASESYS = words_[1];
}

// The keyword word itself may name the input unit ("UNIT_EV"), the next
// word names the output unit; the factor is recomputed in any case. A word
// after the keyword that names no unit changes nothing, which is said on the
// console: the energies would otherwise be taken for another unit's.
void Converter::unit_line(std::string_view upper) {
    strings::PARSE(upper, " ", words_);
    bool named = false;
    for (std::size_t k = 0; k < 2; ++k) {
        for (const UnitName& u : UNIT_NAMES)
            if (words_[k].find(u.text) != std::string::npos) {
                vars.IUNITS[k] = u.code;
                named = named || k == 1;
            }
    }
    if (!named && !strings::is_blank(words_[1])) unknown_unit();
    double factor = 1.0;
    for (int s = 0; s < vars.IUNITS[0] - 1; ++s) factor /= UNIT_STEPS[s];
    for (int s = 0; s < vars.IUNITS[1] - 1; ++s) factor *= UNIT_STEPS[s];
    vars.FACTOR = factor;
}

// The second word of the UNIT line in line_, as written, named no unit.
void Converter::unknown_unit() {
    std::array<std::string, MAX_WORDS> written;
    strings::PARSE(line_, " ", written);
    std::string number = std::to_string(in_.lines_read());
    std::string_view word = strings::trimmed(written[1]).substr(0, 24);
    textio::SAYLINE(console_, {"Warning: UNIT line ", number, ": \"", word, "\" names no known unit;"});
    textio::SAYLINE(console_, {"the energies stay in ", UNIT_WORDS[vars.IUNITS[0] - 1], " and are written in ",
                               UNIT_WORDS[vars.IUNITS[1] - 1]});
    textio::SAYLINE(console_, {"(the unit words: au, hartree, eV, kcal, kJ)"});
    textio::SAYLINE(console_, {});
}

void WRITELINE(textio::RecordSink& destination, std::string_view str) {
    destination.PUTRECORD(strings::trimmed(str));
}

namespace {

// A file name as the command line gives it: trailing blanks are not part of
// it; a blank name or one too long for a line buffer is refused rather than
// cut to another name.
std::string file_name(const std::string& arg, const char* stream) {
    std::string name(strings::trimmed(arg));
    if (name.empty() || name.size() > textio::LINE_LENGTH)
        throw textio::FileError{textio::Failure::BadName, stream, name, 0,
                                name.empty() ? "the name is blank"
                                             : "the name is longer than 255 characters"};
    return name;
}

void usage(textio::Console& console) {
    for (std::string_view line :
         {"", "", " Vostrelin - A program for tracing and visualizing of IRC paths calculated by G09.", "",
          " Usage: Vostrelin <input file.lvi> [<output file.lvo>]", "", ""})
        console.PUTRECORD(line);
}

// "--help" or "--version" as the only thing asked: the usage lines with what
// each argument means, or the program's name and version, on the console.
// False for any other first argument, which names the description file.
bool answer_question(std::string_view first, textio::Console& console) {
    if (first == "--version") {
        console.PUTRECORD("Vostrelin " + std::string(textio::version()));
        return true;
    }
    if (first != "--help") return false;
    for (std::string_view line :
         {"Usage: Vostrelin <input file.lvi> [<output file.lvo>]",
          "       Vostrelin <input file.lvi> -o <output file.lvo>", "",
          "Converts a diagram description into a diagram file. Without the second",
          "argument the diagram file is the input name with the extension .lvo.",
          "Exit status: 0 at a normal end, 2 for a usage error, the failed file",
          "operation's status otherwise (29 file not found, 30 cannot open, ...;",
          "see the manual page).",
          "  -o FILE    the diagram file (instead of the second argument)",
          "  --help     this text", "  --version  the program's version"})
        console.PUTRECORD(line);
    return true;
}

// A command line the program cannot follow ("-x", "-o" without a name).
struct UsageError {
    std::string text;
};

// The description and diagram file names of the command line: the first
// and second arguments that are no option, or "-o FILE" for the second;
// further names are ignored. Any other argument beginning with "-" is a
// usage error, and so is a diagram file named twice.
struct Names {
    std::string input, output;
    bool output_given = false;
};

Names names_from(std::span<const std::string> args) {
    Names n;
    bool input_given = false, o_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o") {
            if (o_given) throw UsageError{"-o given twice"};
            if (i + 1 == args.size()) throw UsageError{"-o needs a file name"};
            if (n.output_given) throw UsageError{"the diagram file is named twice (second argument and -o)"};
            o_given = n.output_given = true;
            n.output = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else if (!input_given) {
            input_given = true;
            n.input = arg;
        } else if (!n.output_given) {
            if (o_given) throw UsageError{"the diagram file is named twice (-o and \"" + arg + "\")"};
            n.output_given = true;
            n.output = arg;
        }
    }
    if (!input_given) throw UsageError{"no description file named"};
    return n;
}

}  // namespace

int run(std::span<const std::string> args, textio::Console& console, textio::Console& errors,
        textio::OutputFile& output) {
    textio::InputFile input;
    try {
        if (args.empty()) {
            usage(console);
            console.flush();
            errors.PUTRECORD("No input file specified!");
            return 0;
        }
        if (answer_question(args[0], console)) {
            console.flush();
            return 0;
        }
        Names names;
        try {
            names = names_from(args);
        } catch (const UsageError& u) {
            console.flush();
            errors.PUTRECORD("Vostrelin: " + u.text);
            errors.PUTRECORD("Usage: Vostrelin <input file.lvi> [<output file.lvo> | -o <output file.lvo>]");
            return static_cast<int>(Status::Usage);
        }
        std::string infile = file_name(names.input, "input file");
        std::string outfile = names.output_given
                                  ? file_name(names.output, "output file")
                                  : file_name(textio::FILEEXTENSION(infile, ".lvo"), "output file");
        input.OPENTEXT(infile);
        // Its first record would destroy the description being read.
        textio::refuse_same_file(infile, outfile, "it is the description file itself");
        output.OPENTEXT(outfile);
        Converter converter(input, output, console);
        converter.convert();
        input.CLOSETEXT();
        console.flush();
        output.CLOSETEXT();
        return 0;
    } catch (const textio::FileError& e) {
        output.abandon();
        input.CLOSETEXT();
        try {
            console.flush();
        } catch (const textio::FileError&) {
        }
        try {
            errors.PUTRECORD(e.report());
        } catch (const textio::FileError&) {
        }
        return e.status();
    }
}

}  // namespace driver
