// Expression evaluator: a tokenizer, an operator-precedence engine over
// complex values with its operators and built-in functions, and the table of
// named parameters that expressions refer to.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/textio.h"

namespace evaluate {

using Complex = std::complex<double>;

// Error codes of EVALERR, each with an expression that raises it.
enum ErrorCode : int {
    OK = 0,
    EMPTY = 1,              // ""                 nothing to evaluate
    PARENTHESES = 2,        // "(1+2", "1+2)"     checked before any operand
    BAD_NUMBER = 3,         // "1.2.3", "1E+"     operand is no valid number
    NOT_FOUND = 4,          // "EX+1"             name not in the table
    BINARY_OPERANDS = 5,    // "2*COMPLEX(3)"     fewer than two values
    UNARY_OPERAND = 6,      // "-"                no value for a sign
    MISSING_ARGUMENT = 7,   // "SIN()"            no value for a function
    LOG_DOMAIN = 8,         // "LN(0)", "LOG(-5)"
    SQRT_WARNING = 9,       // "1+SQRT(-4)"       a value is still delivered
    DIVISION_BY_ZERO = 10,  // "1/0", "1/(0*I)"
    BAD_NAME = 11,          // a name not starting with a letter, or too long
    MISSING_OPERATOR = 12,  // "1,2", "SIN(1,2)"  values left over
    UNKNOWN_FUNCTION = 13,  // "FOO(1)"
    TAN_POLE = 14,          // TAN where the computed cosine is exactly 0
    NO_OPERAND = 15,        // "()", ","          nothing to deliver
    TOO_LONG = 16,          // a stack or the postfix list would overflow
    TABLE_FULL = 17,        // a 99th name besides PI and I
    ZERO_POWER = 18,        // "0^I", "0^(2*I)"   zero to an imaginary power
};

constexpr std::size_t NAME_LENGTH = 24;  // names and token texts
constexpr std::size_t CAPACITY = 100;    // parameters, stacks, postfix list

// ---------------------------------------------------------------- tokenizer

// A token: its text (cut to 24 characters) and class code:
// S operand, U unary sign, B binary operator, L "(", R ")", D ",",
// F function name, E end of the expression ("#").
struct TOKENITEM {
    std::array<char, NAME_LENGTH> chars{};
    std::uint8_t length = 0;
    char cls = 'E';
    std::uint8_t entry = 0;  // an operand name's parameter entry, once found
    std::string_view text() const { return {chars.data(), length}; }
    void set(std::string_view t, char c);
};

// The class, length and priorities of the token at the front of `str` (which
// holds no blanks), as GET_NEXT_TOKEN delivers it, without cutting it off;
// length 0 for the end token. Updates `opndseen` as GET_NEXT_TOKEN does.
struct Token {
    char cls;
    std::size_t length;
    int incoming, in_stack;
};
Token next_token(std::string_view str, bool& opndseen);
// Cuts the next token off the front of `str` (which holds no blanks) and
// delivers its incoming and in-stack priorities (untouched for the end
// token). `opndseen` tells a binary sign from a unary one and is updated.
void GET_NEXT_TOKEN(std::string_view& str, TOKENITEM& token, int& incoming, int& in_stack,
                    bool& opndseen);

// ---------------------------------------------------------------- operations

// The value of a binary operator ("^", "*", "/", "+", "-") on a and b, into
// result; returns OK, or the code the engine reports for the operands
// (DIVISION_BY_ZERO for a divisor 0 + 0i), leaving result alone.
int binary_result(char op, Complex a, Complex b, Complex& result);
// The value of a unary sign ("-" negates, "+" keeps) on a.
Complex unary_result(char op, Complex a);

// ------------------------------------------------------------ compiled form

// An expression compiled by Evaluator::compile: its postfix list, each
// operand resolved to a constant or to a slot of the banks it is evaluated
// with, so that evaluating it reads no text.
struct Program {
    enum Kind : std::uint8_t { CONSTANT, SLOT, NEGATE, BINARY };
    struct Step {
        Kind kind;
        char op;       // BINARY: the operator character
        int slot;      // SLOT: the index into the banks
        Complex value; // CONSTANT
    };
    std::array<Step, CAPACITY> steps;
    std::size_t size = 0;
    bool real = true;  // no power, and every constant's imaginary part zero
};

// ----------------------------------------------------------------- evaluator

class RealTrack;  // real-part evaluation of a program (compiled.cpp)

// A named parameter: upper-case name and complex value. A linked entry
// takes its value from the evaluator's bank instead (see link_entry).
struct PARAM_ENTRY {
    std::array<char, NAME_LENGTH> chars{};
    std::uint8_t length = 0;
    std::uint64_t head = 0;  // name_head of the name
    Complex value;
    int linked = -1;  // index into the bank, or -1
    std::uint8_t slot = 0;  // its slot in the evaluator's index
    std::string_view name() const { return {chars.data(), length}; }
};

// The evaluator's state: parameter table, stacks, postfix list and error
// indicator. Messages go to the console given at construction.
class Evaluator {
public:
    explicit Evaluator(textio::RecordSink& console) : console_(console) {}

