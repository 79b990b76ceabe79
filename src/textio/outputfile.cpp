// The output file: records collected and put in place only when the run
// ends well, without ever changing what another name of the file shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "process.h"
#include "textio.h"

namespace textio {

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel follows at most

bool all_digits(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The descriptor that a name such as /dev/stdout, /dev/fd/3, /proc/self/fd/3
// or /proc/<this process>/fd/3 stands for, or -1 for any other name.
int named_descriptor(std::string_view name) {
    constexpr struct {
        std::string_view name;
        int fd;
    } STANDARD[] = {{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}};
    for (const auto& s : STANDARD)
        if (name == s.name) return s.fd;
    std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                    std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view number = name.substr(prefix.size());
        return all_digits(number) ? std::atoi(std::string(number).c_str()) : -1;
    }
    return -1;
}

// Follows the symbolic links that the last component of `name` names, one
// after the other, also to a file that does not exist yet, and sets `path`
// to the file at the end of the chain. Returns 0 or an errno (ELOOP).
int follow_links(const std::string& name, std::string& path) {
    path = name;
    for (int n = 0; n < MAX_LINKS; ++n) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string link(PATH_MAX, '\0');
        ssize_t len = ::readlink(path.c_str(), link.data(), link.size());
        if (len < 0) return errno;
        if (static_cast<std::size_t>(len) >= link.size()) return ENAMETOOLONG;
        link.resize(static_cast<std::size_t>(len));
        std::size_t slash = path.rfind('/');
        if (link[0] != '/' && slash != std::string::npos) link.insert(0, path, 0, slash + 1);
        path = link;
    }
    return ELOOP;
}

// A temporary file without a name, in $TMPDIR or /tmp: nothing of it can
// remain after the process ends, however it ends. Returns -1 with errno.
int anonymous_file(std::string& dir) {
    const char* env = std::getenv("TMPDIR");
    dir = env && *env ? env : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = dir + "/.vostrelin.XXXXXX";
    SignalBlock block;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

void OutputFile::OPENTEXT(const std::string& name) {
    abandon();
    name_ = name;
    written_ = false;
    replace_ = false;
    auto refuse = [&](Failure kind, int err) { throw FileError{kind, "output file", name, err}; };

    int described = named_descriptor(name);
    if (described >= 0 && ::fcntl(described, F_GETFD) != -1) {
        int fd = ::fcntl(described, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) refuse(failure_from_errno(errno, Failure::CannotOpen), errno);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            refuse(Failure::CannotOpen, EISDIR);
        }
        target_ = name;
        open_direct(fd);
        return;
    }
    if (int err = follow_links(name, target_)) refuse(failure_from_errno(err, Failure::CannotOpen), err);
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) refuse(failure_from_errno(errno, Failure::CannotOpen), errno);
    if (exists && S_ISDIR(st.st_mode)) refuse(Failure::CannotOpen, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) refuse(failure_from_errno(errno, Failure::CannotOpen), errno);
        open_direct(fd);
        return;
    }
    if (exists && ::access(target_.c_str(), W_OK) != 0)
        refuse(failure_from_errno(errno, Failure::PermissionDenied), errno);
    if (exists && st.st_nlink > 1) {
        open_in_place(target_);
        return;
    }
    open_beside(target_, exists ? &st : nullptr);
}

void OutputFile::open_direct(int fd) {
    mode_ = Mode::Direct;
    fd_ = fd;
}

// A temporary file beside the target, with the target's owner, group and
// permissions, which a rename puts in the target's place. When the owner or
// group cannot be given to it, or the directory takes no new file, the
// target is written in place instead.
void OutputFile::open_beside(const std::string& target, const struct ::stat* existing) {
    std::string::size_type slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = dir + "." + base.substr(0, 200) + ".XXXXXX";
    int fd;
    {
        SignalBlock block;
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) remember_temporary(pattern);
    }
    if (fd < 0) {
        int err = errno;
        if (existing && (err == EACCES || err == EPERM)) return open_in_place(target);
        throw FileError{failure_from_errno(err, Failure::CannotOpen), "output file", name_, err};
    }
    mode_ = Mode::Replace;
    fd_ = fd;
    temp_ = pattern;
    replace_ = existing == nullptr;
    struct stat mine {};
    ::fstat(fd, &mine);
    if (existing && (mine.st_uid != existing->st_uid || mine.st_gid != existing->st_gid) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        abandon();
        return open_in_place(target);
    }
    if (::fchmod(fd, existing ? existing->st_mode & 07777 : new_file_mode()) != 0) fail(Failure::CannotOpen, errno);
}

