// The program: arguments, each file read and chosen from, messages, and the
// block written to standard output or through the safe writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "collect.h"
#include "textio/record.h"
#include "textio/textio.h"

namespace collect {

namespace {

// The exit statuses of a run.
enum Status : int {
    STATUS_OK = 0,           // every file taken (or --help, --version answered)
    STATUS_FILE_FAILED = 1,  // a file refused, or the output not written
    STATUS_USAGE = 2,        // wrong arguments
    // An input file does not exist ("missing.out"): the converter's status
    // for a file not found; the other files are still read and reported.
    STATUS_NOT_FOUND = static_cast<int>(textio::Failure::NotFound),
    // The -o file would replace an input or another program's output file:
    // the converter's status for a file that cannot be opened.
    STATUS_CANNOT_OPEN = static_cast<int>(textio::Failure::CannotOpen),
};

// The converter knows at most this many names in a run.
constexpr std::size_t MAX_FILES = 98;

constexpr std::string_view PROGRAM = "Vostrelin-collect";
// The name -o takes for standard output.
constexpr std::string_view STANDARD_OUTPUT = "-";

constexpr std::string_view USAGE =
    "usage: Vostrelin-collect [--energy KIND] [--keep-going] [--allow-unfinished] [--template] [-o FILE]\n"
    "                         [--recompute] [--temperature K] [--concentration MOL/L] [--entropy MODEL]\n"
    "                         [--enthalpy MODEL] [--cutoff CM-1] [--scale F] [--conformers MODE]\n"
    "                         [--symmetry NAME=N|auto]\n"
    "                         [NAME=]OUTPUT...\n";

constexpr std::string_view HELP =
    "Reads output files of Gaussian, ORCA, Psi4, NWChem, xtb, Q-Chem and Turbomole (a file or\n"
    "the calculation's directory) and writes the variable block of a diagram description: a\n"
    "name, the energy in hartree and the mass of each file.\n"
    "\n"
    "  --energy KIND       electronic (the default), zpe, enthalpy, gibbs, zpe-correction,\n"
    "                      enthalpy-correction or gibbs-correction; for the files after it\n"
    "  --keep-going        write the block of the good files even when others fail\n"
    "  --allow-unfinished  take the last complete energy of unfinished runs and scans\n"
    "  --template          after the block, UNIT, BASE and a system block to edit\n"
    "  -o FILE             write the block to FILE instead of standard output (-o -:\n"
    "                      standard output)\n"
    "  NAME=OUTPUT         name the variable NAME instead of after the file; files given one\n"
    "                      name are conformers of one species\n"
    "  --conformers MODE   lowest (the default: the conformer lowest in the kind collected),\n"
    "                      boltzmann (the Boltzmann average) or ensemble (the ensemble free\n"
    "                      energy), weighted at --temperature (default: the lowest file's, else\n"
    "                      298.15 K)\n"
    "  -h, --help          this text\n"
    "  --version           the program's version\n"
    "\n"
    "Thermochemistry recomputed from each file's frequencies, one model for every file:\n"
    "  --recompute            recompute even when no option below is given\n"
    "  --temperature K        temperature (default: each file's)\n"
    "  --concentration MOL/L  standard state of the files after it (default: gas at 1 atm)\n"
    "  --entropy MODEL        rrho (the default), grimme or truhlar\n"
    "  --enthalpy MODEL       rrho (the default) or head-gordon\n"
    "  --cutoff CM-1          cut-off of the quasi-harmonic models (default 100)\n"
    "  --scale F              frequency scale factor, above 0 and at most 2 (default 1)\n"
    "  --symmetry NAME=N      rotational symmetry number N for the Gibbs energy of file NAME\n"
    "                         (NAME=auto: the one of its final geometry's point group; auto:\n"
    "                         that for every file); without the options above the file's\n"
    "                         own Gibbs energy is moved by RT ln(N/its number)\n"
    "Options other than --energy, --concentration and --symmetry are taken once.\n"
    "\n"
    "Exit status: 0 done, 1 a file failed (nothing written without --keep-going),\n"
    "29 an input file does not exist (the same), 2 wrong arguments, 30 -o names an\n"
    "input file, another program's output or an existing diagram file.\n";

struct Options {
    bool keep_going = false;
    bool allow_unfinished = false;
    bool help = false;
    bool version = false;
    bool skeleton = false;  // --template
    std::string output;
    bool output_given = false;  // -o, also -o -
    bool has_output = false;    // -o names a file (-o - is standard output, as without -o)
    std::vector<Entry> entries;
    Recompute recompute;
    Conformers conformers = Conformers::Lowest;
    // --symmetry NAME=N or NAME=auto (number 0), in order; "auto" alone for every file.
    std::vector<std::pair<std::string, int>> symmetry;
    bool symmetry_auto = false;
};

struct UsageError {
    std::string text;
};

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// An OUTPUT argument: NAME=FILE when the argument itself is no file (so
// that a missing FILE is reported by its own name); otherwise a file name.
// A usage error for NAME= with no file after it.
Entry file_argument(const std::string& arg, Kind kind, int group) {
    Entry e;
    e.kind = kind;
    e.group = group;
    e.path = arg;
    std::size_t eq = arg.find('=');
    if (eq != std::string::npos && eq > 0 && !is_file(arg)) {
        e.name = arg.substr(0, eq);
        e.name_given = true;
        e.path = arg.substr(eq + 1);
        if (e.path.empty()) throw UsageError{"no output file after " + arg};
    }
    return e;
}

std::string kinds_list() {
    std::string list;
    for (std::size_t k = 0; k < KIND_COUNT; ++k)
        list += (k == 0 ? "" : ", ") + std::string(kind_word(static_cast<Kind>(k)));
    return list;
}

// The value of an option given as "--opt VALUE" or "--opt=VALUE".
std::string option_value(const std::vector<std::string>& args, std::size_t& i, std::string_view option) {
    const std::string& arg = args[i];
    if (arg.size() > option.size() && arg[option.size()] == '=') return arg.substr(option.size() + 1);
    if (i + 1 == args.size()) throw UsageError{std::string(option) + " needs a value"};
    return args[++i];
}

// A number option's value; a usage error naming the option when the value
// is not a finite number or fails `ok`.
template <class Ok>
double number_value(std::string_view option, const std::string& text, std::string_view range, Ok ok) {
    Decimal d;
    if (!read_decimal(text, d) || !ok(d.value))
        throw UsageError{std::string(option) + " needs a number " + std::string(range) + ", not \"" + text + "\""};
    return d.value;
}

thermo::Entropy entropy_model(const std::string& word) {
    if (word == "rrho") return thermo::Entropy::Rrho;
    if (word == "grimme") return thermo::Entropy::Grimme;
    if (word == "truhlar") return thermo::Entropy::Truhlar;
    throw UsageError{"unknown entropy model \"" + word + "\" (models: rrho, grimme, truhlar)"};
}

thermo::Enthalpy enthalpy_model(const std::string& word) {
    if (word == "rrho") return thermo::Enthalpy::Rrho;
    if (word == "head-gordon") return thermo::Enthalpy::HeadGordon;
    throw UsageError{"unknown enthalpy model \"" + word + "\" (models: rrho, head-gordon)"};
}

bool positive(double x) { return x > 0.0; }

struct Parser {
    Options opts;
    double concentration = 0.0;
    std::string last_concentration;  // as given, for messages
    std::size_t files_after_concentration = 0;
    bool cutoff_given = false;
    bool other_thermo = false;  // a thermochemistry option other than --temperature
    Kind kind = Kind::Electronic;
    int group = 0;
    std::size_t files_in_group = 0;
    std::string last_energy;
    std::set<std::string> once;  // SINGLE_OPTIONS given so far

