// The parameter table: named complex values, with PI and I predefined.
#include <charconv>

#include "evaluate.h"
#include "strings/strings.h"

namespace evaluate {

// Joins the pieces into one console line, with no separators added between them.
void Evaluator::say(std::initializer_list<std::string_view> texts) {
    textio::SAYLINE(console_, texts);
}

void Evaluator::fail(int code, std::initializer_list<std::string_view> line) {
    EVALERR = code;
    say(line);
    say({});
}

void Evaluator::fail(int code, std::initializer_list<std::string_view> line,
                     std::initializer_list<std::string_view> second) {
    EVALERR = code;
    say(line);
    say(second);
    say({});
}

// The head, and any characters after the first eight, mixed into the top
// bits of a product.
std::size_t Evaluator::name_slot(std::uint64_t head, std::string_view name) {
    // A name of at most eight characters skips the loop, so its first slot is head_slot(head), the
    // same slot find_short starts from; only longer names mix in their remaining characters.
    std::uint64_t h = head;
    for (std::size_t i = 8; i < name.size(); ++i)
        h = (h ^ static_cast<unsigned char>(name[i])) * 0x100000001B3ull;
    return head_slot(h);
}

// Each of the first eight bytes goes into its own byte of the word. For example, "PI" gives 'P' |
// 'I' << 8 = 0x4950, and every higher byte stays zero.
std::uint64_t Evaluator::name_head(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < name.size() && i < 8; ++i)
        head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return head;
}

void Evaluator::add_entry(std::string_view upper_name, Complex value) {
    // The caller has checked that the table has room. param_count_ is raised here, so from now on
    // it is this entry's 1-based number, which is what the index slot stores.
    PARAM_ENTRY& e = params_[static_cast<std::size_t>(param_count_++)];
    e.length = static_cast<std::uint8_t>(upper_name.copy(e.chars.data(), NAME_LENGTH));
    e.head = name_head(e.name());
    e.value = value;
    // Linear probing: the index has 256 slots for at most 100 entries, so an empty slot (entry 0)
    // is always found.
    std::size_t slot = name_slot(e.head, e.name());
    while (index_[slot].entry != 0) slot = (slot + 1) % INDEX_SIZE;
    index_[slot] = {e.head, e.length, static_cast<std::uint8_t>(param_count_), -1};
    e.slot = static_cast<std::uint8_t>(slot);
}

void Evaluator::seed() {
    if (param_count_ != 0) return;
    // The value of PI is the 15-digit decimal 3.14159265358979, which is not
    // the double nearest to pi; stored files depend on this value.
    add_entry("PI", {3.14159265358979, 0.0});
    add_entry("I", {0.0, 1.0});
}

bool Evaluator::valid_name(std::string_view name) const {
    return !name.empty() && strings::IS_LETTER(name[0]) &&
           strings::trimmed_length(name) <= NAME_LENGTH;
}

int Evaluator::find(std::string_view upper_name) {
    seed();
    return find_headed(upper_name, name_head(upper_name));
}

int Evaluator::find_headed(std::string_view upper_name, std::uint64_t head) const {
    const IndexSlot* s = find_slot(upper_name, head);
    return s != nullptr ? s->entry : 0;
}

const Evaluator::IndexSlot* Evaluator::find_slot(std::string_view upper_name, std::uint64_t head) const {
    // The head and the length first; the characters after the eighth, if
    // any, one by one.
    for (std::size_t slot = name_slot(head, upper_name); index_[slot].entry != 0; slot = (slot + 1) % INDEX_SIZE) {
        const IndexSlot& s = index_[slot];
        // A match needs the same head and length. The head already holds the first eight
        // characters, so only the characters after them are compared; for "PI" the loop below does
        // not run.
        if (s.head != head || s.length != upper_name.size()) continue;
        const PARAM_ENTRY& e = entry(s.entry);
        bool same = true;
        for (std::size_t i = 8; i < upper_name.size() && same; ++i) same = e.chars[i] == upper_name[i];
        if (same) return &s;
    }
    return nullptr;
}

