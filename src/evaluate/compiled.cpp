// Compiled evaluation: an expression converted once into a postfix program
// with its operands resolved, then evaluated with two banks in one pass.
// Everything the engine would report makes compile or evaluate_pair refuse,
// so that the caller can leave the reporting to EVALEXPR_DC.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "evaluate.h"
#include "strings/strings.h"

namespace evaluate {

// The real parts alone give the bits of the complex evaluation as long as
// every imaginary part is a zero (of either sign) and every real part that
// meets a product or a quotient is finite: then
//  - a sum, a difference and a sign change compute their real parts from
//    the real parts alone, and their imaginary parts are zeros again;
//  - a product's real part is x*y minus a product of zeros, which is x*y
//    exactly when x*y is finite and not zero; its imaginary part is a sum
//    of products of a zero and a finite number, a zero;
//  - a quotient's real part is (x*y plus a product of zeros) / (y*y plus the
//    square of a zero), which is (x*y)/(y*y) exactly when x*y is not zero
//    (the square of a zero is +0, which leaves y*y as it is); its imaginary
//    part is a zero divided by y*y, a zero when the quotient is finite and
//    not zero.
// Constants come with zero imaginary parts and bank values with +0. So a
// program without powers and with real constants is evaluated on real parts
// until a product or quotient is zero or not finite (or a divisor is zero),
// where this gives up and the complex evaluation takes over.
// A value's real parts with both banks.
struct Reals {
    double first, second;
};

// A product or quotient whose real part is zero or not finite is where the
// real parts stop giving the bits.
// (With the sign shifted out, the bits of a finite value that is not zero
// lie strictly between those of a zero, 0, and those of an infinity: one
// unsigned comparison, no branch.)
inline bool usable(double r) {
    std::uint64_t magnitude = std::bit_cast<std::uint64_t>(r) << 1;
    return magnitude - 1 < (std::uint64_t{0x7FF0000000000000} << 1) - 1;
}

// The binary operator op ("+", "-", "*" or "/") on real parts: x becomes
// the result; false where the real parts no longer give the bits (and for
// any other operator).
[[gnu::always_inline]] inline bool combine(char op, Reals& x, Reals y) {
    switch (op) {
    case '+':
        x = {x.first + y.first, x.second + y.second};
        return true;
    case '-':
        x = {x.first - y.first, x.second - y.second};
        return true;
    case '*':
        x = {x.first * y.first, x.second * y.second};
        return usable(x.first) && usable(x.second);
    case '/': {
        Reals n{x.first * y.first, x.second * y.second};
        x = {n.first / (y.first * y.first), n.second / (y.second * y.second)};
        return usable(n.first) && usable(n.second) && usable(x.first) && usable(x.second);
    }
    default:  // a power
        return false;
    }
}

// A sign change, as the engine computes it: 0 - x, which makes -0 of +0.
inline Reals negated(Reals x) { return {0 - x.first, 0 - x.second}; }

// x + y, or x - y when `minus`: the sign of y changed, then added.
inline Reals plus(Reals x, Reals y, bool minus) {
    std::uint64_t flip = static_cast<std::uint64_t>(minus) << 63;
    auto flipped = [flip](double v) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) ^ flip); };
    return {x.first + flipped(y.first), x.second + flipped(y.second)};
}

class RealTrack {
public:
    RealTrack(const double* first, const double* second) : first_(first), second_(second) {}

    // False once the real parts alone no longer give the bits.
    bool ok() const { return ok_; }
    // The step of a program.
    void step(const Program::Step& s) {
        switch (s.kind) {
        case Program::CONSTANT:
        case Program::SLOT: push(s); return;
        case Program::NEGATE: negate(); return;
        case Program::BINARY: binary(s.op); return;
        }
    }
    // An operand (a CONSTANT or SLOT step).
    void push(const Program::Step& s) {
        if (s.kind == Program::SLOT)
            push_slot(s.slot);
        else
            push_value(s.value);
    }
    void push_slot(int slot) {
        if (ok_) stack_[top_++] = {first_[slot], second_[slot]};
    }
    void push_value(Complex v) {
        if (!ok_) return;
        if (v.imag() == 0)
            stack_[top_++] = {v.real(), v.real()};
        else
            ok_ = false;
    }
    void negate() {
        if (ok_) stack_[top_ - 1] = negated(stack_[top_ - 1]);
    }
    // A binary operator on the two values on top.
    void binary(char op) {
        if (!ok_) return;
        --top_;
        ok_ = combine(op, stack_[top_ - 1], stack_[top_]);
    }
    // The value left, after a whole program.
    void result(double& a, double& b) const {
        a = stack_[0].first;
        b = stack_[0].second;
    }

private:
    const double* first_;
    const double* second_;
    Reals stack_[CAPACITY];
    std::size_t top_ = 0;
    bool ok_ = true;
};

