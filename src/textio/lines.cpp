// Lines of a file of any size, read once through a fixed buffer.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "textio.h"

namespace textio {

LineReader::LineReader(int fd, std::string stream, std::string name)
    : fd_(fd), stream_(std::move(stream)), name_(std::move(name)), buf_(new char[BUFFER]) {}

bool LineReader::refill() {
    if (eof_) return false;
    // Keep the unread bytes (at most MAX_LINE + 1 of them) at the front.
    if (pos_ > 0) {
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buf_.get() + end_, BUFFER - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            throw FileError{failure_from_errno(err, Failure::ReadError), stream_, name_, err};
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

bool LineReader::next(std::string_view& line) {
    // The common case first: a whole line of at most MAX_LINE characters
    // (and a CR) already in the buffer.
    if (!skipping_) {
        const char* start = buf_.get() + pos_;
        std::size_t look = std::min(end_ - pos_, MAX_LINE + 2);
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', look));
        if (nl != nullptr) {
            auto len = static_cast<std::size_t>(nl - start);
            std::size_t text = len > 0 && start[len - 1] == '\r' ? len - 1 : len;
            if (text <= MAX_LINE) {
                cut_ = unterminated_ = false;
                line = std::string_view(start, text);
                pos_ += len + 1;
                consumed_ += len + 1;
                return true;
            }
        }
    }
    return next_slowly(line);
}

bool LineReader::next_slowly(std::string_view& line) {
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
        // MAX_LINE bytes and a CR are still a whole line when the LF follows.
        if (nl == nullptr && len <= MAX_LINE + 1 && refill()) continue;
        if (nl == nullptr && len == 0) return false;
        std::size_t text = len;
        if (text > 0 && start[text - 1] == '\r' && (nl != nullptr || text <= MAX_LINE + 1)) --text;
        cut_ = text > MAX_LINE;
        unterminated_ = nl == nullptr && !cut_;
        if (cut_) {
            text = len = MAX_LINE;
            skipping_ = true;
        } else if (nl != nullptr) {
            ++len;  // the LF
        }
        line = std::string_view(start, text);
        pos_ += len;
        consumed_ += len;
        return true;
    }
}

}  // namespace textio
