// The program as a whole: arguments, failing files, --keep-going, names,
// the output file, the composite recipe, and the converter reading the
// block without a message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "collect/collect.h"
#include "driver/driver.h"
#include "strings/strings.h"
#include "support/collect_run.h"

namespace {

namespace fs = std::filesystem;

const std::string DIR = COLLECT_TEST_DIR;
const std::string HCN = DIR + "/real/xtb/hcn_ohess.out";
const std::string HNC = DIR + "/real/xtb/hnc_ohess.out";
const std::string TS = DIR + "/real/xtb/ts_hess.out";

using collect_test::Result;
using collect_test::run;

// The converter run on the description `in`, its diagram to `out`: its
// status and what it said on the console and on the error console.
struct Conversion {
    int status;
    std::string console, errors;
};
Conversion convert(const std::string& in, const std::string& out) {
    textio::Console console(-1, "standard output"), errors(-1, "standard error");
    textio::OutputFile output;
    std::vector<std::string> args{in, out};
    int status = driver::run(args, console, errors, output);
    return {status, console.captured(), errors.captured()};
}

class Collect : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrelin-collect-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_;
};

TEST(Usage, WrongArgumentsGiveStatus2AndAMessage) {
    std::vector<std::string> many(99, HCN);
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no output files given"},
        {{"--energy"}, "--energy needs a value"},
        {{"--energy", "free", HCN}, "unknown energy kind \"free\" (kinds: electronic, zpe, enthalpy, gibbs"},
        {{"--energy=gibbs"}, "--energy gibbs applies to no file"},
        {{"--energy", "zpe", "--energy", "gibbs", HCN}, "--energy zpe applies to no file"},
        {{HCN, HNC, "--energy", "gibbs"}, "--energy gibbs applies to no file"},
        {{"-x", HCN}, "unknown option -x"},
        {{"-o"}, "-o needs a value"},
        {{"-o", "a", "-o", "b", HCN}, "-o given twice"},
        {{"-o", "-", "-o", "b", HCN}, "-o given twice"},
        {{"HCN=", HNC}, "no output file after HCN="},
        {many, "more than 98 files"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(std::string("Vostrelin-collect: ") + message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: Vostrelin-collect"), std::string::npos);
    }
}

TEST(Usage, HelpGoesToStandardOutput) {
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: Vostrelin-collect", 0), 0u);
    EXPECT_NE(r.out.find("Exit status: 0 done, 1 a file failed"), std::string::npos);
    for (const char* option : {"--energy", "--keep-going", "--allow-unfinished", "--template", "-o FILE", "-h, --help",
                               "--version"})
        EXPECT_NE(r.out.find(std::string("\n  ") + option), std::string::npos) << option;
    EXPECT_EQ(r.err, "");
}

// The version is the project's; no file is read, so none is needed.
TEST(Usage, VersionGoesToStandardOutput) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"--version", "missing.out"}}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "Vostrelin-collect " + std::string(PROJECT_VERSION_TEXT) + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// The converter takes 98 names: 98 files are one block it reads without a
// message, 99 a usage error before any file is read.
TEST(Usage, NinetyEightFilesAndNoMore) {
    std::vector<std::string> args;
    for (int i = 1; i <= 98; ++i) args.push_back("V" + std::to_string(i) + "=" + HCN);
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nV98     -5.504066145899   27.026\n\n"), std::string::npos) << r.out;
    char pattern[] = "/tmp/vostrelin-collect-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::string systems;
    for (int i = 1; i <= 98; ++i) systems += "M " + std::to_string(i) + " V" + std::to_string(i) + " \"v\" black\n";
    std::ofstream((dir / "all.lvi").string(), std::ios::binary) << r.out << "BASE V1\n\nSYSTEM\n" << systems;
    Conversion c = convert((dir / "all.lvi").string(), (dir / "all.lvo").string());
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.console, "");
    EXPECT_EQ(c.errors, "");
    fs::remove_all(dir);

    args.push_back("V99=" + (fs::path(DIR) / "missing.out").string());
    Result more = run(args);
    EXPECT_EQ(more.status, 2);
    EXPECT_EQ(more.out, "");
    EXPECT_EQ(more.err.find("missing.out"), std::string::npos) << more.err;
}

