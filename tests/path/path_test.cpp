// Vostrelin-path: the paths read from every fixture and real run, the
// Gaussian blocks checked against the run's own summary, the branches
// joined, the tracing verdicts, the smooth line, the numbers, and the
// program's statuses and refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.h"
#include "path/path.h"
#include "render/render.h"

namespace {

const std::string DIR = PATH_TEST_DIR;
const std::string COLLECT = COLLECT_TEST_DIR;

// ------------------------------------------------------------- reading

struct PathCase {
    std::string file;
    path::Kind kind;
    std::size_t points;
    int ts;                  // -1 for a scan
    const char* first;       // energy texts as the file prints them
    const char* last;
    bool finished;
    int unconverged;         // points flagged unconverged
    int summary;             // points taken from a summary table
    bool geometry;           // every point with a geometry
};

const PathCase PATHS[] = {
    {DIR + "/fixtures/g16_irc_two.log", path::Kind::Irc, 5, 2, "-92.7959110433", "-92.7961086576", true, 0, 0, true},
    // Points 1 and 2 of each branch were computed before the restart.
    {DIR + "/fixtures/g16_irc_restart.log", path::Kind::Irc, 7, 3, "-92.8003004321", "-92.8010001234", true, 0, 4, false},
    {DIR + "/fixtures/g16_irc_cut.log", path::Kind::Irc, 2, 0, "-92.7919535047", "-92.7929595712", false, 0, 0, true},
    {DIR + "/fixtures/g16_scan_r.log", path::Kind::Scan, 7, -1, "-92.8751700000", "-92.7912100000", true, 1, 0, true},
    {DIR + "/fixtures/g03_scan_dihedral.log", path::Kind::Scan, 5, -1, "-383.33875", "-383.33641", true, 0, 0, false},
    // A reverse-only job: its "Path Number: 1" points are the reverse branch.
    {DIR + "/fixtures/g16_irc_reverse.log", path::Kind::Irc, 3, 2, "-92.7959110433", "-92.7919535047", true, 0, 0, true},
    // Gaussian 03: no point blocks, absolute energies in the summary.
    {DIR + "/fixtures/g03_irc.log", path::Kind::Irc, 5, 2, "-92.7959110433", "-92.7961086576", true, 0, 0, true},
    // A rigid scan: the summary's absolute energies, no geometries.
    {DIR + "/fixtures/g09_scan_rigid.log", path::Kind::Scan, 5, -1, "-92.79195", "-92.79733", true, 0, 0, false},
    // Psi4: one direction per run, the backward one numbered negative.
    {DIR + "/real/psi4/ts_irc_backward.out", path::Kind::Irc, 23, 22, "-92.8520761774402", "-92.7919535047423", true, 0, 0, true},
    // A failed IRC whose input script caught the failure: Psi4 exits
    // normally, the IRC did not end.
    {DIR + "/real/psi4/ts_irc_caught.out", path::Kind::Irc, 4, 3, "-92.8002551841230", "-92.7919535047423", false, 0, 0, true},
    {COLLECT + "/real/psi4/ts_irc.out", path::Kind::Irc, 18, 0, "-92.7919535047422", "-92.8751752984160", true, 0, 0, true},
    // NWChem mepgs: both branches, the TS the last energy before them.
    {DIR + "/real/nwchem/ts_mepgs.out", path::Kind::Irc, 86, 12, "-93.422617912094", "-93.396114156695", true, 0, 0, true},
    // The same stopped by its limit of points (maxmep 4): an error after
    // the forward branch's fifth point.
    {DIR + "/real/nwchem/ts_mepgs_short.out", path::Kind::Irc, 5, 0, "-93.342898958373", "-93.358148306102", false, 0, 0, true},
    // A saddle search and the path in one run: the TS is the saddle found.
    {DIR + "/real/nwchem/ts_saddle_mepgs.out", path::Kind::Irc, 87, 13, "-93.422617711906", "-93.396114159836", true, 0, 0, true},
    // xtb: the unbiased energies of its 31 steps, no geometries.
    {COLLECT + "/real/xtb/hcn_scan.out", path::Kind::Scan, 31, -1, "-5.50310775", "-5.46253089", true, 0, 0, false},
};

TEST(Reading, EveryFileItsPointsEndsAndFlags) {
    for (const PathCase& c : PATHS) {
        SCOPED_TRACE(c.file);
        path::Path p = path::read_path_file(c.file);
        EXPECT_EQ(p.kind, c.kind);
        ASSERT_EQ(p.points.size(), c.points);
        EXPECT_EQ(p.ts, c.ts);
        EXPECT_EQ(p.points.front().energy.text, c.first);
        EXPECT_EQ(p.points.back().energy.text, c.last);
        EXPECT_EQ(p.finished, c.finished);
        int unconverged = 0, summary = 0;
        bool geometry = true;
        for (std::size_t i = 0; i < p.points.size(); ++i) {
            const path::Point& pt = p.points[i];
            unconverged += pt.flag == path::Flag::Unconverged;
            summary += pt.flag == path::Flag::Summary;
            geometry = geometry && !pt.geometry.empty();
            if (i > 0) {
                EXPECT_GT(pt.coordinate, p.points[i - 1].coordinate) << "point " << i;
            }
        }
        EXPECT_EQ(unconverged, c.unconverged);
        EXPECT_EQ(summary, c.summary);
        EXPECT_EQ(geometry, c.geometry);
        if (c.ts >= 0) {
            EXPECT_EQ(p.points[static_cast<std::size_t>(c.ts)].coordinate, 0.0);
        }
    }
}

// The per-point blocks against the run's own summary: TS energy plus the
// summary's relative energy (5 decimals) agrees with each block's SCF to
// the summary's rounding.
TEST(Reading, GaussianBlocksAgreeWithTheSummaryTable) {
    const double ts = -92.791954;
    const double summary[] = {-0.00396, -0.00100, 0.00000, -0.00101, -0.00416};
    const double coordinate[] = {-0.2, -0.1, 0.0, 0.1, 0.2};
    path::Path p = path::read_path_file(DIR + "/fixtures/g16_irc_two.log");
    ASSERT_EQ(p.points.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(p.points[i].energy.value, ts + summary[i], 1e-5) << i;
        EXPECT_NEAR(p.points[i].coordinate, coordinate[i], 1e-12) << i;
        EXPECT_EQ(p.points[i].flag, path::Flag::None);
    }
    // Both branches stopped at maxpoints: each end is an end of run.
    EXPECT_TRUE(p.limit_reverse && p.limit_forward);
    ASSERT_EQ(p.notes.size(), 2u);
    EXPECT_NE(p.notes[0].find("the reverse branch stopped at the maximum number of points"), std::string::npos) << p.notes[0];
    EXPECT_NE(p.notes[1].find("the forward branch stopped at the maximum number of points"), std::string::npos) << p.notes[1];
}

// The Gaussian layouts point for point against their own summary tables:
// each point at its row's coordinate, its energy within the summary's
// rounding (5 decimals; Gaussian 16 relative to the TS of -92.791954,
// Gaussian 03 absolute), and, where the geometry comes from the
// orientation before the point's last SCF, that orientation's hydrogen.
TEST(Reading, GaussianLayoutsAgreeWithTheirSummaryTables) {
    struct Row {
        int number;
        double coordinate, summary, hydrogen_y;
    };
    struct Layout {
        std::string file;
        std::vector<Row> rows;
        bool reverse, forward;
    };
    const Layout LAYOUTS[] = {
        // Reverse only: the summary runs from the reverse end to the TS;
        // point 1's corrector SCF (and its orientation) is not the point's.
        {DIR + "/fixtures/g16_irc_reverse.log",
         {{-2, -0.39156, -92.791954 - 0.00396, 0.154615}, {-1, -0.19578, -92.791954 - 0.00100, 0.27}, {0, 0, -92.791954, 0.365031}},
         true, false},
        // Gaussian 03: the branch computed first is the negative one.
        {DIR + "/fixtures/g03_irc.log",
         {{-2, -0.2, -92.79591, 0.154615}, {-1, -0.1, -92.79295, 0.27}, {0, 0, -92.79195, 0.365031},
          {1, 0.1, -92.79296, 0.47}, {2, 0.2, -92.79611, 0.58}},
         true, true},
    };
    for (const Layout& l : LAYOUTS) {
        SCOPED_TRACE(l.file);
        path::Path p = path::read_path_file(l.file);
        ASSERT_EQ(p.points.size(), l.rows.size());
        EXPECT_EQ(p.reverse, l.reverse);
        EXPECT_EQ(p.forward, l.forward);
        for (std::size_t i = 0; i < l.rows.size(); ++i) {
            const path::Point& pt = p.points[i];
            EXPECT_EQ(pt.number, l.rows[i].number);
            EXPECT_NEAR(pt.coordinate, l.rows[i].coordinate, 1e-9);
            EXPECT_NEAR(pt.energy.value, l.rows[i].summary, 6e-6) << i;
            EXPECT_GT(pt.energy.text.size(), 12u) << "the point's own digits, not the summary's: " << pt.energy.text;
            ASSERT_EQ(pt.geometry.size(), 3u) << i;
            EXPECT_DOUBLE_EQ(pt.geometry[2].y, l.rows[i].hydrogen_y) << i;
        }
    }
    // A forward-only and a reverse-only job of one TS make one path.
    path::Path joined = path::join_branches(path::read_path_file(DIR + "/fixtures/g16_irc_orientation.log"),
                                            path::read_path_file(DIR + "/fixtures/g16_irc_reverse.log"));
    EXPECT_EQ(joined.points.size(), 5u);
    EXPECT_EQ(joined.ts, 2);
    // The rigid scan: its coordinate is the scanned variable.
    path::Path rigid = path::read_path_file(DIR + "/fixtures/g09_scan_rigid.log");
    EXPECT_EQ(rigid.coordinate, "A1");
    EXPECT_DOUBLE_EQ(rigid.points[4].coordinate, 81.2514);
}

// Psi4's "IRC Report" at the end lists steps 0..N unsigned with 12
// decimals: the point blocks of the backward run agree with it.
TEST(Reading, Psi4PointsAgreeWithTheIrcReport) {
    struct Row {
        int step;
        double energy;  // the report's
    };
    const Row REPORT[] = {{1, -92.792953259163}, {10, -92.829833867430}, {22, -92.852076177440}};
    path::Path p = path::read_path_file(DIR + "/real/psi4/ts_irc_backward.out");
    for (const Row& r : REPORT) {
        const path::Point& pt = p.points[static_cast<std::size_t>(22 - r.step)];
        EXPECT_EQ(pt.number, -r.step);
        EXPECT_NEAR(pt.energy.value, r.energy, 1e-12) << r.step;
    }
}

// A report row that disagrees with its point is said (a point misread, or
// a file edited by hand): the real run with one report energy changed.
TEST(Reading, Psi4ReportDisagreementIsSaid) {
    std::ifstream in(DIR + "/real/psi4/ts_irc_backward.out");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::size_t at = s.find("@IRC   10   -92.829833867430");
    ASSERT_NE(at, std::string::npos);
    s.replace(at, 28, "@IRC   10   -92.829833967430");
    char name[] = "/tmp/vostrelin-path-report-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    ::close(fd);
    path::Path p = path::read_path_file(name);
    ::unlink(name);
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("point -10: its energy -92.8298338674296 differs from the IRC Report's -92.829833967430"),
              std::string::npos);
}