// The target is opened now (so that a file the user may not write is refused
// at once) but changed only at CLOSETEXT; the records wait in an unnamed file.
void OutputFile::open_in_place(const std::string& target) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw FileError{failure_from_errno(errno, Failure::PermissionDenied), "output file", name_, errno};
    std::string dir;
    int copy = anonymous_file(dir);
    if (copy < 0) {
        int err = errno;
        ::close(fd);
        throw FileError{failure_from_errno(err, Failure::CannotOpen), "output file", name_, 0,
                        "no temporary file in " + dir + ": " + std::strerror(err)};
    }
    mode_ = Mode::InPlace;
    target_fd_ = fd;
    fd_ = copy;
}

void OutputFile::fail(Failure kind, int err) {
    abandon();
    throw FileError{kind, "output file", name_, err};
}

void OutputFile::set_line_end(std::string_view ending) {
    line_end_size_ = ending.copy(line_end_, sizeof line_end_);
}

void OutputFile::reserve(std::size_t size) {
    if (size + 2 <= capacity_) return;
    std::size_t capacity = std::max(2 * WRITE_BEHIND, size + 2);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
}

char* RecordSink::begin_record(std::size_t size) {
    gathered_.resize(size);
    return gathered_.data();
}

void RecordSink::end_record(const char* end) {
    PUTRECORD(std::string_view(gathered_.data(), static_cast<std::size_t>(end - gathered_.data())));
}

char* OutputFile::begin_record(std::size_t size) {
    reserve(used_ + size);
    return buffer_.get() + used_;
}

void OutputFile::end_record(const char* end) {
    written_ = true;
    auto length = static_cast<std::size_t>(end - buffer_.get());
    buffer_[length] = line_end_[0];
    buffer_[length + 1] = line_end_[1];
    used_ = length + line_end_size_;
    if (used_ >= WRITE_BEHIND) flush();
}

void OutputFile::PUTRECORD(std::string_view chars) {
    char* p = begin_record(chars.size());
    if (!chars.empty()) std::memcpy(p, chars.data(), chars.size());
    end_record(p + chars.size());
}

long OutputFile::raw_write(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}

void OutputFile::write_out(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        long n = raw_write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(Failure::WriteError, errno);
        if (n == 0) fail(Failure::WriteError, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

void OutputFile::flush() {
    write_out(fd_, buffer_.get(), used_);
    used_ = 0;
}

// Copies the complete records over the target's old contents and cuts it to
// their length; a signal that arrives meanwhile waits until it is done.
void OutputFile::copy_in_place() {
    SignalBlock block;
    if (::lseek(fd_, 0, SEEK_SET) != 0) fail(Failure::WriteError, errno);
    std::string chunk(WRITE_BEHIND, '\0');
    off_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(Failure::WriteError, errno);
        if (n == 0) break;
        write_out(target_fd_, chunk.data(), static_cast<std::size_t>(n));
        total += n;
    }
    if (::ftruncate(target_fd_, total) != 0) fail(Failure::WriteError, errno);
}

void OutputFile::CLOSETEXT() {
    complete();
    commit();
}

void OutputFile::complete() {
    if (fd_ < 0) return;
    flush();
    // In place, the copy goes over the target at commit.
    if (mode_ == Mode::InPlace) return;
    int err = ::close(fd_) != 0 ? errno : 0;
    fd_ = -1;
    if (err != 0) fail(Failure::WriteError, err);
}

void OutputFile::commit() {
    if (mode_ == Mode::InPlace && fd_ >= 0) {
        if (written_) copy_in_place();
        int err = 0;
        if (target_fd_ >= 0 && ::close(target_fd_) != 0) err = errno;
        target_fd_ = -1;
        ::close(fd_);
        fd_ = -1;
        if (err != 0) fail(Failure::WriteError, err);
        return;
    }
    if (mode_ != Mode::Replace || fd_ >= 0 || temp_.empty()) return;
    if (!written_ && !replace_) return discard_temp();
    SignalBlock block;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(failure_from_errno(errno, Failure::WriteError), errno);
    forget_temporary(temp_);
    temp_.clear();
}

void OutputFile::discard_temp() {
    if (temp_.empty()) return;
    ::unlink(temp_.c_str());
    forget_temporary(temp_);
    temp_.clear();
}

void OutputFile::abandon() {
    used_ = 0;
    if (fd_ >= 0) ::close(fd_);
    if (target_fd_ >= 0) ::close(target_fd_);
    fd_ = target_fd_ = -1;
    discard_temp();
}

}  // namespace textio
