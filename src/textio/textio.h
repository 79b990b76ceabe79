// Text records and fields: the line files through which the converter meets
// the outside world, and the rendering of values into records and of text
// into numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace textio {

// Every line, argument and name lives in a buffer of this many characters.
constexpr std::size_t LINE_LENGTH = 255;

// ---------------------------------------------------------------- failures

// Kinds of failed file operations; the value of each is the exit status of
// the run it ends.
enum class Failure : int {
    PermissionDenied = 9,  // output file without write permission (chmod 444)
    EndOfFile = 24,        // a line holding only 0x1A, ended by LF alone
    NotFound = 29,         // "missing.lvi", or "nodir/out.lvo"
    CannotOpen = 30,       // a directory as a file; input and output one file
    WriteError = 38,       // output to /dev/full
    ReadError = 39,        // the disk fails while the description is read
    NoDevice = 42,         // a device node with no driver behind it
    BadName = 43,          // a blank name, or one longer than 255 characters
};

// A failed file operation. Thrown by the line files; the driver catches it,
// writes report() to the error stream and exits with status().
struct FileError {
    FileError(Failure k, std::string s, std::string n, int err, std::string why = {})
        : kind(k), stream(std::move(s)), name(std::move(n)), sys_errno(err), detail(std::move(why)) {}
    Failure kind;
    std::string stream;  // "input file", "output file", "console"
    std::string name;    // the file name as given
    int sys_errno;       // the operating system's error number, 0 if none
    std::string detail;  // why, when there is no error number
    int status() const { return static_cast<int>(kind); }
    // One line: what failed, on which stream and file, and why.
    std::string report() const;
};

// Maps an errno value of a failed open onto a failure kind; this is the one
// place where operating-system errors meet the exit statuses.
Failure failure_from_errno(int err, Failure otherwise);

// ----------------------------------------------------------------- process

// Prepares the process for writing files safely; the first call of every
// program's main. Descriptors 0, 1 and 2 that are closed are opened on
// /dev/null, so that no file opened later takes the place of a standard
// stream. SIGPIPE is ignored: a write into a closed pipe fails with EPIPE
// and is reported like any other failed write. SIGTERM, SIGINT and SIGHUP
// (unless ignored when the program started) remove the temporary files of
// output files still being written and then end the process as the signal
// would have.
void prepare_process();

// Writes all of data to fd, retrying short and interrupted writes; returns 0
// or the errno of the failed write.
int write_all(int fd, const char* data, std::size_t size);

// The main of a program whose run gives its output and its messages as
// text (Vostrelin-collect, Vostrelin-path): prepares the process, runs
// `run` on the arguments after the program's name, writes the output to
// standard output and the messages to standard error. A failed write of
// the output is said ("PROGRAM: standard output: write failed: ...") and
// gives status 1; otherwise the status is run's.
int text_program_main(std::string_view program, int argc, char** argv,
                      int (*run)(const std::vector<std::string>& args, std::string& out, std::string& err));

// The version of the programs ("1.0"): the project's version in the build,
// the same for every program. For --version.
std::string_view version();

// Records are collected up to this many bytes before they are written.
constexpr std::size_t WRITE_BEHIND = 1 << 16;

// -------------------------------------------------------------- file names

// The output name for an input name: in the last path component, the first
// dot after its first character and all after it become the extension;
// without such a dot the extension is appended. "run.lvi" -> "run.lvo".
// Trailing blanks of both texts are dropped.
std::string FILEEXTENSION(std::string_view fil, std::string_view extension);
// Throws FileError CannotOpen (with `why` as its detail) when the output
// names the same file as the input (same device and inode, also through a
// link); a name that does not exist yet is never the same file.
void refuse_same_file(const std::string& in, const std::string& out, std::string_view why);

// ------------------------------------------------------------ record sinks

// A stream that takes records: the output file or a console stream.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Writes the characters followed by CR LF. Throws FileError on failure.
    virtual void PUTRECORD(std::string_view chars) = 0;
    // A record laid out in place: room for up to `size` characters, then
    // end_record with the end of what was laid out there, which writes it
    // as PUTRECORD would. Nothing else may be written in between. By
    // default the record is gathered and given to PUTRECORD.
    virtual char* begin_record(std::size_t size);
    virtual void end_record(const char* end);

private:
    std::string gathered_;
};