// A file of the given text in /tmp, removed when the test's object goes.
struct TempFile {
    std::string name;
    explicit TempFile(const std::string& text) {
        char pattern[] = "/tmp/vostrelin-path-input-XXXXXX";
        int fd = ::mkstemp(pattern);
        name = pattern;
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) name.clear();
        if (fd >= 0) ::close(fd);
    }
    ~TempFile() { ::unlink(name.c_str()); }
};

// The energy of point i of a made-up IRC of n points per branch.
std::string big_energy(int i, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10f", -92.0 - 1e-6 * i * i / n);
    return buf;
}

// A two-branch Gaussian IRC of N points per branch, with its summary (no
// geometries): 10^5 points in all for N = 50000.
std::string big_gaussian_irc(int N) {
    auto energy = [N](int i) { return big_energy(i, N); };
    std::string g = " Entering Gaussian System, Link 0=g16\n Gaussian 16:  ES64L-G16RevC.01  3-Jul-2019\n";
    for (int path : {1, 2})
        for (int i = path == 1 ? 0 : 1; i <= N; ++i) {
            g += " SCF Done:  E(RHF) =  " + energy(i) + "     A.U. after    9 cycles\n";
            g += " Point Number: " + std::to_string(i) + "          Path Number:   " + std::to_string(path) + "\n";
            if (i > 0) g += "   NET REACTION COORDINATE UP TO THIS POINT = " + std::to_string(0.01 * i) + "\n";
        }
    g += " Reaction path calculation complete.\n Energies reported relative to the TS energy of  -92.000000\n";
    g += " Summary of reaction path following\n";
    for (int k = -N; k <= N; ++k) {
        char row[96];
        std::snprintf(row, sizeof row, "   %6d  %10.5f  %10.5f\n", k + N + 1, -1e-6 * k * k / N, 0.01 * k);
        g += row;
    }
    g += " Total number of points: " + std::to_string(2 * N) + "\n Normal termination of Gaussian 16\n";
    return g;
}

// Paths of 10^5 points (a fine IRC step, or a long dynamics-like path) are
// read in about a second: nothing in the reading compares every point with
// every other (which took minutes).
TEST(Reading, AHundredThousandPointsAreReadFast) {
    constexpr int N = 50000;  // per branch
    auto energy = [](int i) { return big_energy(i, N); };
    std::string g = big_gaussian_irc(N);
    std::string psi4 = "    Psi4: An Open-Source Ab Initio Electronic Structure Package\n";
    for (int i = 0; i <= 2 * N; ++i) {
        psi4 += "@IRC  **** Point " + std::to_string(i) + " on IRC path is optimized ****\n";
        psi4 += "@IRC    Final energy:            " + energy(i) + "\n";
        psi4 += "@IRC    Arc path distance:         " + std::to_string(0.01 * i) + "\n";
    }
    psi4 += "@IRC  ****      IRC Report      ****\n";
    for (int i = 0; i <= 2 * N; ++i) psi4 += "@IRC   " + std::to_string(i) + "   " + energy(i) + "    0.000000000000\n";
    psi4 += "*** Psi4 exiting successfully. Buy a developer a beer!\n";
    struct Case {
        std::string text;
        int ts;
    };
    const Case CASES[] = {{g, N}, {psi4, 0}};
    for (const Case& c : CASES) {
        TempFile f(c.text);
        ASSERT_FALSE(f.name.empty());
        auto start = std::chrono::steady_clock::now();
        path::Path p = path::read_path_file(f.name);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 15.0);
        ASSERT_EQ(p.points.size(), static_cast<std::size_t>(2 * N + 1));
        EXPECT_EQ(p.ts, c.ts);
        EXPECT_EQ(p.points[static_cast<std::size_t>(c.ts) + 7].energy.text, energy(7));
        EXPECT_TRUE(p.notes.empty()) << p.notes.front();
    }
}

