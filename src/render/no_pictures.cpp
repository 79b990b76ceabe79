// The renderer of a build without librsvg and cairo: the programs write
// their SVG, and a PDF or PNG asked for is refused with the reason.
#include "render.h"

namespace render {

bool available() { return false; }

std::string library_versions() { return "SVG only: built without librsvg and cairo"; }

std::string from_svg(std::string_view, Format format, double) {
    if (format == Format::Svg) throw Failure("an SVG picture is its own text, not a rendering");
    throw Failure("this build writes SVG only: it was built without librsvg and cairo, which render PDF and PNG");
}

}  // namespace render
