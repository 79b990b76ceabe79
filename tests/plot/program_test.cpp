// The picture program as a user meets it: arguments and their statuses,
// the picture's name, refusing to replace the diagram, failed writes,
// files that hold no records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plot/plot.h"
#include "render/render.h"
#include "support/failing_output.h"

namespace {

namespace fs = std::filesystem;

// Two records with CRLF endings, the smallest diagram that draws.
const char* const DIAGRAM =
    "R    1.0       0.0  \"A\"     black\r\n"
    "TS   2.0       4.1  \"B\"     red\r\n";

// Each test gets a fresh temporary folder holding d.lvo. Run works inside that folder, so relative
// names in arguments and in expectations refer to the same files.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/vostrelin-plot-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        write("d.lvo", DIAGRAM);
    }
    // Everything a test wrote is removed with its folder.
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& contents) const {
        // Binary mode writes the bytes exactly as given, CRLF included.
        std::ofstream(path(name), std::ios::binary) << contents;
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // A missing file reads as an empty string, since the failed stream gives no characters.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs the program in the case's folder.
    int run(std::vector<std::string> args, textio::OutputFile* picture = nullptr) {
        // The captured streams are cleared here, so each check sees only this run's messages.
        out_.str("");
        err_.str("");
        // The working directory is changed for the call and restored after it, so relative paths
        // resolve inside dir_ only during the run.
        fs::path here = fs::current_path();
        fs::current_path(dir_);
        // A test that passes its own output file, such as a FailingOutput, replaces this plain
        // one.
        textio::OutputFile plain;
        int status = plot::run(args, out_, err_, picture ? *picture : plain);
        fs::current_path(here);
        return status;
    }
    // Names are sorted, so listings compare equal regardless of directory order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(Program, WrongArgumentsAreStatusTwo) {
    // Each case is a wrong command line paired with the expected first line of standard error,
    // after the program's name prefix.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no diagram file given"},
        {{"--bogus", "d.lvo"}, "unknown option --bogus"},
        {{"d.lvo", "-o"}, "-o needs a value"},
        {{"d.lvo", "e.lvo"}, "more than one diagram file given"},
        {{"--width", "abc", "d.lvo"}, "--width takes a size from 50 to 100000 px (or the same in mm, as 85mm), not \"abc\""},
        {{"--width", "10mm", "d.lvo"}, "--width takes a size from 50 to 100000 px (or the same in mm, as 85mm), not \"10mm\""},
        {{"--width", "85 mm", "d.lvo"}, "--width takes a size from 50 to 100000 px (or the same in mm, as 85mm), not \"85 mm\""},
        {{"--width", "mm", "d.lvo"}, "--width takes a size from 50 to 100000 px (or the same in mm, as 85mm), not \"mm\""},
        {{"--height", "1e999", "d.lvo"}, "--height takes a size from 50 to 100000 px (or the same in mm, as 85mm), not \"1e999\""},
        {{"--columns", "3", "d.lvo"}, "--columns takes 1 or 2, not \"3\""},
        {{"--columns", "1.5", "d.lvo"}, "--columns takes 1 or 2, not \"1.5\""},
        {{"--style", "lines", "d.lvo"}, "--style takes patterns or colour, not \"lines\""},
        {{"--style", "Colour", "d.lvo"}, "--style takes patterns or colour, not \"Colour\""},
        {{"--style", "colour", "--style", "colour", "d.lvo"}, "--style given twice"},
        {{"--font-size", "nan", "d.lvo"}, "--font-size takes a number from 2 to 200, not \"nan\""},
        {{"--ymax", "1e10", "d.lvo"}, "--ymax takes a number from -1000000000 to 1000000000, not \"1e10\""},
        {{"--ymin", "5", "--ymax", "1", "d.lvo"}, "--ymin must be below --ymax"},
        {{"-o", "", "d.lvo"}, "the picture's name is blank"},
    };
    for (const auto& [args, message] : cases) {
        // A usage error is status 2 with the reason first and the usage text after it.
        EXPECT_EQ(run(args), 2) << message;
        EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), "Vostrelin-plot: " + message);
        EXPECT_NE(err_.str().find("Usage: Vostrelin-plot"), std::string::npos);
    }
    // None of the rejected runs left a file behind.
    EXPECT_EQ(files(), std::vector<std::string>{"d.lvo"});
    // --help is status 0 and prints the usage on standard output rather than standard error.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(out_.str().substr(0, 21), "Usage: Vostrelin-plot");
}