    void energy(const std::string& word) {
        if (group > 0 && files_in_group == 0) throw UsageError{"--energy " + last_energy + " applies to no file"};
        if (!kind_from_word(word, kind)) throw UsageError{"unknown energy kind \"" + word + "\" (kinds: " + kinds_list() + ")"};
        ++group;
        files_in_group = 0;
        last_energy = word;
    }
    void file(const std::string& arg) {
        opts.entries.push_back(file_argument(arg, kind, group));
        opts.entries.back().concentration = concentration;
        ++files_after_concentration;
        ++files_in_group;
    }
    void option(const std::vector<std::string>& args, std::size_t& i);
    bool thermo_option(const std::vector<std::string>& args, std::size_t& i);
    void finish() {
        if (group > 0 && files_in_group == 0) throw UsageError{"--energy " + last_energy + " applies to no file"};
        if (!last_concentration.empty() && files_after_concentration == 0 && !opts.entries.empty())
            throw UsageError{"--concentration " + last_concentration + " applies to no file"};
        if (opts.entries.empty() && !opts.help && !opts.version) throw UsageError{"no output files given"};
        bool thermal = false;
        for (const Entry& e : opts.entries) thermal = thermal || e.kind != Kind::Electronic;
        // --temperature alone may weight conformers of electronic energies.
        bool weights_only = !other_thermo && opts.conformers != Conformers::Lowest;
        if (opts.recompute.on && !thermal && !weights_only && !opts.entries.empty())
            throw UsageError{"the thermochemistry options apply to no file: every file gives its electronic energy "
                             "(choose zpe, enthalpy, gibbs or a correction with --energy)"};
        const Recompute& r = opts.recompute;
        if (cutoff_given && r.entropy == thermo::Entropy::Rrho && r.enthalpy == thermo::Enthalpy::Rrho)
            throw UsageError{"--cutoff applies only to --entropy grimme or truhlar and --enthalpy head-gordon"};
        if (opts.entries.size() > MAX_FILES)
            throw UsageError{"more than 98 files: the converter takes at most 98 variable names"};
    }
};

// The options of a recomputation; false for any other argument.
bool Parser::thermo_option(const std::vector<std::string>& args, std::size_t& i) {
    const std::string& arg = args[i];
    auto is = [&arg](std::string_view name) { return arg == name || (arg.starts_with(name) && arg[name.size()] == '='); };
    Recompute& r = opts.recompute;
    if (arg == "--recompute") {
        // The defaults: nothing to set.
    } else if (is("--temperature")) {
        r.temperature = number_value("--temperature", option_value(args, i, "--temperature"), "above 0 (kelvin)", positive);
    } else if (is("--concentration")) {
        if (!last_concentration.empty() && files_after_concentration == 0)
            throw UsageError{"--concentration " + last_concentration + " applies to no file"};
        last_concentration = option_value(args, i, "--concentration");
        concentration = number_value("--concentration", last_concentration, "above 0 (mol/L)", positive);
        files_after_concentration = 0;
    } else if (is("--entropy")) {
        r.entropy = entropy_model(option_value(args, i, "--entropy"));
    } else if (is("--enthalpy")) {
        r.enthalpy = enthalpy_model(option_value(args, i, "--enthalpy"));
    } else if (is("--cutoff")) {
        r.cutoff = number_value("--cutoff", option_value(args, i, "--cutoff"), "above 0 (cm-1)", positive);
        cutoff_given = true;
    } else if (is("--scale")) {
        r.scale = number_value("--scale", option_value(args, i, "--scale"), "above 0 and at most 2",
                               [](double x) { return x > 0.0 && x <= 2.0; });
    } else {
        return false;
    }
    other_thermo = other_thermo || !is("--temperature");
    r.on = true;
    return true;
}

// Options that apply to the whole run, taken once: a second one would
// silently replace the first.
constexpr std::string_view SINGLE_OPTIONS[] = {"--temperature", "--entropy", "--enthalpy", "--cutoff", "--scale",
                                               "--keep-going", "--allow-unfinished", "--template", "--recompute"};

// The word of an option as given ("--scale" of "--scale=0.97").
std::string option_word(const std::string& arg) { return arg.substr(0, arg.find('=')); }

// --symmetry NAME=N, NAME=auto or auto.
void symmetry_option(Options& opts, const std::string& value) {
    if (value == "auto") {
        opts.symmetry_auto = true;
        return;
    }
    std::size_t eq = value.find('=');
    std::string name = eq == std::string::npos ? std::string() : value.substr(0, eq);
    std::string number = eq == std::string::npos ? value : value.substr(eq + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    int n = 0;
    bool whole = !number.empty() && number.size() <= 3 && number.find_first_not_of("0123456789") == std::string::npos;
    if (whole) n = std::stoi(number);
    if (name.empty() || (number != "auto" && (!whole || n < 1 || n > 120)))
        throw UsageError{"--symmetry takes NAME=N (N from 1 to 120), NAME=auto or auto, not \"" + value + "\""};
    for (const auto& [given, k] : opts.symmetry)
        if (given == name) throw UsageError{"--symmetry given twice for " + name};
    opts.symmetry.push_back({name, number == "auto" ? 0 : n});
}

void Parser::option(const std::vector<std::string>& args, std::size_t& i) {
    std::string word = option_word(args[i]);
    for (std::string_view single : SINGLE_OPTIONS)
        if (word == single && !once.insert(word).second) throw UsageError{word + " given twice"};
    if (thermo_option(args, i)) return;
    const std::string& arg = args[i];
    if (arg == "--symmetry" || arg.starts_with("--symmetry=")) {
        symmetry_option(opts, option_value(args, i, "--symmetry"));
        return;
    }
    if (arg == "--keep-going") {
        opts.keep_going = true;
    } else if (arg == "--allow-unfinished") {
        opts.allow_unfinished = true;
    } else if (arg == "-h" || arg == "--help") {
        opts.help = true;
    } else if (arg == "--version") {
        opts.version = true;
    } else if (arg == "--template") {
        opts.skeleton = true;
    } else if (arg == "--conformers" || arg.starts_with("--conformers=")) {
        std::string word = option_value(args, i, "--conformers");
        if (!conformers_from_word(word, opts.conformers))
            throw UsageError{"unknown conformer treatment \"" + word + "\" (lowest, boltzmann, ensemble)"};
    } else if (arg == "--energy" || arg.starts_with("--energy=")) {
        energy(option_value(args, i, "--energy"));
    } else if (arg == "-o" || arg == "--output" || arg.starts_with("--output=")) {
        if (opts.output_given) throw UsageError{"-o given twice"};
        opts.output = option_value(args, i, arg == "-o" ? "-o" : "--output");
        opts.output_given = true;
        if (opts.output.empty()) throw UsageError{"-o needs a file name"};
        opts.has_output = opts.output != STANDARD_OUTPUT;
    } else {
        throw UsageError{"unknown option " + arg};
    }
}

Options parse(const std::vector<std::string>& args) {
    Parser p;
    bool files_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!files_only && arg == "--") {
            files_only = true;
        } else if (!files_only && arg.size() > 1 && arg[0] == '-') {
            p.option(args, i);
        } else {
            p.file(arg);
        }
    }
    p.finish();
    return std::move(p.opts);
}

// Gives each entry the symmetry number --symmetry names for it; false, with
// the message, when a name is no file's.
bool choose_symmetry(Options& opts, std::string& err) {
    for (Entry& e : opts.entries) e.symmetry_auto = opts.symmetry_auto;
    for (const auto& [name, n] : opts.symmetry) {
        bool found = false;
        for (Entry& e : opts.entries) {
            std::string own = e.name.empty() ? name_from_path(e.path) : e.name;
            for (char& c : own)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (own != name) continue;
            found = true;
            e.symmetry_auto = n == 0;
            if (n > 0) e.symmetry = n;
        }
        if (!found) {
            err += std::string(PROGRAM) + ": --symmetry " + name + "=...: no file is named " + name + "\n" + std::string(USAGE);
            return false;
        }
    }
    return true;
}

// Reads one file and takes its value, or records why not.
void collect_one(Entry& e, bool allow_unfinished, const Recompute& recomputing) {
    try {
        e.reading = read_output_file(e.path);
    } catch (const ReadFailure& f) {
        e.failure = f.reason;
        return;
    }
    if (e.name.empty()) {
        e.name = name_from_path(e.path);
    } else {
        for (char& c : e.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    e.failure = name_problem(e.name);
    if (e.failure.empty()) apply_symmetry(e, recomputing.on && e.kind != Kind::Electronic);
    if (e.failure.empty() && recomputing.on && e.kind != Kind::Electronic) recompute(e, recomputing, allow_unfinished);
    if (e.failure.empty()) choose(e, allow_unfinished);
    struct stat st {};
    if (::stat(e.path.c_str(), &st) == 0) e.identity = FileIdentity{st.st_dev, st.st_ino};
}

// The program whose output the file is, when it is an existing regular file
// with a program's banner where the reader looks for one; false otherwise
// (also when it cannot be read: writing it then fails on its own).
bool program_output(const std::string& path, Program& program) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool found = false;
    try {
        textio::LineReader lines(fd, "output file", path);
        std::string_view line;
        found = find_banner(lines, line, program);
    } catch (const textio::FileError&) {
        found = false;
    } catch (const ReadFailure&) {
        found = false;
    }
    ::close(fd);
    return found;
}

// Throws FileError CannotOpen when the -o file is one of the inputs (same
// device and inode, also through a link) or an output file of a program
// (a glob slip: "-o *.log" makes the first .log file the block's target).
// True for a text in a fixed-point field of the diagram records: blanks,
// then a number, asterisks (a value too wide) or NaN.
bool record_number(std::string_view field) {
    std::size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    field.remove_prefix(start);
    if (field == "NaN" || field.find_first_not_of('*') == std::string_view::npos) return true;
    return field.find_first_not_of("0123456789.-") == std::string_view::npos && field.find('.') != std::string_view::npos;
}

// True when the named existing regular file is a diagram file: its name
// ends in .lvo (any case), or one of its first lines is a diagram record
// (type code, then the position and energy fields, two blanks and the
// label's quote, in the columns of textio/record.h).
bool diagram_file(const std::string& path) {
    namespace rec = textio::record;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::string lower = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (lower == ".lvo") return true;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool found = false;
    try {
        textio::LineReader lines(fd, "output file", path);
        std::string_view line;
        for (int n = 0; !found && n < 200 && lines.next(line); ++n)
            found = line.size() > rec::LABEL_QUOTE &&
                    line.substr(rec::LABEL_QUOTE - rec::LABEL_GAP, rec::LABEL_GAP) == "  " &&
                    line[rec::LABEL_QUOTE] == '"' &&
                    record_number(line.substr(rec::POSITION_START, rec::POSITION_WIDTH)) &&
                    record_number(line.substr(rec::ENERGY_START, rec::ENERGY_WIDTH));
    } catch (const textio::FileError&) {
        found = false;
    }
    ::close(fd);
    return found;
}

void refuse_overwriting(const Options& opts) {
    for (const Entry& e : opts.entries)
        textio::refuse_same_file(e.path, opts.output, "it is the input file " + printable(e.path));
    Program program = Program::Gaussian;
    if (program_output(opts.output, program))
        throw textio::FileError{textio::Failure::CannotOpen, "output file", opts.output, 0,
                                "it is an output file of " + std::string(program_name(program)) +
                                    ", which the block would replace"};
    if (diagram_file(opts.output))
        throw textio::FileError{textio::Failure::CannotOpen, "output file", opts.output, 0,
                                "it is a diagram file, which the block would replace; a block belongs in a "
                                "description (.lvi)"};
}

void report(const std::vector<Entry>& entries, std::string& err) {
    for (const Entry& e : entries) {
        std::string file = printable(e.path);
        if (!e.failure.empty()) err += std::string(PROGRAM) + ": " + file + ": " + printable(e.failure) + "\n";
        if (e.failure.empty() && comment_cut(e))
            err += std::string(PROGRAM) + ": " + file + ": its comment line is cut; in full: " + full_comment(e) + "\n";
        for (const std::string& w : e.warnings)
            err += std::string(PROGRAM) + ": warning: " + file + ": " + printable(w) + "\n";
    }
}

// Writes the block to the named file, complete or not at all.
bool write_file(const std::string& name, const std::string& text, std::string& err) {
    textio::OutputFile file;
    try {
        file.OPENTEXT(name);
        file.set_line_end("\n");
        std::string_view rest = text;
        for (std::size_t nl = rest.find('\n'); nl != std::string_view::npos; nl = rest.find('\n')) {
            file.PUTRECORD(rest.substr(0, nl));
            rest.remove_prefix(nl + 1);
        }
        file.CLOSETEXT();
    } catch (const textio::FileError& f) {
        std::string why = f.sys_errno != 0 ? std::strerror(f.sys_errno) : f.detail;
        err += std::string(PROGRAM) + ": " + printable(name) + ": cannot write: " + why + "\n";
        return false;
    }
    return true;
}

}  // namespace

int run(const std::vector<std::string>& args, std::string& out, std::string& err) {
    Options opts;
    try {
        opts = parse(args);
    } catch (const UsageError& u) {
        err += std::string(PROGRAM) + ": " + u.text + "\n" + std::string(USAGE);
        return STATUS_USAGE;
    }
    if (opts.help) {
        out += std::string(USAGE) + "\n" + std::string(HELP);
        return STATUS_OK;
    }
    if (opts.version) {
        out += std::string(PROGRAM) + " " + std::string(textio::version()) + "\n";
        return STATUS_OK;
    }
    if (opts.has_output) {
        try {
            refuse_overwriting(opts);
        } catch (const textio::FileError& f) {
            err += std::string(PROGRAM) + ": " + printable(f.report()) + "\n";
            return STATUS_CANNOT_OPEN;
        }
    }
    if (!choose_symmetry(opts, err)) return STATUS_USAGE;
    for (Entry& e : opts.entries) collect_one(e, opts.allow_unfinished, opts.recompute);
    merge_conformers(opts.entries, opts.conformers, opts.recompute.temperature);
    refuse_shared_names(opts.entries);
    warn_same_files(opts.entries);
    compare_entries(opts.entries);
    report(opts.entries, err);
    bool failed = false, missing = false;
    for (const Entry& e : opts.entries) {
        failed = failed || !e.failure.empty();
        struct stat st {};
        missing = missing || (!e.failure.empty() && ::stat(e.path.c_str(), &st) != 0 && errno == ENOENT);
    }
    int failure = missing ? STATUS_NOT_FOUND : STATUS_FILE_FAILED;
    if (failed && !opts.keep_going) return failure;
    std::string text = variable_block(opts.entries);
    if (opts.skeleton) text += description_skeleton(opts.entries);
    if (!opts.has_output) {
        out += text;
    } else if (!write_file(opts.output, text, err)) {
        return STATUS_FILE_FAILED;
    }
    return failed ? failure : STATUS_OK;
}

}  // namespace collect
