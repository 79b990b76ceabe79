// The expression tokenizer: one token at a time off the front of the text.
#include "evaluate.h"
#include "strings/strings.h"

namespace evaluate {

namespace {

// The class and the two priorities of each kind of token. An arriving
// operator moves every stacked operator whose in-stack priority is at least
// its incoming priority to the output, then goes onto the stack.
struct Priority {
    char cls;
    int incoming;
    int in_stack;
};
constexpr Priority OPERAND{'S', 0, 0};
constexpr Priority UNARY_SIGN{'U', 4, 3};   // "-2^2" is -(2^2); "2^-1" is 2^(-1)
constexpr Priority BINARY_SIGN{'B', 1, 1};  // loosest; "2-3-4" groups to the left
constexpr Priority PRODUCT{'B', 2, 2};      // "*" "/": "8/2/2" groups to the left
constexpr Priority POWER{'B', 4, 3};        // tightest; "2^3^2" groups to the right
constexpr Priority LEFT_PAREN{'L', 4, 0};   // stacked until its ")" arrives
constexpr Priority RIGHT_PAREN{'R', 0, 0};
constexpr Priority COMMA{'D', 0, 0};
constexpr Priority FUNCTION{'F', 4, 0};     // "SIN" of "SIN(": applied at its ")"

constexpr std::string_view OPERATOR_CHARS = "+-*/^(),";

constexpr std::array<bool, 256> OPERATOR_TABLE = [] {
    std::array<bool, 256> t{};
    for (char c : OPERATOR_CHARS) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// Position of the first operator character of s at or after `from`.
std::size_t find_operator(std::string_view s, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (OPERATOR_TABLE[static_cast<unsigned char>(s[i])]) return i;
    return std::string_view::npos;
}

// The priority of a single operator character; signs depend on whether an
// operand came just before.
Priority operator_priority(char c, bool opndseen) {
    switch (c) {
    case '+': case '-': return opndseen ? BINARY_SIGN : UNARY_SIGN;
    case '*': case '/': return PRODUCT;
    case '^': return POWER;
    case '(': return LEFT_PAREN;
    case ')': return RIGHT_PAREN;
    default: return COMMA;
    }
}

}  // namespace

void TOKENITEM::set(std::string_view t, char c) {
    length = static_cast<std::uint8_t>(std::min(t.size(), NAME_LENGTH));
    for (std::size_t i = 0; i < length; ++i) chars[i] = t[i];
    cls = c;
    entry = 0;
}

Token next_token(std::string_view str, bool& opndseen) {
    auto token = [](std::size_t length, Priority p) { return Token{p.cls, length, p.incoming, p.in_stack}; };
    // An operand of the first `length` characters.
    auto operand = [&](std::size_t length) {
        opndseen = true;
        return token(length, OPERAND);
    };

    // The text begins with its first non-blank character, unless it is
    // blank; only then does the blank test look further.
    if (str.empty() || (str[0] == ' ' && strings::is_blank(str))) return {'E', 0, 0, 0};
    std::size_t p = find_operator(str);
    if (p == std::string_view::npos) return operand(str.size());
    char c = str[p];
    if (p == 0) {
        Priority pr = operator_priority(c, opndseen);
        opndseen = c == ')';
        return token(1, pr);
    }
    if (c == '(') {
        opndseen = false;
        return token(p, FUNCTION);
    }
    if ((c == '+' || c == '-') && !strings::IS_LETTER(str[0])) {
        char before = str[p - 1];
        if (before == 'E' || before == 'e') {
            // The sign belongs to the exponent of a number: "1.5E-3".
            std::size_t r = find_operator(str, p + 1);
            return operand(r == std::string_view::npos ? str.size() : r);
        }
    }
    return operand(p);
}

void GET_NEXT_TOKEN(std::string_view& str, TOKENITEM& token, int& incoming, int& in_stack,
                    bool& opndseen) {
    Token t = next_token(str, opndseen);
    if (t.cls == 'E') {
        token.set("#", 'E');
        return;
    }
    token.set(str.substr(0, t.length), t.cls);
    incoming = t.incoming;
    in_stack = t.in_stack;
    str.remove_prefix(t.length);
}

}  // namespace evaluate