TEST_F(Program, PictureBesideTheDiagramOrWhereOptionOSays) {
    // Without -o, the picture is named after the diagram and placed beside it.
    EXPECT_EQ(run({"d.lvo"}), 0);
    EXPECT_EQ(contents("d.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(run({"-o", "other.svg", "--title", "T", "d.lvo"}), 0);
    EXPECT_NE(contents("other.svg").find(">T</text>"), std::string::npos);
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "d.svg", "other.svg"}));
    EXPECT_EQ(err_.str(), "");
}

// --style and --colour-texts reach the picture: the one line solid or
// dashed, the energy black or in its pathway's colour.
TEST_F(Program, StyleOptions) {
    // The solid string ends right after stroke-width, so the match fails if a stroke-dasharray
    // attribute follows.
    const std::string solid = "stroke=\"#d55e00\" stroke-width=\"1\"/>";
    const std::string coloured_energy = "fill=\"#d55e00\">4.1</text>";
    struct Case {
        std::vector<std::string> options;
        std::string shown, not_shown;
    };
    // In each case, shown must appear in the picture and not_shown must not.
    const Case cases[] = {
        {{}, solid, coloured_energy},
        {{"--style", "colour"}, "stroke=\"#d55e00\" stroke-width=\"1\" stroke-dasharray=\"5.0,3.5\"/>", solid},
        {{"--style", "patterns", "--colour-texts"}, coloured_energy, "stroke-dasharray"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        // The options come first, then a fixed output name and the diagram.
        args.insert(args.end(), {"-o", "p.svg", "d.lvo"});
        ASSERT_EQ(run(args), 0) << args.front();
        std::string svg = contents("p.svg");
        EXPECT_NE(svg.find(c.shown), std::string::npos) << c.shown << "\n" << svg;
        EXPECT_EQ(svg.find(c.not_shown), std::string::npos) << c.not_shown << "\n" << svg;
    }
}

// Only the last extension gives way: two diagrams of one reaction never
// share a default picture.
TEST_F(Program, DefaultPictureNameReplacesTheLastExtension) {
    // Only the last extension is replaced. A name with no extension, or one that only begins with
    // a dot, gets .svg appended.
    const std::pair<std::string, std::string> cases[] = {
        {"a.gibbs.lvo", "a.gibbs.svg"}, {"a.zpe.lvo", "a.zpe.svg"}, {"noext", "noext.svg"}, {".hidden", ".hidden.svg"}};
    for (const auto& [diagram, picture] : cases) {
        write(diagram, DIAGRAM);
        EXPECT_EQ(run({diagram}), 0) << diagram;
        EXPECT_EQ(contents(picture).substr(0, 5), "<?xml") << diagram;
    }
    // The dot in a folder's name is not taken as an extension. The picture lands beside the
    // diagram inside dir.d, as dir.d/plain.svg.
    fs::create_directory(path("dir.d"));
    write("dir.d/plain", DIAGRAM);
    EXPECT_EQ(run({"dir.d/plain"}), 0);
    EXPECT_TRUE(fs::exists(path("dir.d/plain.svg")));
}

// Sizes in px or mm, and journal columns.
TEST_F(Program, WidthInPixelsMillimetresOrColumns) {
    // The sizes convert millimetres at 96 px per inch. 85 mm is 85 / 25.4 * 96 = 321.26, written
    // as 321.3, which is also the default width and one column. 178 mm gives 672.76 and two
    // columns give the same 672.8; 80 mm gives 302.36 as the height.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"d.lvo"}, "width=\"321.3\""},
        {{"--width", "85mm", "d.lvo"}, "width=\"321.3\""},
        {{"--columns", "1", "d.lvo"}, "width=\"321.3\""},
        {{"--columns", "2", "d.lvo"}, "width=\"672.8\""},
        {{"--width", "178mm", "d.lvo"}, "width=\"672.8\""},
        {{"--width", "170mm", "d.lvo"}, "width=\"642.5\""},
        {{"--width", "500", "d.lvo"}, "width=\"500.0\""},
        {{"--height", "80mm", "d.lvo"}, "height=\"302.4\""},
    };
    // Every case writes d.svg again, and none of them may print a warning.
    for (const auto& [args, size] : cases) {
        ASSERT_EQ(run(args), 0);
        EXPECT_NE(contents("d.svg").find(size), std::string::npos) << args[0] << " " << size;
        EXPECT_EQ(err_.str(), "");
    }
}

