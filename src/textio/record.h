// The diagram record's columns and the mass-balance error line: the one
// description of a diagram file's layout, shared by the converter that
// writes it and the picture that reads it back.
#pragma once

#include <cstddef>
#include <string_view>

namespace textio::record {

// Widths of the fields of a record, in order.
constexpr int TYPE_WIDTH = 2;         // columns 1-2: the type code
constexpr int POSITION_WIDTH = 6;     // columns 3-8: the integer, "   3.0"
constexpr int POSITION_DECIMALS = 1;
constexpr int ENERGY_WIDTH = 10;      // columns 9-18: the relative energy
constexpr int ENERGY_DECIMALS = 1;
constexpr int LABEL_GAP = 2;          // blanks before the label's opening quote
constexpr int COLOUR_GAP = 5;         // blanks between the closing quote and the colour

// Offsets (from 0) of the fields in a record line.
constexpr std::size_t POSITION_START = TYPE_WIDTH;
constexpr std::size_t ENERGY_START = POSITION_START + POSITION_WIDTH;
constexpr std::size_t LABEL_QUOTE = ENERGY_START + ENERGY_WIDTH + LABEL_GAP;

// The line under a record whose system is not stoichiometrically equivalent
// to the base system: this text, then the absolute mass difference.
constexpr std::string_view MASS_ERROR =
    " *** ERROR! Mass defect for this system is too large: system is not "
    "stoichiometrically equivalent to the base system!";
constexpr int MASS_WIDTH = 15;
constexpr int MASS_DECIMALS = 6;

}  // namespace textio::record
