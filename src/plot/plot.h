// A picture of a diagram file: its records read back by their columns, laid
// out as data (bars, texts, connectors, axis), and written as SVG.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "textio/textio.h"

namespace plot {

// ------------------------------------------------------------ the records

// One record of a diagram file.
struct Record {
    int line = 0;              // line number in the diagram file
    std::string type;          // columns 1-2
    double position = 0.0;     // columns 3-8: the place along the reaction coordinate
    std::string energy_text;   // columns 9-18 as written, blanks removed
    double energy = 0.0;       // its value
    std::string label;         // between the quotes
    std::string colour;        // after the label, as written
    bool drawable = true;      // both numbers finite and within DRAWABLE_LIMIT
    bool unbalanced = false;   // a mass-balance error line follows it
};

// Numbers beyond this magnitude are not drawn: no diagram needs them, and
// every coordinate computed from the rest stays finite.
constexpr double DRAWABLE_LIMIT = 1e9;
// A line longer than this is no line of a diagram file.
constexpr std::size_t MAX_LINE = textio::LineReader::MAX_LINE;

// The file is not a diagram file that can be drawn: "line 4: ...". Status 1.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Diagram {
    std::vector<Record> records;
    std::vector<std::string> warnings;  // one line each, naming the record
};

// Reads a diagram file line by line, keeping only the records.
class DiagramReader {
public:
    // Takes the next line (without its LF; a final CR is dropped here): a record
    // is kept, a mass-balance error line marks the record above it, any
    // other line is passed over. A record that cannot be drawn (NaN,
    // infinity, asterisks, a number too large) is kept not drawable with a
    // warning. Throws ReadError for a record whose columns hold no number,
    // or whose label has no closing quote.
    void add_line(std::string_view line);
    // The records and warnings read so far.
    Diagram& diagram() { return diagram_; }
    // The number of lines taken so far.
    int lines() const { return number_; }

private:
    Diagram diagram_;
    int number_ = 0;
    bool after_record_ = false;
};

// Names a record in messages: line 4 (TS "TS1").
std::string describe(const Record& r);

// The records of a whole text (lines end in LF or CR LF); throws ReadError.
Diagram read_diagram(std::string_view text);
// The records of a file, read in pieces; throws textio::FileError for a
// file that cannot be opened or read, ReadError for a line longer than
// MAX_LINE or an unreadable record.
Diagram read_diagram_file(const std::string& name);

// ------------------------------------------------------------------ texts

// Text made safe for XML 1.0: markup characters escaped; every byte that is
// not part of well-formed UTF-8 and every character XML does not allow
// (controls, surrogates, U+FFFE, U+FFFF, overlong forms, beyond U+10FFFF)
// replaced by U+FFFD.
std::string xml_text(std::string_view s);
// True for an SVG colour name (any case) or a #rgb / #rrggbb value.
bool is_svg_colour(std::string_view s);
// An SVG colour as the picture writes it: a name in lower case.
std::string svg_colour(std::string_view s);
// The width of a text in the picture's sans-serif font, estimated on the
// wide side (in units of the font size).
double text_width(std::string_view utf8);

// ------------------------------------------------------------------- axis

// An axis tick: its value and the label that says it.
struct Tick {
    double value = 0.0;
    std::string text;
    double y = 0.0;  // where the layout drew it
};

// Ticks every step of 1, 2, 2.5 or 5 times a power of ten, the smallest
// step that gives at most `most` intervals over [low, high] (low < high;
// with round_out `most` is at least 2).
// With round_out the first tick is at or below `low` and the last at or
// above `high`; otherwise every tick lies within [low, high]. All labels
// have the decimals of the step, and each label read as a number is
// exactly the tick's value.
std::vector<Tick> axis_ticks(double low, double high, int most, bool round_out);

// The range of energies the scale is chosen from: all of them, less the
// far-out ones (beyond three interquartile ranges from the quartiles) when
// those would take more than half of the scale for themselves.
struct Range {
    double low = 0.0, high = 0.0;
};
Range scale_range(std::vector<double> energies);

// ----------------------------------------------------------------- layout

struct Options {
    std::string unit = "Relative energy";  // the energy axis label
    std::string title;                     // on top, when not empty
    double width = 0.0;                    // picture width; 0: the default
    double height = 0.0;                   // picture height; 0: the default
    double font_size = 10.0;
    std::optional<double> ymin, ymax;      // the energy range shown
    bool labels_below = false;             // label below the bar, energy above
};

constexpr double DEFAULT_WIDTH = 321.0;   // 85 mm at 96 px per inch
constexpr double DEFAULT_HEIGHT = 240.0;

struct Point {
    double x = 0.0, y = 0.0;
};
// A rectangle in picture coordinates (y grows downward).
struct Box {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// A level of the profile: records with the same position, energy text and
// label are one level.
struct Bar {
    double left = 0.0, right = 0.0, y = 0.0;
    double thickness = 0.0;
    std::string colour;
    int edge = 0;             // +1 above the axis range, -1 below it, 0 on scale
    bool unbalanced = false;  // drawn with a ring beside its energy
    int line = 0;             // the line of the level's first record
    Box box() const { return {left, y - thickness / 2, right, y + thickness / 2}; }
};

enum class Anchor { Start, Middle, End };
enum class Role { Label, Energy, Tick, Unit, Title, Legend };

struct Text {
    std::string text;  // as given; the writer makes it XML
    Point at;          // the anchor point on the baseline
    Anchor anchor = Anchor::Middle;
    bool vertical = false;  // turned 90 degrees anticlockwise about `at`
    double size = 0.0;
    std::string colour;  // empty: black
    Role role = Role::Label;
    int bar = -1;        // the bar a label or energy belongs to
    Box box;             // the space it takes
};

// A dashed line of a pathway from one bar's right end to another's left end.
struct Connector {
    std::vector<Point> points;
    std::string colour;
    int from = -1, to = -1;  // bars
};

struct Segment {
    Point a, b;
};

struct Ring {
    Point centre;
    double radius = 0.0;
};

// Everything the picture shows, in picture coordinates.
struct Layout {
    double width = 0.0, height = 0.0, font_size = 0.0;
    std::vector<Bar> bars;
    std::vector<Text> texts;
    std::vector<Connector> connectors;
    std::vector<Segment> axis;    // the axis line, tick marks, the stubs of position-gap marks
    std::vector<Segment> breaks;  // breaks of the axis and of position gaps
    std::vector<Ring> rings;      // unbalanced systems and the legend's ring
    std::vector<Tick> ticks;
    std::vector<std::string> warnings;  // colours drawn black, sizes the texts did not fit
};

// The layout of the drawable records: levels placed by position and energy,
// each label above its bar and energy below (or swapped), near-degenerate
// levels side by side, texts never overlapping each other, a bar or a
// connector. Pure: the same records and options give the same layout.
Layout layout(std::span<const Record> records, const Options& options);

// The SVG picture of a layout, one string per line.
std::vector<std::string> write_svg(const Layout& layout);

// ---------------------------------------------------------------- program

// The whole program: arguments, files, picture (SVG, or PDF or PNG rendered
// from it). Messages go to `err`, the usage and version texts to `out`.
// Returns the exit status: 0 when the picture was written, 1 for a file
// without drawable records or with an unreadable one, 2 for wrong
// arguments, 3 for a picture that cannot be rendered (render::Failure), a
// textio::Failure value for a file failure (30 when the picture would
// replace the diagram file). No picture file is left unless the status is 0.
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
        textio::OutputFile& picture);

}  // namespace plot