// After --, a leading dash belongs to a file name. Without --, -d.lvo is read as an unknown option
// (status 2), and --help after -- is a file, so nothing goes to standard output.
TEST_F(Program, DoubleDashEndsTheOptions) {
    write("-d.lvo", DIAGRAM);
    EXPECT_EQ(run({"--", "-d.lvo"}), 0);
    EXPECT_EQ(contents("-d.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(run({"-d.lvo"}), 2);
    write("--help", DIAGRAM);
    EXPECT_EQ(run({"-o", "h.svg", "--", "--help"}), 0);
    EXPECT_EQ(out_.str(), "");
}

// Every route to the diagram is refused with status 30: -o naming it in either format, a symbolic
// link with an .svg or a .png extension, a hard link, and a diagram d.svg whose default picture is
// itself. The check holds in builds with or without PDF and PNG support.
TEST_F(Program, NeverReplacesTheDiagram) {
    fs::create_symlink("d.lvo", dir_ / "link.svg");
    fs::create_hard_link(dir_ / "d.lvo", dir_ / "hard.svg");
    write("d.svg", DIAGRAM);
    fs::create_symlink("d.lvo", dir_ / "link.png");
    const std::vector<std::string> cases[] = {{"d.lvo", "--format", "svg", "-o", "d.lvo"},
                                              {"d.lvo", "--format", "pdf", "-o", "d.lvo"},
                                              {"d.lvo", "-o", "link.svg"},
                                              {"d.lvo", "-o", "link.png"},
                                              {"d.lvo", "-o", "hard.svg"},
                                              {"d.svg"}};
    for (const auto& args : cases) {
        EXPECT_EQ(run(args), 30) << args.back();
        EXPECT_NE(err_.str().find("(it is the diagram file itself)"), std::string::npos) << err_.str();
        // Both d.lvo and d.svg hold the diagram text, and neither may change.
        EXPECT_EQ(contents("d.lvo"), DIAGRAM);
        EXPECT_EQ(contents("d.svg"), DIAGRAM);
    }
    // No new or temporary file remains.
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "d.svg", "hard.svg", "link.png", "link.svg"}));
}

TEST_F(Program, FilesWithoutDrawableRecordsAreStatusOne) {
    // Empty text, a line of an unrelated text format and a binary header all count as holding no
    // records. Records whose energies are all non-finite get their own message with the count.
    const std::pair<std::string, std::string> cases[] = {
        {"", "the file holds no diagram records"},
        {"root:x:0:0:root:/root:/bin/bash\n", "the file holds no diagram records"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "the file holds no diagram records"},
        {"X    1.0       inf  \"a\"\nX    2.0       NaN  \"b\"\n", "none of its 2 records can be drawn"},
    };
    for (const auto& [text, message] : cases) {
        write("x.lvo", text);
        EXPECT_EQ(run({"x.lvo"}), 1) << message;
        EXPECT_NE(err_.str().find("Vostrelin-plot: x.lvo: " + message + "\n"), std::string::npos) << err_.str();
    }
    // /dev/zero is one endless line, so reading stops at 4096 characters with status 1 rather than
    // reading on.
    EXPECT_EQ(run({"-o", "zero.svg", "/dev/zero"}), 1);
    EXPECT_EQ(err_.str(), "Vostrelin-plot: /dev/zero: line 1: longer than 4096 characters; not a diagram file\n");
    // A missing diagram is status 29.
    EXPECT_EQ(run({"missing.lvo"}), 29);
    // Neither zero.svg nor a picture for x.lvo was written.
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "x.lvo"}));
}

