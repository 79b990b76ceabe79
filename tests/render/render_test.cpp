// The formats by name, and pictures rendered from SVG text: PNG pixels at
// the asked resolution (decoded and looked at), PDF pages in points with
// their texts in fonts, refusals as one-line reasons.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <regex>

#include "render/render.h"

namespace {

using render::Format;

TEST(Render, FormatsByExtensionAndWord) {
    const struct {
        const char* path;
        bool known;
        Format format;
    } paths[] = {
        {"a.svg", true, Format::Svg},        {"profile.PDF", true, Format::Pdf},
        {"dir/x.Png", true, Format::Png},    {"run.gibbs.png", true, Format::Png},
        {"x.png.bak", false, Format::Svg},   {"pictures.png/x", false, Format::Svg},
        {"x", false, Format::Svg},           {"x.", false, Format::Svg},
        {".png", false, Format::Svg},        {"dir/.pdf", false, Format::Svg},
        {"x.jpeg", false, Format::Svg},      {"x.pngx", false, Format::Svg},
        {"-", false, Format::Svg},           {"", false, Format::Svg},
    };
    for (const auto& c : paths) {
        Format f = Format::Svg;
        EXPECT_EQ(render::format_from_path(c.path, f), c.known) << c.path;
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.path;
        }
    }
    const struct {
        const char* word;
        bool known;
        Format format;
    } words[] = {{"svg", true, Format::Svg}, {"pdf", true, Format::Pdf}, {"PNG", true, Format::Png},
                 {"", false, Format::Svg},   {".png", false, Format::Svg}, {"jpg", false, Format::Svg}};
    for (const auto& c : words) {
        Format f = Format::Svg;
        EXPECT_EQ(render::format_from_word(c.word, f), c.known) << c.word;
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.word;
        }
    }
    for (Format f : {Format::Svg, Format::Pdf, Format::Png}) {
        Format back = Format::Svg;
        EXPECT_TRUE(render::format_from_path(std::string("x") + std::string(render::extension(f)), back));
        EXPECT_EQ(back, f);
    }
}

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

// The PNG decoded; fails the test when it cannot be.
Pixbuf decode(const std::string& png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
              gdk_pixbuf_loader_close(loader, nullptr);
    Pixbuf pixbuf(ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr);
    if (pixbuf) g_object_ref(pixbuf.get());
    g_object_unref(loader);
    EXPECT_TRUE(pixbuf) << "the PNG cannot be decoded";
    return pixbuf;
}

// The brightness (0-255, mean of the channels) of a pixel.
int brightness(GdkPixbuf* p, int x, int y) {
    const guchar* px = gdk_pixbuf_read_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
    return (px[0] + px[1] + px[2]) / 3;
}

// The smallest box holding every dark pixel: {left, top, right, bottom}, or
// all -1 when there is none.
std::array<int, 4> ink(GdkPixbuf* p) {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < gdk_pixbuf_get_height(p); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(p); ++x) {
            if (brightness(p, x, y) > 128) continue;
            if (box[0] < 0) box = {x, y, x, y};
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}

std::uint32_t big_endian(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// A 50 x 20 px picture, white, a black box 25 x 16 px in its top left corner.
const char* const BLACK_BOX =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"20\" viewBox=\"0 0 50 20\">"
    "<rect width=\"100%\" height=\"100%\" fill=\"white\"/><rect width=\"25\" height=\"16\" fill=\"black\"/></svg>";

TEST(Render, PngHasThePixelsOfItsResolution) {
    const struct {
        const char* svg;
        double dpi;
        std::uint32_t width, height;
    } cases[] = {
        {BLACK_BOX, 96, 50, 20},
        {BLACK_BOX, 300, 157, 63},  // 156.25 x 62.5 rounded up
        {BLACK_BOX, 192, 100, 40},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"85mm\" height=\"1in\"/>", 96, 322, 96},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"85mm\" height=\"1in\"/>", 300, 1004, 300},
    };
    for (const auto& c : cases) {
        std::string png = render::from_svg(c.svg, Format::Png, c.dpi);
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(big_endian(png, 16), c.width) << c.dpi;
        EXPECT_EQ(big_endian(png, 20), c.height) << c.dpi;
        // The resolution is recorded, in pixels per metre.
        std::size_t phys = png.find("pHYs");
        ASSERT_NE(phys, std::string::npos);
        EXPECT_EQ(big_endian(png, phys + 4), static_cast<std::uint32_t>(std::lround(c.dpi / 0.0254)));
    }
}

