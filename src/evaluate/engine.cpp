// The evaluation engine: the expression is converted to postfix order with
// an operator stack, its parentheses are checked, and the postfix list is
// evaluated with a value stack.
#include "evaluate.h"
#include "strings/strings.h"

namespace evaluate {

bool Evaluator::PUSHOP(const TOKENITEM& item, int isp) {
    if (STACKTOP == CAPACITY) {
        fail(TOO_LONG, {"Error: operator stack overflow in evaluation of expression"});
        return false;
    }
    OPSTACK[STACKTOP] = item;
    ISP[STACKTOP] = isp;
    ++STACKTOP;
    return true;
}

// No empty check here. Every caller in to_postfix tests STACKTOP > 0 first.
void Evaluator::POPOP(TOKENITEM& item) { item = OPSTACK[--STACKTOP]; }

bool Evaluator::PUSHVAL(Complex value) {
    if (STACKTOP == CAPACITY) {
        fail(TOO_LONG, {"Error: value stack overflow in evaluation of expression"});
        return false;
    }
    VALSTACK[STACKTOP++] = value;
    return true;
}

// Unchecked like POPOP. run_postfix calls it only after the end token has confirmed exactly one
// value is left.
void Evaluator::POPVAL(Complex& value) { value = VALSTACK[--STACKTOP]; }

// The end token also takes a place in TOKEN, so a list of CAPACITY items leaves no room for it and
// fails at its append.
bool Evaluator::append(const TOKENITEM& item) {
    if (NTOKEN == CAPACITY) {
        fail(TOO_LONG, {"Error: postfix list overflow in evaluation of expression"});
        return false;
    }
    TOKEN[NTOKEN++] = item;
    return true;
}

// Fills TOKEN with the postfix form of the working copy. Returns false after
// reporting a misplaced ")" or an overflow.
bool Evaluator::to_postfix() {
    std::string_view rest = work_;
    TOKENITEM token, top;
    int incoming = 0, in_stack = 0;
    for (;;) {
        GET_NEXT_TOKEN(rest, token, incoming, in_stack, OPNDSEEN);
        switch (token.cls) {
        case 'E':
            // An unclosed "(" is popped and appended here like any operator. EVALEXPR_DC then
            // finds it by scanning the finished list for an 'L'.
            while (STACKTOP > 0) {
                POPOP(top);
                if (!append(top)) return false;
            }
            return append(token);
        case 'S':
            if (!append(token)) return false;
            break;
        case 'R':
            for (;;) {
                if (STACKTOP == 0) {  // a ")" without its "("
                    fail(PARENTHESES, {"Error in the evaluation of the expression ", expression_},
                         {"Parentheses don't match"});
                    return false;
                }
                POPOP(top);
                if (top.cls == 'L') break;
                if (!append(top)) return false;
            }
            // A function token waiting under the "(" follows its whole argument list into the
            // postfix list.
            if (STACKTOP > 0 && OPSTACK[STACKTOP - 1].cls == 'F') {
                POPOP(top);
                if (!append(top)) return false;
            }
            break;
        case 'D':
            // Operators are flushed only down to the nearest "(", which stays on the stack for the
            // ")" that closes the list.
            while (STACKTOP > 0 && OPSTACK[STACKTOP - 1].cls != 'L') {
                POPOP(top);
                if (!append(top)) return false;
            }
            break;
        default:  // U, B, L, F
            // The >= means a waiting operator of equal priority is emitted before the new one is
            // pushed.
            while (STACKTOP > 0 && ISP[STACKTOP - 1] >= incoming) {
                POPOP(top);
                if (!append(top)) return false;
            }
            if (!PUSHOP(token, in_stack)) return false;
            break;
        }
    }
}

int Evaluator::VALUEP(std::string_view text, Complex& value) {
    EVALERR = OK;
    // The returned entry number is nonzero only for a name. A number returns 0, so callers cannot
    // use the result alone to detect failure and must test EVALERR.
    if (!text.empty() && strings::IS_LETTER(text[0])) {
        // A token holds no blank and at most 24 characters, and this one
        // begins with a letter: the checks of GETPARAM_DC cannot fail.
        return lookup(text, value);
    }
    double x = 0.0;
    if (strings::VALUE_DR(text, x) > 0) {
        fail(BAD_NUMBER, {"Error: number string ", strings::trimmed(text),
                          " does not correspond to a valid number"});
        return 0;
    }
    value = {x, 0.0};
    return 0;
}

// Evaluates the postfix list; on success the one value left is the result.
bool Evaluator::run_postfix(Complex& result) {
    STACKTOP = 0;
    for (std::size_t k = 0; k < NTOKEN; ++k) {
        const TOKENITEM& t = TOKEN[k];
        switch (t.cls) {
        case 'S': {
            Complex v;
            // A number token keeps entry 0, so every run of a cached list converts it again. Only
            // names skip the lookup.
            if (t.entry != 0) {
                // A name found when this postfix list was evaluated before:
                // entries never move.
                EVALERR = OK;
                v = value_of(entry(t.entry));
            } else {
                int found = VALUEP(t.text(), v);
                if (EVALERR != OK) return false;
                // The entry number is stored in the token, so the next run of the same cached list
                // reads the table entry directly.
                TOKEN[k].entry = static_cast<std::uint8_t>(found);
            }
            if (!PUSHVAL(v)) return false;
            break;
        }
        case 'B':
            if (!apply_binary(t.text()[0])) return false;
            break;
        case 'U':
            if (!apply_unary(t.text()[0])) return false;
            break;
        case 'F':
            if (!apply_function(t.text())) return false;
            break;
        case 'E':
            // A well-formed list leaves exactly one value. Two or more means operands without an
            // operator between them.
            if (STACKTOP >= 2) {
                fail(MISSING_OPERATOR, {"Error: missing operator in expression ", expression_});
                return false;
            }
            if (STACKTOP == 0) {
                fail(NO_OPERAND, {"Error: no operand in expression ", expression_});
                return false;
            }
            POPVAL(result);
            return true;
        default:
            break;
        }
    }
    return false;
}

void Evaluator::EVALEXPR_DC(std::string_view expression, Complex& value) {
    EVALERR = OK;
    seed();
    expression_ = strings::trimmed(expression);
    // The postfix list is rebuilt only for a new trimmed text. A repeat reuses it along with the
    // entry numbers cached in its tokens.
    if (!(postfix_valid_ && expression_ == postfix_of_)) {
        // The cache is invalidated before rebuilding, so a conversion that fails part way is never
        // reused.
        postfix_valid_ = false;
        NTOKEN = 0;
        if (expression_.empty()) {
            EVALERR = EMPTY;
            say({"Error: expression being evaluated is empty"});
            return;
        }
        work_.assign(expression_);
        // Blanks are removed only from the working copy. expression_ keeps the trimmed text for
        // error messages.
        strings::REMOVESP(work_);
        OPNDSEEN = false;
        STACKTOP = 0;
        if (!to_postfix()) return;
        for (std::size_t k = 0; k < NTOKEN; ++k) {
            if (TOKEN[k].cls == 'L') {  // a "(" never closed
                fail(PARENTHESES, {"Error in the evaluation of the expression ", expression_},
                     {"Parentheses don't match"});
                return;
            }
        }
        postfix_of_.assign(expression_);
        postfix_valid_ = true;
    }
    Complex result;
    // On failure `value` keeps what the caller passed in. Callers must read EVALERR to tell the
    // cases apart.
    if (run_postfix(result)) value = result;
}

}  // namespace evaluate
