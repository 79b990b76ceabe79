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

constexpr std::size_t READ_AHEAD = 1 << 16;
constexpr std::size_t WRITE_BEHIND = 1 << 16;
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
    return "file operation failed";
}

// Writes all of data to fd, retrying short writes; returns 0 or an errno.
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

}  // namespace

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
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError{Failure::CannotOpen, "input file", name, EISDIR};
    }
    fd_ = fd;
    buf_.assign(READ_AHEAD, '\0');
    pos_ = end_ = 0;
    eof_ = false;
}

bool InputFile::fill() {
    if (eof_ || fd_ < 0) return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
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
    for (;;) {
        if (pos_ == end_ && !fill()) break;
        const char* start = buf_.data() + pos_;
        const void* lf = std::memchr(start, '\n', end_ - pos_);
        std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start)
                           : end_ - pos_;
        if (line.size() < KEEP) line.append(start, std::min(n, KEEP - line.size()));
        if (n > 0) last = start[n - 1];
        total += n;
        pos_ += n;
        if (lf) {
            ++pos_;
            terminated = true;
            break;
        }
    }
    if (!terminated && total == 0) throw FileError{Failure::EndOfFile, "input file", name_, 0, "no line left to read"};
    if (terminated && total > 0 && last == '\r') {
        --total;
        if (line.size() > total) line.resize(total);
    }
    if (total == 1 && line[0] == EOF_MARK)
        throw FileError{Failure::EndOfFile, "input file", name_, 0, "read past the end-of-file mark"};
    if (line.size() > LINE_LENGTH) line.resize(LINE_LENGTH);
}

void InputFile::CLOSETEXT() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// ------------------------------------------------------------- output file
//
// A regular file (or a name that does not exist yet) is written into a
// temporary file beside it, which replaces the target only when the run ends
// well: after a failure the target holds what it held before, and a run that
// writes no record leaves an existing target untouched. Anything else (a
// device, a pipe, a terminal) is written directly.

OutputFile::~OutputFile() { abandon(); }

void OutputFile::OPENTEXT(const std::string& name) {
    name_ = name;
    written_ = false;
    buffer_.clear();
    target_ = name;
    temp_.clear();

    struct stat st {};
    bool exists = ::stat(name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        int err = errno;
        throw FileError{failure_from_errno(err, Failure::CannotOpen), "output file", name, err};
    }
    if (exists && S_ISDIR(st.st_mode)) throw FileError{Failure::CannotOpen, "output file", name, EISDIR};
    if (exists && !S_ISREG(st.st_mode)) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            int err = errno;
            throw FileError{failure_from_errno(err, Failure::CannotOpen), "output file", name, err};
        }
        fd_ = fd;
        return;
    }
    if (exists && ::access(name.c_str(), W_OK) != 0) {
        int err = errno;
        throw FileError{failure_from_errno(err, Failure::PermissionDenied), "output file", name, err};
    }
    // Write through a symbolic link to the file it names.
    if (exists) {
        if (char* real = ::realpath(name.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    std::string::size_type slash = target_.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = dir + "." + base.substr(0, 200) + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        int err = errno;
        throw FileError{failure_from_errno(err, Failure::CannotOpen), "output file", name, err};
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    temp_ = pattern;
    fd_ = fd;
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    replace_ = !exists;
    if (::fchmod(fd, mode) != 0) fail(Failure::CannotOpen, errno);
}

void OutputFile::fail(Failure kind, int err) {
    abandon();
    throw FileError{kind, "output file", name_, err};
}

void OutputFile::PUTRECORD(std::string_view chars) {
    written_ = true;
    buffer_.append(chars);
    buffer_.append(line_end_);
    if (buffer_.size() >= WRITE_BEHIND) flush();
}

long OutputFile::raw_write(const char* data, std::size_t size) {
    return static_cast<long>(::write(fd_, data, size));
}

void OutputFile::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        long n = raw_write(buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(Failure::WriteError, errno);
        if (n == 0) fail(Failure::WriteError, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void OutputFile::CLOSETEXT() {
    if (fd_ < 0) return;
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        int err = errno;
        fd_ = -1;
        discard_temp();
        throw FileError{Failure::WriteError, "output file", name_, err};
    }
    if (temp_.empty()) return;
    if (written_ || replace_) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            int err = errno;
            discard_temp();
            throw FileError{Failure::WriteError, "output file", name_, err};
        }
        temp_.clear();
    } else {
        discard_temp();
    }
}

void OutputFile::discard_temp() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void OutputFile::abandon() {
    buffer_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    discard_temp();
}

}  // namespace textio