namespace {

// The conversion to postfix order of the engine (to_postfix), over the
// tokens compile accepts, counting what the engine's lists would hold.
class Compiler {
public:
    // With a track, every step goes to the track as it comes, and the
    // program is left empty.
    Compiler(Program& program, RealTrack* track) : program_(program), track_(track) {
        program_.size = 0;
        program_.real = true;
    }

    // Appends an operand's step; false when the postfix list is full.
    bool operand(const Program::Step& step) {
        if (!room()) return false;
        if (track_)
            track_->push(step);
        else
            program_.steps[program_.size++] = step;
        ++depth_;
        return true;
    }
    // An operator token ("U", "B" or "L") arriving with its priorities.
    bool arrive(char cls, char op, int in_stack, int incoming) {
        while (top_ > 0 && stack_[top_ - 1].isp >= incoming)
            if (!emit(pop())) return false;
        if (top_ == CAPACITY) return false;
        stack_[top_++] = {cls, op, in_stack};
        return true;
    }
    // A ")": operators back to its "(", which is dropped.
    bool close() {
        for (;;) {
            if (top_ == 0) return false;  // a ")" without its "("
            Stacked t = pop();
            if (t.cls == 'L') return true;
            if (!emit(t)) return false;
        }
    }
    // The end: every operator left, then the end token; exactly one value.
    bool finish() {
        while (top_ > 0)
            if (!emit(pop())) return false;
        return room() && depth_ == 1;
    }

private:
    bool room() {
        // The engine's list also holds the end token and the unary "+",
        // which this program leaves out.
        return ++entries_ <= CAPACITY;
    }
    // An operator on the stack: its class, its character, its priority.
    struct Stacked {
        char cls;
        char op;
        int isp;
    };
    Stacked pop() { return stack_[--top_]; }
    bool emit(Stacked t) {
        if (t.cls == 'L' || !room()) return false;  // a "(" never closed
        char op = t.op;
        if (t.cls == 'U') {
            if (depth_ < 1) return false;
            if (op != '-') return true;
            if (track_)
                track_->negate();
            else
                program_.steps[program_.size++] = {Program::NEGATE, op, 0, {}};
            return true;
        }
        if (depth_ < 2) return false;
        --depth_;
        if (op == '^') program_.real = false;
        if (track_)
            track_->binary(op);
        else
            program_.steps[program_.size++] = {Program::BINARY, op, 0, {}};
        return true;
    }

    Program& program_;
    RealTrack* track_;
    Stacked stack_[CAPACITY];
    std::size_t top_ = 0;
    std::size_t entries_ = 0;  // entries of the engine's postfix list
    int depth_ = 0;            // values on the stack after the steps so far
};

// The characters of an expression as simple_pair reads them, as flags:
// those that end a name (the operators, and the characters that
// upper-casing, removing blanks or compacting would change, which send the
// text to the general path), capital letters and digits. Every other
// character may stand in a name.
enum CharFlag : std::uint8_t { ENDS_NAME = 1, OPERATOR = 2, UPPER = 4, DIGIT = 8 };
constexpr std::array<std::uint8_t, 256> CHAR_FLAGS = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        if (strings::changed_by_case_or_blanks(static_cast<unsigned char>(c))) t[static_cast<std::size_t>(c)] = ENDS_NAME;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = UPPER;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = DIGIT;
    for (char c : std::string_view("+-*/^(),")) t[static_cast<unsigned char>(c)] = ENDS_NAME | OPERATOR;
    return t;
}();
inline std::uint8_t flags(char c) { return CHAR_FLAGS[static_cast<unsigned char>(c)]; }

}  // namespace

