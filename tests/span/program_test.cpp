// Vostrelin-span as a user meets it: the words it writes, the pathway and
// the unit it takes from a diagram file, a table's rows, the statuses of
// bad input, and a table file written completely or not at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "span/program.h"
#include "support/failing_output.h"

namespace {

namespace fs = std::filesystem;

// A cycle whose TDI comes after its TDTS: span 27.4 + 27.5 - 28.1 = 26.8.
const char* const CYCLE =
    "Relative energies in kcal/mol\r\n"
    "! Hydroformylation\r\n"
    "R    1.0       0.0  \"Int1\"     black\r\n"
    "TS   2.0      27.4  \"TS2\"     red\r\n"
    "I    3.0     -27.5  \"Int6\"     black\r\n"
    "TS   4.0     -10.2  \"TS7\"     red\r\n"
    "P    5.0     -28.1  \"Int1 + P\"     black\r\n";

class SpanProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrelin-span-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        write("c.lvo", CYCLE);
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
    int run(std::vector<std::string> args, textio::OutputFile* table = nullptr) {
        out_.str("");
        err_.str("");
        fs::path here = fs::current_path();
        fs::current_path(dir_);
        textio::OutputFile plain;
        int status = span::run(args, out_, err_, table ? *table : plain);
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

// The TOF here by hand: pairs T - I (+ dG_r when the TS comes first):
// TS2-Int1 27.4, TS2-Int6 26.8, TS7-Int1 -10.2, TS7-Int6 17.3; at 383.15 K,
// 1/RT = 1.313375 mol/kcal, k_B T/h = 7.983551e12 1/s:
// S = e^35.9865 + e^35.1985 + e^-13.3966 + e^22.7214 = 6.187440e15,
// TOF = 7.983551e12 (1 - e^-36.906) / S = 1.290283e-3; the TDI is Int1
// (share e^35.9865 / S = 0.687406), the span 27.4, its approximation
// 7.983551e12 e^-35.9865 = 1.877032e-3.
TEST_F(SpanProgram, WordsOfTheReport) {
    ASSERT_EQ(run({"--temperature", "383.15", "c.lvo"}), 0) << err_.str();
    EXPECT_EQ(out_.str(),
              "TOF-determining transition state: TS2 (27.4 kcal/mol)\n"
              "TOF-determining intermediate: Int1 (0.0 kcal/mol), before the TDTS\n"
              "energetic span: 27.4 kcal/mol\n"
              "TOF: 1.290e-03 1/s at 383.15 K (span approximation: 1.877e-03 1/s)\n"
              "TOF control shared: Int1 (0.69), Int6 (0.31): the span approximation overestimates the TOF\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(SpanProgram, TdiAfterTheTdtsAndTheTable) {
    // A deeper Int6 takes the control: its span is the one with dG_r.
    write("deep.tsv", "label\tkind\tenergy\nInt1\tI\t0.0\nTS2\tTS\t27.4\nInt6\tI\t-29.50\nTS7\tTS\t-10.2\nInt1 + P\tI\t-28.1\n");
    ASSERT_EQ(run({"--table", "out.tsv", "deep.tsv"}), 0) << err_.str();
    std::istringstream lines(out_.str());
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    EXPECT_EQ(first, "TOF-determining transition state: TS2 (27.4 kcal/mol)");
    EXPECT_EQ(second, "TOF-determining intermediate: Int6 (-29.50 kcal/mol), after the TDTS");
    EXPECT_EQ(third, "energetic span: 28.80 kcal/mol");
    std::string table = contents("out.tsv");
    EXPECT_EQ(table.substr(0, table.find('\n', table.find('\n') + 1) + 1),
              "state\tlabel\tkind\tenergy\trole\ttof_control\n0\tInt1\tI\t0.0\t\t0.0860436\n");
    EXPECT_NE(table.find("\n1\tTS2\tTS\t27.4\tTDTS\t1\n2\tInt6\tI\t-29.50\tTDI\t0.913956\n3\tTS7\tTS\t-10.2\t\t"),
              std::string::npos);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
}

// The span approximation leaves out the factor 1 - e^(dG_r/RT): with one
// pair holding the control it is still far off for a reaction energy of a
// few RT or less, and the report says so. TS1 - I1 holds the control; the
// TOF and its approximation from the model's formula (mpmath, 60 digits).
TEST_F(SpanProgram, ReactionEnergyNearZeroSaysTheApproximationIsOff) {
    const std::pair<std::string, std::string> cases[] = {
        {"-0.0000001",
         "TOF: 4.958e-13 1/s at 298.15 K (span approximation: 2.939e-06 1/s)\n"
         "reaction energy near zero: -0.0000001 kcal/mol is -1.7e-07 RT: the span approximation overestimates the TOF "
         "5.9e+06-fold or more\n"},
        {"-1.0",
         "TOF: 1.292e-05 1/s at 298.15 K (span approximation: 1.589e-05 1/s)\n"
         "reaction energy near zero: -1.0 kcal/mol is -1.7 RT: the span approximation overestimates the TOF 1.2-fold or "
         "more\n"},
        {"-3.0", "TOF: 4.322e-04 1/s at 298.15 K (span approximation: 4.647e-04 1/s)\n"},
    };
    for (const auto& [last, words] : cases) {
        write("near.tsv", "label\tkind\tenergy\nC\tI\t0.0\nTS1\tTS\t20.0\nI1\tI\t-5.0\nTS2\tTS\t15.0\nCP\tI\t" + last + "\n");
        ASSERT_EQ(run({"near.tsv"}), 0) << err_.str();
        std::string out = out_.str();
        EXPECT_EQ(out.substr(out.find("TOF: ")), words) << last;
    }
}

// Control spread over many states, none with a share of 0.05: the line on
// shared control still comes, naming the TDTS and the TDI and counting the
// rest. 50 equal steps I 0, TS 20 with dG_r -30: TS k pairs with the k + 1
// intermediates before it at span 20 + 30 (the others' terms are e^-b30
// smaller), so its control is (k + 1)/1275, T49's and I0's 50/1275 = 0.039.
TEST_F(SpanProgram, ControlSpreadThinIsStillSaidToBeShared) {
    std::string rows = "label\tkind\tenergy\n";
    for (int k = 0; k < 50; ++k) rows += "I" + std::to_string(k) + "\tI\t0.0\nT" + std::to_string(k) + "\tTS\t20.0\n";
    write("flat.tsv", rows + "CP\tI\t-30.0\n");
    ASSERT_EQ(run({"flat.tsv"}), 0) << err_.str();
    std::string out = out_.str();
    EXPECT_NE(out.find("\nTOF control shared: T49 (0.04) and 49 more (together 0.96); I0 (0.04) and 49 more (together "
                       "0.96): the span approximation overestimates the TOF\n"),
              std::string::npos)
        << out;
}

TEST_F(SpanProgram, ReactionEnergyGivenTakesEveryState) {
    write("all.tsv", "label\tkind\tenergy\nA\tI\t0\nTS1\tTS\t20\nB\tI\t5\n");
    ASSERT_EQ(run({"--reaction-energy", "-10", "--unit", "kj", "all.tsv"}), 0) << err_.str();
    EXPECT_NE(out_.str().find("energetic span: 20.0 kJ/mol\n"), std::string::npos);
    // Without it the last row is the regenerated catalyst: dG_r = +5, no TOF.
    ASSERT_EQ(run({"all.tsv"}), 0);
    EXPECT_NE(out_.str().find("TOF: not positive at 298.15 K: the reaction energy is +5.0 kcal/mol (an endergonic cycle)\n"),
              std::string::npos)
        << out_.str();
    // A reaction energy in exponent form keeps its digits in the words.
    ASSERT_EQ(run({"--reaction-energy", "1e-9", "all.tsv"}), 0);
    EXPECT_NE(out_.str().find("TOF: not positive at 298.15 K: the reaction energy is +0.000000001 kcal/mol (an endergonic "
                              "cycle)\n"),
              std::string::npos)
        << out_.str();
}

TEST_F(SpanProgram, PathwayByNameAndUnitFromTheHeader) {
    write("two.lvo",
          "Relative energies (kJ/mol)\r\n"
          "! slow\r\n"
          "I    1.0       0.0  \"A\"     black\r\n"
          "TS   2.0      90.0  \"TSa\"     red\r\n"
          "I    3.0     -20.0  \"A'\"     black\r\n"
          "! fast\r\n"
          "I    1.0       0.0  \"A\"     black\r\n"
          "TS   2.0      60.0  \"TSb\"     blue\r\n"
          "I    3.0     -20.0  \"A'\"     black\r\n");
    ASSERT_EQ(run({"--pathway", "fast", "two.lvo"}), 0) << err_.str();
    EXPECT_EQ(out_.str().substr(0, out_.str().find('\n')), "TOF-determining transition state: TSb (60.0 kJ/mol)");
    EXPECT_EQ(run({"two.lvo"}), 1);
    EXPECT_EQ(err_.str(), "Vostrelin-span: two.lvo: the diagram holds 2 pathways (\"slow\", \"fast\"); choose one with "
                          "--pathway NAME\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(run({"--pathway", "medium", "two.lvo"}), 1);
    EXPECT_EQ(err_.str(), "Vostrelin-span: two.lvo: no pathway is named \"medium\"; its pathways: \"slow\", \"fast\"\n");
    EXPECT_EQ(run({"--pathway", "fast", "--unit", "kcal", "two.lvo"}), 1);
    EXPECT_EQ(err_.str(), "Vostrelin-span: two.lvo: line 1: the header says kJ/mol, --unit kcal/mol\n");
}

TEST_F(SpanProgram, BadInputIsStatusOneWithItsLine) {
    const std::string head = "label\tkind\tenergy\n";
    const std::pair<std::string, std::string> tables[] = {
        {head + "A\tI\t0\nB\tI\t-3\n", "bad.tsv: the cycle has no transition state"},
        {head + "A\tI\t0\nT\tQ\t4\nB\tI\t-3\n", "bad.tsv: line 3: the kind \"Q\" is neither TS nor I"},
        {head + "A\tI\t0\nT\tTS\t\nB\tI\t-3\n", "bad.tsv: line 3: the energy is missing"},
        {head + "A\tI\t0\nT\tTS\tnan\nB\tI\t-3\n", "bad.tsv: line 3: the energy \"nan\" is not a finite number"},
        {head + "A\tI\t0\nT\tTS\t1e999\nB\tI\t-3\n", "bad.tsv: line 3: the energy \"1e999\" is not a finite number"},
        {head + "A\tI\t0\nT\tTS\t12\nB\tI\t-3", "bad.tsv: line 4: the last line has no line end: the file may have been cut off"},
        {head + "A\tI\t0\nT\tTS\t12\nB\tTS\t-3\n", "bad.tsv: line 4: the last state is a transition state, not the regenerated "
                                                  "catalyst (give --reaction-energy to take every state as the cycle's)"},
        {"label kind energy\n", "bad.tsv: line 1: the table's first line must be the header label<TAB>kind<TAB>energy"},
        {head + "A\tI\n", "bad.tsv: line 2: a row holds three fields separated by tabs: label, kind, energy"},
        {head, "bad.tsv: the table holds no states"},
    };
    for (const auto& [text, message] : tables) {
        write("bad.tsv", text);
        EXPECT_EQ(run({"--table", "t.tsv", "bad.tsv"}), 1) << message;
        EXPECT_EQ(err_.str(), "Vostrelin-span: " + message + "\n");
        EXPECT_EQ(out_.str(), "");
    }
    const std::string record = "I    1.0       0.0  \"A\"     black\r\n";
    const std::string ts = "TS   2.0      20.0  \"T\"     red\r\n";
    const std::pair<std::string, std::string> diagrams[] = {
        {"kcal/mol\r\n" + record + ts + "I    3.0       NaN  \"B\"     black\r\n",
         "bad.lvo: line 4: the record's energy or position is not a finite number"},
        {"kcal/mol\r\n" + record + ts + "I    3.0      -5.0  \"B\"     black\r\n"
                                        " *** ERROR! Mass defect for this system is too large: system is not "
                                        "stoichiometrically equivalent to the base system!       1.008000\r\n",
         "bad.lvo: line 4: an error line follows this record: its system is not stoichiometrically equivalent to the base "
         "system"},
        {"kcal/mol\r\n" + record + ts + "I    3.0      -5.0  \"B\"     bla", "bad.lvo: line 4: the last line has no line end: "
                                                                            "the file may have been cut off"},
        {"kcal/mol\r\n" + record + "TS  2.0   20.0  \"T\"  red\r\n" + "I    3.0      -5.0  \"B\"     black\r\n",
         "bad.lvo: line 3: looks like a record but its columns are shifted"},
        {"kcal/mol\r\n" + record + "TS   2.0      20.0  \"T     red\r\n", "bad.lvo: line 3: the record's label has no closing quote"},
        {record + ts + "I    3.0      -5.0  \"B\"     black\r\n",
         "bad.lvo: no line before the first record names the energies' unit (kcal/mol, kJ/mol, eV or hartree); give it "
         "with --unit"},
        {"kcal/mol or kJ/mol\r\n" + record + ts + "I    3.0      -5.0  \"B\"     black\r\n",
         "bad.lvo: line 1: the lines before the first record name more than one unit"},
        {"kcal/mol\r\n", "bad.lvo: the file holds no diagram records (a table must be named .tsv)"},
        // A TS 0.03 hartree (19 kcal/mol) up is written 0.0: no span to be had.
        {"Relative energies in hartree\r\n" + record + "TS   2.0       0.0  \"T\"     red\r\n" +
             "I    3.0      -0.1  \"B\"     black\r\n",
         "bad.lvo: line 1: a diagram file writes hartree with one decimal, rounding each energy by up to 0.05 hartree "
         "(31 kcal/mol): give the energies in a table (.tsv)"},
    };
    for (const auto& [text, message] : diagrams) {
        write("bad.lvo", text);
        EXPECT_EQ(run({"bad.lvo"}), 1) << message;
        EXPECT_EQ(err_.str(), "Vostrelin-span: " + message + "\n");
        EXPECT_EQ(out_.str(), "");
    }
    EXPECT_FALSE(fs::exists(path("t.tsv")));
}

TEST_F(SpanProgram, WrongArgumentsAreStatusTwo) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no input file given"},
        {{"--bogus", "c.lvo"}, "unknown option --bogus"},
        {{"c.lvo", "--table"}, "--table needs a value"},
        {{"c.lvo", "d.lvo"}, "more than one input file given"},
        {{"--temperature", "-5", "c.lvo"}, "--temperature takes a temperature above 0 K, not \"-5\""},
        {{"--temperature", "inf", "c.lvo"}, "--temperature takes a number, not \"inf\""},
        {{"--reaction-energy", "x", "c.lvo"}, "--reaction-energy takes a number, not \"x\""},
        {{"--unit", "cal", "c.lvo"}, "--unit takes kcal, kj, ev or hartree, not \"cal\""},
        {{"--pathway", "a", "c.tsv"}, "--pathway picks a pathway of a diagram file, not of a table"},
        {{"--table", "", "c.lvo"}, "the table's name is blank"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(run(args), 2) << message;
        EXPECT_EQ(err_.str().substr(0, err_.str().find('\n')), "Vostrelin-span: " + message);
        EXPECT_EQ(out_.str(), "");
    }
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(out_.str().substr(0, 21), "Usage: Vostrelin-span");
}

// The table comes whole or not at all, and then nothing on standard output.
TEST_F(SpanProgram, TableAllOrNone) {
    write("old.tsv", "kept\n");
    FailingOutput failing(1, ENOSPC);
    EXPECT_EQ(run({"--table", "old.tsv", "c.lvo"}, &failing), 38);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(contents("old.tsv"), "kept\n");
    EXPECT_EQ(run({"--table", "nodir/t.tsv", "c.lvo"}), 29);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(run({"--table", "c.lvo", "c.lvo"}), 30);
    EXPECT_EQ(contents("c.lvo"), CYCLE);
    EXPECT_EQ(run({"missing.lvo"}), 29);
    EXPECT_EQ(files(), (std::vector<std::string>{"c.lvo", "old.tsv"}));
}

}  // namespace