TEST_F(Program, InfiniteEnergyLeftOutWithAWarning) {
    write("d.lvo", std::string(DIAGRAM) + "P    3.0  Infinity  \"C\"     blue\r\n");
    EXPECT_EQ(run({"d.lvo"}), 0);
    EXPECT_EQ(err_.str(), "Vostrelin-plot: warning: line 3 (P \"C\"): energy is not a finite number; not drawn\n");
    EXPECT_EQ(contents("d.svg").find(">C</text>"), std::string::npos);
}

// Tests of PDF and PNG pictures pass over a build that writes SVG only.
#define NEEDS_RENDERING()                                                     \
    if (!render::available()) GTEST_SKIP() << "this build writes SVG only"

// The write fails with ENOSPC, as the expected message shows. The run returns 38, the old picture
// keeps its bytes, and no extra file remains.
TEST_F(Program, FailedWriteLeavesNoPicture) {
    std::vector<std::string> names{"d.svg"};
    if (render::available()) names = {"d.svg", "d.pdf", "d.png"};
    for (const std::string& name : names) {
        write(name, "old picture");
        FailingOutput failing(1, ENOSPC);
        EXPECT_EQ(run({"-o", name, "d.lvo"}, &failing), 38);
        EXPECT_EQ(err_.str(), "Vostrelin-plot: Error: error during a write: output file \"" + name + "\" (" +
                                  std::string(std::strerror(ENOSPC)) + ")\n");
        EXPECT_EQ(contents(name), "old picture");
    }
    // The expected listing is the diagram plus each old picture.
    names.insert(names.begin(), "d.lvo");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(files(), names);
}

// The first bytes of each format's files.
const std::pair<std::string_view, std::string_view> SIGNATURES[] = {
    {"svg", "<?xml"}, {"pdf", "%PDF-"}, {"png", "\x89PNG\r\n\x1a\n"}};

// Returns the first format whose signature starts the bytes, or "none". A missing file also gives
// "none", since it reads as empty.
std::string_view format_of(const std::string& bytes) {
    for (const auto& [format, start] : SIGNATURES)
        if (bytes.substr(0, start.size()) == start) return format;
    return "none";
}

// The extension chooses the format in any letter case (p.PNG). --format wins over the extension,
// with a warning when they disagree, and makes a name without an extension acceptable. A page is
// pixels * 0.75 pt: 19200 px gives 14400 pt and no warning, 20000 px gives 15000 pt and a warning,
// and the default height gives 180 pt.
TEST_F(Program, FormatByExtensionOrOption) {
    NEEDS_RENDERING();
    const struct {
        std::vector<std::string> args;
        std::string file;         // the picture written
        std::string_view format;  // what it holds
        std::string warning;      // the message, if any
    } cases[] = {
        {{"d.lvo"}, "d.svg", "svg", ""},
        {{"-o", "p.pdf", "d.lvo"}, "p.pdf", "pdf", ""},
        {{"-o", "p.PNG", "d.lvo"}, "p.PNG", "png", ""},
        {{"--dpi", "72", "-o", "low.png", "d.lvo"}, "low.png", "png", ""},
        {{"--format", "png", "d.lvo"}, "d.png", "png", ""},
        {{"--format", "pdf", "-o", "p.svg", "d.lvo"}, "p.svg", "pdf",
         "Vostrelin-plot: warning: the picture p.svg is written as PDF, as --format says\n"},
        {{"--format", "svg", "-o", "picture", "d.lvo"}, "picture", "svg", ""},
        {{"--dpi", "600", "-o", "q.pdf", "d.lvo"}, "q.pdf", "pdf",
         "Vostrelin-plot: warning: --dpi applies to PNG pictures only\n"},
        {{"--width", "19200", "-o", "inch200.pdf", "d.lvo"}, "inch200.pdf", "pdf", ""},
        {{"--width", "20000", "-o", "wide.pdf", "d.lvo"}, "wide.pdf", "pdf",
         "Vostrelin-plot: warning: the PDF page is 15000 x 180 pt; some PDF readers show no page beyond 14400 pt\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 0) << c.file;
        EXPECT_EQ(format_of(contents(c.file)), c.format) << c.file;
        EXPECT_EQ(err_.str(), c.warning) << c.file;
    }
    // Fewer pixels at a lower resolution.
    EXPECT_LT(contents("low.png").size(), contents("p.PNG").size());
}

// Each case fails before any file is created, and old.png is untouched even when it is the named
// target. At 600 dpi, 20000 px is 20000 / 96 * 600 = 125000 pixels wide, beyond the 32767 limit,
// so the run is refused with status 3.
TEST_F(Program, PictureThatCannotBeMadeLeavesNoFile) {
    NEEDS_RENDERING();
    write("old.png", "old picture");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;  // the first line of standard error
    } cases[] = {
        {{"-o", "p.jpg", "d.lvo"}, 2,
         "Vostrelin-plot: the picture \"p.jpg\" has no extension .svg, .pdf or .png; name it so or give --format"},
        {{"-o", "picture", "d.lvo"}, 2,
         "Vostrelin-plot: the picture \"picture\" has no extension .svg, .pdf or .png; name it so or give --format"},
        {{"--format", "gif", "d.lvo"}, 2, "Vostrelin-plot: --format takes svg, pdf or png, not \"gif\""},
        {{"--dpi", "0", "-o", "p.png", "d.lvo"}, 2, "Vostrelin-plot: --dpi takes a number from 10 to 2400, not \"0\""},
        {{"--dpi", "150.5", "-o", "p.png", "d.lvo"}, 2, "Vostrelin-plot: --dpi takes a whole number, not 150.5"},
        {{"--dpi", "3000", "-o", "p.png", "d.lvo"}, 2,
         "Vostrelin-plot: --dpi takes a number from 10 to 2400, not \"3000\""},
        {{"-o", "nodir/p.png", "d.lvo"}, 29,
         "Vostrelin-plot: Error: file not found: output file \"nodir/p.png\" (" + std::string(std::strerror(ENOENT)) +
             ")"},
        {{"--width", "20000", "--dpi", "600", "-o", "old.png", "d.lvo"}, 3,
         "Vostrelin-plot: old.png: at 600 dpi the PNG would be 125000 x 1500 pixels, more than 32767 a side or 64 "
         "million in all"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.message;
        EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), c.message);
    }
    EXPECT_EQ(contents("old.png"), "old picture");
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "old.png"}));
}

