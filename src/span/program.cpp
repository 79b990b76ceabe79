// The span program: arguments, the cycle, its numbers in words and a table.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "span/program.h"

namespace span {

namespace {

// Printed to standard output for --help, and to the error stream after the one-line message of a
// UsageError thrown while parsing; the exit statuses it lists are the values run returns.
constexpr const char* USAGE =
    "Usage: Vostrelin-span [options] [--] INPUT\n"
    "The energetic span model of a catalytic cycle: the TOF-determining transition\n"
    "state and intermediate, the energetic span, the TOF and each state's degree of\n"
    "TOF control, from Gibbs energies in cycle order.\n"
    "INPUT is a diagram file (.lvo: one pathway in the order of its positions, type\n"
    "TS a transition state, every other an intermediate) or a table (.tsv: header\n"
    "label<TAB>kind<TAB>energy, kind TS or I).\n"
    "By default the last state is the catalyst regenerated after one turnover: the\n"
    "reaction energy is its energy minus the first state's, and it is no state of\n"
    "the cycle.\n"
    "  --pathway NAME       the diagram's pathway of this name (the comment before\n"
    "                       its first record, the picture's legend name)\n"
    "  --unit U             the energies' unit: kcal, kj, ev or hartree (a table's\n"
    "                       default kcal; a diagram's from its header line, such\n"
    "                       as \"Relative energies in kcal/mol\")\n"
    "  --reaction-energy E  the Gibbs energy of one turnover, in the input's unit;\n"
    "                       then every state listed is in the cycle\n"
    "  --temperature K      temperature in kelvin (default 298.15)\n"
    "  --table FILE         one row per state: state, label, kind, energy, role\n"
    "                       (TDTS, TDI or empty) and degree of TOF control\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "  --                   ends the options\n"
    "Exit status: 0 numbers written (an endergonic cycle's TOF is said to be not\n"
    "positive); 1 the input holds no usable cycle; 2 wrong arguments;\n"
    "9, 29, 30, 38, 39, 42, 43 a file failure.\n";

// A class of states shares the control when its largest share is below this.
constexpr double DOMINANT = 0.9;
// Shares named in the line on shared control are at least this.
constexpr double NAMED_SHARE = 0.05;
// The TOF's significant digits after the point.
constexpr int TOF_DIGITS = 3;
// Energies derived from the input are shown with its decimals, within these.
constexpr int MIN_DECIMALS = 1, MAX_DECIMALS = 10;

// Caught in run with Status::Usage; only one thrown by parse is followed by the usage text.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Filled by parse through the setters of OPTIONS, left to right, so an option given twice keeps
// its last value.
struct Settings {
    std::string input;
    std::optional<std::string> pathway, table, unit_word;
    std::optional<double> reaction_energy;
    // The value exactly as typed, kept so that its decimals count towards the decimals of the
    // energies shown.
    std::string reaction_text;
    double temperature = DEFAULT_TEMPERATURE;
    bool help = false, version = false;
};

// The finite number an option's value is; throws UsageError otherwise.
double number_option(const std::string& option, const std::string& text) {
    double v = 0;
    std::string_view t = text;
    // std::from_chars does not take a leading '+', so it is dropped first; a lone "+" then leaves
    // an empty text and is refused.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be read, so "12abc" is refused; "1e3" gives 1000, and "inf" or "nan"
    // fail the finiteness test.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v))
        throw UsageError(option + " takes a number, not \"" + text + "\"");
    return v;
}

// An option: its name, whether it takes a value, where the value goes.
struct Option {
    // Matched against the whole argument, so a value is always the next argument, never written as
    // --name=value.
    std::string_view name;
    bool value;
    // A captureless lambda in OPTIONS converts to this pointer; the flags ignore the string they
    // are given.
    void (*set)(Settings&, const std::string&);
};

// Searched in order by parse; any argument starting with '-' that is not here is an unknown
// option.
const Option OPTIONS[] = {
    {"--help", false, [](Settings& s, const std::string&) { s.help = true; }},
    {"-h", false, [](Settings& s, const std::string&) { s.help = true; }},
    {"--version", false, [](Settings& s, const std::string&) { s.version = true; }},
    {"--pathway", true, [](Settings& s, const std::string& v) { s.pathway = v; }},
    {"--table", true, [](Settings& s, const std::string& v) { s.table = v; }},
    {"--unit", true, [](Settings& s, const std::string& v) {
         Unit u;
         // u only checks the word; the word itself is kept, and choose_unit reads it again.
         if (!unit_from_word(v, u)) throw UsageError("--unit takes kcal, kj, ev or hartree, not \"" + v + "\"");
         s.unit_word = v;
     }},
    {"--reaction-energy", true, [](Settings& s, const std::string& v) {
         s.reaction_energy = number_option("--reaction-energy", v);
         s.reaction_text = v;
     }},
    {"--temperature", true, [](Settings& s, const std::string& v) {
         s.temperature = number_option("--temperature", v);
         // Zero and negative temperatures are refused; number_option has already refused
         // non-finite values.
         if (!(s.temperature > 0)) throw UsageError("--temperature takes a temperature above 0 K, not \"" + v + "\"");
     }},
};

// A table is named .tsv; every other input is a diagram file.
bool is_table(const std::string& name) { return name.size() > 4 && name.ends_with(".tsv"); }

// The settings the arguments give; throws UsageError.
Settings parse(std::span<const std::string> args) {
    Settings s;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" every argument is the input, even one starting with '-', such as "-data.tsv".
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            const Option* o = std::find_if(std::begin(OPTIONS), std::end(OPTIONS), [&](const Option& o) { return o.name == arg; });
            if (o == std::end(OPTIONS)) throw UsageError("unknown option " + arg);
            if (!o->value) {
                o->set(s, arg);
                continue;
            }
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            // The value is taken without looking at it, so "--reaction-energy -3.5" works, and
            // "--pathway --table" makes "--table" the pathway's name.
            o->set(s, args[++i]);
        } else if (s.input.empty()) {
            s.input = arg;
        } else {
            throw UsageError("more than one input file given");
        }
    }
    // Help and version need no input, but every argument has already been checked, so "--help
    // --bogus" is still a usage error.
    if (s.help || s.version) return s;
    if (s.input.empty()) throw UsageError("no input file given");
    // Only a diagram has pathways; the name decides, by the same test as run's choice of reader.
    if (is_table(s.input) && s.pathway) throw UsageError("--pathway picks a pathway of a diagram file, not of a table");
    if (s.table && s.table->empty()) throw UsageError("the table's name is blank");
    return s;
}

