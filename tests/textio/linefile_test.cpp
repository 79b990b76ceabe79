// Line files: lines read through the read-ahead buffer, the end-of-file
// mark, and an output file that replaces its target only when complete.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/failing_input.h"
#include "support/failing_output.h"
#include "textio/textio.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own directory, made by mkdtemp and removed with everything in
// it afterwards; the helpers build paths inside it, write and read whole files in binary mode, and
// list the directory, so tests can also check that no temporary file is left behind.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/vostrelin-test-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file can be read at once; binary mode writes CR and LF bytes exactly as given.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // A default-constructed istreambuf_iterator is the end-of-stream iterator, so this reads
        // the file to its end.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every line the reader delivers, until ATEND.
    static std::vector<std::string> lines(const std::string& file) {
        textio::InputFile in;
        in.OPENTEXT(file);
        std::vector<std::string> out;
        std::string line;
        // ATEND is tested before each GETLINE, so an empty file gives no lines and a last line
        // without a terminator is still delivered.
        while (!in.ATEND()) {
            in.GETLINE(line);
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // Directory iteration order is unspecified, so the names are sorted before tests compare
        // them with fixed lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

using InputFileTest = TempDir;

TEST_F(InputFileTest, LfAndCrLfGiveTheSameLines) {
    const std::vector<std::string> expected = {"one", "", "\ttab", "last"};
    EXPECT_EQ(lines(write("lf", "one\n\n\ttab\nlast\n")), expected);
    EXPECT_EQ(lines(write("crlf", "one\r\n\r\n\ttab\r\nlast\r\n")), expected);
    // A last line with no terminator gives the same lines as one ended by LF.
    EXPECT_EQ(lines(write("noterm", "one\n\n\ttab\nlast")), expected);
}

// Only a CR directly before LF belongs to the terminator: "one\r\r\n" keeps one CR, CRs inside a
// line stay, and a final CR with no LF after it stays in the last line.
TEST_F(InputFileTest, CarriageReturnsThatAreNotTerminators) {
    const std::vector<std::string> expected = {"one\r", "\r\rx", "end\r"};
    EXPECT_EQ(lines(write("f", "one\r\r\n\r\rx\nend\r")), expected);
}

TEST_F(InputFileTest, EmptyFileIsAtItsEnd) {
    textio::InputFile in;
    in.OPENTEXT(write("empty", ""));
    EXPECT_TRUE(in.ATEND());
}

// Lines keep at most 255 characters and the rest of a longer line is skipped up to its terminator.
// For the 256-character line, the 256th 'c' and its CR LF are both skipped, so the following line
// still reads as "next".
TEST_F(InputFileTest, LongLinesAreCutAndTheRestSkipped) {
    std::string a(300, 'a'), b(255, 'b'), c(256, 'c');
    auto got = lines(write("f", a + "\n" + b + "\r\n" + c + "\r\nnext"));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::string(255, 'a'));
    EXPECT_EQ(got[1], b);   // the CR after 255 characters is the terminator's
    EXPECT_EQ(got[2], std::string(255, 'c'));
    EXPECT_EQ(got[3], "next");
}

TEST_F(InputFileTest, HugeLineIsReadThroughTheBuffer) {
    // Larger than the read-ahead buffer many times over, without a line feed
    // until its end.
    std::string big(5'000'000, 'x');
    // After the first 255 characters of the oversized line, the reader must skip millions of bytes
    // across many buffer refills and still deliver the line that follows intact.
    auto got = lines(write("f", "first\n" + big + "\nafter\n"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], std::string(255, 'x'));
    EXPECT_EQ(got[2], "after");
}

TEST_F(InputFileTest, EndOfFileMark) {
    // A 0x1A byte followed by CR LF at the start of a line ends the input, and lines after it are
    // not delivered.
    EXPECT_EQ(lines(write("a", "a\r\n\x1a\r\nb\r\n")), std::vector<std::string>{"a"});
    EXPECT_TRUE(lines(write("b", "\x1a\r\nb\r\n")).empty());
    // A 0x1A byte followed by other characters is ordinary text.
    EXPECT_EQ(lines(write("c", "\x1a" "b\r\n")), std::vector<std::string>{"\x1a" "b"});
    // The mark followed by a bare LF, and the mark as the last byte of the file, both throw
    // FileError with status 24.
    for (const char* bytes : {"a\n\x1a\nb\n", "a\n\x1a"}) {
        try {
            lines(write("d", bytes));
            ADD_FAILURE() << "no failure for a mark without CR LF";
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), 24);
        }
    }
}