// A console stream (standard output or standard error), buffered. With fd -1
// it only collects what is written, which tests read back with captured().
class Console final : public RecordSink {
public:
    explicit Console(int fd, std::string name);
    ~Console() override;
    void PUTRECORD(std::string_view chars) override;
    // Writes out what is buffered; throws FileError when the write fails.
    void flush();
    const std::string& captured() const { return buffer_; }
    void clear() { buffer_.clear(); }

private:
    int fd_;
    std::string name_;
    std::string buffer_;
};

// The description file, read line by line through a read-ahead buffer.
class InputFile {
public:
    InputFile() = default;
    virtual ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens an existing file for reading; a missing file is NotFound and is
    // not created. Throws FileError.
    void OPENTEXT(const std::string& name);
    // True when no unread line remains, or the unread rest begins with the
    // end-of-file mark line 0x1A CR LF. Reads nothing it does not keep.
    bool ATEND();
    // Reads the next line: terminator (LF, or CR LF) removed, cut at 255
    // characters, the rest of a long line skipped. A line holding only 0x1A
    // is a read past the end: FileError EndOfFile.
    void GETLINE(std::string& line);
    void CLOSETEXT();
    const std::string& name() const { return name_; }
    // Lines read so far: the number of the line GETLINE gave last.
    std::size_t lines_read() const { return lines_read_; }

protected:
    // The one place bytes come from the file: returns what read(2) returns.
    // Tests override it to make a chosen read fail.
    virtual long raw_read(char* data, std::size_t size);

private:
    bool fill();  // more bytes into the buffer; false at end of file
    int fd_ = -1;
    std::string name_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, end_ = 0;
    std::size_t lines_read_ = 0;
    bool eof_ = false;
};

// A file read line by line through a fixed buffer, for files of any size
// whose lines may be of any length (output files of other programs, a
// diagram file that may be no diagram file): constant memory, each byte
// read once. A line is returned without its LF (or CR LF) and cut at
// MAX_LINE bytes, the rest of a longer line skipped; cut() tells.
class LineReader {
public:
    static constexpr std::size_t MAX_LINE = 4096;
    static constexpr std::size_t BUFFER = (1 << 16) + MAX_LINE;
    // Reads the open descriptor fd (not closed here); `stream` and `name`
    // name it in failures.
    LineReader(int fd, std::string stream, std::string name);
    // The next line, valid until the next call; false at the end of the
    // file. A failed read throws FileError (ReadError; CannotOpen for a
    // directory).
    bool next(std::string_view& line);
    // The line last returned was longer than MAX_LINE and has been cut.
    bool cut() const { return cut_; }
    // The line last returned stops at the end of the file without its line
    // end (a file cut off while it was written).
    bool unterminated() const { return unterminated_; }
    // Bytes consumed so far.
    std::uint64_t consumed() const { return consumed_; }

private:
    bool refill();  // more bytes after the unread ones; false at the end
    bool next_slowly(std::string_view& line);  // next() past the end of the buffer, or of a long line
    int fd_;
    std::string stream_, name_;
    std::unique_ptr<char[]> buf_;  // BUFFER bytes, not cleared
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false, skipping_ = false, cut_ = false, unterminated_ = false;
    std::uint64_t consumed_ = 0;
};

