// The block readers: a variable block into the variable table, and a system
// block into diagram records with their mass-balance check.
#include <algorithm>
#include <cmath>

#include "driver.h"
#include "strings/strings.h"

namespace driver {

namespace {

// The mass-balance error line: this text, then the mass difference.
constexpr std::string_view MASS_ERROR =
    " *** ERROR! Mass defect for this system is too large: system is not "
    "stoichiometrically equivalent to the base system!";
constexpr double MASS_TOLERANCE = 0.01;

// The diagram record: type code, source number and relative energy in their
// columns, then after two blanks the label between double quotes, then after
// five blanks the colour; a blank colour ends the record with the label's
// closing quote.
constexpr std::size_t TYPE_WIDTH = 2;
struct FixedColumn {
    int width, decimals;
};
constexpr FixedColumn SOURCE_COLUMN{6, 1};
constexpr FixedColumn ENERGY_COLUMN{10, 1};
constexpr std::string_view BEFORE_LABEL = "  ";
constexpr std::string_view BEFORE_COLOUR = "     ";
// The mass-balance error line: MASS_ERROR, then the mass difference.
constexpr FixedColumn DEFECT_COLUMN{15, 6};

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
        if (fields >= 2) strings::VALUE_DR(words_[1], vars.VARVAL[n]);
        if (fields >= 3) strings::VALUE_DR(words_[2], vars.VARMASS[n]);
    }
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
        in_.GETLINE(line_);
        if (strings::is_blank(line_)) break;
        strings::left_adjust(line_);
        if (line_[0] == '!') continue;
        REMOVECOMMENT(line_);
        if (nsys == TABLE_SIZE) {
            ++skipped;
            continue;
        }
        system_line(line_, nsys++, basemass);
    }
    if (skipped > 0) {
        std::string count = std::to_string(skipped);
        textio::SAYLINE(console_, {"Error: more than 100 systems in a block; ", count,
                                   " system lines skipped"});
        textio::SAYLINE(console_, {});
    }
}

bool Converter::evaluate_both(std::string_view expression, double& energy, double& mass) {
    if (!linked_ || !evaluator.compile(expression, program_) ||
        !evaluator.evaluate_pair(program_, vars.VARVAL.data(), vars.VARMASS.data(), energy, mass))
        return false;
    SETVARS(vars.VARMASS);
    return true;
}

// One system line: head "type integer expression", then "label", then the
// colour before any "@". Writes its record and, when the system's mass is not
// that of the base, the mass-balance error line.
//
// The line is compacted once and cut into views. A part that is missing
// leaves things as cutting field by field into buffers left them: the label
// of the line before, the entry's colour, the entry's integer; the integer's
// text is the text after the label when the head holds nothing after the
// type code; and a line that compacts to nothing takes the expression text
// of the line before as its head.
void Converter::system_line(std::string& line, std::size_t n, double basemass) {
    strings::COMPACT(line);
    std::string_view rest = line, head, label, colour;
    bool carried = !strings::cut_field(rest, '"', head);
    if (carried) head = head_;
    if (strings::cut_field(rest, '"', label)) label_.assign(label);
    std::string_view tail = rest;
    if (strings::cut_field(tail, '@', colour)) vars.SYSCOLOR[n].assign(colour);
    vars.SYSLABEL[n] = label_;
    const char type[2] = {head.size() > 0 ? head[0] : ' ', head.size() > 1 ? head[1] : ' '};
    vars.SYSTYP[n].assign(type, 2);
    head.remove_prefix(std::min<std::size_t>(2, head.size()));
    head.remove_prefix(std::min(head.find_first_not_of(' '), head.size()));
    std::string_view integer = rest;
    strings::cut_field(head, ' ', integer);
    strings::VALUE_SI(integer, vars.ISYSRC[n]);
    // The expression is the rest of the head upper-cased, without blanks;
    // most heads are that already. (The rest is compact: upper-casing keeps
    // it so, and only its blanks are left to remove.) A carried head lives
    // in head_, which takes the new rest now.
    std::string_view expression = strings::trimmed(head);
    if (carried || !strings::is_plain_upper(expression)) {
        strings::UPPERCASE(head, expression_);
        strings::REMOVESP(expression_);
        expression = expression_;
    }
    head_.assign(head);

    double energy = 0.0, mass = 0.0;
    if (evaluate_both(expression, energy, mass)) {
        vars.SYSVAL[n] = (energy - vars.BASEVAL) * vars.FACTOR;
        write_record(n);
    } else {
        SETVARS(vars.VARVAL);
        evaluator.EVALEXPR_DR(expression, energy);
        vars.SYSVAL[n] = (energy - vars.BASEVAL) * vars.FACTOR;
        write_record(n);
        SETVARS(vars.VARMASS);
        evaluator.EVALEXPR_DR(expression, mass);
    }
    double defect = std::fabs(mass - basemass);
    if (defect > MASS_TOLERANCE) {
        record_.assign(MASS_ERROR);
        textio::put_fixed(record_, defect, DEFECT_COLUMN.width, DEFECT_COLUMN.decimals);
        out_.PUTRECORD(record_);
    }
}

void Converter::write_record(std::size_t n) {
    std::string_view colour = strings::trimmed(vars.SYSCOLOR[n]);
    record_.assign(vars.SYSTYP[n], 0, TYPE_WIDTH);
    textio::put_fixed(record_, vars.ISYSRC[n], SOURCE_COLUMN.width, SOURCE_COLUMN.decimals);
    textio::put_fixed(record_, vars.SYSVAL[n], ENERGY_COLUMN.width, ENERGY_COLUMN.decimals);
    record_ += BEFORE_LABEL;
    record_ += '"';
    record_ += strings::trimmed(vars.SYSLABEL[n]);
    record_ += '"';
    if (!colour.empty()) {
        record_ += BEFORE_COLOUR;
        record_ += colour;
    }
    out_.PUTRECORD(record_);
}

}  // namespace driver