TEST_F(InputFileTest, OpenFailures) {
    struct Case {
        std::string name;
        int status;
    };
    fs::create_directory(path("dir"));
    // A missing file and a path through a missing directory both give status 29, while a directory
    // opened as input gives 30.
    const Case cases[] = {{path("missing"), 29}, {path("nodir/x"), 29}, {path("dir"), 30}};
    for (const auto& c : cases) {
        textio::InputFile in;
        try {
            in.OPENTEXT(c.name);
            ADD_FAILURE() << c.name << " opened";
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), c.status) << c.name;
            // The report has to contain the file name as given.
            EXPECT_NE(e.report().find(c.name), std::string::npos) << e.report();
        }
    }
    // A failed open for input must not create the file it looked for.
    EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(InputFileTest, ReadFailureAnywhereIsStatus39) {
    // Lines enough for several reads of the read-ahead buffer.
    std::string text;
    // About 20000 lines of roughly 40 bytes each, so the input takes several reads of the buffer.
    for (int i = 0; i < 20000; ++i) text += "a line of the description, number " + std::to_string(i) + "\n";
    std::string file = write("big.lvi", text);
    // Each pass makes a different read fail with EIO: the first, the second or the third.
    for (int fail_at : {1, 2, 3}) {
        FailingInput in(fail_at, EIO);
        in.OPENTEXT(file);
        std::string line;
        int lines = 0;
        try {
            while (!in.ATEND()) {
                in.GETLINE(line);
                ++lines;
            }
            ADD_FAILURE() << "no failure at read " << fail_at;
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), 39);
            // The report gives the kind of failure, the quoted path and the system's message for
            // EIO.
            EXPECT_EQ(e.report(), "Error: error during a read: input file \"" + file + "\" (Input/output error)");
        }
        // Fewer than all 20000 lines shows that the failure stopped reading before the input ran
        // out.
        EXPECT_LT(lines, 20000);
    }
}

// A socket in the file system: open(2) fails with ENXIO for either stream.
TEST_F(InputFileTest, SocketIsNoDevice) {
    std::string name = path("socket");
    // Binding a Unix-domain socket to a path creates a socket file in the directory, and TearDown
    // removes it later.
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path holds the name together with its terminating NUL, so the name must be shorter than
    // the array; the memcpy copies the NUL as well.
    ASSERT_LT(name.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    textio::InputFile in;
    textio::OutputFile out;
    for (int stream = 0; stream < 2; ++stream) {
        try {
            // Opening the socket must throw status 42 both as input and as output.
            stream == 0 ? in.OPENTEXT(name) : out.OPENTEXT(name);
            ADD_FAILURE() << "a socket was opened as stream " << stream;
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), 42) << e.report();
        }
    }
    ::close(s);
}

using OutputFileTest = TempDir;

// The target keeps its old contents until CLOSETEXT. It then holds exactly the new record with CR
// LF, with no remains of the longer old contents, and no temporary file is left in the directory.
TEST_F(OutputFileTest, RecordsReplaceTheOldContentsAtClose) {
    std::string target = write("out.lvo", "old line 1\r\nold line 2, longer\r\n");
    textio::OutputFile out;
    out.OPENTEXT(target);
    out.PUTRECORD("new");
    EXPECT_EQ(read(target), "old line 1\r\nold line 2, longer\r\n");  // not before the end
    out.CLOSETEXT();
    EXPECT_EQ(read(target), "new\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.lvo"});
}