// An energy printed as NaN or asterisks is refused with the line, in every
// reader: read past, it left a path without its point (or, in Gaussian's
// summary, every later point numbered one too low) that looked complete.
// So is a Gaussian summary without its TS row.
TEST(Reading, AnEnergyThatIsNotANumberOrNoTsRowIsRefusedNotSkipped) {
    struct Case {
        std::string file;
        const char* replace;  // the first occurrence of this text
        const char* by;
    };
    const Case CASES[] = {
        {DIR + "/fixtures/g16_irc_two.log", "-92.7929595712 ", "NaN "},
        {DIR + "/fixtures/g16_irc_restart.log", "-0.00396  -0.20000", "******** -0.20000"},
        {DIR + "/fixtures/g16_scan_r.log", "-0.87012", "*********"},
        // Not a number, but the summary without its TS row: before, its
        // first row (the reverse end) was taken as the TS.
        {DIR + "/fixtures/g16_irc_two.log", "     3              0.00000   0.00000\n", ""},
        {DIR + "/real/psi4/ts_irc_backward.out", "Final energy:            -92.7959110433422", "Final energy:            nan"},
        {DIR + "/real/nwchem/ts_mepgs.out", "-93.360362404181", "NaN"},
        {DIR + "/real/nwchem/ts_mepgs.out", "-93.35169938", "NaN"},
        {COLLECT + "/real/xtb/hcn_scan.out", "unbiased energy:          -5.50190302", "unbiased energy:          -Infinity"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.file + ": " + c.by);
        std::ifstream in(c.file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        std::size_t at = s.find(c.replace);
        ASSERT_NE(at, std::string::npos);
        s.replace(at, std::string(c.replace).size(), c.by);
        TempFile f(s);
        try {
            path::Path p = path::read_path_file(f.name);
            ADD_FAILURE() << "read, " << p.points.size() << " points";
        } catch (const path::PathFailure& e) {
            EXPECT_NE(e.reason.find(*c.by ? "not a number" : "no row of the TS"), std::string::npos) << e.reason;
            EXPECT_NE(e.reason.find(c.by), std::string::npos) << e.reason;
        }
    }
}

// A block whose last SCF disagrees with the summary (the SCF of another
// layer or method than the path's) does not give the point its energy:
// the summary's is kept, flagged, and the disagreement said.
TEST(Reading, GaussianBlockEnergyThatDisagreesWithTheSummaryIsNotUsed) {
    std::ifstream in(DIR + "/fixtures/g16_irc_two.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::size_t at = s.find("-92.7929595712");
    ASSERT_NE(at, std::string::npos);
    s.replace(at, 14, "-92.7939595712");
    TempFile f(s);
    path::Path p = path::read_path_file(f.name);
    ASSERT_EQ(p.points.size(), 5u);
    EXPECT_EQ(p.points[3].energy.text, "-92.792964");  // -92.791954 - 0.00101
    EXPECT_EQ(p.points[3].flag, path::Flag::Summary);
    EXPECT_EQ(p.points[1].energy.text, "-92.7929532592");  // the other points keep their digits
    ASSERT_EQ(p.notes.size(), 3u);
    EXPECT_NE(p.notes[0].find("point 1: the last SCF energy before its block, -92.7939595712, and the summary's -92.792964 "
                              "differ: the summary's is used"),
              std::string::npos)
        << p.notes[0];
}

TEST(Reading, RestartedIrcGivesSummaryEnergiesOnlyWhereNoBlockComputedThem) {
    path::Path p = path::read_path_file(DIR + "/fixtures/g16_irc_restart.log");
    ASSERT_EQ(p.points.size(), 7u);
    // Points +-2 were restored from the checkpoint: their blocks (with a
    // geometry) have no SCF here, and the SCF before them belongs to no
    // point of this run.
    EXPECT_EQ(p.points[1].energy.text, "-92.795914");
    EXPECT_EQ(p.points[1].flag, path::Flag::Summary);
    EXPECT_FALSE(p.points[1].geometry.empty());
    EXPECT_EQ(p.points[2].flag, path::Flag::Summary);
    EXPECT_TRUE(p.points[2].geometry.empty());
    EXPECT_EQ(p.points[3].energy.text, "-92.791954");  // the TS, from the summary's heading
    EXPECT_EQ(p.points[3].flag, path::Flag::None);
}

// Without CURRENT STRUCTURE tables (many atoms) a point's geometry is the
// last orientation before its energy, not one printed after it.
TEST(Reading, GaussianPointGeometryFromTheOrientationOfItsEnergy) {
    path::Path p = path::read_path_file(DIR + "/fixtures/g16_irc_orientation.log");
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_FALSE(p.reverse);
    const double hydrogen_y[] = {0.365031, 0.47, 0.58};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(p.points[i].geometry.size(), 3u) << i;
        EXPECT_DOUBLE_EQ(p.points[i].geometry[2].y, hydrogen_y[i]) << i;
    }
}

TEST(Reading, ScanCoordinateIsTheScannedOneAndADihedralRunsOn) {
    path::Path r = path::read_path_file(DIR + "/fixtures/g16_scan_r.log");
    EXPECT_EQ(r.coordinate, "R2 (Angstrom)");
    EXPECT_DOUBLE_EQ(r.points[6].coordinate, 1.66);
    EXPECT_EQ(r.points[3].flag, path::Flag::Unconverged);
    path::Path d = path::read_path_file(DIR + "/fixtures/g03_scan_dihedral.log");
    EXPECT_EQ(d.coordinate, "D1 (degree)");
    const double expected[] = {154.3, 164.3, 174.3, 184.3, 194.3};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(d.points[i].coordinate, expected[i], 1e-9);
    EXPECT_EQ(d.points[1].energy.text, "-383.33871");  // split from "-383.33875-383.33871"
}

// NWChem's TS geometry is the last one printed before the path: after a
// saddle search in the same run, the saddle point found (its last
// "Output coordinates"), not the search's starting geometry (the first).
TEST(Reading, NwchemTsIsTheGeometryBeforeThePath) {
    path::Path p = path::read_path_file(DIR + "/real/nwchem/ts_saddle_mepgs.out");
    const std::vector<collect::AtomPosition>& ts = p.points[static_cast<std::size_t>(p.ts)].geometry;
    const collect::AtomPosition saddle[] = {
        {6, -0.14607525, 0.0, -0.61578836}, {7, -0.02441136, 0.0, 0.56964137}, {1, 1.01580593, 0.0, -0.33956730}};
    ASSERT_EQ(ts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ts[i].number, saddle[i].number);
        EXPECT_DOUBLE_EQ(ts[i].x, saddle[i].x) << i;
        EXPECT_DOUBLE_EQ(ts[i].z, saddle[i].z) << i;
    }
    EXPECT_EQ(p.points[static_cast<std::size_t>(p.ts)].energy.text, "-93.342898962237");
}

// A scan file with one constrained optimisation more than its summary has
// points (say an optimisation before the scan): the n-th optimisation is
// not the n-th point, so no point takes a flag or a geometry from them
// (before, every flag and geometry moved to the next point, and --ends
// wrote another point's structure).
TEST(Reading, ScanOptimisationsThatAreNotOnePerPointAreNotMatchedToPoints) {
    std::ifstream in(DIR + "/fixtures/g16_scan_r.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::size_t from = s.find(" Input orientation:"), to = s.find("-- Stationary point found.\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    to = s.find('\n', to) + 1;
    s.insert(from, s.substr(from, to - from));
    TempFile f(s);
    path::Path p = path::read_path_file(f.name);
    ASSERT_EQ(p.points.size(), 7u);
    for (const path::Point& pt : p.points) {
        EXPECT_EQ(pt.flag, path::Flag::None) << pt.number;
        EXPECT_TRUE(pt.geometry.empty()) << pt.number;
    }
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("8 constrained optimisations for 7 points"), std::string::npos);
}

TEST(Reading, Psi4BranchesJoinAtTheirTs) {
    path::Path back = path::read_path_file(DIR + "/real/psi4/ts_irc_backward.out");
    path::Path fwd = path::read_path_file(COLLECT + "/real/psi4/ts_irc.out");
    path::Path p = path::join_branches(fwd, back);  // either order
    EXPECT_EQ(p.points.size(), 23u + 17u);
    EXPECT_EQ(p.ts, 22);
    EXPECT_TRUE(p.forward && p.reverse);
    EXPECT_NEAR(p.points.front().coordinate, -4.3437157141004, 1e-12);
    EXPECT_NEAR(p.points.back().coordinate, 3.2567, 1e-4);
    // The backward run's last point lies above its lowest point: the
    // branch's end is that point, and the point after it is flagged.
    path::mark_ends(p);
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("the reverse branch steps past its minimum: its last point (-22) lies 2.0 kcal/mol above "
                              "its lowest point (-21)"),
              std::string::npos)
        << p.notes[0];
    EXPECT_EQ(p.reverse_end, 1);
    EXPECT_TRUE(p.points[0].past_minimum);
    EXPECT_FALSE(p.points[1].past_minimum);
    EXPECT_EQ(p.forward_end, static_cast<int>(p.points.size()) - 1);
    path::Path forward_only = fwd;
    path::mark_ends(forward_only);
    EXPECT_TRUE(forward_only.notes.empty());
    EXPECT_THROW(path::join_branches(back, back), path::PathFailure);
}

// The whole text of a file.
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text up to and including the n-th (from 1) occurrence of `upto`:
// a file cut off there while the program wrote it.
std::string cut_at(const std::string& text, const std::string& upto, int n = 1) {
    std::size_t at = std::string::npos;
    for (int k = 0; k < n; ++k) at = text.find(upto, at == std::string::npos ? 0 : at + 1);
    return at == std::string::npos ? std::string() : text.substr(0, at + upto.size());
}

