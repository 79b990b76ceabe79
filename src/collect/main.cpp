// Vostrelin-collect: energies and masses from quantum-chemistry output
// files, as the variable block of a diagram description.
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "collect/collect.h"

namespace {

// Writes all of the text to fd; false when a write fails.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    int status = collect::run(args, out, err);
    if (!write_all(STDOUT_FILENO, out)) {
        err += "Vostrelin-collect: standard output: write failed: ";
        err += std::strerror(errno ? errno : ENOSPC);
        err += "\n";
        status = 1;
    }
    write_all(STDERR_FILENO, err);
    return status;
}
