// A picture of a diagram file: its records read back by their columns and
// drawn as an SVG reaction profile.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

// One record of a diagram file: a level of the profile.
struct Level {
    int line = 0;              // line number in the diagram file
    std::string type;          // columns 1-2
    double position = 0.0;     // columns 3-8: the place along the reaction coordinate
    std::string energy_text;   // columns 9-18 as written, blanks removed
    double energy = 0.0;       // its value; NaN when the field holds none
    std::string label;         // between the quotes
    std::string colour;        // after the label, as written
    bool drawable = true;      // both numbers readable and finite
    bool unbalanced = false;   // a mass-balance error line follows it
};

// A record whose columns cannot be read: "line 4: ...".
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the records of a diagram file; copied lines are passed over and a
// mass-balance error line marks the record above it. Records that cannot be
// drawn (NaN, asterisks, infinity) are kept with drawable false and a
// warning. Throws ReadError for a record line whose columns hold no numbers.
std::vector<Level> read_diagram(std::string_view text, std::vector<std::string>& warnings);

struct Options {
    std::string unit = "Relative energy";  // the y axis label
    std::string title;                     // on top, when not empty
};

// The SVG picture of the levels, one string per line. Colours that are not
// SVG colours are drawn black with a warning.
std::vector<std::string> render_svg(const std::vector<Level>& levels, const Options& options,
                                    std::vector<std::string>& warnings);

// Text made safe for XML: markup characters escaped, invalid UTF-8 and
// control characters replaced.
std::string xml_text(std::string_view s);

// True for an SVG colour name (any case) or a #rgb / #rrggbb value.
bool is_svg_colour(std::string_view s);

}  // namespace plot