    int EVALERR = OK;  // code of the last evaluation or table operation

    // --- parameter table
    // Defines sym (upper-cased) with the value, or gives it a new one.
    // Reports code 11 for a name not starting with a letter or longer than
    // 24 characters, and 17 when the table is full.
    void VALDEF_DC(std::string_view sym, Complex value);
    void VALDEF_DR(std::string_view sym, double x) { VALDEF_DC(sym, {x, 0.0}); }
    void VALDEF_SR(std::string_view sym, float x) { VALDEF_DC(sym, {x, 0.0}); }
    void VALDEF_SC(std::string_view sym, std::complex<float> x) { VALDEF_DC(sym, {x.real(), x.imag()}); }
    void VALDEF_DI(std::string_view sym, std::int64_t x) { VALDEF_DC(sym, {static_cast<double>(x), 0.0}); }
    void VALDEF_SI(std::string_view sym, std::int32_t x) { VALDEF_DC(sym, {static_cast<double>(x), 0.0}); }
    // Looks sym up (its leading blanks removed in place); reports code 11 for
    // an improper name and 4 for one not in the table, leaving value alone.
    void GETPARAM_DC(std::string& sym, Complex& value);
    void GETPARAM_DR(std::string& sym, double& x);
    void GETPARAM_SR(std::string& sym, float& x);
    void GETPARAM_SC(std::string& sym, std::complex<float>& x);
    void GETPARAM_DI(std::string& sym, std::int64_t& x);
    void GETPARAM_SI(std::string& sym, std::int32_t& x);
    // Defines sym with the value of an expression, unless it fails.
    void STRDEF(std::string_view sym, std::string_view expression);
    // Defines from an equation "name = expression".
    void EVALEQN(std::string_view equation);
    // Writes every parameter with its value to the console.
    void LISTVAR();
    int PARAM_COUNT() const { return param_count_; }
    std::string_view param_name(int n) const { return entry(n).name(); }
    Complex param_value(int n) const { return value_of(entry(n)); }
    // Entry number (1-based) of a name, seeding the table first; 0 if absent.
    int find(std::string_view upper_name);
    // find, for a name whose name_head is known, in a seeded table.
    int find_headed(std::string_view upper_name, std::uint64_t head) const;
    // A name's first eight characters packed into a word, the first in the
    // lowest byte, zeros after a shorter name. With the length it tells
    // most names apart in one comparison.
    static std::uint64_t name_head(std::string_view name);
    // Entry number of a name in any case, as VALDEF_DC would match it.
    int entry_of(std::string_view sym);
    // Bank loading, for a caller that loads the same names again and again
    // with values from one of a few arrays: entry n takes the value
    // (bank[variable], 0) until it is unlinked or defined anew; set_bank
    // chooses the array, which is the same as defining every linked name
    // with its value from it. The array must stay in place and unchanged
    // until unlink_all, which gives every linked entry its present value.
    void link_entry(int n, int variable) { set_link(params_[static_cast<std::size_t>(n - 1)], variable); }
    void set_bank(const double* values) {
        EVALERR = OK;
        bank_ = values;
    }
    void unlink_all();

    // --- evaluation
    // Evaluates the expression; sets value and EVALERR 0 (or 9 after a
    // square-root warning), or reports the error and leaves value alone.
    void EVALEXPR_DC(std::string_view expression, Complex& value);
    // Typed results. After a failure (any code but 0 and 9) the reals
    // deliver NaN, the integers 0; integers are clamped to their range.
    void EVALEXPR_DR(std::string_view expression, double& x);
    void EVALEXPR_SR(std::string_view expression, float& x);
    void EVALEXPR_SC(std::string_view expression, std::complex<float>& x);
    void EVALEXPR_SI(std::string_view expression, std::int32_t& x);
    void EVALEXPR_DI(std::string_view expression, std::int64_t& x);