// Records laid out in place (begin_record, end_record) and records handed
// over whole (PUTRECORD) make the same file, in any mixture, with either line
// end, and whether or not a record outgrows the buffer. A sink without its
// own layout in place gets PUTRECORD calls of the same records.
TEST_F(OutputFileTest, RecordsLaidOutInPlaceAreWrittenAsWholeRecordsAre) {
    // A sink that overrides only PUTRECORD and puts a '|' after each record, so records laid out
    // through begin_record and end_record on it show up as PUTRECORD calls.
    struct Gathered : textio::RecordSink {
        std::string text;
        void PUTRECORD(std::string_view chars) override { (text += chars) += "|"; }
    };
    // Among the records are an empty one and two long enough to outgrow the buffer.
    const std::string records[] = {"first", "", std::string(300000, 'x'), "  a record  ", std::string(70000, 'y'), "last"};
    auto lay_out = [](textio::RecordSink& sink, const std::string& record) {
        // The room requested is five more than the record needs; end_record gets the end pointer,
        // so the record is the written length, not the room asked for.
        char* p = sink.begin_record(record.size() + 5);  // room to spare
        std::memcpy(p, record.data(), record.size());
        sink.end_record(p + record.size());
    };
    for (const char* ending : {"\r\n", "\n"}) {
        std::string whole = path("whole.lvo"), in_place = path("in_place.lvo"), expected;
        textio::OutputFile a, b;
        a.OPENTEXT(whole);
        b.OPENTEXT(in_place);
        a.set_line_end(ending);
        b.set_line_end(ending);
        Gathered gathered;
        std::string gathered_expected;
        for (std::size_t i = 0; i < std::size(records); ++i) {
            a.PUTRECORD(records[i]);
            // Even-numbered records are laid out in place and odd-numbered ones are handed over
            // whole, so one file mixes both paths.
            i % 2 == 0 ? lay_out(b, records[i]) : b.PUTRECORD(records[i]);
            lay_out(gathered, records[i]);
            (expected += records[i]) += ending;
            (gathered_expected += records[i]) += "|";
        }
        a.CLOSETEXT();
        b.CLOSETEXT();
        EXPECT_EQ(read(whole), expected);
        EXPECT_EQ(read(in_place), expected);
        EXPECT_EQ(gathered.text, gathered_expected);
    }
}

// Several files of one run: each completed (written out beside its
// target, or kept for an in-place copy), and put in place only at commit; a
// run that fails after completing leaves every target and no temporary file.
TEST_F(OutputFileTest, CompletedFilesChangeNothingUntilCommitted) {
    // The first pass abandons the three completed files and the second commits them.
    for (bool commit : {false, true}) {
        std::string replaced = write("a.tsv", "old a\n"), shared = write("b.svg", "old b\n");
        fs::remove(path("link.svg"));
        // A second hard link to b.svg: a file with more than one name is written in place, so
        // reading link.svg shows whether the shared contents changed.
        fs::create_hard_link(shared, path("link.svg"));  // written in place
        fs::remove(path("c.xyz"));
        textio::OutputFile a, b, c;
        a.OPENTEXT(replaced);
        b.OPENTEXT(shared);
        // c.xyz is removed first, so this output has no existing target.
        c.OPENTEXT(path("c.xyz"));
        for (textio::OutputFile* f : {&a, &b, &c}) {
            f->set_line_end("\n");
            f->PUTRECORD("new");
            f->complete();
        }
        // complete() alone must change nothing visible: old contents stay and the missing file
        // does not appear.
        EXPECT_EQ(read(replaced), "old a\n");
        EXPECT_EQ(read(shared), "old b\n");
        EXPECT_FALSE(fs::exists(path("c.xyz")));
        if (commit) {
            for (textio::OutputFile* f : {&a, &b, &c}) f->commit();
        } else {
            for (textio::OutputFile* f : {&a, &b, &c}) f->abandon();
        }
        const std::string a_now = commit ? "new\n" : "old a\n", b_now = commit ? "new\n" : "old b\n";
        EXPECT_EQ(read(replaced), a_now);
        EXPECT_EQ(read(path("link.svg")), b_now);
        EXPECT_EQ(fs::exists(path("c.xyz")), commit);
        std::vector<std::string> expected = {"a.tsv", "b.svg", "link.svg"};
        // Inserting at position 2 keeps the list sorted: a.tsv, b.svg, c.xyz, link.svg.
        if (commit) expected.insert(expected.begin() + 2, "c.xyz");
        EXPECT_EQ(entries(), expected);
    }
}

