// Line files: the description read line by line, the diagram file and the
// console written record by record, and the failures of both.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio.h"

namespace textio {

namespace {

// Size of the input buffer, 65536 bytes; fill() reads into whatever part of it is free.
constexpr std::size_t READ_AHEAD = 1 << 16;
// A line holding only this byte, then CR LF, is taken as the end of the input by ATEND and
// GETLINE.
constexpr char EOF_MARK = 0x1A;

const char* kind_text(Failure kind) {
    switch (kind) {
    case Failure::PermissionDenied: return "permission to access the file denied";
    case Failure::EndOfFile: return "end of file during a read";
    case Failure::NotFound: return "file not found";
    case Failure::CannotOpen: return "the file cannot be opened";
    case Failure::WriteError: return "error during a write";
    case Failure::ReadError: return "error during a read";
    case Failure::NoDevice: return "no such device";
    case Failure::BadName: return "the file name is not valid";
    }
    // Reached for any Failure value that has no case above, so report() always has a text.
    return "file operation failed";
}

}  // namespace

// Writes until every byte is out, retrying after EINTR. Returns 0, the errno of a failed write, or
// ENOSPC when write accepts nothing.
int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Gives "Error: <kind>: <stream> "<name>"", then in parentheses the detail text, or else the
// strerror text of sys_errno; neither is added when both are empty or zero.
std::string FileError::report() const {
    std::string text = "Error: ";
    text += kind_text(kind);
    text += ": " + stream + " \"" + name + "\"";
    if (!detail.empty() || sys_errno != 0) {
        text += " (";
        text += detail.empty() ? std::strerror(sys_errno) : detail.c_str();
        text += ")";
    }
    return text;
}

// Error numbers not listed here map to the caller's fallback kind.
Failure failure_from_errno(int err, Failure otherwise) {
    switch (err) {
    case EACCES: case EPERM: case EROFS: case ETXTBSY:
        return Failure::PermissionDenied;
    case ENOENT: case ENOTDIR: case ELOOP:
        return Failure::NotFound;
    case ENXIO: case ENODEV:
        return Failure::NoDevice;
    case ENAMETOOLONG: case EILSEQ:
        return Failure::BadName;
    case EISDIR:
        return Failure::CannotOpen;
    default:
        return otherwise;
    }
}

// ----------------------------------------------------------------- console

Console::Console(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

// Buffered records still pending are written here without throwing, so a failure at this point is
// silently lost.
Console::~Console() {
    if (fd_ >= 0) write_all(fd_, buffer_.data(), buffer_.size());
}

void Console::PUTRECORD(std::string_view chars) {
    buffer_.append(chars);
    buffer_.append("\r\n");
    // The error stream is written at once so that its reports are never
    // lost behind a buffer; standard output is written in large pieces.
    if (fd_ == STDERR_FILENO || (fd_ >= 0 && buffer_.size() >= WRITE_BEHIND)) flush();
}

// The buffer is cleared before the throw, so records from a failed write are dropped, not retried.
void Console::flush() {
    if (fd_ < 0 || buffer_.empty()) return;
    int err = write_all(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (err != 0) throw FileError{Failure::WriteError, "console", name_, err};
}

// -------------------------------------------------------------- input file

InputFile::~InputFile() { CLOSETEXT(); }

void InputFile::OPENTEXT(const std::string& name) {
    name_ = name;
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw FileError{failure_from_errno(err, Failure::CannotOpen), "input file", name, err};
    }
    struct stat st {};
    // A directory can be opened read-only, so it is refused here, with EISDIR as the cause.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError{Failure::CannotOpen, "input file", name, EISDIR};
    }
    fd_ = fd;
    buf_.assign(READ_AHEAD, '\0');
    pos_ = end_ = 0;
    eof_ = false;
}

// Moves the unread bytes to the front, then makes one read into the free space. After end of file,
// eof_ stays set and every later call returns false.
bool InputFile::fill() {
    if (eof_ || fd_ < 0) return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    for (;;) {
        long n = raw_read(buf_.data() + end_, buf_.size() - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            throw FileError{Failure::ReadError, "input file", name_, err};
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

bool InputFile::ATEND() {
    // Reads until three bytes are buffered or the input ends. For example, two buffered bytes with
    // nothing more to read give false unless both were consumed.
    while (end_ - pos_ < 3 && fill()) {
    }
    if (pos_ == end_) return true;
    return end_ - pos_ >= 3 && buf_[pos_] == EOF_MARK && buf_[pos_ + 1] == '\r' &&
           buf_[pos_ + 2] == '\n';
}

void InputFile::GETLINE(std::string& line) {
    // Keep one byte beyond the buffer length, so that a carriage return that
    // ends a line of exactly 255 characters can still be told from a 256th
    // character.
    constexpr std::size_t KEEP = LINE_LENGTH + 1;
    line.clear();
    std::size_t total = 0;
    char last = 0;
    bool terminated = false;
    // Searches for LF across refills. At most KEEP bytes are kept, but total counts the whole
    // line.
    for (;;) {
        if (pos_ == end_ && !fill()) break;
        const char* start = buf_.data() + pos_;
        const void* lf = std::memchr(start, '\n', end_ - pos_);
        std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start)
                           : end_ - pos_;
        if (line.size() < KEEP) line.append(start, std::min(n, KEEP - line.size()));
        // This keeps the byte before the LF even when the LF lands at the start of the next chunk.
        if (n > 0) last = start[n - 1];
        total += n;
        pos_ += n;
        if (lf) {
            ++pos_;
            terminated = true;
            break;
        }
    }
    // A terminated empty line is valid; only a read with no bytes and no LF is past the end.
    if (!terminated && total == 0) throw FileError{Failure::EndOfFile, "input file", name_, 0, "no line left to read"};
    if (terminated && total > 0 && last == '\r') {
        --total;
        if (line.size() > total) line.resize(total);
    }
    // Reading the mark line itself counts as reading past the end.
    if (total == 1 && line[0] == EOF_MARK)
        throw FileError{Failure::EndOfFile, "input file", name_, 0, "read past the end-of-file mark"};
    if (line.size() > LINE_LENGTH) line.resize(LINE_LENGTH);
    ++lines_read_;
}

long InputFile::raw_read(char* data, std::size_t size) {
    return static_cast<long>(::read(fd_, data, size));
}

void InputFile::CLOSETEXT() {
    // fd_ becomes -1 afterwards, so a second call, such as the one from the destructor, does
    // nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace textio
