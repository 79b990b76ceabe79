// Text utilities: splitting lines into fields, blanks and case, character
// classes, and numbers from text.
//
// A text is held in a std::string standing for a blank-padded buffer: blanks
// at its end are padding and carry no meaning. A blank is the space only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace strings {

// ------------------------------------------------------------- buffer terms

// Position of the last non-blank character (0 for an all-blank text), for
// a text that ends in a blank.
std::size_t blank_end_length(std::string_view s);
// Position of the last non-blank character (0 for an all-blank text).
inline std::size_t trimmed_length(std::string_view s) {
    return s.empty() || s.back() != ' ' ? s.size() : blank_end_length(s);
}
// The text without its trailing blanks.
inline std::string_view trimmed(std::string_view s) { return s.substr(0, trimmed_length(s)); }
// True when the text holds no character but blanks.
bool blank_text(std::string_view s);
inline bool is_blank(std::string_view s) { return s.empty() || (s[0] == ' ' && blank_text(s)); }
// Removes leading blanks (not tabs) in place.
void left_adjust(std::string& s);

// ------------------------------------------------- splitting, blanks, case

// Runs of blanks and tabs become one blank, control characters disappear,
// leading white space goes. In place.
void COMPACT(std::string& s);
// Removes every blank, tab and control character (codes 0 to 32). In place.
void REMOVESP(std::string& s);
// A backslash makes the next character literal and is itself removed; a
// trailing backslash is lost. In place.
void REMOVEBKSL(std::string& s);
// Cuts the first field off `str` (compacted first) at a delimiter of
// `delimset`: the field goes to `before`, the rest stays in `str`, and the
// delimiter found goes to *sep. A blank `str` leaves `before` and *sep alone.
// A backslash escapes the next character and stays in the field.
void SPLIT(std::string& str, std::string_view delimset, std::string& before, char* sep = nullptr);
// SPLIT without copies, for a text that COMPACT would leave as it is and one
// delimiter: the field becomes a view into the text and `str` the rest after
// the delimiter, left-adjusted (empty when there is no delimiter). Returns
// false, touching nothing, for a blank `str`. On a plain, left-adjusted text
// (is_plain_text) with runs of blanks and a blank as the delimiter, the
// field is SPLIT's and the rest is SPLIT's but for those runs.
bool cut_field(std::string_view& str, char delimiter, std::string_view& before);
// True when the text holds no tab, other control character or backslash:
// compacting it only merges runs of blanks, and nothing in it is escaped.
bool is_plain_text(std::string_view s);
// One pass over a line for the system-line reader: where its comment
// starts (the first "!", inside quotes too; its size when it has none),
// whether the text before that is plain (is_plain_text), and where the
// first quote before the comment stands (the comment's start when none).
struct LineScan {
    std::size_t comment, quote;
    bool plain;
};
LineScan scan_line(std::string_view s);
// Cuts a whole line into fields (backslash escapes removed) into `args`,
// whose size is the most fields delivered; further fields are ignored.
// Returns the number of fields found.
int PARSE(std::string_view str, std::string_view delimset, std::span<std::string> args);
// Capital letters outside quotes ('...' or "..."), into `out`; its length is
// the trimmed length of `str`.
void UPPERCASE(std::string_view str, std::string& out);
std::string UPPERCASE(std::string_view str);
// True for a blank, a control character, a small letter or a quote: the
// characters UPPERCASE, REMOVESP or COMPACT may change.
constexpr bool changed_by_case_or_blanks(unsigned char c) {
    return c <= ' ' || (c >= 'a' && c <= 'z') || c == '\'' || c == '"';
}
// True when the text holds no such character: UPPERCASE, REMOVESP and
// COMPACT leave it as it is.
bool is_plain_upper(std::string_view s);
// Character classes by code: A-Z and a-z; 0-9.
inline bool IS_LETTER(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IS_DIGIT(char c) { return c >= '0' && c <= '9'; }

// --------------------------------------------------------- numbers from text

// Status values besides those of the free-form reader (0, -1, 59, 64).
constexpr int STATUS_EXPONENT = 3;  // "1.5E", "2e+", "1e5 x": E without digits at the end
constexpr int STATUS_RANGE = 15;    // "2147483648" for a 32-bit integer; "NaN"

// Reads a real; a text holding E or e whose last character is not a digit
// gives status 3 and leaves x alone. Otherwise the free-form reader's status.
int VALUE_DR(std::string_view str, double& x);
// VALUE_DR, then rounded to the nearest integer, halves away from zero.
// Status 15 for a magnitude above 2147483647 or NaN; the integer is left
// alone whenever no number was read.
int VALUE_SI(std::string_view str, std::int32_t& ival);
// The same for a 64-bit integer (status 15 from a magnitude of 2^63 on).
int VALUE_DI(std::string_view str, std::int64_t& ival);
// VALUE_DR rounded to single precision; status 15 beyond the largest float.
int VALUE_SR(std::string_view str, float& x);

}  // namespace strings
