// The kinds of energy as the collector's options and messages name them.
#include "collect.h"

namespace collect {

namespace {

struct KindInfo {
    std::string_view word;
    std::string_view description;
    bool correction;
    bool thermal;
};

// Rows are indexed by the Kind's numeric value, so they must stay in the enum's order; info and
// kind_from_word both rely on that position.
constexpr KindInfo KINDS[KIND_COUNT] = {
    {"electronic", "electronic energy", false, false},
    {"zpe", "electronic + zero-point energy", false, false},
    {"enthalpy", "enthalpy", false, true},
    {"gibbs", "Gibbs energy", false, true},
    {"zpe-correction", "zero-point correction", true, false},
    {"enthalpy-correction", "enthalpy correction", true, true},
    {"gibbs-correction", "Gibbs energy correction", true, true},
};

// No range check is made: k must be an enumerator below KIND_COUNT.
const KindInfo& info(Kind k) { return KINDS[static_cast<std::size_t>(k)]; }

}  // namespace

std::string_view kind_word(Kind k) { return info(k).word; }
std::string_view kind_description(Kind k) { return info(k).description; }
bool is_correction(Kind k) { return info(k).correction; }
bool depends_on_temperature(Kind k) { return info(k).thermal; }

// The match is exact and case-sensitive. On no match, k is left untouched and the result is false.
bool kind_from_word(std::string_view word, Kind& k) {
    for (std::size_t i = 0; i < KIND_COUNT; ++i) {
        if (KINDS[i].word == word) {
            k = static_cast<Kind>(i);
            return true;
        }
    }
    return false;
}

}  // namespace collect
