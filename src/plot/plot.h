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
    std::string comment;       // the comment line just before it, without its "!"
                               // and outer blanks; empty when that line is no comment
    std::string second_energy; // the level's energy in a second diagram file
                               // (--second), as written; empty: none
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
    // The lines before the first record that are neither comments nor
    // records ("Relative energies in kcal/mol"), with their line numbers.
    std::vector<std::pair<int, std::string>> header;
    // Lines that begin (after blanks, in any case) with VARI, SYST, BASE or
    // UNIT: the lines of a diagram description, which a diagram file never holds.
    int description_lines = 0;
};

// Reads a diagram file line by line, keeping only the records.
class DiagramReader {
public:
    // Takes the next line (without its LF; a final CR is dropped here): a record
    // is kept, a mass-balance error line marks the record above it, a
    // comment line (first character "!") is never a record, any other line
    // is passed over. A byte-order mark before the first line is dropped
    // with a warning; a line that looks like a record with its columns
    // shifted is passed over with a warning. A record that cannot be drawn
    // (NaN, infinity, asterisks, a number too large) is kept not drawable
    // with a warning. Throws ReadError for a record whose columns hold no
    // number, or whose label has no closing quote.
    void add_line(std::string_view line);
    // The records and warnings read so far.
    Diagram& diagram() { return diagram_; }
    // The number of lines taken so far.
    int lines() const { return number_; }

private:
    Diagram diagram_;
    int number_ = 0;
    bool after_record_ = false;
    std::string comment_;  // the comment on the line before, when it was one
};

// Names a record in messages: line 4 (TS "TS1").
std::string describe(const Record& r);

// The records of a whole text (lines end in LF or CR LF); throws ReadError.
Diagram read_diagram(std::string_view text);
// The records of a file, read in pieces; throws textio::FileError for a
// file that cannot be opened or read, ReadError for a line longer than
// MAX_LINE or an unreadable record.
Diagram read_diagram_file(const std::string& name);

// ------------------------------------------------------------------ pairs

// The second file's energy text for each record of the first, or the first
// place where the two files' records are not the same levels.
struct Pairing {
    std::vector<std::string> energies;  // empty when they do not match
    std::string mismatch;               // one line naming both files' records; empty when they match
};
// Matches the records of a second diagram file to the first's: the same
// levels (type, position, label) in the same order and number. A drawable
// record's partner must be drawable, and the records of one level of the
// picture must get one energy. Messages name the files as given.
Pairing pair_energies(std::span<const Record> first, std::span<const Record> second, const std::string& first_name,
                      const std::string& second_name);
// What a second file's energies are, for the picture's note: its first
// header line ("Relative enthalpies in kcal/mol"), else the kind of energy
// the collector's comment before its first record names ("enthalpy at
// 298.15 K"), else "the energies of FILE".
std::string second_quantity(const Diagram& second, const std::string& file);
// A one-line refusal when the second file's header names another unit than
// the first's header (or, when that names none, --unit's text); empty when
// they agree or either names none.
std::string unit_conflict(const Diagram& first, const Diagram& second, const std::string& unit_option,
                          const std::string& first_name, const std::string& second_name);
// A record's energy as the picture shows it: "12.3 (10.1)" with its second
// energy, each with the minus sign U+2212.
std::string paired_energy(const Record& r);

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
// The SVG font-family of the pictures: DejaVu Sans, the font librsvg draws
// the PDF and PNG in and text_width() measures, then its parent of the same
// widths, then narrower fonts, so that a browser without it draws no text
// wider than the layout took.
inline constexpr std::string_view FONT_FAMILY =
    "'DejaVu Sans', 'Bitstream Vera Sans', 'Liberation Sans', Arial, Helvetica, sans-serif";
// The width of a text drawn in DejaVu Sans, in units of the font size: the
// font's advances and kerning (font_widths.inc); never less than drawn, as
// a character the font lacks counts as wide as its widest glyph.
double text_width(std::string_view utf8);
// A number's text as the picture shows it: a leading ASCII hyphen-minus
// made the minus sign U+2212, the rest unchanged.
std::string minus_sign(std::string_view number);
// A record's label as the picture shows it: an escaped quote \" shown as ".
std::string shown_label(std::string_view label);
// A label cut into at most `lines` lines where its widest line is
// narrowest (fewer lines when that is as narrow): at a blank, which is
// dropped, or after a hyphen, a middle dot or a closing parenthesis.
std::vector<std::string> wrap_label(std::string_view label, int lines);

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

// The range of energies the scale is chosen from: all of them, less a
// mistake-sized outlier group at either end. Sorted, the energies split at
// their widest gap; the smaller side is left out when the larger side holds
// three levels or more and, with zero (the base), would take less than a
// fifth of the whole span if the smaller side's levels are all marked
// unbalanced, less than a fiftieth otherwise. Tried at most twice.
struct Range {
    double low = 0.0, high = 0.0;
};
struct Energy {
    double value = 0.0;
    bool unbalanced = false;  // not stoichiometrically equivalent to the base
};
Range scale_range(std::vector<Energy> energies);

// ----------------------------------------------------------------- layout