    // --- compiled evaluation, for an expression evaluated with two banks
    // Compiles the expression as EVALEXPR_DC would evaluate it, with the
    // parameter table as it is now (a linked name becomes its bank slot, any
    // other name its present value). Returns false, writing nothing, when
    // the expression holds anything but numbers, names, signs, the binary
    // operators and parentheses, or when evaluating it would report an
    // error whatever the values; EVALEXPR_DC then tells what it is. The
    // program is valid until the parameter table changes.
    bool compile(std::string_view expression, Program& program);
    // Evaluates a compiled program once with each bank as the evaluator's
    // bank, delivering the real parts as EVALEXPR_DR would: the same
    // operations on the same values, so the same bits. Returns false,
    // writing nothing and leaving both results alone, when an operation
    // refuses its operands (a zero divisor).
    bool evaluate_pair(const Program& program, const double* first, const double* second, double& a,
                       double& b);
    // simple_pair where it applies, else compile and evaluate_pair in one
    // pass over the text; false, writing nothing, where either would be.
    // The program is scratch space: it is not left compiled.
    bool evaluate_pair(std::string_view expression, Program& program, const double* first,
                       const double* second, double& a, double& b);
    // evaluate_pair of an expression made of names, digits, signs and the
    // four arithmetic operators alone, in one scan on real parts; false,
    // writing nothing, for anything else or where the real parts give up.
    bool simple_pair(std::string_view expression, const double* first, const double* second, double& a,
                     double& b);

private:
    void seed();
    bool valid_name(std::string_view name) const;
    // Messages: one console line of joined pieces; an error's one or two
    // lines followed by the empty line, with EVALERR set to the code.
    void say(std::initializer_list<std::string_view> texts);
    void fail(int code, std::initializer_list<std::string_view> line);
    void fail(int code, std::initializer_list<std::string_view> line,
              std::initializer_list<std::string_view> second);
    bool to_postfix();
    bool run_postfix(Complex& result);
    bool append(const TOKENITEM& item);
    // Converts an operand text to a value; sets EVALERR. Returns the
    // parameter entry of a name found, 0 for a number or a failure.
    int VALUEP(std::string_view text, Complex& value);
    // Looks up a name already checked for its form; reports one not found.
    // Returns the entry number, 0 when not found.
    int lookup(std::string_view name, Complex& value);
    bool PUSHOP(const TOKENITEM& item, int isp);
    void POPOP(TOKENITEM& item);
    bool PUSHVAL(Complex value);
    void POPVAL(Complex& value);
    // The operators and functions (operations.cpp): each pops its operands
    // and pushes its result, or reports and returns false.
    bool apply_binary(char op);
    bool apply_unary(char op);
    bool apply_function(std::string_view name);

    // Appends an entry (the table has room) and indexes its name.
    void add_entry(std::string_view upper_name, Complex value);
    const PARAM_ENTRY& entry(int n) const { return params_[static_cast<std::size_t>(n - 1)]; }
    Complex value_of(const PARAM_ENTRY& e) const {
        return e.linked < 0 ? e.value : Complex{bank_[e.linked], 0.0};
    }

    textio::RecordSink& console_;
    std::array<PARAM_ENTRY, CAPACITY> params_{};
    int param_count_ = 0;
    // Open-addressing index of the entries by name; entries are never
    // removed, so it never needs rebuilding. A slot holds what a lookup
    // compares and the entry's link, so that a linked name's value is one
    // step from its slot.
    struct IndexSlot {
        std::uint64_t head = 0;    // name_head of the entry's name
        std::uint8_t length = 0;   // the name's length
        std::uint8_t entry = 0;    // entry number; 0 for an empty slot
        std::int16_t linked = -1;  // the entry's `linked`, kept equal to it
    };
    static constexpr int INDEX_BITS = 8;
    static constexpr std::size_t INDEX_SIZE = std::size_t{1} << INDEX_BITS;
    // The first slot tried for a name with the given name_head.
    static std::size_t name_slot(std::uint64_t head, std::string_view name);
    // name_slot of a name of at most eight characters.
    static std::size_t head_slot(std::uint64_t head) {
        return static_cast<std::size_t>((head * 0x9E3779B97F4A7C15ull) >> (64 - INDEX_BITS));
    }
    // The slot of a name whose name_head is known, or nullptr.
    const IndexSlot* find_slot(std::string_view upper_name, std::uint64_t head) const;
    // find_slot of a name of one to eight characters, which its head holds.
    const IndexSlot* find_short(std::uint64_t head, std::size_t length) const {
        for (std::size_t slot = head_slot(head);; slot = (slot + 1) % INDEX_SIZE) {
            const IndexSlot& s = index_[slot];
            if (s.head == head && s.length == length) return &s;  // (an empty slot has length 0)
            if (s.entry == 0) return nullptr;
        }
    }
    void set_link(PARAM_ENTRY& e, int variable) {
        e.linked = variable;
        index_[e.slot].linked = static_cast<std::int16_t>(variable);
    }
    std::array<IndexSlot, INDEX_SIZE> index_{};
    const double* bank_ = nullptr;

    std::array<TOKENITEM, CAPACITY> TOKEN{};
    std::array<TOKENITEM, CAPACITY> OPSTACK{};
    std::array<int, CAPACITY> ISP{};
    std::array<Complex, CAPACITY> VALSTACK{};
    std::size_t STACKTOP = 0;
    std::size_t NTOKEN = 0;
    bool OPNDSEEN = false;
    std::string_view expression_;  // the caller's text, trailing blanks cut
    std::string work_;             // the blank-free working copy
    // The text whose postfix list TOKEN holds, when its conversion succeeded:
    // the same text again (the converter evaluates each expression twice in
    // a row) is evaluated from that list without converting it anew.
    std::string postfix_of_;
    bool postfix_valid_ = false;
    std::string scratch_;          // upper-cased names
    std::string compile_work_;     // compile's blank-free copy
    struct Pair {
        Complex first, second;
    };
    std::array<Pair, CAPACITY> pairs_;  // evaluate_pair's value stack
    // compile; with a track, each step goes to the track instead of the
    // program.
    bool translate(std::string_view expression, Program& program, RealTrack* track);
};

}  // namespace evaluate