void Evaluator::unlink_all() {
    for (int n = 1; n <= param_count_; ++n) {
        PARAM_ENTRY& e = params_[static_cast<std::size_t>(n - 1)];
        if (e.linked >= 0) {
            // value_of must read the bank before set_link clears the link, since the entry then
            // keeps the value that was current in the bank.
            e.value = value_of(e);
            set_link(e, -1);
        }
    }
}

int Evaluator::entry_of(std::string_view sym) {
    // Unlike VALDEF_DC, an improper name gives 0 here without a message and without touching
    // EVALERR.
    if (!valid_name(sym)) return 0;
    strings::UPPERCASE(sym, scratch_);
    return find(scratch_);
}

void Evaluator::VALDEF_DC(std::string_view sym, Complex value) {
    EVALERR = OK;
    seed();
    // Messages show the name without surrounding blanks, as the caller wrote it.
    std::string_view shown = strings::trimmed(sym);
    if (!valid_name(sym)) {
        fail(BAD_NAME, {"Error: symbol ", shown, " has improper format"});
        return;
    }
    strings::UPPERCASE(sym, scratch_);
    if (int n = find(scratch_)) {
        PARAM_ENTRY& e = params_[static_cast<std::size_t>(n - 1)];
        e.value = value;
        // Redefining a name ends its link, so the name stops reading from the bank.
        set_link(e, -1);
        return;
    }
    // The full-table check comes only after the lookup, so existing names can still be redefined
    // when the table is full.
    if (static_cast<std::size_t>(param_count_) == CAPACITY) {
        fail(TABLE_FULL, {"Error: symbol ", shown, " not defined: parameter table is full"});
        return;
    }
    add_entry(scratch_, value);
}

void Evaluator::GETPARAM_DC(std::string& sym, Complex& value) {
    EVALERR = OK;
    // The caller's string is changed in place, and shown excludes trailing blanks from the name.
    strings::left_adjust(sym);
    std::string_view shown = strings::trimmed(sym);
    if (!valid_name(sym)) {
        fail(BAD_NAME, {"Error: symbol ", shown, " has incorrect format"});
        return;
    }
    lookup(shown, value);
}

int Evaluator::lookup(std::string_view name, Complex& value) {
    strings::UPPERCASE(name, scratch_);
    if (int n = find(scratch_)) {
        // A linked entry delivers its bank value; when the name is not found, value is left
        // untouched.
        value = value_of(params_[static_cast<std::size_t>(n - 1)]);
        return n;
    }
    fail(NOT_FOUND, {"Error: symbol ", name, " not in symbol table"});
    return 0;
}

void Evaluator::STRDEF(std::string_view sym, std::string_view expression) {
    seed();
    Complex value;
    EVALEXPR_DC(expression, value);
    // A square-root warning still defines the name, but VALDEF_DC then resets EVALERR, so code 9
    // does not remain after the definition succeeds.
    if (EVALERR == OK || EVALERR == SQRT_WARNING) VALDEF_DC(sym, value);
}

void Evaluator::EVALEQN(std::string_view equation) {
    std::array<std::string, 2> fields;
    strings::PARSE(equation, "=", fields);
    strings::left_adjust(fields[0]);
    // The text before "=" names the parameter and the text after it is the expression, so "X =
    // 2*PI" defines X.
    STRDEF(fields[0], fields[1]);
}

void Evaluator::LISTVAR() {
    say({});
    console_.PUTRECORD(" VARIABLE LIST:");
    seed();
    for (int n = 1; n <= param_count_; ++n) {
        const PARAM_ENTRY& e = params_[static_cast<std::size_t>(n - 1)];
        Complex v = value_of(e);
        char text[64];
        char* p = text;
        *p++ = '(';
        p = std::to_chars(p, text + sizeof text, v.real()).ptr;
        *p++ = ',';
        p = std::to_chars(p, text + sizeof text, v.imag()).ptr;
        *p++ = ')';
        say({e.name(), " = ", std::string_view(text, static_cast<std::size_t>(p - text))});
    }
}

}  // namespace evaluate