// Closing with no record leaves an existing target untouched rather than emptying it, but creates
// a missing target as an empty file.
TEST_F(OutputFileTest, NoRecordLeavesAnExistingFileAndCreatesAMissingOne) {
    std::string target = write("old.lvo", "kept\r\n");
    textio::OutputFile out;
    out.OPENTEXT(target);
    out.CLOSETEXT();
    EXPECT_EQ(read(target), "kept\r\n");
    textio::OutputFile fresh;
    fresh.OPENTEXT(path("new.lvo"));
    fresh.CLOSETEXT();
    EXPECT_TRUE(fs::exists(path("new.lvo")));
    EXPECT_EQ(read(path("new.lvo")), "");
    EXPECT_EQ(entries(), (std::vector<std::string>{"new.lvo", "old.lvo"}));
}

TEST_F(OutputFileTest, WriteFailureLeavesTheTargetAsItWas) {
    // Enough records for several buffer writes; fail the first, a middle one
    // and the last (at close).
    std::string record(1000, 'r');
    // Each record takes 1002 bytes with CR LF, so 400 records take several buffer writes; each
    // pass fails a different write with EIO.
    for (int fail_at : {1, 3, 7}) {
        std::string target = write("out.lvo", "previous\r\n");
        FailingOutput out(fail_at, EIO);
        out.OPENTEXT(target);
        try {
            for (int i = 0; i < 400; ++i) out.PUTRECORD(record);
            out.CLOSETEXT();
            ADD_FAILURE() << "no failure at write " << fail_at;
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), 38);
        }
        // writes equal to fail_at shows that no write was tried after the failing one.
        EXPECT_EQ(out.writes, fail_at);
        EXPECT_EQ(read(target), "previous\r\n") << "failing write " << fail_at;
        EXPECT_EQ(entries(), std::vector<std::string>{"out.lvo"});
    }
}

// A file with other hard links is written in place at the end, from a
// complete copy: a failure before then leaves it, and the other name, as
// they were.
TEST_F(OutputFileTest, SharedFileIsWrittenInPlaceOnlyWhenComplete) {
    std::string record(1000, 'r');
    // fail_at of -1 is the pass with no failure; only that pass may finish without throwing.
    for (int fail_at : {1, 3, -1}) {
        std::string target = write("out.lvo", "previous\r\n");
        fs::remove(path("other.lvo"));
        fs::create_hard_link(target, path("other.lvo"));
        // The inode is noted before writing so the test can show afterwards that the file was
        // written in place and not replaced by a new one.
        struct stat before {};
        ::stat(target.c_str(), &before);
        FailingOutput out(fail_at, ENOSPC);
        out.OPENTEXT(target);
        try {
            for (int i = 0; i < 200; ++i) out.PUTRECORD(record);
            out.CLOSETEXT();
            EXPECT_EQ(fail_at, -1) << "no failure at write " << fail_at;
        } catch (const textio::FileError& e) {
            EXPECT_EQ(e.status(), 38);
        }
        std::string expected = "previous\r\n";
        if (fail_at == -1) {
            expected.clear();
            for (int i = 0; i < 200; ++i) expected += record + "\r\n";
        }
        // Reading through the other name shows the shared file changed only when every write
        // succeeded.
        EXPECT_EQ(read(path("other.lvo")), expected) << "failing write " << fail_at;
        struct stat after {};
        ::stat(target.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entries(), (std::vector<std::string>{"other.lvo", "out.lvo"}));
    }
}

