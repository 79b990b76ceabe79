// Pictures in the three formats the programs write: their own SVG text as
// it is, or that text rendered as PDF or PNG by librsvg and cairo, so that
// the formats cannot show different pictures.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace render {

// The formats of a picture.
enum class Format {
    Svg,  // the program's SVG text, unchanged
    Pdf,  // one page the size of the picture, texts kept as text
    Png,  // pixels at a chosen resolution, on white
};

// A picture that could not be rendered; what() is one line saying why.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolutions a PNG may be asked for, in pixels per inch.
constexpr double MIN_DPI = 10.0;
constexpr double MAX_DPI = 2400.0;
// A PNG side may have at most this many pixels (cairo's limit), and the
// whole picture at most MAX_PIXELS.
constexpr double MAX_SIDE = 32767.0;
constexpr double MAX_PIXELS = 64e6;

// The format named by a file name's extension (.svg, .pdf, .png, any case); false otherwise.
bool format_from_path(std::string_view path, Format& format);
// The format named by a --format word ("svg", "pdf", "png", any case); false otherwise.
bool format_from_word(std::string_view word, Format& format);
// The extension of the format's files, with its dot: ".svg", ".pdf", ".png".
std::string_view extension(Format format);
// True when this build renders PDF and PNG (it was built with librsvg and
// cairo, and they can be loaded); false when it writes SVG only.
bool available();
// The rendering libraries the build is for, for --version, without loading
// them: "librsvg 2.54.7, cairo 1.16.0, loaded to draw a PDF or PNG", or
// "SVG only" in a build without them.
std::string library_versions();
// Renders the program's own SVG text as PDF or PNG bytes (PNG at `dpi`,
// MIN_DPI to MAX_DPI, the SVG's size taken in CSS px at 96 per inch, each
// side rounded up to whole pixels, the resolution recorded in the file to
// a whole dpi; the PDF page is the SVG's size at 72 points per inch),
// loading librsvg and cairo the first time. Throws render::Failure (a
// runtime_error with a one-line reason); Format::Svg is no rendering and
// throws too, as does every format in a build without the libraries or
// when they cannot be loaded.
std::string from_svg(std::string_view svg, Format format, double dpi);

}  // namespace render