// The text with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

// The trust cases of every reader: a run appended to a log (the path of
// the last run read and the earlier one named, or the file refused when
// the last is unfinished), an IRC that starts again within one run, and a
// file cut while the program wrote a line (no value from the cut line, no
// point without its energy, coordinate and geometry).
TEST(Reading, TrustCasesOfEveryReader) {
    const std::string G2 = slurp(DIR + "/fixtures/g16_irc_two.log"), GCUT = slurp(DIR + "/fixtures/g16_irc_cut.log");
    const std::string PB = slurp(DIR + "/real/psi4/ts_irc_backward.out"), PF = slurp(COLLECT + "/real/psi4/ts_irc.out");
    const std::string NW = slurp(DIR + "/real/nwchem/ts_mepgs.out"), NWS = slurp(DIR + "/real/nwchem/ts_mepgs_short.out");
    const std::string XS = slurp(COLLECT + "/real/xtb/hcn_scan.out");
    const std::string OI = slurp(DIR + "/fixtures/orca5_irc.out"), OM = slurp(DIR + "/fixtures/orca5_irc_maxiter.out");
    const std::string GR = slurp(DIR + "/fixtures/g09_scan_rigid.log"), ON = slurp(DIR + "/fixtures/orca5_neb_ci.out");
    struct Case {
        const char* what;
        std::string text;
        std::size_t points;    // 0: refused
        const char* says;      // in the note (read) or the reason (refused)
        double last_coordinate = 0.0;  // read: the coordinate of the point farthest from the start
    };
    const Case CASES[] = {
        // Appended runs.
        {"Gaussian run after run", G2 + G2, 5, "the file holds more than one run", 0.2},
        {"Gaussian unfinished restart appended", G2 + GCUT, 0, "is unfinished"},
        {"Psi4 forward run after the backward one", PB + PF, 18, "holds another path of 23 points", 3.2567},
        {"Psi4 unfinished run appended", PB + cut_at(PF, "**** Point  5 on"), 0, "holds a path of its own"},
        {"NWChem failed run appended", NW + NWS, 0, "is unfinished"},
        {"NWChem run after a failed one", NWS + NW, 86, "holds another path of 5 points", 2.33128},
        {"xtb scan run after run", XS + XS, 31, "the file holds more than one run", 31},
        {"ORCA run after run", OI + OI, 8, "the file holds more than one run", -4},
        {"ORCA stopped run appended", OI + OM, 0, "is unfinished"},
        // An IRC that starts again within one run.
        {"Psi4 point 0 again", replaced(PB, "**** Point -5 on", "**** Point 0 on"), 0, "starts again at point 0"},
        // The real run of an input with both IRCs, one after the other.
        {"Psi4 two IRCs in one run", slurp(DIR + "/real/psi4/ts_irc_both.out"), 0, "starts again at point 0"},
        {"Gaussian point 0 again", replaced(G2, "Point Number:   1          Path Number:   2",
                                            "Point Number:   0          Path Number:   1"), 0, "starts again at point 0"},
        {"NWChem branch again", replaced(NW, "Backward IRC optimization", "Forward IRC optimization"), 0, "starts again"},
        // Cut lines: the cut point is not a point.
        {"Psi4 cut inside an energy", cut_at(PB, "Final energy:            -92.805"), 4, "", -0.59156},
        {"Psi4 cut after an energy", cut_at(PB, "Final energy:            -92.8051585523530\n"), 4, "", -0.59156},
        {"Psi4 cut inside a geometry", cut_at(PB, "@IRC       C ", 5), 4, "", -0.59156},
        {"Gaussian cut inside NET", cut_at(G2, "NET REACTION COORDINATE UP TO THIS POINT =    0.", 2), 2, "", 0.1},
        {"NWChem cut inside stotal", cut_at(NW, "&    2     -93.35742072  0.19822  0.5"), 3, "", 0.39756},
        {"xtb cut inside an energy", cut_at(XS, "unbiased energy:          -5.500"), 2, "", 2},
        // ORCA cut inside a backward iteration row, and inside the summary:
        // the iterations read so far, without the cut row.
        {"ORCA cut inside an iteration", cut_at(OI, "   2     -1967.18"), 6, "", 3},
        {"ORCA cut inside the summary", cut_at(OI, "   7     -1967.14"), 8, "", -4},
        // Numbers no run reaches: a damaged scan row is refused rather than
        // read into a count; a damaged climbing image's number is not used.
        {"Gaussian scan row numbered 2e17", replaced(GR, "    5    81.2514", "    199999999999999999    81.2514"), 0,
         "numbered beyond any run"},
        {"ORCA climbing image 2e17", replaced(ON, "Climbing image                            ....  2",
                                               "Climbing image                            ....  2e17"), 5, "", 5.881},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        TempFile f(c.text);
        try {
            path::Path p = path::read_path_file(f.name);
            if (c.points == 0) {
                ADD_FAILURE() << "read, " << p.points.size() << " points";
                continue;
            }
            EXPECT_EQ(p.points.size(), c.points);
            if (*c.says) {
                ASSERT_FALSE(p.notes.empty());
                EXPECT_NE(p.notes.back().find(c.says), std::string::npos) << p.notes.back();
            }
            const path::Point& far = std::fabs(p.points.front().coordinate) > std::fabs(p.points.back().coordinate)
                                         ? p.points.front() : p.points.back();
            EXPECT_NEAR(far.coordinate, c.last_coordinate, 1e-4);
            for (const path::Point& pt : p.points)
                if (pt.number != 0 && p.kind == path::Kind::Irc) {
                    EXPECT_NE(pt.coordinate, 0.0) << pt.number;
                }
        } catch (const path::PathFailure& e) {
            EXPECT_EQ(c.points, 0u) << e.reason;
            EXPECT_NE(e.reason.find(c.says), std::string::npos) << e.reason;
        }
    }
}

// ORCA's paths point for point against their own summary tables (typed
// excerpts): the IRC PATH SUMMARY's rows in order, the TS with the digits
// of its own FINAL SINGLE POINT ENERGY; a direction that did not converge
// read from its iterations and labelled a limit; the NEB's images with
// their distances, the climbing image with its 8 decimals, NEB-TS's
// optimised TS apart from the band.
TEST(Reading, OrcaPathsAgreeWithTheirSummaryTables) {
    const char* IRC_ROWS[] = {"-1967.185827", "-1967.185828", "-1967.185870", "-1967.150000", "-1967.122119876543",
                              "-1967.123694", "-1967.140000", "-1967.160000"};
    for (const char* file : {"orca5_irc.out", "orca5_irc_maxiter.out"}) {
        SCOPED_TRACE(file);
        path::Path p = path::read_path_file(DIR + "/fixtures/" + file);
        EXPECT_EQ(p.program, collect::Program::Orca);
        ASSERT_EQ(p.points.size(), 8u);
        EXPECT_EQ(p.ts, 4);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(p.points[i].energy.text, IRC_ROWS[i]) << i;
            EXPECT_EQ(p.points[i].number, static_cast<int>(i) - 4);
            EXPECT_TRUE(p.points[i].geometry.empty());
        }
        const bool stopped = std::string(file) == "orca5_irc_maxiter.out";
        EXPECT_EQ(p.finished, !stopped);
        EXPECT_EQ(p.limit_reverse, stopped);
        EXPECT_FALSE(p.limit_forward);
        ASSERT_EQ(p.notes.size(), 1u);  // only that the output holds no geometries
        EXPECT_NE(p.notes[0].find("orca_IRC_Full_trj.xyz"), std::string::npos) << p.notes[0];
    }
    // A summary that disagrees with the iterations is said (the backward
    // block's iteration 2 edited: summary row 2, step -3).
    TempFile edited(replaced(slurp(DIR + "/fixtures/orca5_irc.out"), "   2     -1967.185828", "   2     -1967.185829"));
    path::Path e = path::read_path_file(edited.name);
    ASSERT_EQ(e.notes.size(), 2u);
    EXPECT_NE(e.notes[0].find("step -3: the summary's energy -1967.185828 differs from its iteration's -1967.185829"),
              std::string::npos)
        << e.notes[0];

    struct Image {
        int number;
        double distance;
        const char* energy;
    };
    const Image CI[] = {{0, 0.0, "-1967.19620"}, {1, 1.471, "-1967.16012"}, {2, 2.94, "-1967.12117352"},
                        {3, 4.38, "-1967.13388"}, {4, 5.881, "-1967.14342"}};
    path::Path neb = path::read_path_file(DIR + "/fixtures/orca5_neb_ci.out");
    EXPECT_EQ(neb.kind, path::Kind::Neb);
    ASSERT_EQ(neb.points.size(), 5u);
    EXPECT_EQ(neb.ts, 2);
    EXPECT_TRUE(neb.finished);
    EXPECT_FALSE(neb.optimised_ts);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(neb.points[i].number, CI[i].number);
        EXPECT_DOUBLE_EQ(neb.points[i].coordinate, CI[i].distance);
        EXPECT_EQ(neb.points[i].energy.text, CI[i].energy);
    }
    path::Path ts = path::read_path_file(DIR + "/fixtures/orca6_neb_ts.out");
    ASSERT_EQ(ts.points.size(), 5u);
    EXPECT_EQ(ts.points[2].energy.text, "-116.86298");
    ASSERT_TRUE(ts.optimised_ts);
    EXPECT_EQ(ts.optimised_ts->energy.text, "-116.864799876543");  // the last FSPE, which the row "TS" rounds
    EXPECT_DOUBLE_EQ(ts.optimised_ts->coordinate, 1.633);
}

