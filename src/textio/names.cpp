// File names: the output name derived from an input name, and the refusal
// of an output file that is the input file itself.
#include <sys/stat.h>

#include "textio.h"

namespace textio {

std::string FILEEXTENSION(std::string_view fil, std::string_view extension) {
    auto trimmed = [](std::string_view s) {
        std::size_t last = s.find_last_not_of(' ');
        return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
    };
    std::string_view name = trimmed(fil);
    std::size_t slash = name.rfind('/');
    std::size_t component = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = name.find('.', component + 1);
    std::string result(name.substr(0, dot));
    result += trimmed(extension);
    return result;
}

void refuse_same_file(const std::string& in, const std::string& out, std::string_view why) {
    struct stat a {}, b {};
    if (::stat(in.c_str(), &a) == 0 && ::stat(out.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        throw FileError{Failure::CannotOpen, "output file", out, 0, std::string(why)};
}

}  // namespace textio
