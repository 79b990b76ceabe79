// The picture program as a user meets it: arguments and their statuses,
// the picture's name, refusing to replace the diagram, failed writes,
// files that hold no records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plot/plot.h"
#include "support/failing_output.h"

namespace {

namespace fs = std::filesystem;

const char* const DIAGRAM =
    "R    1.0       0.0  \"A\"     black\r\n"
    "TS   2.0       4.1  \"B\"     red\r\n";

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrelin-plot-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        write("d.lvo", DIAGRAM);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(path(name), std::ios::binary) << contents;
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs the program in the case's folder.
    int run(std::vector<std::string> args, textio::OutputFile* picture = nullptr) {
        out_.str("");
        err_.str("");
        fs::path here = fs::current_path();
        fs::current_path(dir_);
        textio::OutputFile plain;
        int status = plot::run(args, out_, err_, picture ? *picture : plain);
        fs::current_path(here);
        return status;
    }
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
        {{"--font-size", "nan", "d.lvo"}, "--font-size takes a number from 2 to 200, not \"nan\""},
        {{"--ymax", "1e10", "d.lvo"}, "--ymax takes a number from -1000000000 to 1000000000, not \"1e10\""},
        {{"--ymin", "5", "--ymax", "1", "d.lvo"}, "--ymin must be below --ymax"},
        {{"-o", "", "d.lvo"}, "the picture's name is blank"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(run(args), 2) << message;
        EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), "Vostrelin-plot: " + message);
        EXPECT_NE(err_.str().find("Usage: Vostrelin-plot"), std::string::npos);
    }
    EXPECT_EQ(files(), std::vector<std::string>{"d.lvo"});
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(out_.str().substr(0, 21), "Usage: Vostrelin-plot");
}

TEST_F(Program, PictureBesideTheDiagramOrWhereOptionOSays) {
    EXPECT_EQ(run({"d.lvo"}), 0);
    EXPECT_EQ(contents("d.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(run({"-o", "other.svg", "--title", "T", "d.lvo"}), 0);
    EXPECT_NE(contents("other.svg").find(">T</text>"), std::string::npos);
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "d.svg", "other.svg"}));
    EXPECT_EQ(err_.str(), "");
}

// Only the last extension gives way: two diagrams of one reaction never
// share a default picture.
TEST_F(Program, DefaultPictureNameReplacesTheLastExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"a.gibbs.lvo", "a.gibbs.svg"}, {"a.zpe.lvo", "a.zpe.svg"}, {"noext", "noext.svg"}, {".hidden", ".hidden.svg"}};
    for (const auto& [diagram, picture] : cases) {
        write(diagram, DIAGRAM);
        EXPECT_EQ(run({diagram}), 0) << diagram;
        EXPECT_EQ(contents(picture).substr(0, 5), "<?xml") << diagram;
    }
    fs::create_directory(path("dir.d"));
    write("dir.d/plain", DIAGRAM);
    EXPECT_EQ(run({"dir.d/plain"}), 0);
    EXPECT_TRUE(fs::exists(path("dir.d/plain.svg")));
}

// Sizes in px or mm, and journal columns.
TEST_F(Program, WidthInPixelsMillimetresOrColumns) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"d.lvo"}, "width=\"321.3\""},
        {{"--width", "85mm", "d.lvo"}, "width=\"321.3\""},
        {{"--columns", "1", "d.lvo"}, "width=\"321.3\""},
        {{"--columns", "2", "d.lvo"}, "width=\"642.5\""},
        {{"--width", "170mm", "d.lvo"}, "width=\"642.5\""},
        {{"--width", "500", "d.lvo"}, "width=\"500.0\""},
        {{"--height", "80mm", "d.lvo"}, "height=\"302.4\""},
    };
    for (const auto& [args, size] : cases) {
        ASSERT_EQ(run(args), 0);
        EXPECT_NE(contents("d.svg").find(size), std::string::npos) << args[0] << " " << size;
        EXPECT_EQ(err_.str(), "");
    }
}

TEST_F(Program, DoubleDashEndsTheOptions) {
    write("-d.lvo", DIAGRAM);
    EXPECT_EQ(run({"--", "-d.lvo"}), 0);
    EXPECT_EQ(contents("-d.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(run({"-d.lvo"}), 2);
    write("--help", DIAGRAM);
    EXPECT_EQ(run({"-o", "h.svg", "--", "--help"}), 0);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(Program, NeverReplacesTheDiagram) {
    fs::create_symlink("d.lvo", dir_ / "link.svg");
    fs::create_hard_link(dir_ / "d.lvo", dir_ / "hard.svg");
    write("d.svg", DIAGRAM);
    const std::vector<std::string> cases[] = {
        {"d.lvo", "-o", "d.lvo"}, {"d.lvo", "-o", "link.svg"}, {"d.lvo", "-o", "hard.svg"}, {"d.svg"}};
    for (const auto& args : cases) {
        EXPECT_EQ(run(args), 30) << args.back();
        EXPECT_NE(err_.str().find("(it is the diagram file itself)"), std::string::npos) << err_.str();
        EXPECT_EQ(contents("d.lvo"), DIAGRAM);
        EXPECT_EQ(contents("d.svg"), DIAGRAM);
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "d.svg", "hard.svg", "link.svg"}));
}

TEST_F(Program, FilesWithoutDrawableRecordsAreStatusOne) {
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
    EXPECT_EQ(run({"-o", "zero.svg", "/dev/zero"}), 1);
    EXPECT_EQ(err_.str(), "Vostrelin-plot: /dev/zero: line 1: longer than 4096 characters; not a diagram file\n");
    EXPECT_EQ(run({"missing.lvo"}), 29);
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "x.lvo"}));
}

TEST_F(Program, InfiniteEnergyLeftOutWithAWarning) {
    write("d.lvo", std::string(DIAGRAM) + "P    3.0  Infinity  \"C\"     blue\r\n");
    EXPECT_EQ(run({"d.lvo"}), 0);
    EXPECT_EQ(err_.str(), "Vostrelin-plot: warning: line 3 (P \"C\"): energy is not a finite number; not drawn\n");
    EXPECT_EQ(contents("d.svg").find(">C</text>"), std::string::npos);
}

TEST_F(Program, FailedWriteLeavesNoPicture) {
    write("d.svg", "old picture");
    FailingOutput failing(1, ENOSPC);
    EXPECT_EQ(run({"d.lvo"}, &failing), 38);
    EXPECT_EQ(err_.str(), "Vostrelin-plot: Error: error during a write: output file \"d.svg\" (" +
                              std::string(std::strerror(ENOSPC)) + ")\n");
    EXPECT_EQ(contents("d.svg"), "old picture");
    EXPECT_EQ(files(), (std::vector<std::string>{"d.lvo", "d.svg"}));
}

}  // namespace
