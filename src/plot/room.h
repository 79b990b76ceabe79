// Free room beside a bar: where a text wider than its bar may stand
// without touching another mark. Internal to the layout.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "plot.h"

namespace plot {

// A stretch across the picture, from `left` to `right`.
using Span = std::pair<double, double>;

// The stretch across the picture that the segment p-q takes between the
// heights `top` and `bottom` (top < bottom); none when it passes above or
// below them.
std::optional<Span> segment_span(Point p, Point q, double top, double bottom);
// The stretch the box takes when it reaches into the heights `top` to
// `bottom`; none when it lies above or below them.
std::optional<Span> box_span(const Box& b, double top, double bottom);
// The left end nearest `preferred` of a stretch `width` wide within
// [low, high] that meets none of the `taken` stretches (touching is not
// meeting); none when there is no such place.
std::optional<double> free_place(const std::vector<Span>& taken, double low, double high, double width,
                                 double preferred);

}  // namespace plot