// The shortest text that reads back as v: 298.15.
std::string shortest(double v) {
    char buf[32];
    // With no format, to_chars writes the shortest text that reads back as v; 32 characters hold
    // any double.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// What the numbers are computed from, with what the output shows.
struct Setup {
    Cycle cycle;
    // Index k here is state k of cycle.states, the index that Result's tdts, tdi and control use.
    std::vector<Entry> states;  // as the input gives them
    int digits = MIN_DECIMALS;  // decimals of energies computed from the input
};

// The energies' unit: a table's --unit (kcal/mol by default); a diagram's
// header, or --unit, which must agree with it. Throws InputError when a
// diagram names none, or hartree (its one decimal is no usable energy).
Unit choose_unit(const Settings& s, const Listing& listing) {
    Unit given = Unit::Kcal;
    // The word was checked by parse, so the result of unit_from_word can be ignored here.
    if (s.unit_word) unit_from_word(*s.unit_word, given);
    // A table's header names no unit, so only --unit counts, and kcal/mol when it is absent.
    if (is_table(s.input)) return given;
    // A diagram may name its unit and also get --unit only when the two agree.
    if (listing.unit && s.unit_word && *listing.unit != given)
        throw InputError(listing.unit_line, "the header says " + std::string(unit_label(*listing.unit)) + ", --unit " +
                                                std::string(unit_label(given)));
    const Unit unit = listing.unit ? *listing.unit : given;
    // A diagram file's energies have one decimal: of hartree, far more than
    // the few RT the model tells apart.
    if (unit == Unit::Hartree && (listing.unit || s.unit_word))
        throw InputError(listing.unit_line, "a diagram file writes hartree with one decimal, rounding each energy by up "
                                            "to 0.05 hartree (31 kcal/mol): give the energies in a table (.tsv)");
    if (listing.unit) return *listing.unit;
    if (s.unit_word) return given;
    // A diagram with neither a header unit nor --unit is refused rather than given the kcal/mol
    // default.
    throw InputError(0, "no line before the first record names the energies' unit (kcal/mol, kJ/mol, eV or hartree); "
                        "give it with --unit");
}

// The cycle of the input: every state with --reaction-energy, else all
// but the last, which is the regenerated catalyst.
Setup make_setup(const Settings& s, Listing listing) {
    Setup p;
    p.cycle.unit = choose_unit(s, listing);
    p.cycle.temperature = s.temperature;
    std::vector<Entry>& e = listing.entries;
    int digits = 0;
    // The decimals are taken over every entry, the regenerated catalyst included, before it is
    // removed below: "0.0", "12.35" and "-3.1" give 2.
    for (const Entry& x : e) digits = std::max(digits, decimals(x.text));
    if (s.reaction_energy) {
        p.cycle.reaction_energy = *s.reaction_energy;
        digits = std::max(digits, decimals(s.reaction_text));
    } else {
        // front() is valid here because both readers refuse a listing without states.
        if (e.size() < 2)
            throw InputError(e.front().line, "one state only: the last is the regenerated catalyst unless "
                                             "--reaction-energy is given");
        if (e.back().kind == Kind::TransitionState)
            throw InputError(e.back().line, "the last state is a transition state, not the regenerated catalyst "
                                            "(give --reaction-energy to take every state as the cycle's)");
        if (e.front().kind == Kind::TransitionState)
            throw InputError(e.front().line, "the first state is a transition state: the reaction energy is "
                                             "measured from the catalyst (give --reaction-energy)");
        // Energies 0, 20, 5, -10 give a reaction energy of -10 - 0 = -10, and states 0, 20 and 5
        // form the cycle.
        p.cycle.reaction_energy = e.back().energy - e.front().energy;
        e.pop_back();
    }
    // Integer energies such as "5" still show one decimal; more than ten decimals are cut to ten.
    p.digits = std::clamp(digits, MIN_DECIMALS, MAX_DECIMALS);
    for (const Entry& x : e) p.cycle.states.push_back({x.label, x.kind, x.energy});
    span::Problem why = check(p.cycle);
    // The cycle is checked before p.states is filled, and p.states holds the same entries in the
    // same order as the cycle's states.
    if (why != span::Problem::None) throw InputError(0, std::string(problem_text(why)));
    p.states = std::move(e);
    return p;
}

// "TS2 (0.55), TS4 (0.45)": the states of a kind with a share worth naming,
// the largest always; when they hold less than DOMINANT together, the
// rest counted: "T7 (0.04), T9 (0.04) and 23 more (together 0.92)".
std::string shares(const Setup& p, const Result& r, Kind kind) {
    const std::size_t largest = kind == Kind::TransitionState ? r.tdts : r.tdi;
    std::vector<std::size_t> named;
    std::size_t others = 0;
    double named_sum = 0, others_sum = 0;
    for (std::size_t k = 0; k < p.states.size(); ++k) {
        if (p.states[k].kind != kind) continue;
        // The state of largest control is always named, even below NAMED_SHARE, so the list is
        // never empty.
        if (r.control[k] >= NAMED_SHARE || k == largest) {
            named.push_back(k);
            named_sum += r.control[k];
        } else {
            ++others;
            others_sum += r.control[k];
        }
    }
    // Largest share first; the stable sort keeps input order among equal shares.
    std::stable_sort(named.begin(), named.end(), [&](std::size_t a, std::size_t b) { return r.control[a] > r.control[b]; });
    std::string text;
    for (std::size_t k : named) text += (text.empty() ? "" : ", ") + p.states[k].label + " (" + fixed(r.control[k], 2) + ")";
    // Transition-state shares of 0.55, 0.42 and 0.03 name two states with a sum of 0.97, so the
    // third goes unmentioned; a named sum of 0.6 with five small ones adds " and 5 more (together
    // …)".
    if (named_sum < DOMINANT && others > 0)
        text += " and " + std::to_string(others) + " more (together " + fixed(others_sum, 2) + ")";
    return text;
}

// The report in words, one string per line.
std::vector<std::string> report(const Settings& s, const Setup& p, const Result& r) {
    const std::string unit(unit_label(p.cycle.unit));
    const Entry& ts = p.states[r.tdts];
    const Entry& in = p.states[r.tdi];
    std::vector<std::string> lines;
    // The energy is shown as the input wrote it, not re-formatted.
    lines.push_back("TOF-determining transition state: " + ts.label + " (" + ts.text + " " + unit + ")");
    lines.push_back("TOF-determining intermediate: " + in.label + " (" + in.text + " " + unit + "), " +
                    (r.tdts_before_tdi ? "after" : "before") + " the TDTS");
    lines.push_back("energetic span: " + fixed(r.span, p.digits) + " " + unit);
    const std::string at = " at " + shortest(s.temperature) + " K";
    if (r.tof_positive) {
        lines.push_back("TOF: " + scientific(r.log_tof, TOF_DIGITS) + " 1/s" + at +
                        " (span approximation: " + scientific(r.log_span_tof, TOF_DIGITS) + " 1/s)");
    } else {
        // The comparison is exact: only a reaction energy of exactly 0 is called thermoneutral.
        bool neutral = p.cycle.reaction_energy == 0;
        lines.push_back("TOF: not positive" + at + ": the reaction energy is " +
                        (neutral ? "0" : "+" + fixed(p.cycle.reaction_energy, p.digits)) + " " + unit +
                        (neutral ? " (a thermoneutral cycle)" : " (an endergonic cycle)"));
    }
    std::string shared;
    // The line on shared control appears only when the TDTS's or the TDI's own share is below
    // DOMINANT.
    if (r.control[r.tdts] < DOMINANT) shared = shares(p, r, Kind::TransitionState);
    if (r.control[r.tdi] < DOMINANT) shared += (shared.empty() ? "" : "; ") + shares(p, r, Kind::Intermediate);
    if (!shared.empty()) lines.push_back("TOF control shared: " + shared + ": the span approximation overestimates the TOF");
    // The approximation leaves out the factor 1 - e^(dG_r/RT) of the TOF:
    // near 1 only for a reaction energy of several RT.
    const double g = p.cycle.reaction_energy * joules_per_mole(p.cycle.unit) / (GAS_CONSTANT * s.temperature);
    // For g = -1.69, 1 - e^g is 0.815, below 0.9, so the line appears with a factor of 1/0.815,
    // about 1.2; for g = -3.4 it is 0.967 and nothing is added.
    if (r.tof_positive && -std::expm1(g) < DOMINANT) {
        char factor[32], in_rt[32];
        std::snprintf(factor, sizeof factor, "%.2g", -1 / std::expm1(g));
        std::snprintf(in_rt, sizeof in_rt, "%.2g", g);
        lines.push_back("reaction energy near zero: " + fixed(p.cycle.reaction_energy, p.digits) + " " + unit + " is " +
                        in_rt + " RT: the span approximation overestimates the TOF " + factor + "-fold or more");
    }
    return lines;
}

// The table of states: written completely or not at all.
void write_table(const std::string& name, const Setup& p, const Result& r, textio::OutputFile& table) {
    // The name was compared with the input's by run before anything was read.
    table.OPENTEXT(name);
    table.set_line_end("\n");
    table.PUTRECORD("state\tlabel\tkind\tenergy\trole\ttof_control");
    // The state column is the zero-based index k, the same index as the role and control columns.
    for (std::size_t k = 0; k < p.states.size(); ++k) {
        const Entry& e = p.states[k];
        char control[32];
        // Six significant digits, so a tiny share is printed in exponent form rather than as zero.
        std::snprintf(control, sizeof control, "%.6g", r.control[k]);
        std::string role = k == r.tdts ? "TDTS" : k == r.tdi ? "TDI" : "";
        table.PUTRECORD(std::to_string(k) + "\t" + e.label + "\t" + (e.kind == Kind::TransitionState ? "TS" : "I") + "\t" +
                        e.text + "\t" + role + "\t" + control);
    }
    table.CLOSETEXT();
}

}  // namespace