// How pathways are told apart: by a line pattern each (solid, dashed,
// dotted, ... in the legend's order) as well as by colour, or by colour
// alone, all lines dashed alike.
enum class LineStyle { Patterns, Colour };

struct Options {
    std::string quantity = "Relative energy";  // the energy axis title
    std::string unit;                      // after the quantity in parentheses, when given
    std::string title;                     // on top, when not empty
    double width = 0.0;                    // picture width; 0: the default
    double height = 0.0;                   // picture height; 0: the default
    double font_size = 10.0;
    std::optional<double> ymin, ymax;      // the energy range shown
    bool labels_below = false;             // label below the bar, energy above
    std::string second_name;               // what the energies in parentheses are, said by
                                           // the legend's note; empty: no note
    LineStyle style = LineStyle::Patterns;  // --style
    bool colour_texts = false;             // a level's label and energy in its pathway's colour
};

constexpr double PX_PER_MM = 96.0 / 25.4;
constexpr double DEFAULT_WIDTH = 85.0 * PX_PER_MM;  // one journal column
// The widths of one and two journal columns: a picture whose texts do not
// fit the width asked grows to the next of these before it grows further.
constexpr double PAGE_WIDTHS[] = {85.0 * PX_PER_MM, 178.0 * PX_PER_MM};
constexpr double DEFAULT_HEIGHT = 240.0;
constexpr double FLOOR_FONT = 8.0;  // 6 pt: texts are made no smaller to fit

