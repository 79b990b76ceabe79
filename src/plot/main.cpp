// Vostrelin-plot: draws a diagram file as an SVG energy profile.
//
//   Vostrelin-plot [--unit TEXT] [--title TEXT] [-o picture.svg] diagram.lvo
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "plot.h"
#include "textio/textio.h"

namespace {

constexpr const char* USAGE =
    "Usage: Vostrelin-plot [--unit TEXT] [--title TEXT] [-o picture.svg] diagram.lvo\n"
    "Draws the records of a diagram file as an SVG energy profile.\n"
    "  --unit TEXT   label of the energy axis (default \"Relative energy\")\n"
    "  --title TEXT  title above the picture\n"
    "  -o FILE       the picture (default: the diagram's name with .svg)\n"
    "  --help        this text\n";

// The whole file; throws textio::FileError.
std::string read_file(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw textio::FileError(textio::failure_from_errno(err, textio::Failure::CannotOpen), "diagram file", name, err);
    }
    std::string text;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw textio::FileError(err == EISDIR ? textio::Failure::CannotOpen : textio::Failure::ReadError,
                                    "diagram file", name, err);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    plot::Options options;
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE;
            return 0;
        } else if (arg == "--unit" && has_value) {
            options.unit = argv[++i];
        } else if (arg == "--title" && has_value) {
            options.title = argv[++i];
        } else if (arg == "-o" && has_value) {
            output = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "Vostrelin-plot: unknown or incomplete option " << arg << "\n" << USAGE;
            return 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            std::cerr << "Vostrelin-plot: more than one diagram file given\n" << USAGE;
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << "Vostrelin-plot: no diagram file given\n" << USAGE;
        return 2;
    }
    if (output.empty()) output = textio::FILEEXTENSION(input, ".svg");

    textio::OutputFile picture;
    try {
        std::vector<std::string> warnings;
        std::vector<plot::Level> levels = plot::read_diagram(read_file(input), warnings);
        std::vector<std::string> svg = plot::render_svg(levels, options, warnings);
        for (const std::string& w : warnings) std::cerr << "Vostrelin-plot: warning: " << w << "\n";
        picture.OPENTEXT(output);
        for (const std::string& line : svg) picture.PUTRECORD(line);
        picture.CLOSETEXT();
        return 0;
    } catch (const textio::FileError& e) {
        picture.abandon();
        std::cerr << "Vostrelin-plot: " << e.report() << "\n";
        return e.status();
    } catch (const plot::ReadError& e) {
        std::cerr << "Vostrelin-plot: " << input << ": " << e.what() << "\n";
        return 1;
    }
}
