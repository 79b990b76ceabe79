// The block readers: a variable block into the variable table, and a system
// block into diagram records with their mass-balance check.
#include <cmath>

#include "driver.h"
#include "strings/strings.h"
#include "textio/record.h"

namespace driver {

namespace {

constexpr double MASS_TOLERANCE = 0.01;

using textio::Field;
namespace rec = textio::record;
// Type code, source number, relative energy, two blanks, the quoted label
// character by character, five blanks, the colour character by character.
// The two character counts are computed per record: a blank colour ends the
// record with the label's closing quote.
constexpr Field DIAGRAM_RECORD[] = {
    {Field::Chars, {}, rec::TYPE_WIDTH, 0, {}},
    {Field::Fixed, {}, rec::POSITION_WIDTH, rec::POSITION_DECIMALS, {}},
    {Field::Fixed, {}, rec::ENERGY_WIDTH, rec::ENERGY_DECIMALS, {}},
    {Field::Blanks, {}, rec::LABEL_GAP, 0, {}},
    {Field::Chars, {}, 1, 0, {0, 0}},
    {Field::Blanks, {}, rec::COLOUR_GAP, 0, {}},
    {Field::Chars, {}, 1, 0, {0, 1}},
};
constexpr Field MASS_ERROR_LINE[] = {
    {Field::Literal, rec::MASS_ERROR, 0, 0, {}},
    {Field::Fixed, {}, rec::MASS_WIDTH, rec::MASS_DECIMALS, {}},
};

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
    evaluator.EVALEXPR_DR(vars.BASESYS, vars.BASEVAL);
    SETVARS(vars.VARMASS);
    evaluator.EVALEXPR_DR(vars.BASESYS, basemass);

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

// One system line: head "type integer expression", then "label", then the
// colour before any "@". Writes its record and, when the system's mass is not
// that of the base, the mass-balance error line.
void Converter::system_line(std::string_view line, std::size_t n, double basemass) {
    buf_.assign(line);
    strings::SPLIT(buf_, "\"", buf2_);    // the head
    strings::SPLIT(buf_, "\"", label_);   // the label, kept when there is none
    tail_.assign(buf_);
    strings::SPLIT(tail_, "@", vars.SYSCOLOR[n]);  // the colour, kept when none
    vars.SYSLABEL[n] = label_;
    vars.SYSTYP[n] = textio::GETCHARS(buf2_, 2, 2);
    buf2_.erase(0, std::min<std::size_t>(2, buf2_.size()));
    strings::left_adjust(buf2_);
    // The integer's text; with nothing after the type code the work buffer
    // keeps the tail, which then fails to convert and leaves the entry alone.
    strings::SPLIT(buf2_, " ", buf_);
    strings::VALUE_SI(buf_, vars.ISYSRC[n]);
    strings::UPPERCASE(buf2_, expression_);
    strings::COMPACT(expression_);
    strings::REMOVESP(expression_);

    double energy = 0.0;
    SETVARS(vars.VARVAL);
    evaluator.EVALEXPR_DR(expression_, energy);
    vars.SYSVAL[n] = (energy - vars.BASEVAL) * vars.FACTOR;
    write_record(n);

    double mass = 0.0;
    SETVARS(vars.VARMASS);
    evaluator.EVALEXPR_DR(expression_, mass);
    double defect = std::fabs(mass - basemass);
    if (defect > MASS_TOLERANCE) {
        textio::Item item{{}, defect};
        textio::PUTFIELDS(out_, MASS_ERROR_LINE, {}, {&item, 1});
    }
}

void Converter::write_record(std::size_t n) {
    std::string_view label = strings::trimmed(vars.SYSLABEL[n]);
    std::string_view colour = strings::trimmed(vars.SYSCOLOR[n]);
    static constexpr char QUOTE[] = "\"";
    items_.resize(3 + 2 + label.size() + colour.size());
    auto item = items_.begin();
    *item++ = {vars.SYSTYP[n], 0.0};
    *item++ = {{}, static_cast<double>(vars.ISYSRC[n])};
    *item++ = {{}, vars.SYSVAL[n]};
    *item++ = {{QUOTE, 1}, 0.0};
    for (const char& c : label) *item++ = {{&c, 1}, 0.0};
    *item++ = {{QUOTE, 1}, 0.0};
    for (const char& c : colour) *item++ = {{&c, 1}, 0.0};
    const int counts[] = {static_cast<int>(label.size() + 2), static_cast<int>(colour.size())};
    textio::PUTFIELDS(out_, DIAGRAM_RECORD, counts, items_);
}

}  // namespace driver