struct Point {
    double x = 0.0, y = 0.0;
};
// A rectangle in picture coordinates (y grows downward).
struct Box {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// A level of the profile: records with the same position, energy text and
// label are one level. All bars of a picture have one length, but for
// those of levels drawn side by side, which have another, shorter one.
struct Bar {
    double left = 0.0, right = 0.0, y = 0.0;
    double thickness = 0.0;
    std::string colour;
    int edge = 0;             // +1 above the axis range, -1 below it, 0 on scale
    bool unbalanced = false;  // drawn with a ring beside its energy
    int line = 0;             // the line of the level's first record
    std::vector<int> pathways;  // the pathways through the level, in the legend's order
    Box box() const { return {left, y - thickness / 2, right, y + thickness / 2}; }
};

enum class Anchor { Start, Middle, End };
// What a text says; the writer gives each its class.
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

// A line of a pathway from one bar's right end to another's left end:
// straight where nothing is in its way, else bent above or below the bars
// and texts it would cross (route_connectors); interrupted where it passes
// an axis break; in its pathway's colour and line pattern (set_line_styles).
// A step several pathways share is one line, solid, in black (or in its
// levels' colour when both have the same one).
struct Connector {
    std::vector<Point> points;  // its ends, and the bends between them
    std::vector<std::pair<double, double>> gaps;  // heights (top, bottom) left out
    std::string colour;         // its pathway's
    int from = -1, to = -1;     // bars
    int pathway = -1;           // -1: a step of several pathways
    std::vector<int> pathways;  // every pathway that takes the step, in their order
    std::vector<double> dashes;  // lengths drawn and left out in turn; empty: solid
    double dash_offset = 0.0;    // where along the dash pattern the line starts
};

struct Segment {
    Point a, b;
};

// A pathway of the diagram: its name (for the legend) and colour.
struct Pathway {
    std::string name;
    std::string colour;
};

// A legend's sample of a pathway's line.
struct LegendLine {
    Segment line;
    std::string colour;
    int pathway = -1;
    std::vector<double> dashes;  // as its pathway's connectors, started at the pattern's start
};

struct Ring {
    Point centre;
    double radius = 0.0;
};

// A vertical double-headed arrow between the heights of two levels, with
// its number beside it: the energetic span of a cycle (kind "span") or the
// difference of two levels (kind "barrier"), the SVG class of its marks.
struct Arrow {
    std::string kind;
    double x = 0.0, top = 0.0, bottom = 0.0;  // the shaft, tip to tip
    double head = 0.0, head_half = 0.0;       // a head's length and half width
    std::vector<Segment> guides;              // dotted, from the levels' bars to the shaft
    std::optional<Segment> shifted;           // dotted level: the TDI one reaction energy higher
    std::vector<Text> texts;                  // the number; the shifted level's name
    std::string colour;
    bool crosses = false;                     // no free place: it crosses other marks
};

// Everything the picture shows, in picture coordinates.
struct Layout {
    double width = 0.0, height = 0.0, font_size = 0.0;
    std::vector<Bar> bars;
    std::vector<Text> texts;
    double bar_length = 0.0;
    double split_bar_length = 0.0;  // of the bars drawn side by side at one position
    std::vector<Connector> connectors;
    std::vector<Segment> axis;        // the axis line
    std::vector<Segment> tick_marks;
    std::vector<Segment> breaks;      // breaks of the axis and the marks of position gaps
    std::vector<Ring> rings;          // unbalanced systems
    std::vector<Ring> legend_rings;   // the legend's ring
    std::vector<LegendLine> legend_lines;
    std::vector<Pathway> pathways;
    std::vector<Tick> ticks;
    std::vector<Arrow> arrows;        // added to the laid-out picture by add_arrows
    std::vector<std::string> warnings;  // colours drawn black, sizes the texts did not fit
};

// The layout of the drawable records: levels on one linear energy scale
// (a mistake-sized outlier beyond a break) at their positions, all bars
// one length (levels whose bars would cover each other side by side, on
// shorter bars of one length), the texts of a level on its bar (label
// above, energy below, or swapped; levels of a column too close for that
// share their texts out above and below the group), fitted to the page:
// overhanging their bars where nothing is in the way, labels wrapped onto
// up to three lines, bars longer, texts smaller down to the floor, and only
// then the picture wider, to the next page width first; connectors in their pathway's colour and line pattern (a
// shared step once, black) bent around the bars and texts in their way, a
// legend of named pathways. Pure: the same records and options give the
// same layout.
Layout layout(std::span<const Record> records, const Options& options);

// ---------------------------------------------------------------- routing

// True when the segment from p to q passes through the inside of the box
// (touching its edge is no crossing).
bool crosses(Point p, Point q, const Box& b);
// True when a segment of the polyline passes through the inside of the box.
bool polyline_crosses(const std::vector<Point>& points, const Box& b);
// A line that passes a mark nearer than this many font sizes is in its way.
constexpr double LINE_TOUCH = 0.15;
// Bends every connector of a laid-out picture that would cross or touch
// (LINE_TOUCH) a bar other than its own two, a text or a ring: the shortest
// line of one or two bends through corners of the marks in its way, going
// on rightward within the height of the levels and their texts, keeping a
// quarter font size from the marks (else touching them). Straight lines
// that cross nothing stay straight. A line with no way around is left straight
// with a warning naming its two levels (`bar_names`, by bar); a picture of
// thousands of lines is drawn straight with one warning.
void route_connectors(Layout& out, std::span<const std::string> bar_names);

// ------------------------------------------------------------------ style

// A colour of the palette: the name a description gives and the colour
// drawn for it. Their grey values (luma), and black's, lie at least
// PALETTE_LUMA_GAP apart, and they stay apart for readers without red or
// green cones.
struct PaletteColour {
    std::string_view name, hex;
};
inline constexpr PaletteColour PALETTE[] = {
    {"blue", "#003f8c"}, {"green", "#007f5c"}, {"red", "#d55e00"}, {"purple", "#cc79a7"}, {"orange", "#f7b500"},
};
inline constexpr double PALETTE_LUMA_GAP = 28.0;
// The grey value of an #rrggbb colour, 0 (black) to 255 (white): the
// Rec. 601 luma 0.299 R + 0.587 G + 0.114 B a grey print takes.
double luma(std::string_view hex);
// The colour drawn for a record's SVG colour (is_svg_colour): a palette
// name (any case) as the palette's, any other name in lower case, #rgb and
// #rrggbb as given.
std::string drawn_colour(std::string_view colour);
// The line pattern of pathway `pathway` (0 first in the legend), in units
// of the font size: lengths drawn and left out in turn (empty: solid), and
// the offset the line starts at. With Patterns: solid, dashed, dotted,
// dash-dot, long dash, dash-dot-dot, then the five broken ones again with
// their dashes shifted; with Colour: one dash pattern, pathways a third of
// it apart.
struct LinePattern {
    std::vector<double> dashes;
    double offset = 0.0;
};
LinePattern line_pattern(int pathway, LineStyle style);
// Gives the connectors and legend samples of a laid-out picture their
// pathways' patterns at the picture's font size (a connector of no
// pathway: solid); with colour_texts, draws the label and energy of a level
// on one pathway in that pathway's colour and those of a level several
// pathways share in black.
void set_line_styles(Layout& layout, const Options& options);

// ----------------------------------------------------------------- arrows

// The arrows asked for.
struct ArrowRequest {
    bool span = false;                         // the span arrow of each named pathway (of each, when none is named)
    std::optional<std::string> span_pathway;   // of this pathway only
    std::vector<std::string> barriers;         // "FROM:TO", two levels' labels
    std::string unit;                          // the axis unit's text, naming the energies' unit when no header line does
    double temperature = 298.15;               // K, for the degrees of TOF control
};

// Adds the arrows asked for to a laid-out picture of the records, each at
// the place nearest its levels where it crosses no bar, text, line or
// arrow. The span arrow runs from the TDI's level to the TDTS's (the
// pathway's last level being the regenerated catalyst), or, when the TDTS
// comes before the TDI, from a dotted level at the TDI's energy less the
// reaction energy; its text is "δE = 26.8". A barrier arrow runs from FROM
// to TO, its text their difference. Numbers come from the span library.
// Warnings (no free place; an end beyond an axis break, not drawn) go to
// the layout's. Throws ReadError for a pathway or label not found, a label
// of two levels, a cycle without a span, an unknown unit.
void add_arrows(Layout& layout, std::span<const Record> records, const Diagram& diagram, const ArrowRequest& request);
// The SVG of an arrow, one string per line.
std::vector<std::string> arrow_svg(const Arrow& arrow, double font_size);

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