bool Evaluator::compile(std::string_view expression, Program& program) {
    return translate(expression, program, nullptr);
}

bool Evaluator::simple_pair(std::string_view expression, const double* first, const double* second,
                            double& a, double& b) {
    std::string_view text = strings::trimmed(expression);
    if (text.empty()) return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    // The engine's conversion on these texts: a sign stands before its
    // operand and is applied right after it; of the binary operators at most
    // one sum or difference and one product or quotient wait, and an
    // operator arriving applies those of its own level and above first. So
    // its stack holds at most a sum, a term and an operand, kept here as
    // they are: the sum waiting for `additive`, the term for
    // `multiplicative`.
    // The sum starts as -0, to which adding a value gives that value, bit
    // for bit (+0 too); a difference adds the term with its sign changed,
    // which is what subtracting it is.
    Reals sum{-0.0, -0.0}, term{};
    bool minus = false;
    char multiplicative = 0;
    bool usable_products = true;
    std::size_t entries = 1;  // of the engine's postfix list: the end token
    seed();
    for (;;) {
        int negations = 0;
        std::size_t signs = 0;
        for (; p != end && (*p == '+' || *p == '-'); ++p, ++signs) negations += *p == '-';
        // Room on the engine's operator stack for the signs, and in its list.
        entries += signs + 1;
        if (p == end || signs > CAPACITY / 2 || entries > CAPACITY) return false;
        // The operand, up to the next operator. Blanks, small letters and
        // quotes (which could only stand here) are left to the general path,
        // and so is a number that is more than digits.
        const char* start = p;
        Reals operand;
        std::uint8_t kind = flags(*p);
        if (kind & UPPER) {
            while (p != end && !(flags(*p) & ENDS_NAME)) ++p;
            if (p != end && !(flags(*p) & OPERATOR)) return false;
            auto length = static_cast<std::size_t>(p - start);
            if (length > NAME_LENGTH) return false;
            std::uint64_t head;  // name_head
            if (std::endian::native == std::endian::little && end - start >= 8) {
                std::memcpy(&head, start, sizeof head);
                if (length < 8) head &= (std::uint64_t{1} << (8 * length)) - 1;
            } else {
                head = name_head({start, length});
            }
            const IndexSlot* slot = length <= 8 ? find_short(head, length) : find_slot({start, length}, head);
            if (slot == nullptr) return false;
            if (slot->linked >= 0) {
                operand = {first[slot->linked], second[slot->linked]};
            } else {
                const PARAM_ENTRY& e = entry(slot->entry);
                if (e.value.imag() != 0) return false;
                operand = {e.value.real(), e.value.real()};
            }
        } else if (kind & DIGIT) {
            while (p != end && (flags(*p) & DIGIT)) ++p;
            double x;
            if (!textio::read_digits({start, static_cast<std::size_t>(p - start)}, x)) return false;
            operand = {x, x};
        } else {
            return false;
        }
        for (; negations > 0; --negations) operand = negated(operand);
        // The operand joins the term: multiplied, divided, or as the term.
        // Products are formed whether or not they are taken, so that which
        // one is taken costs no guess.
        if (multiplicative == '/') {
            if (!combine('/', term, operand)) return false;
        } else {
            bool times = multiplicative == '*';
            Reals product{term.first * operand.first, term.second * operand.second};
            bool usable_product = usable(product.first);
            usable_product &= usable(product.second);
            usable_products &= (!times) | usable_product;
            term = times ? product : operand;
        }
        if (p == end) break;
        char op = *p++;
        ++entries;
        bool additive = (op == '+') | (op == '-');
        if (!additive && op != '*' && op != '/') return false;
        // A sum or difference arriving adds the term to the sum.
        Reals added = plus(sum, term, minus);
        sum = additive ? added : sum;
        minus = additive ? op == '-' : minus;
        multiplicative = additive ? 0 : op;
    }
    if (!usable_products) return false;
    sum = plus(sum, term, minus);
    a = sum.first;
    b = sum.second;
    return true;
}