// Returns the exit status; the caller writes out's text after this returns.
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err, textio::OutputFile& table) {
    Settings s;
    try {
        s = parse(args);
    } catch (const UsageError& e) {
        err << "Vostrelin-span: " << e.what() << "\n" << USAGE;
        return static_cast<int>(Status::Usage);
    }
    if (s.help) {
        out << USAGE;
        return 0;
    }
    if (s.version) {
        out << "Vostrelin-span " << textio::version() << "\n";
        return 0;
    }
    try {
        // Refused before the input is read, so the table can never be the input file itself.
        if (s.table) textio::refuse_same_file(s.input, *s.table, "it is the input itself");
        Listing listing = is_table(s.input) ? read_table(s.input) : read_diagram(s.input, s.pathway);
        Setup p = make_setup(s, std::move(listing));
        Result r = analyse(p.cycle);
        // The report is built before the table is written, and its lines go to out only after the
        // table has been written, so a failing table leaves no results.
        std::vector<std::string> lines = report(s, p, r);
        if (s.table) write_table(*s.table, p, r, table);
        for (const std::string& l : lines) out << l << "\n";
        return 0;
    } catch (const UsageError& e) {
        err << "Vostrelin-span: " << e.what() << "\n";
        return static_cast<int>(Status::Usage);
    } catch (const InputError& e) {
        // A table that was opened but not finished is discarded.
        table.abandon();
        err << "Vostrelin-span: " << s.input << ": " << (e.line > 0 ? "line " + std::to_string(e.line) + ": " : "")
            << e.what() << "\n";
        return static_cast<int>(Status::BadInput);
    } catch (const textio::FileError& e) {
        table.abandon();
        err << "Vostrelin-span: " << e.report() << "\n";
        // The status comes from the file error itself, one of the file-failure codes that USAGE
        // lists.
        return e.status();
    }
}

}  // namespace span