// Q-Chem's rpath: two branches from the TS, Step 1 (the TS) in each, the
// points' energies from the last SCF before each Step line and their
// geometries from that SCF's orientation (a predictor SCF at another
// geometry comes first). The 6.1 run's closing lists are the first and the
// second branch computed (its first branch has sign -1); the 5.3 run starts
// with sign +1 and prints no lists.
TEST(Reading, QchemReactionPathsAgreeWithTheirClosingLists) {
    struct Row {
        int number;
        double coordinate;
        const char* energy;
        const char* listed;  // the Step line's and the closing list's E
        double hx, hy;       // the H atom's position in the point's geometry
    };
    const Row ROWS[] = {
        {-2, -0.30, "-92.8123456789", "-92.812346", 0.9012345678, 0.6012345678},
        {-1, -0.15, "-92.8051231111", "-92.805123", 1.0512345678, 0.3312345678},
        {0, 0.0, "-92.8000001234", "-92.800000", 1.1478901234, 0.0123456789},
        {1, 0.15, "-92.8032098765", "-92.803210", 1.2412345678, -0.2812345678},
        {2, 0.30, "-92.8098765432", "-92.809877", 1.3312345678, -0.5512345678},
    };
    for (const char* file : {"qchem61_rpath.out", "qchem53_rpath.out"}) {
        SCOPED_TRACE(file);
        path::Path p = path::read_path_file(DIR + "/fixtures/" + file, true);
        EXPECT_EQ(p.program, collect::Program::Qchem);
        EXPECT_EQ(p.kind, path::Kind::Irc);
        EXPECT_TRUE(p.finished) << p.unfinished;
        EXPECT_TRUE(p.forward && p.reverse);
        EXPECT_EQ(p.method, "HF");
        ASSERT_EQ(p.points.size(), 5u);
        EXPECT_EQ(p.ts, 2);
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const path::Point& pt = p.points[i];
            EXPECT_EQ(pt.number, ROWS[i].number);
            EXPECT_DOUBLE_EQ(pt.coordinate, ROWS[i].coordinate);
            EXPECT_EQ(pt.energy.text, ROWS[i].energy);
            EXPECT_LE(std::fabs(pt.energy.value - std::stod(ROWS[i].listed)), 5e-7);
            ASSERT_EQ(pt.geometry.size(), 3u);
            EXPECT_EQ(pt.geometry[2].number, 1);
            EXPECT_DOUBLE_EQ(pt.geometry[2].x, ROWS[i].hx);
            EXPECT_DOUBLE_EQ(pt.geometry[2].y, ROWS[i].hy);
        }
        // The file's last geometry and energy are the TS's and a path end:
        // the collector takes neither as one structure's.
        EXPECT_EQ(readers::read_output_file(DIR + "/fixtures/" + file).path, "a Q-Chem reaction path (rpath)");
    }
    // Cut inside the second branch: unfinished, the points read so far.
    path::Path cut = path::read_path_file(DIR + "/fixtures/qchem53_rpath_cut.out");
    EXPECT_FALSE(cut.finished);
    EXPECT_NE(cut.unfinished.find("Thank you very much for using Q-Chem"), std::string::npos) << cut.unfinished;
    EXPECT_EQ(cut.points.size(), 4u);
    // A closing list that disagrees with the Step lines, a branch that
    // stops before converging, a Step line before any direction.
    const std::string RUN = slurp(DIR + "/fixtures/qchem61_rpath.out");
    struct Bad {
        std::string text;
        const char* reason;
    };
    const Bad BAD[] = {
        {slurp(DIR + "/fixtures/qchem61_rpath_list_differs.out"),
         "the closing list's step -2 (E = -92.803310) differs from the branch's Step 2 (E = -92.803210)"},
        {replaced(RUN, " IRC step # 3, E = -92.812346", " IRC step # 4, E = -92.812346"), "closing list's step 4"},
        {replaced(RUN, " Starting direction for rxn path = -1", ""), "a Step line before any branch's direction"},
        {replaced(RUN, " Starting direction for rxn path = 1", " Starting direction for rxn path = -1"),
         "more than one branch in one direction"},
    };
    for (const Bad& b : BAD) {
        TempFile f(b.text);
        try {
            path::read_path_file(f.name);
            ADD_FAILURE() << "read: " << b.reason;
        } catch (const path::PathFailure& e) {
            EXPECT_NE(e.reason.find(b.reason), std::string::npos) << e.reason;
        }
    }
    TempFile open_branch(replaced(RUN, "  IRC -- convergence criterion reached.\n ---", " ---"));
    path::Path o = path::read_path_file(open_branch.name);
    EXPECT_FALSE(o.finished);
    EXPECT_NE(o.unfinished.find("convergence criterion"), std::string::npos) << o.unfinished;
}

TEST(Reading, FilesWithoutAUsablePathAreRefusedWithTheReason) {
    struct Bad {
        std::string file;
        const char* reason;
    };
    const Bad BAD[] = {
        {COLLECT + "/fixtures/gaussian/g16_opt_freq.log", "no path"},
        {COLLECT + "/real/psi4/hcn_optfreq.out", "no IRC points"},
        {COLLECT + "/real/xtb/hcn_ohess.out", "no path"},
        {COLLECT + "/real/nwchem/hcn_optfreq.out", "no path"},
        // An IRC that failed after its TS: its error line, not "one point".
        {DIR + "/fixtures/g16_irc_one.log", "the IRC failed"},
        {DIR + "/fixtures/g16_irc_failed.log",
         "the IRC failed: \"Maximum number of corrector steps exceded.\" (\"Error termination via Lnk1e in /opt/g16/l123.exe"},
        // The real xtb scan cut off right after its heading: a path of no points.
        {DIR + "/fixtures/xtb_scan_empty.out", "no points"},
        // The real scan with its heading and first steps repeated after its
        // steps: two scans in one file.
        {DIR + "/fixtures/xtb_two_scans.out", "several scans"},
        {COLLECT + "/fixtures/orca/orca6_scan.out", "ORCA scans are not read"},
        {COLLECT + "/fixtures/qchem/qchem54_h2o_freq.out", "Q-Chem paths are not read"},
        {DIR + "/fixtures", "directory"},
        {DIR + "/fixtures/missing.log", "cannot open"},
    };
    for (const Bad& b : BAD) {
        SCOPED_TRACE(b.file);
        try {
            path::read_path_file(b.file);
            ADD_FAILURE() << "read";
        } catch (const path::PathFailure& f) {
            EXPECT_NE(f.reason.find(b.reason), std::string::npos) << f.reason;
        }
    }
}

// ------------------------------------------------------------- numbers