TEST_F(Collect, EveryFailingFileIsReportedAndNothingWritten) {
    std::string empty = file("empty.out", "");
    std::string binary = file("binary.out", std::string("\x1f\x8b\x08\0\0\0\0\0", 8) + "compressed");
    std::string unknown = DIR + "/fixtures/other/notes.txt";
    std::string missing = (dir_ / "missing.out").string();
    std::string directory = dir_.string();
    Result r = run({HCN, empty, binary, unknown, missing, directory});
    EXPECT_EQ(r.status, 29);  // a missing input: the converter's status
    EXPECT_EQ(r.out, "");
    const std::pair<std::string, const char*> lines[] = {
        {empty, "empty file"},
        {binary, "binary file (it holds NUL bytes), not a program's text output"},
        {unknown, "not an output of Gaussian, ORCA, Psi4, NWChem, xtb, Q-Chem or Turbomole (no program banner in its first 150 lines)"},
        {missing, "cannot open: No such file or directory"},
        {directory, "a directory without Turbomole outputs or data groups (only a Turbomole calculation is read from a directory)"},
    };
    for (const auto& [path, reason] : lines)
        EXPECT_NE(r.err.find("Vostrelin-collect: " + path + ": " + reason + "\n"), std::string::npos) << r.err;
}

TEST_F(Collect, KeepGoingWritesTheGoodFilesAndSaysWhichWereSkipped) {
    std::string empty = file("empty.out", "");
    Result r = run({"--keep-going", HCN, empty, HNC});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("! skipped " + empty + ": empty file\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VARIABLES\nHCN_OHESS  -5.504066145899   27.026\nHNC_OHESS  -5.472159886044   27.026\n\n"),
              std::string::npos)
        << r.out;
    Result none = run({"--keep-going", empty});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "! skipped " + empty + ": empty file\n");
}

TEST_F(Collect, NamesGivenTakenFromFilesAndRefusedWhenShared) {
    std::string copy = file("hcn_ohess.out", slurp(HCN));
    Result shared = run({HCN, copy});
    EXPECT_EQ(shared.status, 1);
    EXPECT_NE(shared.err.find(HCN + ": the name HCN_OHESS is also that of " + copy + "; give names as NAME=FILE"),
              std::string::npos)
        << shared.err;
    EXPECT_NE(shared.err.find(copy + ": the name HCN_OHESS is also that of " + HCN), std::string::npos);

    Result named = run({"hcn=" + HCN, "Hcn2=" + copy});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("\nHCN   "), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("\nHCN2  "), std::string::npos) << named.out;

    std::string missing = (dir_ / "missing.out").string();
    Result gone = run({"X=" + missing});
    EXPECT_EQ(gone.err, "Vostrelin-collect: " + missing + ": cannot open: No such file or directory\n");

    Result bad = run({"2x=" + HCN});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("the name 2X does not begin with a letter"), std::string::npos) << bad.err;

    // A file whose own name holds '=' is that file.
    std::string odd = file("a=b.out", slurp(HCN));
    Result literal = run({odd});
    EXPECT_EQ(literal.status, 0) << literal.err;
    EXPECT_NE(literal.out.find("\nA_B  "), std::string::npos) << literal.out;
}

// -o naming an input (by its own name, through a link, with --keep-going,
// or a glob slip whose first file is another output) is refused with the
// converter's status 30 before any file is read: the file stays as it was,
// and a missing input is not even reported.
TEST_F(Collect, OutputFileThatIsAnInputOrAProgramsOutputIsRefused) {
    std::string a = file("a.log", slurp(HCN));
    std::string b = file("b.log", slurp(HNC));
    std::string notes = file("notes.txt", "my notes\n");
    std::string link = (dir_ / "link.log").string();
    fs::create_symlink(a, link);
    std::string missing = (dir_ / "missing.out").string();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-o", a, a}, "output file \"" + a + "\" (it is the input file " + a + ")"},
        {{"-o", link, a, missing}, "output file \"" + link + "\" (it is the input file " + a + ")"},
        {{"-o", a, "X=" + link, missing}, "output file \"" + a + "\" (it is the input file " + link + ")"},
        {{"--keep-going", b, "-o", a, a, missing}, "output file \"" + a + "\" (it is the input file " + a + ")"},
        {{"-o", a, b, missing}, "output file \"" + a + "\" (it is an output file of xtb, which the block would replace)"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 30) << message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Vostrelin-collect: Error: the file cannot be opened: " + message + "\n");
        EXPECT_EQ(slurp(a), slurp(HCN)) << message;
    }
    // Any other existing file is replaced, as the documentation says.
    Result r = run({"-o", notes, a});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(notes), run({a}).out);
}