// Standard output on a terminal takes no PDF or PNG bytes.
TEST_F(Program, NoPictureBytesOnATerminal) {
    // A pseudo-terminal pair is opened, and its terminal side is put over standard output, so the
    // program sees a terminal there. -o - sends the picture to standard output.
    int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    // Never blocking: were the bytes written after all, the run would fail, not hang.
    int screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(screen, 0);
    // Buffered test output is flushed first, so none of it goes to the terminal.
    std::fflush(stdout);
    // The real standard output is kept and restored after both runs.
    int saved = ::dup(STDOUT_FILENO);
    ::dup2(screen, STDOUT_FILENO);
    int png = run({"--format", "png", "-o", "-", "d.lvo"});
    std::string png_err = err_.str();
    int pdf = run({"--format", "pdf", "-o", "-", "d.lvo"});
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(screen);
    ::close(terminal);
    // Both formats are refused with status 2 before writing, and no file is made.
    EXPECT_EQ(png, 2);
    EXPECT_EQ(png_err.substr(0, png_err.find('\n')),
              "Vostrelin-plot: standard output is a terminal; send the PNG picture to a file or a pipe");
    EXPECT_EQ(pdf, 2);
    EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')),
              "Vostrelin-plot: standard output is a terminal; send the PDF picture to a file or a pipe");
    EXPECT_EQ(files(), std::vector<std::string>{"d.lvo"});
}

TEST_F(Program, VersionNamesTheRenderingLibraries) {
    EXPECT_EQ(run({"--version"}), 0);
    // The expected text starts with the program name and VOSTRELIN_VERSION. A full build follows
    // it with the librsvg and cairo versions, and an SVG-only build with a fixed note.
    std::string name = "Vostrelin-plot " + std::string(VOSTRELIN_VERSION);
    if (render::available()) {
        std::string start = name + " (librsvg 2.";
        EXPECT_EQ(out_.str().substr(0, start.size()), start);
        EXPECT_NE(out_.str().find(", cairo 1."), std::string::npos) << out_.str();
    } else {
        EXPECT_EQ(out_.str(), name + " (SVG only: built without librsvg and cairo)\n");
    }
    EXPECT_EQ(err_.str(), "");
}