TEST(Energies, TheConvertersFactorsAndRounding) {
    EXPECT_EQ(path::hartree_factor(path::Unit::Kcal), 627.4626);
    EXPECT_EQ(path::hartree_factor(path::Unit::Kj), 2625.3035184);
    EXPECT_EQ(path::hartree_factor(path::Unit::Kj), driver::START_FACTOR);  // the converter's own
    EXPECT_EQ(path::hartree_factor(path::Unit::Ev), 27.21);
    struct R {
        double v;
        const char* plain;
    };
    const R ROUND[] = {{-37.724729, "-37.7"}, {0.04, "0.0"}, {-0.04, "0.0"}, {52.25, "52.2"}, {1234.56, "1234.6"}};
    for (const R& r : ROUND) EXPECT_EQ(path::rounded(r.v, false), r.plain) << r.v;
    EXPECT_EQ(path::rounded(-37.724729, true), "\u221237.7");
    // The picture keeps the converter's decimal where it says something.
    EXPECT_EQ(path::rounded(-0.0601226, false, path::picture_decimals(path::Unit::Hartree)), "-0.0601");
    EXPECT_EQ(path::picture_decimals(path::Unit::Kj), 1);
}

TEST(Energies, RelativeToEachZero) {
    path::Path p = path::read_path_file(DIR + "/fixtures/g16_irc_two.log");
    using path::Zero;
    EXPECT_EQ(path::zero_index(p, Zero::Ts), 2u);
    EXPECT_EQ(path::zero_index(p, Zero::Start), 0u);
    EXPECT_EQ(path::zero_index(p, Zero::Lowest), 4u);
    std::vector<double> rel = path::relative_energies(p, p.points[2].energy, path::Unit::Hartree);
    EXPECT_DOUBLE_EQ(rel[0], -0.0039575386);
    path::Path scan = path::read_path_file(DIR + "/fixtures/g16_scan_r.log");
    EXPECT_THROW(path::zero_index(scan, Zero::Ts), path::PathFailure);
}

// The line through the points never leaves the range of the two points it
// joins: no bump between points that is not in the data.
TEST(Picture, MonotoneCurvePassesEveryPointWithoutOvershoot) {
    const std::vector<double> x = {-2, -1.5, -1, 0, 0.2, 1, 3, 3.05};
    const std::vector<double> y = {-10, -9.99, -3, 0, -0.1, -20, -25, -25.00001};
    auto curve = path::monotone_curve(x, y, 10);
    ASSERT_EQ(curve.size(), 1 + 10 * (x.size() - 1));
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        EXPECT_DOUBLE_EQ(curve[i * 10].second, y[i]);
        double lo = std::min(y[i], y[i + 1]), hi = std::max(y[i], y[i + 1]);
        for (int k = 0; k <= 10; ++k) {
            double v = curve[i * 10 + static_cast<std::size_t>(k)].second;
            EXPECT_GE(v, lo - 1e-12) << i << " " << k;
            EXPECT_LE(v, hi + 1e-12) << i << " " << k;
        }
    }
}

// -------------------------------------------------------------- geometry

TEST(Geometry, RmsdIgnoresRotationAndTranslation) {
    std::vector<collect::AtomPosition> a = {{6, 0, 0, 0}, {7, 0, 0, 1.15}, {1, 1.0, 0, -0.3}};
    std::vector<collect::AtomPosition> b;
    const double c = std::cos(0.7), s = std::sin(0.7);
    for (const auto& p : a) b.push_back({p.number, c * p.x - s * p.y + 3, s * p.x + c * p.y - 1, p.z + 2});
    EXPECT_NEAR(path::rmsd(a, b), 0.0, 1e-9);
    // One atom moved by 0.3 along a line through the centre after fitting:
    // two atoms on a line, one moved apart by d gives an RMSD of d/2.
    std::vector<collect::AtomPosition> l1 = {{1, 0, 0, 0}, {1, 0, 0, 1}};
    std::vector<collect::AtomPosition> l2 = {{1, 0, 0, 0}, {1, 0, 0, 1.3}};
    EXPECT_NEAR(path::rmsd(l1, l2), 0.15, 1e-9);
    EXPECT_EQ(path::order_difference(a, b), "");
    std::vector<collect::AtomPosition> reordered = {a[2], a[0], a[1]};
    EXPECT_NE(path::order_difference(a, reordered).find("another order (CNH against HCN"), std::string::npos);
    EXPECT_EQ(path::order_difference(a, l1), "3 atoms against 2");
}

// A molecule without symmetry against a rotated and moved copy, its mirror
// image and a copy with one atom displaced: the RMSDs agree with an
// independent fit (a direct search over rotations, done apart), and the
// mirror image is no match, since no proper rotation turns it into the
// molecule.
TEST(Geometry, RmsdAgreesWithAnIndependentFitAndRefusesTheMirrorImage) {
    using G = std::vector<collect::AtomPosition>;
    const G molecule = {{6, 0, 0, 0}, {1, 1.09, 0, 0}, {9, -0.26, 1.23, -0.05}, {17, -0.51, -0.46, 0.99},
                        {35, -0.31, -0.61, -1.09}};
    G mirror;
    for (const auto& a : molecule) mirror.push_back({a.number, a.x, a.y, -a.z});
    // The molecule turned by the quaternion (0.3, -0.5, 0.7, 0.2), moved by
    // (3, -2, 5), and its second atom then moved by (0.2, -0.1, 0.3).
    const G displaced = {{6, 3.0, -2.0, 5.0},
                         {1, 2.9619540230, -2.8266666667, 4.5232183908},
                         {9, 1.8848275862, -1.4500000000, 5.1920689655},
                         {17, 3.7952873563, -1.1533333333, 4.6798850575},
                         {35, 3.3670114943, -2.7233333333, 5.9991954023}};
    G turned = displaced;
    turned[1] = {1, 2.7619540230, -2.7266666667, 4.2232183908};
    struct Case {
        const G* other;
        double rmsd;
    };
    const Case CASES[] = {{&turned, 0.0}, {&displaced, 0.1252687271}, {&mirror, 1.1085523299}};
    for (const Case& c : CASES) {
        EXPECT_NEAR(path::rmsd(molecule, *c.other), c.rmsd, 1e-6);
        EXPECT_NEAR(path::rmsd(*c.other, molecule), c.rmsd, 1e-6);
    }
}

// ------------------------------------------------------------- program

struct Outcome {
    int status;
    std::string out, err;
};

Outcome invoke(std::vector<std::string> args) {
    Outcome r;
    r.status = path::run(args, r.out, r.err);
    return r;
}

std::string temp_dir() {
    char name[] = "/tmp/vostrelin-path-test-XXXXXX";
    return ::mkdtemp(name);
}

bool exists(const std::string& f) {
    struct stat st {};
    return ::stat(f.c_str(), &st) == 0;
}

const std::string BACKWARD = DIR + "/real/psi4/ts_irc_backward.out";
const std::string FORWARD = COLLECT + "/real/psi4/ts_irc.out";
const std::string HCN = COLLECT + "/real/psi4/hcn_optfreq.out";
const std::string HNC = DIR + "/real/psi4/hnc_opt_bohr.out";
const std::string TS = COLLECT + "/real/psi4/ts_optfreq.out";

TEST(Program, TracingVerdicts) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case CASES[] = {
        // Both minima, each at its end: connected.
        {{BACKWARD, FORWARD, "--reactant", HNC, "--product", HCN}, 0, "connects the reactant and the product"},
        {{BACKWARD, FORWARD, "--reactant", HCN, "--product", HNC}, 0, "connects"},
        // Another pair (the TS and HCN): one end has no partner.
        {{BACKWARD, FORWARD, "--reactant", TS, "--product", HCN}, 3, "does not connect"},
        // One direction and one minimum.
        {{FORWARD, "--product", HCN}, 0, "reaches the product"},
        {{FORWARD, "--product", HNC}, 3, "does not connect"},
        // A tight tolerance turns a match into none.
        // (The reverse end compared is the branch's lowest point, 0.017
        // from HNC; the overshooting last point lies 0.024 from it.)
        {{BACKWARD, FORWARD, "--reactant", HNC, "--product", HCN, "--rmsd", "0.01"}, 3, "RMSD 0.017"},
        // The atoms of the minimum in another order: reported, not guessed.
        {{FORWARD, "--product", DIR + "/real/xtb/hcn_reordered.out"}, 4, "another order (CNH against HCN"},
        // NWChem: its own minima, one in a.u.
        {{DIR + "/real/nwchem/ts_mepgs.out", "--reactant", COLLECT + "/real/nwchem/hcn_optfreq.out", "--product",
          DIR + "/real/nwchem/hnc_opt_au.out"},
         0, "connects"},
    };
    for (const Case& c : CASES) {
        Outcome r = invoke(c.args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos);
    }
}

