// The block readers: a variable block into the variable table, and a system
// block into diagram records with their mass-balance check.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver.h"
#include "strings/strings.h"
#include "textio/fixed.h"
#include "textio/record.h"

namespace driver {

namespace {

constexpr double MASS_TOLERANCE = 0.01;

namespace rec = textio::record;
// The diagram record, in the columns of textio/record.h: type code, source
// number and relative energy in their columns, then after two blanks the
// label between double quotes, then after five blanks the colour; a blank
// colour ends the record with the label's closing quote.
constexpr std::size_t TYPE_WIDTH = rec::TYPE_WIDTH;
struct FixedColumn {
    int width, decimals;
};
constexpr FixedColumn SOURCE_COLUMN{rec::POSITION_WIDTH, rec::POSITION_DECIMALS};
constexpr FixedColumn ENERGY_COLUMN{rec::ENERGY_WIDTH, rec::ENERGY_DECIMALS};
constexpr std::string_view BLANKS = "          ";
constexpr std::string_view BEFORE_LABEL = BLANKS.substr(0, rec::LABEL_GAP);
constexpr std::string_view BEFORE_COLOUR = BLANKS.substr(0, rec::COLOUR_GAP);
// The mass-balance error line: MASS_ERROR, then the mass difference.
constexpr std::string_view MASS_ERROR = rec::MASS_ERROR;
constexpr FixedColumn DEFECT_COLUMN{rec::MASS_WIDTH, rec::MASS_DECIMALS};

}  // namespace

void REMOVECOMMENT(std::string& str) {
    std::size_t p = str.find('!');
    if (p != std::string::npos) str.resize(p);
}

void Converter::SETVARS(const std::array<double, TABLE_SIZE>& values) {
    if (linked_) {
        evaluator.set_bank(values.data());
        return;
    }
    auto nvar = static_cast<std::size_t>(vars.NVAR);
    for (std::size_t i = 0; i < nvar; ++i) evaluator.VALDEF_DR(vars.VARNAME[i], values[i]);
    if (entries_known_) return;
    entries_known_ = true;
    std::array<int, TABLE_SIZE> entries{};
    for (std::size_t i = 0; i < nvar; ++i) {
        entries[i] = evaluator.entry_of(vars.VARNAME[i]);
        if (entries[i] == 0) return;  // refused: stay with loads by name
    }
    // In table order, so that of two lines with one name the later wins.
    for (std::size_t i = 0; i < nvar; ++i) evaluator.link_entry(entries[i], static_cast<int>(i));
    evaluator.set_bank(values.data());
    linked_ = true;
}

void Converter::READVARS() {
    // The links read the variable table, which this block replaces: fix the
    // values they give now first.
    evaluator.unlink_all();
    linked_ = false;
    entries_known_ = false;
    vars.NVAR = 0;
    vars.VARVAL.fill(0.0);
    while (!in_.ATEND()) {
        in_.GETLINE(line_);
        if (strings::is_blank(line_)) return;
        strings::left_adjust(line_);
        if (line_[0] == '!') continue;
        REMOVECOMMENT(line_);
        strings::UPPERCASE(line_, upper_);
        int fields = strings::PARSE(upper_, " ", words_);
        if (fields < 1) continue;
        if (static_cast<std::size_t>(vars.NVAR) == TABLE_SIZE) {
            textio::SAYLINE(console_, {"Error: more than 100 variables in a block; variable ",
                                       words_[0], " ignored"});
            textio::SAYLINE(console_, {});
            continue;
        }
        auto n = static_cast<std::size_t>(vars.NVAR++);
        vars.VARNAME[n] = words_[0];
        if (fields >= 2) read_number(words_[1], vars.VARVAL[n], "value ", words_[0]);
        if (fields >= 3) read_number(words_[2], vars.VARMASS[n], "mass ", words_[0]);
    }
}

// The entry keeps what the number reader leaves in it, as it always has; a
// field that is no number is said on the console, since every energy built
// on it would be silently wrong.
void Converter::read_number(std::string_view text, double& x, std::string_view what,
                            std::string_view name) {
    if (strings::VALUE_DR(text, x) <= 0) return;
    textio::SAYLINE(console_, {"Error: ", what, strings::trimmed(text), " of variable ",
                               strings::trimmed(name), " is not a valid number"});
    textio::SAYLINE(console_, {});
}

void Converter::READDIAGRAM() {
    double basemass = 0.0;
    SETVARS(vars.VARVAL);
    if (!evaluate_both(vars.BASESYS, vars.BASEVAL, basemass)) {
        evaluator.EVALEXPR_DR(vars.BASESYS, vars.BASEVAL);
        SETVARS(vars.VARMASS);
        evaluator.EVALEXPR_DR(vars.BASESYS, basemass);
    }

    std::size_t nsys = 0;
    long skipped = 0;
    while (!in_.ATEND()) {
        // Lines are read into the buffer that does not hold the head of the
        // last system line.
        std::string& line = lines_[1 - held_];
        in_.GETLINE(line);
        if (strings::is_blank(line)) break;
        strings::left_adjust(line);
        if (line[0] == '!') continue;
        strings::LineScan scan = strings::scan_line(line);
        line.resize(scan.comment);  // REMOVECOMMENT
        if (nsys == TABLE_SIZE) {
            ++skipped;
            continue;
        }
        if (system_line(line, scan, nsys++, basemass)) held_ = 1 - held_;
    }
    if (skipped > 0) {
        std::string count = std::to_string(skipped);
        textio::SAYLINE(console_, {"Error: more than 100 systems in a block; ", count,
                                   " system lines skipped"});
        textio::SAYLINE(console_, {});
    }
}

bool Converter::evaluate_both(std::string_view expression, double& energy, double& mass) {
    if (!linked_) return false;
    const double* values = vars.VARVAL.data();
    const double* masses = vars.VARMASS.data();
    // (simple_pair takes no text with quotes; see system_line for why the
    // compiled form is only for texts without them.)
    if (!evaluator.simple_pair(expression, values, masses, energy, mass)) {
        if (std::any_of(expression.begin(), expression.end(), [](char c) { return c == '\'' || c == '"'; }) ||
            !evaluator.evaluate_pair(expression, program_, values, masses, energy, mass))
            return false;
    }
    evaluator.set_bank(vars.VARMASS.data());  // SETVARS(vars.VARMASS), the variables being linked
    return true;
}

// One system line: head "type integer expression", then "label", then the
// colour before any "@". Writes its record and, when the system's mass is not
// that of the base, the mass-balance error line.
//
// A plain line is cut where it stands (cut_plain); any other is compacted
// once and cut into views. A part that is missing leaves things as cutting
// field by field into buffers left them: the label of the line before, the
// entry's colour, the entry's integer; the integer's text is the text after
// the label when the head holds nothing after the type code; and a line that
// compacts to nothing takes the expression text of the line before as its
// head.
bool Converter::system_line(std::string& line, const strings::LineScan& scan, std::size_t n, double basemass) {
    std::string_view head, tail;
    bool own_head = true;
    if (scan.plain) {
        cut_plain(line, scan.quote, n, head, tail);
    } else {
        strings::COMPACT(line);
        std::string_view rest = line, label, colour;
        if (!strings::cut_field(rest, '"', head)) {
            head = head_;
            own_head = false;
        }
        if (strings::cut_field(rest, '"', label)) {
            vars.SYSLABEL[n].assign(label);
            label_entry_ = n;
        }
        tail = rest;
        std::string_view after = tail;
        if (strings::cut_field(after, '@', colour)) vars.SYSCOLOR[n].assign(colour);
    }
    if (label_entry_ != n) vars.SYSLABEL[n] = vars.SYSLABEL[label_entry_];
    const char type[2] = {head.size() > 0 ? head[0] : ' ', head.size() > 1 ? head[1] : ' '};
    if (std::string& t = vars.SYSTYP[n]; t.size() == 2) {
        t[0] = type[0];
        t[1] = type[1];
    } else {
        t.assign(type, 2);
    }
    head.remove_prefix(std::min<std::size_t>(2, head.size()));
    head.remove_prefix(std::min(head.find_first_not_of(' '), head.size()));
    std::string_view integer = tail;
    strings::cut_field(head, ' ', integer);
    strings::VALUE_SI(integer, vars.ISYSRC[n]);

    // The expression is the rest of the head upper-cased, without blanks.
    // Without quotes in it, upper-casing changes only letters of names,
    // which the table finds in any case, and of numbers and function
    // names, which are read in any case: the compiled form of the rest as
    // it stands is that of the expression.
    std::string_view text = strings::trimmed(head);
    double energy = 0.0, mass = 0.0;
    if (evaluate_both(text, energy, mass)) {
        vars.SYSVAL[n] = (energy - vars.BASEVAL) * vars.FACTOR;
        write_record(n);
    } else {
        // (The rest is compact: upper-casing keeps it so, and only its
        // blanks are left to remove.)
        strings::UPPERCASE(head, expression_);
        strings::REMOVESP(expression_);
        SETVARS(vars.VARVAL);
        evaluator.EVALEXPR_DR(expression_, energy);
        vars.SYSVAL[n] = (energy - vars.BASEVAL) * vars.FACTOR;
        write_record(n);
        SETVARS(vars.VARMASS);
        evaluator.EVALEXPR_DR(expression_, mass);
    }
    // A line that compacts to nothing takes this rest as its head. (From a
    // plain line it keeps its runs of blanks, which every use of a head
    // skips or removes.)
    head_ = text;
    double defect = std::fabs(mass - basemass);
    if (defect > MASS_TOLERANCE) {
        char* p = out_.begin_record(MASS_ERROR.size() + static_cast<std::size_t>(DEFECT_COLUMN.width));
        p = static_cast<char*>(std::memcpy(p, MASS_ERROR.data(), MASS_ERROR.size())) + MASS_ERROR.size();
        out_.end_record(textio::put_fixed_field<DEFECT_COLUMN.width, DEFECT_COLUMN.decimals>(p, defect));
    }
    return own_head;
}

namespace {

// A left-adjusted, trimmed piece of a plain line, compacted.
void assign_compacted(std::string& to, std::string_view piece) {
    to.clear();  // (then appending is a plain copy: the piece is never in `to`)
    to.append(piece);
    for (std::size_t i = 1; i < piece.size(); ++i) {
        if (piece[i] == ' ' && piece[i - 1] == ' ') {
            strings::COMPACT(to);
            return;
        }
    }
}

}  // namespace

// Without tabs, control characters and backslashes, compacting a line only
// merges its runs of blanks and no quote or "@" is escaped: the quotes and
// the "@" are where compacting would leave them, and the parts can be cut
// from the line as it stands. Runs of blanks stay in the head, where every
// use skips or removes them, and in the tail, whose integer is read the same
// with them; the label and the colour are compacted.
void Converter::cut_plain(std::string_view line, std::size_t quote, std::size_t n, std::string_view& head,
                          std::string_view& tail) {
    auto left_adjusted = [](std::string_view s) {
        return s.substr(std::min(s.find_first_not_of(' '), s.size()));
    };
    head = strings::trimmed(line.substr(0, quote));
    tail = {};
    if (quote < line.size()) {
        std::string_view rest = left_adjusted(line.substr(quote + 1));
        if (!rest.empty()) {
            std::size_t closing = rest.find('"');
            assign_compacted(vars.SYSLABEL[n], strings::trimmed(rest.substr(0, closing)));
            label_entry_ = n;
            if (closing != std::string_view::npos) tail = left_adjusted(rest.substr(closing + 1));
        }
    }
    if (!strings::is_blank(tail)) {
        assign_compacted(vars.SYSCOLOR[n], strings::trimmed(tail.substr(0, tail.find('@'))));
    }
}

void Converter::write_record(std::size_t n) {
    std::string_view label = strings::trimmed(vars.SYSLABEL[n]);
    std::string_view colour = strings::trimmed(vars.SYSCOLOR[n]);
    // Every field has its width, so the record is laid out in place.
    char* p = out_.begin_record(TYPE_WIDTH + static_cast<std::size_t>(SOURCE_COLUMN.width + ENERGY_COLUMN.width) +
                                BEFORE_LABEL.size() + label.size() + 2 +
                                (colour.empty() ? 0 : BEFORE_COLOUR.size() + colour.size()));
    auto put = [&p](std::string_view text) {
        if (!text.empty()) std::memcpy(p, text.data(), text.size());
        p += text.size();
    };
    put(std::string_view(vars.SYSTYP[n]).substr(0, TYPE_WIDTH));
    p = textio::put_fixed_field<SOURCE_COLUMN.width, SOURCE_COLUMN.decimals>(p, static_cast<double>(vars.ISYSRC[n]));
    p = textio::put_fixed_field<ENERGY_COLUMN.width, ENERGY_COLUMN.decimals>(p, vars.SYSVAL[n]);
    put(BEFORE_LABEL);
    put("\"");
    put(label);
    put("\"");
    if (!colour.empty()) {
        put(BEFORE_COLOUR);
        put(colour);
    }
    out_.end_record(p);
}

}  // namespace driver