bool Evaluator::evaluate_pair(std::string_view expression, Program& program, const double* first,
                              const double* second, double& a, double& b) {
    if (simple_pair(expression, first, second, a, b)) return true;
    RealTrack track(first, second);
    if (!translate(expression, program, &track)) return false;
    if (track.ok()) {
        track.result(a, b);
        return true;
    }
    // Where the real parts give up, the program is compiled and evaluated.
    return translate(expression, program, nullptr) && evaluate_pair(program, first, second, a, b);
}

bool Evaluator::translate(std::string_view expression, Program& program, RealTrack* track) {
    seed();
    std::string_view text = strings::trimmed(expression);
    if (text.empty()) return false;
    std::string_view rest = text;
    bool plain = strings::is_plain_upper(text);  // then so is every name in it
    if (!plain) {
        compile_work_.assign(text);
        strings::REMOVESP(compile_work_);
        rest = compile_work_;
    }
    Compiler compiler(program, track);
    bool opndseen = false;
    for (;;) {
        Token token = next_token(rest, opndseen);
        // A token's text is cut to its first 24 characters, as TOKENITEM
        // holds it.
        std::string_view text = rest.substr(0, std::min(token.length, NAME_LENGTH));
        rest.remove_prefix(token.length);
        switch (token.cls) {
        case 'E':
            return compiler.finish();
        case 'S': {
            // As VALUEP converts it.
            Program::Step step{Program::CONSTANT, 0, 0, {}};
            if (strings::IS_LETTER(text[0])) {
                // The table holds names as UPPERCASE gives them; a name
                // without small letters and quotes is already one.
                std::string_view name = text;
                if (!plain && !strings::is_plain_upper(name)) {
                    strings::UPPERCASE(text, scratch_);
                    name = scratch_;
                }
                int n = find(name);
                if (n == 0) return false;
                const PARAM_ENTRY& e = entry(n);
                if (e.linked >= 0) {
                    step.kind = Program::SLOT;
                    step.slot = e.linked;
                } else {
                    step.value = e.value;
                }
            } else {
                double x = 0.0;
                if (strings::VALUE_DR(text, x) > 0) return false;
                step.value = {x, 0.0};
            }
            if (step.value.imag() != 0) program.real = false;
            if (!compiler.operand(step)) return false;
            break;
        }
        case 'R':
            if (!compiler.close()) return false;
            break;
        case 'U':
        case 'B':
        case 'L':
            if (!compiler.arrive(token.cls, text[0], token.in_stack, token.incoming)) return false;
            break;
        default:  // functions and commas are left to the engine
            return false;
        }
    }
}

bool Evaluator::evaluate_pair(const Program& program, const double* first, const double* second,
                              double& a, double& b) {
    if (program.real) {
        RealTrack track(first, second);
        for (std::size_t k = 0; k < program.size && track.ok(); ++k) track.step(program.steps[k]);
        if (track.ok()) {
            track.result(a, b);
            return true;
        }
    }
    std::size_t top = 0;
    for (std::size_t k = 0; k < program.size; ++k) {
        const Program::Step& s = program.steps[k];
        switch (s.kind) {
        case Program::CONSTANT:
            pairs_[top++] = {s.value, s.value};
            break;
        case Program::SLOT:
            pairs_[top++] = {{first[s.slot], 0.0}, {second[s.slot], 0.0}};
            break;
        case Program::NEGATE:
            pairs_[top - 1] = {unary_result('-', pairs_[top - 1].first),
                               unary_result('-', pairs_[top - 1].second)};
            break;
        case Program::BINARY: {
            --top;
            Pair& left = pairs_[top - 1];
            const Pair& right = pairs_[top];
            Complex x, y;
            if (binary_result(s.op, left.first, right.first, x) != OK ||
                binary_result(s.op, left.second, right.second, y) != OK)
                return false;
            left = {x, y};
            break;
        }
        }
    }
    a = pairs_[0].first.real();
    b = pairs_[0].second.real();
    return true;
}

}  // namespace evaluate