// With a tolerance wide enough for both pairings, each end still takes the
// name of the minimum it is closest to (before, the last match named both
// ends "product" in the picture).
TEST(Program, EndsAreNamedByTheVerdictsPairing) {
    struct Case {
        std::vector<std::string> minima;
        const char* says;
        std::vector<std::string> labels;  // TS, reverse end, forward end
    };
    const Case CASES[] = {
        {{"--reactant", HNC, "--product", HCN}, "(reverse end: reactant, forward end: product;", {"TS", "reactant", "product"}},
        {{"--reactant", HCN, "--product", HNC}, "(reverse end: product, forward end: reactant;", {"TS", "product", "reactant"}},
        {{"--product", HCN}, "the path reaches the product (forward end: product;", {"TS", "reverse end", "product"}},
    };
    for (const Case& c : CASES) {
        std::string d = temp_dir();
        // As read: the reverse branch on the left whichever minimum it meets.
        std::vector<std::string> args = {BACKWARD, FORWARD, "--rmsd", "1.0", "-o", d + "/p.svg", "--as-read"};
        args.insert(args.end(), c.minima.begin(), c.minima.end());
        Outcome r = invoke(args);
        SCOPED_TRACE(r.err);
        ASSERT_EQ(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos);
        std::ifstream in(d + "/p.svg");
        std::vector<std::string> labels;
        for (std::string line; std::getline(in, line);)
            if (line.find("class=\"label\"") != std::string::npos)
                labels.push_back(line.substr(line.find('>') + 1, line.rfind('<') - line.find('>') - 1));
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(Program, EveryEndMinimumRmsdIsSaid) {
    Outcome r = invoke({BACKWARD, FORWARD, "--reactant", HNC, "--product", HCN});
    for (const char* pair : {"reverse end - reactant", "reverse end - product", "forward end - reactant", "forward end - product"})
        EXPECT_NE(r.err.find(pair), std::string::npos) << pair;
}

TEST(Program, TableEndsAndPictureWritten) {
    std::string d = temp_dir();
    Outcome r = invoke({BACKWARD, FORWARD, "--table", d + "/p.tsv", "--ends", d + "/end", "-o", d + "/p.svg", "--unit", "kj",
                 "--reactant", HNC, "--product", HCN});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream t(d + "/p.tsv");
    std::string header, first;
    std::getline(t, header);
    std::getline(t, first);
    EXPECT_EQ(header, "point\tcoordinate\tenergy_hartree\trelative\tflag");
    EXPECT_EQ(first.rfind("-22\t-4.34372\t-92.8520761774402\t", 0), 0u) << first;
    // The relative energy in kJ/mol: (E - E_TS) * 2625.3035184; the point
    // lies past the branch's minimum.
    std::vector<std::string> fields;
    for (std::stringstream row(first); fields.emplace_back(), std::getline(row, fields.back(), '\t');) {
    }
    fields.pop_back();
    ASSERT_EQ(fields.size(), 5u) << first;
    EXPECT_EQ(fields[4], "past-minimum");
    double rel = std::stod(fields[3]);
    EXPECT_NEAR(rel, (-92.8520761774402 + 92.7919535047423) * 2625.3035184, 1e-6);
    std::ifstream x(d + "/end-forward.xyz");
    std::string count;
    std::getline(x, count);
    EXPECT_EQ(count, "3");
    std::ifstream s(d + "/p.svg");
    std::stringstream svg;
    svg << s.rdbuf();
    for (const char* part : {"class=\"curve\"", "class=\"point\"", ">TS<", ">reactant<", ">product<", "\u2212166.4", "optimised minimum",
                             "Relative energy (kJ/mol)"})
        EXPECT_NE(svg.str().find(part), std::string::npos) << part;
}

TEST(Program, BadInputRefusedWithNothingWritten) {
    std::string d = temp_dir();
    std::ofstream(d + "/empty.log").close();
    std::ofstream(d + "/binary.log") << std::string("\x7f" "ELF\0\0\x01", 7);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const std::string T = d + "/t.tsv", P = d + "/p.svg";
    const Case CASES[] = {
        {{COLLECT + "/fixtures/gaussian/g16_opt_freq.log", "--table", T, "-o", P}, 1, "no path"},
        {{d + "/empty.log", "--table", T}, 1, "empty file"},
        {{d + "/binary.log", "--table", T}, 1, "binary file"},
        {{DIR + "/fixtures/g16_irc_one.log", "--table", T}, 1, "the IRC failed"},
        {{DIR + "/fixtures/xtb_scan_empty.out", "--table", T}, 1, "the path has no points"},
        {{DIR + "/fixtures/g16_irc_cut.log", "--table", T, "-o", P}, 1, "unfinished"},
        {{DIR + "/real/psi4/ts_irc_caught.out", "--table", T}, 1, "Optimization has failed! (in 8 steps)"},
        {{DIR + "/real/nwchem/ts_mepgs_short.out", "--table", T}, 1, "NWChem stopped with an error (mepgs: could not optimize 0)"},
        {{DIR + "/fixtures/g16_scan_r.log", "--relative-to", "ts", "--table", T}, 1, "a scan has no TS"},
        {{COLLECT + "/real/xtb/hcn_scan.out", "--ends", d + "/e"}, 1, "no geometry"},
        {{FORWARD, "--product", COLLECT + "/real/xtb/hcn_sp.out", "--table", T}, 1, "prints no coordinates"},
        {{FORWARD, "-o", d + "/p.gif"}, 2, "FILE.svg, FILE.pdf or FILE.png"},
        {{FORWARD, "-o", "-"}, 2, "--format"},
        {{FORWARD, "-o", P, "--format", "jpeg"}, 2, "--format takes"},
        {{FORWARD, "-o", P, "--dpi", "600"}, 2, "PNG pictures only"},
        {{FORWARD, "--unit", "kcal/mol"}, 2, "--unit takes"},
        {{FORWARD, "--rmsd", "-1"}, 2, "--rmsd takes"},
        {{FORWARD, "--bogus"}, 2, "unknown option"},
        {{FORWARD, "--reactant-left"}, 2, "--reactant-left needs --reactant or --product"},
        {{FORWARD, "--product", HCN, "--reactant-left", "--as-read"}, 2, "opposite directions"},
        {{FORWARD, "--product", HCN, "--relative-to", "reactant"}, 2, "--relative-to reactant needs --reactant"},
        {{}, 2, "no output file"},
        {{FORWARD, FORWARD, FORWARD}, 2, "at most two"},
        {{FORWARD, "--table", FORWARD}, 30, "input"},
    };
    for (const Case& c : CASES) {
        Outcome r = invoke(c.args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos);
        EXPECT_FALSE(exists(T));
        EXPECT_FALSE(exists(P));
    }
    // An unfinished run is used when asked, with a warning.
    Outcome r = invoke({DIR + "/fixtures/g16_irc_cut.log", "--allow-unfinished"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning"), std::string::npos);
    EXPECT_NE(r.out.find("-92.7929595712"), std::string::npos);
}

// The number of entries in a directory.
int entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// A file to write that is an input or another file of the run is refused
// before anything is written (status 30): no table left behind when the
// picture is refused, no picture silently replacing the table.
TEST(Program, OutputsThatClashAreRefusedBeforeAnyIsWritten) {
    struct Case {
        std::vector<std::string> args;  // "@" stands for the run's directory
        const char* says;
    };
    const std::string IN = "@/e-forward.xyz";  // an input that --ends e would replace
    const Case CASES[] = {
        {{IN, "--table", "@/t.tsv", "-o", IN, "--format", "svg"}, "it is an input file"},
        {{IN, "--table", "@/t.tsv", "--ends", "@/e"}, "it is an input file"},
        {{IN, "--table", "@/same.svg", "-o", "@/same.svg"}, "the picture and the table would be one file"},
        {{IN, "--table", "@/./x.svg", "-o", "@/sub/../x.svg"}, "would be one file"},
        {{IN, "--table", "@/q-reverse.xyz", "--ends", "@/q"}, "the reverse end's structure and the table"},
        {{IN, "--table", "-", "-o", "-", "--format", "svg"}, "would be one file"},
    };
    for (const Case& c : CASES) {
        std::string d = temp_dir();
        std::filesystem::create_directory(d + "/sub");
        std::filesystem::copy_file(DIR + "/fixtures/g16_irc_two.log", d + "/e-forward.xyz");
        std::vector<std::string> args;
        for (std::string a : c.args) args.push_back(a[0] == '@' ? d + a.substr(1) : a);
        Outcome r = invoke(args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, 30);
        EXPECT_NE(r.err.find(c.says), std::string::npos);
        EXPECT_EQ(entries(d), 2) << "a file was written";
        EXPECT_EQ(r.out, "");
    }
}

// The labels of an SVG picture's text of a class, in order.
std::vector<std::string> texts(const std::string& svg_file, const std::string& cls) {
    std::ifstream in(svg_file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.find("class=\"" + cls + "\"") != std::string::npos)
            out.push_back(line.substr(line.find('>') + 1, line.rfind('<') - line.find('>') - 1));
    return out;
}

// The ends as the picture labels them: a branch stopped at maxpoints is an
// "end of run"; a matched minimum names its end and gives its own energy
// (the same method), a minimum of another method the path's energy with a
// warning; the reactant's end drawn on the left, mirrored and said so; the
// energies relative to the reactant's own.
TEST(Program, HonestEndLabels) {
    const std::string G2 = DIR + "/fixtures/g16_irc_two.log";
    const std::string XTB_HNC = DIR + "/real/xtb/hnc_gfn1_opt.out";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> labels;    // TS, then the ends left to right
        std::vector<std::string> energies;  // as labelled
        const char* says;                   // on standard error ("" for nothing in particular)
    };
    const Case CASES[] = {
        {{G2}, {"TS", "end of run", "end of run"}, {"0.0", "\u22122.5", "\u22122.6"}, "maximum number of points"},
        {{BACKWARD, FORWARD, "--reactant", HNC, "--product", HCN},
         {"TS", "reactant", "product"}, {"0.0", "\u221239.8", "\u221252.2"}, "connects"},
        // The minima the other way round: the picture is mirrored so that
        // the reactant (HCN, at the forward end) stands on the left.
        {{BACKWARD, FORWARD, "--reactant", HCN, "--product", HNC},
         {"TS", "reactant", "product"}, {"0.0", "\u221252.2", "\u221239.8"}, "the picture is drawn mirrored"},
        {{BACKWARD, FORWARD, "--reactant", HCN, "--product", HNC, "--as-read"},
         {"TS", "product", "reactant"}, {"0.0", "\u221239.8", "\u221252.2"}, ""},
        // Relative to the reactant's own energy: the barrier from HNC.
        {{BACKWARD, FORWARD, "--reactant", HNC, "--product", HCN, "--relative-to", "reactant"},
         {"TS", "reactant", "product"}, {"39.8", "0.0", "\u221212.5"}, ""},
        // A minimum of another method (xtb) matches, but its energy is not
        // on the path's scale: the end keeps the path's energy.
        {{BACKWARD, FORWARD, "--reactant", XTB_HNC, "--rmsd", "0.5"}, {"TS", "reactant", "forward end"},
         {"0.0", "\u221239.7", "\u221252.2"}, "labelled with the path's energy, not the reactant's own"},
    };
    for (const Case& c : CASES) {
        std::string d = temp_dir();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", d + "/p.svg"});
        Outcome r = invoke(args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos);
        EXPECT_EQ(texts(d + "/p.svg", "label"), c.labels);
        EXPECT_EQ(texts(d + "/p.svg", "energy"), c.energies);
    }
    // Relative to a reactant that matches no end: no zero, nothing written.
    std::string d = temp_dir();
    Outcome r = invoke({FORWARD, "--reactant", HNC, "--relative-to", "reactant", "-o", d + "/p.svg"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("matches no end of the path"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(d + "/p.svg"));
}

// The files of one run are written all or none: a picture that cannot be
// written leaves the old table as it was, and no temporary file beside it.
TEST(Program, AFailedWriteAmongSeveralLeavesEveryOldFile) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string d = temp_dir();
    std::ofstream(d + "/t.tsv") << "old table\n";
    std::ofstream(d + "/e-forward.xyz") << "old end\n";
    Outcome r = invoke({FORWARD, "--table", d + "/t.tsv", "--ends", d + "/e", "-o", "/dev/full", "--format", "svg"});
    EXPECT_EQ(r.status, 38) << r.err;
    EXPECT_EQ(slurp(d + "/t.tsv"), "old table\n");
    EXPECT_EQ(slurp(d + "/e-forward.xyz"), "old end\n");
    EXPECT_EQ(entries(d), 2) << "a temporary file was left";
}

// With two files, what is said of one names it: an unfinished branch,
// and a branch's note.
TEST(Program, MessagesNameTheirFile) {
    TempFile cut(cut_at(slurp(FORWARD), "**** Point  5 on"));
    Outcome r = invoke({BACKWARD, cut.name});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": " + cut.name + ": the IRC has no \"IRC Report\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(BACKWARD + ": the IRC"), std::string::npos) << r.err;
    r = invoke({BACKWARD, cut.name, "--allow-unfinished"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: unfinished: " + cut.name + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: " + BACKWARD + ": the reverse branch steps past its minimum"), std::string::npos) << r.err;
}

// An ORCA IRC prints no geometries: given minima, the table and the
// picture are still written and the tracing is refused with its reason.
TEST(Program, PathWithoutGeometriesIsDrawnButNotTraced) {
    std::string d = temp_dir();
    Outcome r = invoke({DIR + "/fixtures/orca5_irc.out", "--reactant", HNC, "--table", d + "/t.tsv", "-o", d + "/p.svg"});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_NE(r.err.find("not traced: the file prints no geometry of the path's reverse end"), std::string::npos) << r.err;
    EXPECT_TRUE(exists(d + "/t.tsv"));
    EXPECT_TRUE(exists(d + "/p.svg"));
    // Its ends as the file has them: the backward direction converged.
    EXPECT_EQ(texts(d + "/p.svg", "label"), (std::vector<std::string>{"TS", "reverse end", "forward end"}));
    r = invoke({DIR + "/fixtures/orca5_irc_maxiter.out", "--allow-unfinished", "-o", d + "/m.svg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(texts(d + "/m.svg", "label"), (std::vector<std::string>{"TS", "end of run", "forward end"}));
}

TEST(Program, PdfAndPngPicturesByTheirExtension) {
    if (!render::available()) GTEST_SKIP() << "this build writes SVG only";
    std::string d = temp_dir();
    struct Case {
        std::string name;
        std::string magic;
    };
    const Case CASES[] = {{d + "/p.pdf", "%PDF-"}, {d + "/p.png", "\x89PNG"}, {d + "/p.svg", "<?xml"}};
    for (const Case& c : CASES) {
        Outcome r = invoke({FORWARD, "-o", c.name});
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream f(c.name, std::ios::binary);
        std::string head(c.magic.size(), '\0');
        f.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.magic) << c.name;
    }
}

// The picture of a path of 10^5 points renders: its line is drawn with
// fewer samples and in pieces (one polyline of 10^7 characters was more
// than librsvg reads, and the PNG failed).
TEST(Program, APictureOfAHundredThousandPointsRenders) {
    if (!render::available()) GTEST_SKIP() << "this build writes SVG only";
    TempFile f(big_gaussian_irc(50000));
    std::string d = temp_dir();
    Outcome r = invoke({f.name, "-o", d + "/p.png", "--dpi", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream png(d + "/p.png", std::ios::binary);
    std::string head(4, '\0');
    png.read(head.data(), 4);
    EXPECT_EQ(head, "\x89PNG");
}

TEST(Program, OneBranchHasOneEnd) {
    // A forward-only IRC: its point 0 is the TS, not a reverse end.
    std::string d = temp_dir();
    Outcome r = invoke({FORWARD, "--ends", d + "/e"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(d + "/e-forward.xyz"));
    EXPECT_FALSE(exists(d + "/e-reverse.xyz"));
    // A scan's ends are its lowest and highest points.
    r = invoke({DIR + "/fixtures/g16_scan_r.log", "--ends", d + "/s"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream high(d + "/s-highest.xyz");
    std::string count, comment;
    std::getline(high, count);
    std::getline(high, comment);
    EXPECT_NE(comment.find("point 7"), std::string::npos) << comment;
}

TEST(Program, HelpAndVersion) {
    Outcome h = invoke({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("Exit status"), std::string::npos);
    Outcome v = invoke({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("Vostrelin-path ", 0), 0u);
}

}  // namespace
