// PDF and PNG pictures of SVG text, drawn by librsvg on cairo surfaces.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "render.h"

namespace render {

namespace {

constexpr double CSS_DPI = 96.0;          // CSS px per inch
constexpr double POINTS_PER_PX = 0.75;    // 72 points per inch

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Handle = std::unique_ptr<RsvgHandle, Unref>;
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// The picture's size in CSS px.
struct Size {
    double width = 0.0, height = 0.0;
};

std::string one_line(std::string_view text) {
    std::string line;
    for (char c : text) line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Throws Failure with `what`, followed by the library's reason when it gave one.
[[noreturn]] void fail(std::string_view what, GError* error) {
    std::string message(what);
    if (error) {
        message += ": " + one_line(error->message);
        g_error_free(error);
    }
    throw Failure(message);
}

void check(cairo_status_t status, std::string_view what) {
    if (status != CAIRO_STATUS_SUCCESS) throw Failure(std::string(what) + ": " + cairo_status_to_string(status));
}

// The shortest text that reads back as v: 300, 0.5, 125000.
std::string number(double v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The parsed picture and its size; throws Failure for text that is no SVG
// picture of a finite, non-empty size.
Handle parse(std::string_view svg, Size& size) {
    GError* error = nullptr;
    Handle handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) fail("the SVG text cannot be read", error);
    rsvg_handle_set_dpi(handle.get(), CSS_DPI);
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &size.width, &size.height))
        throw Failure("the SVG text gives the picture no width and height");
    if (!(size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)))
        throw Failure("the SVG picture has no area");
    return handle;
}

// Draws the whole picture at the context's scale.
void draw(RsvgHandle* handle, cairo_t* cr, Size size) {
    RsvgRectangle viewport{0.0, 0.0, size.width, size.height};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) fail("the picture cannot be drawn", error);
    check(cairo_status(cr), "the picture cannot be drawn");
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

std::string pdf(RsvgHandle* handle, Size size) {
    std::string bytes;
    Surface surface(cairo_pdf_surface_create_for_stream(append, &bytes, size.width * POINTS_PER_PX,
                                                        size.height * POINTS_PER_PX));
    check(cairo_surface_status(surface.get()), "no PDF surface");
    {
        Context cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), POINTS_PER_PX, POINTS_PER_PX);
        draw(handle, cr.get(), size);
    }
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), "the PDF cannot be written");
    return bytes;
}

// The pixels of an opaque cairo image as 8-bit RGB rows.
std::vector<guchar> rgb_rows(cairo_surface_t* image, int width, int height) {
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    std::vector<guchar> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    guchar* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;  // 0xXXRRGGBB in the machine's byte order
            std::memcpy(&pixel, row + 4 * x, 4);
            *out++ = static_cast<guchar>(pixel >> 16);
            *out++ = static_cast<guchar>(pixel >> 8);
            *out++ = static_cast<guchar>(pixel);
        }
    }
    return rgb;
}

// PNG bytes of RGB rows, with the resolution recorded in the file.
std::string encode_png(std::vector<guchar>& rgb, int width, int height, double dpi) {
    Pixbuf pixbuf(gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3,
                                           nullptr, nullptr));
    if (!pixbuf) throw Failure("no PNG image of " + number(width) + " x " + number(height) + " pixels");
    std::string resolution = number(std::round(dpi));
    char* keys[] = {const_cast<char*>("x-dpi"), const_cast<char*>("y-dpi"), nullptr};
    char* values[] = {resolution.data(), resolution.data(), nullptr};
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_bufferv(pixbuf.get(), &buffer, &size, "png", keys, values, &error))
        fail("the PNG cannot be written", error);
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
}

std::string png(RsvgHandle* handle, Size size, double dpi) {
    if (!(dpi >= MIN_DPI && dpi <= MAX_DPI))
        throw Failure("a PNG takes " + number(MIN_DPI) + " to " + number(MAX_DPI) + " dpi, not " + number(dpi));
    double scale = dpi / CSS_DPI;
    // Whole pixels that hold the whole picture; a rounding error of the
    // product is no part of a pixel.
    double width = std::ceil(size.width * scale - 1e-6), height = std::ceil(size.height * scale - 1e-6);
    if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS)
        throw Failure("at " + number(dpi) + " dpi the PNG would be " + number(width) + " x " + number(height) +
                      " pixels, more than " + number(MAX_SIDE) + " a side or " + number(MAX_PIXELS / 1e6) +
                      " million in all");
    int w = static_cast<int>(width), h = static_cast<int>(height);
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    check(cairo_surface_status(image.get()), "no image of " + number(width) + " x " + number(height) + " pixels");
    {
        Context cr(cairo_create(image.get()));
        cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        cairo_paint(cr.get());
        cairo_scale(cr.get(), scale, scale);
        draw(handle, cr.get(), size);
    }
    std::vector<guchar> rgb = rgb_rows(image.get(), w, h);
    image.reset();
    return encode_png(rgb, w, h, dpi);
}

}  // namespace

bool available() { return true; }

std::string library_versions() {
    return "librsvg " + std::to_string(rsvg_major_version) + "." + std::to_string(rsvg_minor_version) + "." +
           std::to_string(rsvg_micro_version) + ", cairo " + cairo_version_string();
}

std::string from_svg(std::string_view svg, Format format, double dpi) {
    if (format == Format::Svg) throw Failure("an SVG picture is its own text, not a rendering");
    Size size;
    Handle handle = parse(svg, size);
    return format == Format::Pdf ? pdf(handle.get(), size) : png(handle.get(), size, dpi);
}

}  // namespace render

// Builds with the address sanitizer check for leaks at exit. fontconfig,
// which librsvg finds its fonts through, keeps its configuration and font
// patterns for the life of the process, and the leak checker reports them;
// they are none of this program's.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENDER_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RENDER_LEAK_CHECKED 1
#endif
#ifdef RENDER_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