// The diagram file (and any other file a program writes), written so that
// no one ever sees it half-written and no other name loses its contents:
// - a regular file, or a name that does not exist yet, is written into a
//   temporary file beside it, which takes its place at CLOSETEXT (symbolic
//   links are followed, also to a file that does not exist yet);
// - a regular file that renaming would change for others (it has other
//   hard links, its owner or group cannot be given to a new file, or its
//   directory takes no new file) is written in place at CLOSETEXT, from a
//   complete copy of the records kept in an unnamed temporary file;
// - a name of an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
//   is written through that descriptor, as the shell opened it;
// - devices and pipes are written directly.
// A run without records leaves an existing file unchanged; a failed run
// leaves a replaced or in-place target as it was.
class OutputFile : public RecordSink {
public:
    OutputFile() = default;
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the named file for writing; an existing file the user may not
    // write is PermissionDenied at once. Throws FileError.
    void OPENTEXT(const std::string& name);
    // Ends the records written from now on with `ending` instead of CR LF
    // (LF for text that Unix tools read); at most two characters.
    void set_line_end(std::string_view ending);
    void PUTRECORD(std::string_view chars) override;
    char* begin_record(std::size_t size) override;
    void end_record(const char* end) override;
    // Writes out what is pending, closes, and puts the file in place (a
    // missing target is created, empty when no record was written).
    // Throws FileError on failure. The same as complete() then commit().
    void CLOSETEXT();
    // Writes out what is pending and closes the file beside the target,
    // without putting it in place: several files are completed first and
    // committed only when all are (a device or pipe is written by now).
    // Throws FileError on failure.
    void complete();
    // Puts a completed file in place (a file written in place is copied
    // over its target now). Throws FileError on failure.
    void commit();
    // Closes and throws away what this run wrote: used when a run fails.
    void abandon();

protected:
    // The one place bytes leave for a file: returns what write(2) returns.
    // Tests override it to make a chosen write fail.
    virtual long raw_write(int fd, const char* data, std::size_t size);

private:
    enum class Mode { Direct, Replace, InPlace };
    void open_direct(int fd);
    void open_beside(const std::string& target, const struct ::stat* existing);
    void open_in_place(const std::string& target);
    void flush();
    void write_out(int fd, const char* data, std::size_t size);
    void copy_in_place();
    [[noreturn]] void fail(Failure kind, int err);
    void discard_temp();
    Mode mode_ = Mode::Direct;
    int fd_ = -1;            // where records go: the file, the temporary file or the copy
    int target_fd_ = -1;     // in place: the target, opened for writing
    bool written_ = false;   // a record has been written in this run
    bool replace_ = false;   // the target did not exist: create it at the end
    std::string name_;       // the name as given, for reports
    std::string target_;     // the file to replace (links followed)
    std::string temp_;       // the temporary file beside the target
    // Records not yet written out: used_ of capacity_ bytes, which always
    // leave room for two more (the line end is stored as two bytes).
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0, capacity_ = 0;
    void reserve(std::size_t size);
    char line_end_[2] = {'\r', '\n'};
    std::size_t line_end_size_ = 2;
};

// ------------------------------------------------------ fields and numbers

// A repeat count: a constant, or the count at index `slot` of the counts
// passed to PUTFIELDS when the record is written.
struct Repeat {
    int fixed = 1;
    int slot = -1;
};

// One descriptor of a field list.
struct Field {
    enum Kind { Literal, Chars, Blanks, Fixed, Break } kind;
    std::string_view text;  // Literal: the text
    int width = 0;          // Chars (0: natural width), Blanks, Fixed
    int decimals = 0;       // Fixed
    Repeat repeat{};
};

// An item consumed by a Chars field (text) or a Fixed field (real).
struct Item {
    std::string_view text;
    double real = 0.0;
};

// Builds records from the field list and the items and writes each with
// PUTRECORD; stops at the first field that needs an item when none is left.
void PUTFIELDS(RecordSink& out, std::span<const Field> list,
               std::span<const int> counts, std::span<const Item> items);

// Appends the fixed-point field (width w, d decimals) of x to `out`: exact
// rounding ties-to-even, no sign on a zero result, asterisks on overflow.
void put_fixed(std::string& out, double x, int w, int d);
// The same field written into the w characters at out (w > 0); returns the
// position after it. (fixed.h has it for a width and decimals known when
// compiling: put_fixed_field<W, D>.)
char* put_fixed(char* out, double x, int w, int d);

// Writes a message of texts as console lines of at most 80 characters, each
// beginning with a blank; no texts gives a line holding one blank.
void SAYLINE(RecordSink& console, std::initializer_list<std::string_view> texts);

// Free-form read status values.
constexpr int READ_OK = 0;
constexpr int READ_NOTHING = -1;   // the text held no value
constexpr int READ_INVALID = 59;   // "abc", "1.5.3", "1e+"
constexpr int READ_OVERFLOW = 64;  // "1e999": the variable becomes infinity

// Reads one real number in free form from text into x and returns a status.
// x is left unchanged for a null value (",", "/", "3*"), for -1 and for 59.
int READREAL(std::string_view text, double& x);
// The same, telling in `assigned` whether x received a value.
int READREAL(std::string_view text, double& x, bool& assigned);

// One to fifteen digits and nothing else, read into x (exactly, as READREAL
// reads them); false, leaving x alone, for any other text. The common case
// of the converter's numbers (coefficients, source numbers), which its
// readers try first. Inline: it sits on every line's path.
inline bool read_digits(std::string_view s, double& x) {
    if (s.empty() || s.size() > 15) return false;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    x = static_cast<double>(n);
    return true;
}

// The first w characters of text (blank-filled past its end), fitted into a
// variable of length L as a fixed-width character read does.
std::string GETCHARS(std::string_view text, std::size_t w, std::size_t L);

}  // namespace textio
