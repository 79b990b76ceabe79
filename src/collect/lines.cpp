// Lines of an output file, read once through a fixed buffer.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "collect.h"

namespace collect {

LineReader::LineReader(int fd) : fd_(fd), buf_(new char[BUFFER]) {}

bool LineReader::refill() {
    if (eof_) return false;
    // Keep the unread bytes (less than MAX_LINE of them) at the front.
    if (pos_ > 0) {
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buf_.get() + end_, BUFFER - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ReadFailure{std::string("read error: ") + std::strerror(errno)};
        if (n == 0) {
            eof_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

bool LineReader::next(std::string_view& line) {
    for (;;) {
        const char* start = buf_.get() + pos_;
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        if (skipping_) {
            // The rest of a cut line: drop it up to its line end.
            if (nl == nullptr) {
                consumed_ += end_ - pos_;
                pos_ = end_;
                if (!refill()) return false;
                continue;
            }
            consumed_ += static_cast<std::size_t>(nl - start) + 1;
            pos_ += static_cast<std::size_t>(nl - start) + 1;
            skipping_ = false;
            continue;
        }
        std::size_t len = nl != nullptr ? static_cast<std::size_t>(nl - start) : end_ - pos_;
        if (nl == nullptr && len < MAX_LINE && refill()) continue;
        if (nl == nullptr && len == 0) return false;
        std::size_t take = len;
        if (len > MAX_LINE) {
            take = MAX_LINE;
            len = MAX_LINE;
            skipping_ = true;
        } else if (nl != nullptr) {
            ++len;  // the LF
        }
        line = std::string_view(buf_.get() + pos_, take);
        if (!skipping_ && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ += len;
        consumed_ += len;
        return true;
    }
}

}  // namespace collect