TEST(Render, PngShowsThePictureScaled) {
    // At 300 dpi the black box is 25 * 300 / 96 = 78.125 px wide (the 79th
    // pixel an eighth covered: light) and 16 * 300 / 96 = 50 px high.
    Pixbuf p = decode(render::from_svg(BLACK_BOX, Format::Png, 300));
    ASSERT_TRUE(p);
    EXPECT_EQ(ink(p.get()), (std::array<int, 4>{0, 0, 77, 49}));
    EXPECT_EQ(brightness(p.get(), 77, 30), 0);
    EXPECT_EQ(brightness(p.get(), 79, 30), 255);
    EXPECT_EQ(brightness(p.get(), 30, 50), 255);
}

TEST(Render, MinusSignIsDrawnFromARealFont) {
    // In the family list the pictures ask for, U+2212 must be a flat dash, not
    // the box with a hex code that stands for a missing glyph.
    const char* svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"60\" "
        "font-family=\"Helvetica, Arial, 'Liberation Sans', 'DejaVu Sans', sans-serif\" font-size=\"40\">"
        "<rect width=\"100%\" height=\"100%\" fill=\"white\"/><text x=\"20\" y=\"45\">\xe2\x88\x92</text></svg>";
    Pixbuf p = decode(render::from_svg(svg, Format::Png, 96));
    ASSERT_TRUE(p);
    std::array<int, 4> box = ink(p.get());
    ASSERT_GE(box[0], 0) << "nothing drawn";
    int width = box[2] - box[0] + 1, height = box[3] - box[1] + 1;
    EXPECT_GE(width, 15);
    EXPECT_GE(width, 4 * height) << width << " x " << height;
}

TEST(Render, PdfPageInPointsWithTextsInFonts) {
    const char* svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"321\" height=\"240\" font-family=\"sans-serif\">"
        "<text x=\"10\" y=\"50\">TS1</text></svg>";
    std::string pdf = render::from_svg(svg, Format::Pdf, 300);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(pdf, box, std::regex(R"(/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\])")));
    EXPECT_DOUBLE_EQ(std::stod(box[1]), 240.75);  // 321 px * 72 / 96
    EXPECT_DOUBLE_EQ(std::stod(box[2]), 180.0);
    // The text is set in an embedded font, not turned into outlines.
    EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
    // The resolution is for pixels only: the PDF is the same at any dpi.
    EXPECT_EQ(pdf.size(), render::from_svg(svg, Format::Pdf, 72).size());
}

TEST(Render, RefusalsAreOneLineReasons) {
    const struct {
        std::string svg;
        Format format;
        double dpi;
        const char* reason;  // the start of the message
    } cases[] = {
        {"this is no picture", Format::Png, 300, "the SVG text cannot be read"},
        {"", Format::Pdf, 300, "the SVG text cannot be read"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>", Format::Png, 300,
         "the SVG text gives the picture no width and height"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"5\"/>", Format::Pdf, 300,
         "the SVG picture has no area"},
        {BLACK_BOX, Format::Png, 0, "a PNG takes 10 to 2400 dpi, not 0"},
        {BLACK_BOX, Format::Png, 2401, "a PNG takes 10 to 2400 dpi, not 2401"},
        {BLACK_BOX, Format::Png, 9.5, "a PNG takes 10 to 2400 dpi, not 9.5"},
        {BLACK_BOX, Format::Png, std::nan(""), "a PNG takes 10 to 2400 dpi"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5000\" height=\"100\"/>", Format::Png, 2400,
         "at 2400 dpi the PNG would be 125000 x 2500 pixels, more than 32767 a side or 64 million in all"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3000\" height=\"3000\"/>", Format::Png, 300,
         "at 300 dpi the PNG would be 9375 x 9375 pixels"},
        {BLACK_BOX, Format::Svg, 300, "an SVG picture is its own text"},
    };
    for (const auto& c : cases) {
        try {
            render::from_svg(c.svg, c.format, c.dpi);
            ADD_FAILURE() << "rendered: " << c.reason;
        } catch (const render::Failure& e) {
            std::string message = e.what();
            EXPECT_EQ(message.substr(0, std::string(c.reason).size()), c.reason) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

}  // namespace
