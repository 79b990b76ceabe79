// PDF and PNG pictures of SVG text, drawn by librsvg on cairo surfaces.
// The libraries are loaded when a picture is rendered, not when the
// program starts: a table or an SVG needs none of them, and loading them
// and their dependencies takes longer than most runs do.
#include <dlfcn.h>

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

// The libraries, by the names their packages install them under.
enum Library { GLIB, GOBJECT, CAIRO, PIXBUF, RSVG, LIBRARIES };
constexpr const char* SONAME[LIBRARIES] = {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libcairo.so.2",
                                           "libgdk_pixbuf-2.0.so.0", "librsvg-2.so.2"};

// The functions this file calls, with the library each is found in.
#define RENDER_FUNCTIONS(X)                                                                                 \
    X(GLIB, g_error_free)                                                                                   \
    X(GLIB, g_free)                                                                                         \
    X(GOBJECT, g_object_unref)                                                                              \
    X(CAIRO, cairo_create)                                                                                  \
    X(CAIRO, cairo_destroy)                                                                                 \
    X(CAIRO, cairo_image_surface_create)                                                                    \
    X(CAIRO, cairo_image_surface_get_data)                                                                  \
    X(CAIRO, cairo_image_surface_get_stride)                                                                \
    X(CAIRO, cairo_paint)                                                                                   \
    X(CAIRO, cairo_pdf_surface_create_for_stream)                                                           \
    X(CAIRO, cairo_scale)                                                                                   \
    X(CAIRO, cairo_set_source_rgb)                                                                          \
    X(CAIRO, cairo_status)                                                                                  \
    X(CAIRO, cairo_status_to_string)                                                                        \
    X(CAIRO, cairo_surface_destroy)                                                                         \
    X(CAIRO, cairo_surface_finish)                                                                          \
    X(CAIRO, cairo_surface_flush)                                                                           \
    X(CAIRO, cairo_surface_status)                                                                          \
    X(PIXBUF, gdk_pixbuf_new_from_data)                                                                     \
    X(PIXBUF, gdk_pixbuf_save_to_bufferv)                                                                   \
    X(RSVG, rsvg_handle_get_intrinsic_size_in_pixels)                                                       \
    X(RSVG, rsvg_handle_new_from_data)                                                                      \
    X(RSVG, rsvg_handle_render_document)                                                                    \
    X(RSVG, rsvg_handle_set_dpi)

// The libraries' functions, as loaded.
struct Api {
#define RENDER_POINTER(library, name) decltype(&::name) name = nullptr;
    RENDER_FUNCTIONS(RENDER_POINTER)
#undef RENDER_POINTER
};

// The text on one line, without trailing blanks.
std::string one_line(std::string_view text) {
    std::string line;
    for (char c : text) line += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The libraries loaded (once in a process: dlopen() finds them loaded the
// next time) and their functions looked up. They stay loaded: GLib cannot
// be unloaded. Throws Failure naming a library that cannot be loaded or
// lacks a function (a librsvg before 2.52).
Api load() {
    void* handle[LIBRARIES];
    for (int l = 0; l < LIBRARIES; ++l) {
        handle[l] = dlopen(SONAME[l], RTLD_NOW | RTLD_LOCAL);
        if (!handle[l]) {
            const char* why = dlerror();
            throw Failure(std::string("librsvg and cairo, which render PDF and PNG, cannot be loaded: ") +
                          (why ? one_line(why) : std::string(SONAME[l])) + " (Debian: librsvg2-2)");
        }
    }
    Api api;
    auto find = [&](Library l, const char* name) {
        void* f = dlsym(handle[l], name);
        if (!f)
            throw Failure(std::string(SONAME[l]) + " has no function " + name +
                          " (librsvg 2.52 or later and cairo 1.16 or later render PDF and PNG)");
        return f;
    };
#define RENDER_LOOKUP(library, name) api.name = reinterpret_cast<decltype(api.name)>(find(library, #name));
    RENDER_FUNCTIONS(RENDER_LOOKUP)
#undef RENDER_LOOKUP
    return api;
}

struct Unref {
    const Api* api;
    void operator()(void* object) const { api->g_object_unref(object); }
};
struct SurfaceDestroy {
    const Api* api;
    void operator()(cairo_surface_t* s) const { api->cairo_surface_destroy(s); }
};
struct ContextDestroy {
    const Api* api;
    void operator()(cairo_t* c) const { api->cairo_destroy(c); }
};
using Handle = std::unique_ptr<RsvgHandle, Unref>;
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// The picture's size in CSS px.
struct Size {
    double width = 0.0, height = 0.0;
};

// Throws Failure with `what`, followed by the library's reason when it gave one.
[[noreturn]] void fail(const Api& api, std::string_view what, GError* error) {
    std::string message(what);
    if (error) {
        message += ": " + one_line(error->message);
        api.g_error_free(error);
    }
    throw Failure(message);
}

void check(const Api& api, cairo_status_t status, std::string_view what) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw Failure(std::string(what) + ": " + api.cairo_status_to_string(status));
}

// The shortest text that reads back as v: 300, 0.5, 125000.
std::string number(double v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The parsed picture and its size; throws Failure for text that is no SVG
// picture of a finite, non-empty size.
Handle parse(const Api& api, std::string_view svg, Size& size) {
    GError* error = nullptr;
    Handle handle(api.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error),
                  Unref{&api});
    if (!handle) fail(api, "the SVG text cannot be read", error);
    api.rsvg_handle_set_dpi(handle.get(), CSS_DPI);
    if (!api.rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &size.width, &size.height))
        throw Failure("the SVG text gives the picture no width and height");
    if (!(size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)))
        throw Failure("the SVG picture has no area");
    return handle;
}

