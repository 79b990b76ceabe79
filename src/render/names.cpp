// The formats by the names users give them: file extensions and words.
#include <cctype>

#include "render.h"

namespace render {

namespace {

struct Name {
    std::string_view word;  // lower case
    Format format;
};

constexpr Name NAMES[] = {{"svg", Format::Svg}, {"pdf", Format::Pdf}, {"png", Format::Png}};

bool same_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
}

}  // namespace

bool format_from_path(std::string_view path, Format& format) {
    std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    // A name that is all extension (".png") is a hidden file without one.
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string_view ext = base.substr(dot + 1);
    for (const Name& n : NAMES)
        if (same_ignoring_case(ext, n.word)) {
            format = n.format;
            return true;
        }
    return false;
}

bool format_from_word(std::string_view word, Format& format) {
    for (const Name& n : NAMES)
        if (same_ignoring_case(word, n.word)) {
            format = n.format;
            return true;
        }
    return false;
}

std::string_view extension(Format format) {
    switch (format) {
        case Format::Pdf: return ".pdf";
        case Format::Png: return ".png";
        case Format::Svg: break;
    }
    return ".svg";
}

}  // namespace render