TEST_F(OutputFileTest, DanglingLinkCreatesTheFileItNames) {
    fs::create_directory(path("real"));
    // A symlink's target is resolved relative to the link's own directory, so dl.lvo names
    // real/target.lvo inside the test directory.
    fs::create_symlink("real/target.lvo", path("dl.lvo"));
    fs::create_symlink("dl.lvo", path("dl2.lvo"));  // a chain of two
    textio::OutputFile out;
    out.OPENTEXT(path("dl2.lvo"));
    out.PUTRECORD("made through two links");
    out.CLOSETEXT();
    EXPECT_TRUE(fs::is_symlink(path("dl.lvo")));
    EXPECT_TRUE(fs::is_symlink(path("dl2.lvo")));
    // Writing through the chain creates the file at its end, and both links stay links.
    EXPECT_EQ(read(path("real/target.lvo")), "made through two links\r\n");
    fs::create_symlink("loop.lvo", path("loop.lvo"));
    textio::OutputFile looped;
    try {
        looped.OPENTEXT(path("loop.lvo"));
        ADD_FAILURE() << "a link to itself was opened";
    } catch (const textio::FileError& e) {
        // A link that names itself cannot be opened, and the status is 29.
        EXPECT_EQ(e.status(), 29) << e.report();
    }
}

TEST_F(OutputFileTest, KeepsPermissionsAndWritesThroughALink) {
    std::string target = write("real.lvo", "old\r\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("real.lvo", path("link.lvo"));
    textio::OutputFile out;
    out.OPENTEXT(path("link.lvo"));
    out.PUTRECORD("through the link");
    out.CLOSETEXT();
    EXPECT_TRUE(fs::is_symlink(path("link.lvo")));
    EXPECT_EQ(read(target), "through the link\r\n");
    struct stat st {};
    ::stat(target.c_str(), &st);
    // Masking with 07777 keeps the permission bits plus the setuid, setgid and sticky bits and
    // drops the file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFileTest, ReadOnlyTargetIsRefusedAtOnce) {
    // File permission bits do not stop the superuser, so the refusal cannot be seen as root.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    std::string target = write("ro.lvo", "protected\r\n");
    ::chmod(target.c_str(), 0444);
    textio::OutputFile out;
    try {
        out.OPENTEXT(target);
        ADD_FAILURE() << "a read-only file was opened";
    } catch (const textio::FileError& e) {
        // The refusal comes at OPENTEXT, before any record, with status 9.
        EXPECT_EQ(e.status(), 9);
    }
    EXPECT_EQ(read(target), "protected\r\n");
}

TEST_F(OutputFileTest, DeviceIsWrittenDirectly) {
    textio::OutputFile out;
    out.OPENTEXT("/dev/null");
    out.PUTRECORD("discarded");
    out.CLOSETEXT();
    // The device must still be a character device afterwards, not replaced by a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    textio::OutputFile full;
    full.OPENTEXT("/dev/full");
    full.PUTRECORD("no room");
    try {
        // /dev/full fails writes with ENOSPC. The failure shows at CLOSETEXT, so the record is
        // still held at the PUTRECORD before it.
        full.CLOSETEXT();
        ADD_FAILURE() << "/dev/full took the record";
    } catch (const textio::FileError& e) {
        EXPECT_EQ(e.status(), 38);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(Console, CollectsRecordsWithCrLf) {
    textio::Console con(-1, "test");
    con.PUTRECORD("a");
    con.PUTRECORD("");
    // Each record, the empty one included, is followed by CR LF.
    EXPECT_EQ(con.captured(), "a\r\n\r\n");
}

TEST(Failures, ErrnoMapsOntoExitStatuses) {
    using textio::Failure;
    // EACCES and EPERM both give PermissionDenied whatever failure is passed in as the second
    // argument.
    EXPECT_EQ(textio::failure_from_errno(EACCES, Failure::CannotOpen), Failure::PermissionDenied);
    EXPECT_EQ(textio::failure_from_errno(EPERM, Failure::WriteError), Failure::PermissionDenied);
    EXPECT_EQ(textio::failure_from_errno(ENOENT, Failure::CannotOpen), Failure::NotFound);
    EXPECT_EQ(textio::failure_from_errno(ENXIO, Failure::CannotOpen), Failure::NoDevice);
    EXPECT_EQ(textio::failure_from_errno(ENAMETOOLONG, Failure::CannotOpen), Failure::BadName);
    // An errno with no mapping of its own, such as EMFILE, gives back the failure passed in.
    EXPECT_EQ(textio::failure_from_errno(EMFILE, Failure::CannotOpen), Failure::CannotOpen);
}

}  // namespace