// A build without librsvg and cairo draws SVG as any other, and refuses a
// PDF or PNG with the reason, leaving no file (status 3).
TEST_F(Program, SvgOnlyBuildRefusesPdfAndPng) {
    // This test is skipped in builds that can render PDF and PNG.
    if (render::available()) GTEST_SKIP() << "this build renders PDF and PNG";
    for (std::string name : {"d.pdf", "d.png"}) {
        err_.str("");
        EXPECT_EQ(run({"-o", name, "d.lvo"}), 3) << name;
        EXPECT_NE(err_.str().find("this build writes SVG only"), std::string::npos) << err_.str();
    }
    // SVG still works in this build, and the refused PDF and PNG left no file.
    EXPECT_EQ(run({"-o", "d.svg", "d.lvo"}), 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "d.svg"}));
}

}  // namespace

namespace {

// The first line is a title, not a record. The two '!' lines name pathways fast and slow, which
// share their intermediates and differ only in the TS energy.
const char* const CYCLE =
    "Relative Gibbs energies in kcal/mol\r\n"
    "! fast\r\n"
    "I    1.0       0.0  \"Cat\"     black\r\n"
    "TS   2.0      12.0  \"TS1\"     blue\r\n"
    "I    3.0      -5.0  \"Cat'\"     black\r\n"
    "! slow\r\n"
    "I    1.0       0.0  \"Cat\"     black\r\n"
    "TS   2.0      16.0  \"TS2\"     red\r\n"
    "I    3.0      -5.0  \"Cat'\"     black\r\n";

// The word after --span is its pathway when the diagram is given too, and
// the diagram when it is not.
TEST_F(Program, SpanArrowsOfOneOrEveryPathway) {
    write("c.lvo", CYCLE);
    // --span takes the next word as a pathway only when the diagram is also given elsewhere. Spans
    // are the TS energy minus Cat at 0.0, so 12.0 and 16.0. When --span is followed by another
    // option, every pathway gets a span, and --barrier Cat:TS2 adds 16.0 - 0.0.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"--span", "c.lvo"}, {"\u03B4E = 12.0", "\u03B4E = 16.0"}},
        {{"--span", "slow", "c.lvo"}, {"\u03B4E = 16.0"}},
        {{"c.lvo", "--span", "fast"}, {"\u03B4E = 12.0"}},
        {{"c.lvo", "--span", "--barrier", "Cat:TS2"}, {"\u03B4E = 12.0", "\u03B4E = 16.0", "\u0394G\u2021 = 16.0"}},
    };
    for (const auto& [args, texts] : cases) {
        ASSERT_EQ(run(args), 0) << args[1] << err_.str();
        std::string svg = contents("c.svg");
        std::size_t count = 0;
        // Span and barrier texts are counted together, and the total must equal the number of
        // expected texts.
        for (std::size_t at = svg.find("<text class=\"span\""); at != std::string::npos; at = svg.find("<text class=\"span\"", at + 1))
            ++count;
        for (std::size_t at = svg.find("<text class=\"barrier\""); at != std::string::npos;
             at = svg.find("<text class=\"barrier\"", at + 1))
            ++count;
        EXPECT_EQ(count, texts.size()) << args[1];
        for (const std::string& t : texts) EXPECT_NE(svg.find(">" + t + "</text>"), std::string::npos) << t;
    }
    // An unknown pathway is an error about the diagram (status 1), not about the arguments.
    EXPECT_EQ(run({"--span", "medium", "c.lvo"}), 1);
    EXPECT_EQ(err_.str(), "Vostrelin-plot: c.lvo: --span: no pathway is named \"medium\"\n");
    // A --barrier value without a colon is a usage error, status 2.
    EXPECT_EQ(run({"--barrier", "Cat", "c.lvo"}), 2);
    EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')),
              "Vostrelin-plot: --barrier takes two levels' labels as FROM:TO, not \"Cat\"");
    // --span given twice is a usage error, status 2.
    EXPECT_EQ(run({"--span", "a", "--span", "b", "c.lvo"}), 2);
}

}  // namespace