// A file under two names for one kind warns on the second, naming both; as
// an energy and as its correction it is the composite recipe and does not.
TEST_F(Collect, TheSameFileUnderTwoNamesWarns) {
    std::string a = file("a.out", slurp(HCN));
    std::string link = (dir_ / "link.out").string();
    fs::create_symlink(a, link);
    Result r = run({"A=" + a, "B=" + link, "C=" + HNC});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Vostrelin-collect: warning: " + link + ": the same file as A (" + a +
                         "), read as B for the same kind of energy\n");
    EXPECT_NE(r.out.find("; warning: the same file as A"), std::string::npos) << r.out;
    Result recipe = run({"A=" + a, "--energy", "gibbs-correction", "B=" + a});
    EXPECT_EQ(recipe.status, 0) << recipe.err;
    EXPECT_EQ(recipe.err, "");
}

// The output file of a program that holds an energy but no geometry table:
// refused, and with --keep-going no line of mass 0 for it.
TEST_F(Collect, AFileWithoutAtomsIsRefusedNotWrittenWithMassZero) {
    std::string bare = file("bare.out", "   * xtb version 6.5.1 (unknown)\n\n"
                                        "          | TOTAL ENERGY               -5.504066145896 Eh   |\n"
                                        " * finished run on 2026/12/13 at 18:41:32.418\n");
    Result r = run({"--keep-going", bare, HCN});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Vostrelin-collect: " + bare + ": no atoms of the final geometry found, so no mass\n");
    EXPECT_NE(r.out.find("VARIABLES\nHCN_OHESS  -5.504066145899   27.026\n\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("BARE "), std::string::npos) << r.out;
}

// --template: the block, then a skeleton that, once the "!" before its
// system lines is removed as the documentation says, converts without a
// console message and without a mass-balance error line.
TEST_F(Collect, TheTemplateConvertsOnceItsSystemLinesAreUncommented) {
    std::string psi4 = DIR + "/real/psi4/";
    const std::vector<std::string> runs[] = {
        {"--template", "--energy", "gibbs", "HCN=" + HCN, "TS=" + TS, "HNC=" + HNC},
        {"--template", "HCN_SP=" + psi4 + "hcn_ccsdt.out", "TS_SP=" + psi4 + "ts_optfreq.out", "--energy",
         "gibbs-correction", "HCN_G=" + HCN, "TS_G=" + TS},
    };
    for (const std::vector<std::string>& args : runs) {
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::size_t end = r.out.find("\n\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(r.out.substr(end + 2, 10), "UNIT KCAL\n") << r.out;
        std::string uncommented;
        int systems = 0;
        std::string_view rest = r.out;
        for (std::size_t nl = rest.find('\n'); nl != std::string_view::npos; nl = rest.find('\n')) {
            std::string_view line = rest.substr(0, nl + 1);
            rest.remove_prefix(nl + 1);
            if (line.starts_with("!M ") || line.starts_with("!TS")) {
                line.remove_prefix(1);
                ++systems;
            }
            uncommented += line;
        }
        EXPECT_EQ(systems, args.size() == 7 ? 2 : 3) << r.out;
        std::string in = file("template.lvi", uncommented);
        std::string out_name = (dir_ / "template.lvo").string();
        Conversion c = convert(in, out_name);
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(c.console, "");
        EXPECT_EQ(c.errors, "");
        std::string diagram = slurp(out_name);
        EXPECT_EQ(diagram.find("ERROR"), std::string::npos) << diagram;
        EXPECT_NE(diagram.find("M    1.0       0.0  \"HCN"), std::string::npos) << diagram;
        EXPECT_NE(diagram.find("TS   2.0"), std::string::npos) << diagram;
    }
}

// "-o -" is standard output, as in the other programs: no file named "-".
TEST_F(Collect, OutputDashIsStandardOutput) {
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    Result r = run({"-o", "-", HCN, HNC});
    bool dash_file = fs::exists(dir_ / "-");
    fs::current_path(before);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(dash_file);
    EXPECT_EQ(r.out, run({HCN, HNC}).out);
    EXPECT_NE(r.out.find("VARIABLES"), std::string::npos);
}

TEST_F(Collect, OutputFileHoldsTheBlockOnlyWhenNothingFailed) {
    std::string target = (dir_ / "block.lvi").string();
    Result r = run({"-o", target, HCN, HNC});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    Result same = run({HCN, HNC});
    EXPECT_EQ(slurp(target), same.out);  // LF line ends, as on standard output
    EXPECT_EQ(same.out.find('\r'), std::string::npos);

    std::string untouched = (dir_ / "untouched.lvi").string();
    Result failed = run({"-o", untouched, HCN, (dir_ / "missing.out").string()});
    EXPECT_EQ(failed.status, 29);
    EXPECT_FALSE(fs::exists(untouched));
    std::string nodir_name = (dir_ / "no/such/dir.lvi").string();
    Result nodir = run({"-o", nodir_name, HCN});
    EXPECT_EQ(nodir.status, 1);
    EXPECT_EQ(nodir.err, "Vostrelin-collect: " + nodir_name + ": cannot write: No such file or directory\n");
}

// Electronic energies of one method and Gibbs corrections of another: the
// corrections carry mass 0, so TS_SP + TS_G weighs one molecule; methods
// are compared within a --energy group only.
TEST(Composite, CorrectionsCarryMassZero) {
    std::string psi4 = DIR + "/real/psi4/";
    Result r = run({"HCN_SP=" + psi4 + "hcn_ccsdt.out", "TS_SP=" + psi4 + "ts_optfreq.out", "--energy",
                    "gibbs-correction", "HCN_G=" + HCN, "TS_G=" + TS});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("HCN_G       -0.003076914948    0.000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TS_G        -0.010952184796    0.000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HCN_SP  -93.174849610827920   27.026\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("! HCN_G (CHN): " + HCN + ", xtb 6.5.1, GFN2-xTB, Gibbs energy correction at 298.15 K"),
              std::string::npos);
    // The SP group differs in method (CCSD(T) against HF): that warns.
    EXPECT_NE(r.err.find("method HF differs from CCSD(T) of HCN_SP"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("HCN_G"), std::string::npos) << r.err;
}

TEST(Checks, TemperatureAndProgramDifferencesWarn) {
    std::string orca = DIR + "/fixtures/orca/";
    Result r = run({"--energy", "gibbs", orca + "orca5_opt_freq.out", orca + "orca6_saddle.out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("temperature 310.15 K differs from 298.15 K of ORCA5_OPT_FREQ"), std::string::npos) << r.err;
    Result programs = run({HCN, DIR + "/real/psi4/hcn_mp2.out"});
    EXPECT_NE(programs.err.find("program Psi4 differs from xtb of HCN_OHESS"), std::string::npos) << programs.err;
}

// Every file that can be taken, in one block, with a base line and a
// system block appended: the converter reads it without a message, and
// every variable line has the three fields it reads as numbers. (That each
// value is the double the file printed: files_test, file by file.)
TEST_F(Collect, TheConverterReadsTheBlockWithoutAMessage) {
    std::vector<std::string> args{"--allow-unfinished", "--keep-going"};
    int n = 0;
    for (const auto& group : {"fixtures/gaussian", "fixtures/orca", "real/xtb", "real/psi4", "real/nwchem"}) {
        for (const auto& f : fs::directory_iterator(DIR + "/" + group)) {
            std::string ext = f.path().extension().string();
            if (ext != ".out" && ext != ".log") continue;
            args.push_back("V" + std::to_string(++n) + "=" + f.path().string());
        }
    }
    Result r = run(args);
    ASSERT_GT(n, 35);
    std::string base, systems;
    for (int i = 1; i <= n; ++i) {
        std::string name = "V" + std::to_string(i);
        if (r.out.find("\n" + name + " ") == std::string::npos) continue;  // refused even so
        if (base.empty()) base = name;
        systems += "M " + std::to_string(i) + " " + name + " \"v\" black\n";
    }
    std::string description = r.out + "BASE " + base + "\n\nSYSTEM\n" + systems;
    std::string in = file("all.lvi", description);
    std::string out_name = (dir_ / "all.lvo").string();
    Conversion c = convert(in, out_name);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.console, "");
    EXPECT_EQ(c.errors, "");

    // Each variable line read as the converter reads it.
    std::size_t start = r.out.find("VARIABLES\n");
    ASSERT_NE(start, std::string::npos);
    std::string_view rest = std::string_view(r.out).substr(start + 10);
    for (std::size_t nl = rest.find('\n'); nl > 0 && nl != std::string_view::npos; nl = rest.find('\n')) {
        std::string line(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
        EXPECT_LE(line.size(), 255u);
        std::array<std::string, 3> words;
        ASSERT_EQ(strings::PARSE(line, " ", words), 3) << line;
        double value = 0.0, mass = 0.0;
        EXPECT_EQ(strings::VALUE_DR(words[1], value), 0) << line;
        EXPECT_EQ(strings::VALUE_DR(words[2], mass), 0) << line;
    }
    std::string_view lines = r.out;
    for (std::size_t nl = lines.find('\n'); nl != std::string_view::npos; nl = lines.find('\n')) {
        EXPECT_LE(nl, 255u) << lines.substr(0, nl);
        lines.remove_prefix(nl + 1);
    }
}

}  // namespace
