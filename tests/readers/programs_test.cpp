// The table of programs, line by line: every banner names its program and
// no other, each program's name, the reader of its values and of its
// paths, and every line that shows a path run. A broken line of the table
// fails one of these.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "readers/readers.h"

namespace {

const std::string COLLECT = COLLECT_TEST_DIR;
const std::string PATHS = PATH_TEST_DIR;

// A file with the given text, removed at the end of the scope.
struct TempFile {
    std::string name;
    explicit TempFile(const std::string& text) {
        char tmpl[] = "/tmp/vostrelin-readers-XXXXXX";
        int fd = ::mkstemp(tmpl);
        if (fd < 0) std::abort();
        name = tmpl;
        if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
        ::close(fd);
    }
    ~TempFile() { ::unlink(name.c_str()); }
};

constexpr int NONE = -1;

TEST(Programs, EveryBannerOfTheTableNamesItsProgram) {
    using readers::Program;
    const std::pair<const char*, int> CASES[] = {
        {" Entering Gaussian System, Link 0=g16", static_cast<int>(Program::Gaussian)},
        {" Entering Link 1 = C:\\G03W\\l1.exe PID=      2260.", static_cast<int>(Program::Gaussian)},
        {" This is part of the Gaussian(R) 16 program.  It is based on", static_cast<int>(Program::Gaussian)},
        {" This is the Gaussian(R) 03 program.  Based on the Gaussian(R) 98 system", static_cast<int>(Program::Gaussian)},
        {" Gaussian 98:  x86-Linux-G98RevA.11.4 7-May-2002", static_cast<int>(Program::Gaussian)},
        {"                                 * O   R   C   A *", static_cast<int>(Program::Orca)},
        {"          PSI4: An Open-Source Ab Initio Electronic Structure Package", static_cast<int>(Program::Psi4)},
        {"          Psi4: An Open-Source Ab Initio Electronic Structure Package", static_cast<int>(Program::Psi4)},
        {"              Northwest Computational Chemistry Package (NWChem) 6.0", static_cast<int>(Program::Nwchem)},
        {"   * xtb version 6.5.1 (unknown) compiled by 'builduser@buildhost' on 2022-12-09", static_cast<int>(Program::Xtb)},
        {"      |                           x T B                           |", static_cast<int>(Program::Xtb)},
        {"                  Welcome to Q-Chem", static_cast<int>(Program::Qchem)},
        {" ridft (vostrelin-test) : TURBOMOLE V7.2 ( 21285 ) 30 Jun 2017 at 11:51:10", static_cast<int>(Program::Turbomole)},
        {"$coord", static_cast<int>(Program::Turbomole)},
        {"$energy      SCF       SCFKIN     SCFPOT", static_cast<int>(Program::Turbomole)},
        // Names in passing are no banners.
        {" Gaussian basis set used", NONE},
        {"Welcome to the program", NONE},
        {"| xtb |", NONE},
        {" Q-Chem 6.1.0 for Intel X86 EM64T Linux", NONE},
        {"$energy      MP2", NONE},
    };
    for (const auto& [line, program] : CASES) {
        readers::Program p{};
        bool found = readers::recognise(line, p);
        EXPECT_EQ(found ? static_cast<int>(p) : NONE, program) << line;
    }
}

// Each line's name, its reader of values (a file of the program read as
// that program's, its version found) and its reader of paths (a path of
// the program read; Turbomole's refused by name).
TEST(Programs, EachLinesNameAndReaders) {
    using readers::Program;
    struct Line {
        Program program;
        const char* name;
        std::string values;   // a file of the program
        const char* version;  // as its reader of values finds it
        std::string path;     // a file with a path; empty: its paths are not read
        std::size_t points;
    };
    const Line LINES[] = {
        {Program::Gaussian, "Gaussian", COLLECT + "/fixtures/gaussian/g16_opt_freq.log", "16 C.01",
         PATHS + "/fixtures/g16_irc_two.log", 5},
        {Program::Orca, "ORCA", COLLECT + "/fixtures/orca/orca5_opt_freq.out", "5.0.3", PATHS + "/fixtures/orca5_irc.out", 8},
        {Program::Psi4, "Psi4", COLLECT + "/real/psi4/hcn_optfreq.out", "1.3.2", COLLECT + "/real/psi4/ts_irc.out", 18},
        {Program::Nwchem, "NWChem", COLLECT + "/real/nwchem/hcn_optfreq.out", "7.0.2", PATHS + "/real/nwchem/ts_mepgs.out", 86},
        {Program::Xtb, "xtb", COLLECT + "/real/xtb/hcn_ohess.out", "6.5.1", COLLECT + "/real/xtb/hcn_scan.out", 31},
        {Program::Qchem, "Q-Chem", COLLECT + "/fixtures/qchem/qchem54_h2o_freq.out", "5.4.2",
         PATHS + "/fixtures/qchem61_rpath.out", 5},
        {Program::Turbomole, "Turbomole", COLLECT + "/fixtures/turbomole/ridft_cut.out", "7.2", "", 0},
    };
    for (const Line& l : LINES) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(readers::program_name(l.program), l.name);
        readers::Reading r = readers::read_output_file(l.values);
        EXPECT_EQ(r.program, l.program);
        EXPECT_EQ(r.version, l.version);
        if (l.path.empty()) {
            try {
                readers::read_path_file(l.values);
                ADD_FAILURE() << "a path read";
            } catch (const readers::PathFailure& f) {
                EXPECT_EQ(f.reason, std::string(l.name) +
                                        " paths are not read (Gaussian, ORCA, Psi4, NWChem, xtb and Q-Chem paths are)");
            }
            continue;
        }
        readers::Path p = readers::read_path_file(l.path, true);
        EXPECT_EQ(p.program, l.program);
        EXPECT_EQ(p.points.size(), l.points);
    }
}

// Every line that shows a path run, alone after its program's banner: the
// reading says which run it is (the collector refuses its energies as one
// structure's).
TEST(Programs, EveryPathRunLineIsMarked) {
    const std::pair<std::string, const char*> CASES[] = {
        {" Entering Gaussian System, Link 0=g16\n IRC-IRC-IRC-IRC-IRC-IRC\n", "a Gaussian IRC"},
        {"  PSI4: An Open-Source Ab Initio Electronic Structure Package\n@IRC  Step    Energy\n", "a Psi4 IRC"},
        {" Northwest Computational Chemistry Package (NWChem) 7.0.2\n Forward IRC optimization\n", "an NWChem IRC (mepgs)"},
        {" Northwest Computational Chemistry Package (NWChem) 7.0.2\n Backward IRC optimization\n", "an NWChem IRC (mepgs)"},
        {" * O   R   C   A *\n    Intrinsic Reaction Coordinate Calculation\n", "an ORCA IRC"},
        {" * O   R   C   A *\n    IRC PATH SUMMARY\n", "an ORCA IRC"},
        {" * O   R   C   A *\n    Nudged Elastic Band Calculation\n", "an ORCA NEB"},
        {"      Welcome to Q-Chem\n Starting direction for rxn path = -1\n", "a Q-Chem reaction path (rpath)"},
        // The same lines under another program's banner show nothing.
        {"      Welcome to Q-Chem\n IRC-IRC-IRC-IRC-IRC-IRC\n", ""},
        {" * O   R   C   A *\n Starting direction for rxn path = -1\n", ""},
    };
    for (const auto& [text, what] : CASES) {
        TempFile f(text);
        EXPECT_EQ(readers::read_output_file(f.name).path, what) << text;
    }
}

}  // namespace