// Draws the whole picture at the context's scale.
void draw(const Api& api, RsvgHandle* handle, cairo_t* cr, Size size) {
    RsvgRectangle viewport{0.0, 0.0, size.width, size.height};
    GError* error = nullptr;
    if (!api.rsvg_handle_render_document(handle, cr, &viewport, &error))
        fail(api, "the picture cannot be drawn", error);
    check(api, api.cairo_status(cr), "the picture cannot be drawn");
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

std::string pdf(const Api& api, RsvgHandle* handle, Size size) {
    std::string bytes;
    Surface surface(api.cairo_pdf_surface_create_for_stream(append, &bytes, size.width * POINTS_PER_PX,
                                                            size.height * POINTS_PER_PX),
                    SurfaceDestroy{&api});
    check(api, api.cairo_surface_status(surface.get()), "no PDF surface");
    {
        Context cr(api.cairo_create(surface.get()), ContextDestroy{&api});
        api.cairo_scale(cr.get(), POINTS_PER_PX, POINTS_PER_PX);
        draw(api, handle, cr.get(), size);
    }
    api.cairo_surface_finish(surface.get());
    check(api, api.cairo_surface_status(surface.get()), "the PDF cannot be written");
    return bytes;
}

// The pixels of an opaque cairo image as 8-bit RGB rows.
std::vector<guchar> rgb_rows(const Api& api, cairo_surface_t* image, int width, int height) {
    api.cairo_surface_flush(image);
    const unsigned char* data = api.cairo_image_surface_get_data(image);
    int stride = api.cairo_image_surface_get_stride(image);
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
std::string encode_png(const Api& api, std::vector<guchar>& rgb, int width, int height, double dpi) {
    Pixbuf pixbuf(api.gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3,
                                               nullptr, nullptr),
                  Unref{&api});
    if (!pixbuf) throw Failure("no PNG image of " + number(width) + " x " + number(height) + " pixels");
    std::string resolution = number(std::round(dpi));
    char* keys[] = {const_cast<char*>("x-dpi"), const_cast<char*>("y-dpi"), nullptr};
    char* values[] = {resolution.data(), resolution.data(), nullptr};
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!api.gdk_pixbuf_save_to_bufferv(pixbuf.get(), &buffer, &size, "png", keys, values, &error))
        fail(api, "the PNG cannot be written", error);
    std::string bytes(buffer, size);
    api.g_free(buffer);
    return bytes;
}

std::string png(const Api& api, RsvgHandle* handle, Size size, double dpi) {
    double scale = dpi / CSS_DPI;
    // Whole pixels that hold the whole picture; a rounding error of the
    // product is no part of a pixel.
    double width = std::ceil(size.width * scale - 1e-6), height = std::ceil(size.height * scale - 1e-6);
    if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS)
        throw Failure("at " + number(dpi) + " dpi the PNG would be " + number(width) + " x " + number(height) +
                      " pixels, more than " + number(MAX_SIDE) + " a side or " + number(MAX_PIXELS / 1e6) +
                      " million in all");
    int w = static_cast<int>(width), h = static_cast<int>(height);
    Surface image(api.cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), SurfaceDestroy{&api});
    check(api, api.cairo_surface_status(image.get()),
          "no image of " + number(width) + " x " + number(height) + " pixels");
    {
        Context cr(api.cairo_create(image.get()), ContextDestroy{&api});
        api.cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        api.cairo_paint(cr.get());
        api.cairo_scale(cr.get(), scale, scale);
        draw(api, handle, cr.get(), size);
    }
    std::vector<guchar> rgb = rgb_rows(api, image.get(), w, h);
    image.reset();
    return encode_png(api, rgb, w, h, dpi);
}

}  // namespace

bool available() {
    try {
        load();
        return true;
    } catch (const Failure&) {
        return false;
    }
}

std::string library_versions() {
    return "librsvg " LIBRSVG_VERSION ", cairo " CAIRO_VERSION_STRING ", loaded to draw a PDF or PNG";
}

std::string from_svg(std::string_view svg, Format format, double dpi) {
    if (format == Format::Svg) throw Failure("an SVG picture is its own text, not a rendering");
    // A resolution out of range is refused before any library is loaded.
    if (format == Format::Png && !(dpi >= MIN_DPI && dpi <= MAX_DPI))
        throw Failure("a PNG takes " + number(MIN_DPI) + " to " + number(MAX_DPI) + " dpi, not " + number(dpi));
    Api api = load();
    Size size;
    Handle handle = parse(api, svg, size);
    return format == Format::Pdf ? pdf(api, handle.get(), size) : png(api, handle.get(), size, dpi);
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
