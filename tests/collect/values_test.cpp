// Numbers as files print them, elements and masses, variable names, the
// line reader, and recognising a program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>

#include "collect/collect.h"

namespace {

using collect::Decimal;

// Parses the text with std::from_chars, which yields the correctly rounded double for it. On a
// parse failure v keeps 0.0. The tests use this as the reference for what a Decimal's value must
// be.
double nearest(std::string_view text) {
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Each input is read into a normalised text: the D or E exponent is written out in plain decimal,
// a leading '+' is dropped, a leading point gets a zero, and negative zero loses its sign.
// Trailing zeros are kept. For example, "0.5D+01" moves the point one place and gives "5".
TEST(ReadDecimal, PlainTextReadsBackToTheNearestDouble) {
    const std::pair<const char*, const char*> cases[] = {
        {"-382.308266580", "-382.308266580"},          // trailing zero kept: the file's precision
        {"-0.75002282127785D+02", "-75.002282127785"},  // Fortran D exponent
        {"-0.22553565184706D+03", "-225.53565184706"},
        {"0.349527236288E-01", "0.0349527236288"},
        {"-1.5d-3", "-0.0015"},
        {"+2.5", "2.5"},
        {"0.5D+01", "5"},
        {"1.2E+03", "1200"},
        {".25", "0.25"},
        {"-0.00", "0.00"},  // no sign on zero
        {"-92.8751752984160", "-92.8751752984160"},
        {"-40.1881935310267693", "-40.1881935310267693"},
    };
    // The value is checked against the expected text, not the input. So the double must be the
    // nearest one to the normalised decimal, not one built up by scaling with the exponent.
    for (const auto& [in, text] : cases) {
        Decimal d;
        ASSERT_TRUE(collect::read_decimal(in, d)) << in;
        EXPECT_EQ(d.text, text) << in;
        EXPECT_EQ(d.value, nearest(text)) << in;
    }
}

// Refused: an empty or sign-only string, infinities and NaN, a second point, an exponent without
// digits, trailing letters, an overflowing exponent, hex, a doubled sign and a decimal comma.
TEST(ReadDecimal, RefusesWhatIsNoNumber) {
    for (const char* in : {"", "-", ".", "inf", "-inf", "nan", "1.2.3", "1e", "1D+", "12abc", "E5", "1e99999",
                           "0x10", "--1", "1,5"}) {
        Decimal d;
        EXPECT_FALSE(collect::read_decimal(in, d)) << in;
    }
}

// decimal_add and decimal_subtract work digit by digit on the texts. The result keeps as many
// decimals as the longer operand. For example, -93.422618131267 + 0.016458 keeps 12 decimals and
// gives -93.406160131267.
TEST(DecimalSum, ExactOnTheDecimalTexts) {
    struct Case {
        const char *a, *b;
        bool subtract;
        const char* result;
    };
    // Zero results keep their decimals ("0.000", "0.0"). A carry can add a digit: 99.99 + 0.01
    // gives "100.00".
    const Case cases[] = {
        {"-5.504066145899", "0.016257804153", false, "-5.487808341746"},   // xtb zpe
        {"-382.05510711", "0.17701463", false, "-381.87809248"},           // ORCA zpe
        {"-381.86823509", "-382.05510711", true, "0.18687202"},            // ORCA enthalpy correction
        {"-93.422618131267", "0.016458", false, "-93.406160131267"},       // NWChem: decimals of the longer
        {"0.1", "0.2", false, "0.3"},                                      // not 0.30000000000000004
        {"1.000", "1.000", true, "0.000"},
        {"-0.5", "0.5", false, "0.0"},
        {"99.99", "0.01", false, "100.00"},
        {"0.01", "99.99", true, "-99.98"},
    };
    // Both operands must read. The result's value is then checked to be the double nearest its own
    // text, not the sum of the two doubles.
    for (const Case& c : cases) {
        Decimal a, b;
        ASSERT_TRUE(collect::read_decimal(c.a, a) && collect::read_decimal(c.b, b));
        Decimal r = c.subtract ? collect::decimal_subtract(a, b) : collect::decimal_add(a, b);
        EXPECT_EQ(r.text, c.result) << c.a << (c.subtract ? " - " : " + ") << c.b;
        EXPECT_EQ(r.value, nearest(c.result));
    }
}

// The only check is that the produced text reads back to the identical double, including a tiny
// subnormal-range magnitude and a repeating fraction.
TEST(DecimalFromDouble, ShortestTextThatReadsBack) {
    for (double x : {-93.42552491613966, -0.0029067848726574454, 0.1, 1e-300, -1.0 / 3.0}) {
        Decimal d = collect::decimal_from_double(x);
        EXPECT_EQ(nearest(d.text), x) << d.text;
    }
}

// Symbols match in any letter case for Z 1 to 118. Anything else gives 0: a placeholder symbol for
// 119, "D", "X", "Gh", digits and the empty string.
TEST(Elements, SymbolsInAnyCaseAndNothingElse) {
    const std::pair<const char*, int> cases[] = {
        {"H", 1}, {"C", 6}, {"cl", 17}, {"CL", 17}, {"Br", 35}, {"bR", 35}, {"Og", 118}, {"Uue", 0},
        {"X", 0}, {"", 0}, {"Q", 0}, {"D", 0}, {"1", 0}, {"Gh", 0},
    };
    for (const auto& [symbol, z] : cases) EXPECT_EQ(collect::element_number(symbol), z) << symbol;
    // Round trip over the whole table: element_symbol and element_number must be inverses for
    // every Z from 1 to 118.
    for (int z = 1; z <= 118; ++z) EXPECT_EQ(collect::element_number(collect::element_symbol(z)), z);
}

// Atom labels as the geometry tables print them: the leading letters.
TEST(Elements, FromAtomLabels) {
    // Only the leading letters count, so "Cl2" is chlorine. A letter run that is no symbol gives
    // 0, as with "HOH", "Center" and "Gh(C)".
    const std::pair<const char*, int> cases[] = {
        {"C", 6}, {"Cl", 17}, {"C1", 6}, {"Cl2", 17}, {"H_a", 1}, {"BR", 35}, {"Q", 0}, {"Center", 0},
        {"HOH", 0}, {"1", 0}, {"", 0}, {"Gh(C)", 0},
    };
    for (const auto& [label, z] : cases) EXPECT_EQ(collect::element_from_label(label), z) << label;
}

// molecular_mass sums atomic_weight over the atoms. For HCN that is 1.0080 + 12.011 + 14.007 =
// 27.026, and for CH3Br 12.011 + 79.904 + 3 × 1.0080 = 94.939.
TEST(Elements, MassIsTheSumOfStandardAtomicWeights) {
    // IUPAC 2021 abridged: H 1.0080, C 12.011, N 14.007, O 15.999, Br 79.904,
    // Zr 91.222 (revised in 2021); Tc has no standard weight: 97.
    collect::Atoms hcn;
    for (int z : {1, 6, 7}) hcn.add(z);
    EXPECT_NEAR(collect::molecular_mass(hcn), 27.026, 1e-12);
    collect::Atoms ch3br;
    for (int z : {6, 35, 1, 1, 1}) ch3br.add(z);
    EXPECT_NEAR(collect::molecular_mass(ch3br), 94.939, 1e-12);
    EXPECT_DOUBLE_EQ(collect::atomic_weight(40), 91.222);
    EXPECT_DOUBLE_EQ(collect::atomic_weight(43), 97.0);
    collect::Atoms none;
    // add returns false for Z outside 1 to 118 and does not count the atom, so total stays 0.
    EXPECT_FALSE(none.add(0));
    EXPECT_FALSE(none.add(119));
    EXPECT_EQ(none.total, 0u);
}

// The name is the path's last component without its final extension, upper-cased. Each character
// other than a letter or digit becomes '_', and a leading non-letter gets an 'X' prefix.
TEST(Names, FromThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"hcn.out", "HCN"},
        {"runs/ts1.log", "TS1"},
        {"../a/b/hcn.opt.out", "HCN_OPT"},     // only the last extension goes
        {"1ts.out", "X1TS"},                  // a leading non-letter gets a letter
        {"_x.out", "X_X"},
        {"ts-2 (copy).log", "TS_2__COPY_"},
        {"m\xc3\xa9thane.out", "M_THANE"},    // one '_' for a UTF-8 character
        {".hidden", "X_HIDDEN"},
        {"noext", "NOEXT"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(collect::name_from_path(path), name) << path;
}

// name_problem returns "" for an acceptable name and otherwise a reason, checked here by
// substring. The limit is exact: 24 characters pass and 25 fail.
TEST(Names, ProblemsTheConverterWouldHave) {
    EXPECT_EQ(collect::name_problem("HCN"), "");
    EXPECT_EQ(collect::name_problem("A23456789012345678901234"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"A234567890123456789012345", "is longer than 24 characters; give a shorter one as NAME=FILE"},
        {"2TS", "does not begin with a letter"},
        {"TS-1", "holds characters other than letters, digits and _"},
        {"PI", "is a constant of the converter"},
        {"I", "is a constant of the converter"},
        {"", "the name is empty"},
    };
    for (const auto& [name, problem] : cases)
        EXPECT_NE(collect::name_problem(name).find(problem), std::string::npos) << name;
}

// Feeds bytes through a pipe, in pieces, from another thread.
std::vector<std::string> lines_of(const std::string& bytes) {
    // The writer runs on its own thread because a pipe's buffer is bounded. Writing everything
    // before reading could block forever on a large input.
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        // Writing in 7000-byte pieces makes lines straddle the reader's separate reads.
        for (std::size_t i = 0; i < bytes.size(); i += 7000) {
            std::size_t n = std::min<std::size_t>(7000, bytes.size() - i);
            EXPECT_EQ(::write(fds[1], bytes.data() + i, n), static_cast<ssize_t>(n));
        }
        ::close(fds[1]);
    });
    // Closing the write end in the writer is what lets next() see end of input. The join comes
    // before closing the read end so the writer never writes to a closed pipe.
    textio::LineReader reader(fds[0], "output file", "pipe");
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    writer.join();
    ::close(fds[0]);
    return lines;
}

// The value alone, without the text: the same double as read_decimal (the
// sign of zero too) and the same refusals, whatever the spelling or length.
TEST(ReadValue, SameAsReadDecimal) {
    // A number whose digits run far beyond a double's precision: 90 zeros after the point before
    // "123".
    const std::string long_digits = "-0." + std::string(90, '0') + "123";
    // v starts at 42.0 so a refusal that still wrote to it would be visible. Only the return value
    // is compared on refusal.
    for (const std::string& in : std::vector<std::string>{"0", "-0.000", "+3.25", "12.", ".5", "-1.5D+02", "2.5E-3", "1e+-5", "007.100",
                           "-0.50123456789012345678901234567890", "1E300", "1E-300", "-0.0E-400", "0.0E+60",
                           "123456789012345678901234567890123456789012345678901234567890123456789012345678901234",
                           long_digits, "", "-", ".", "inf", "nan", "1.2.3", "1e", "1D+", "12abc", "E5", "1e99999",
                           "1e401", "--1", "1,5"}) {
        Decimal d;
        double v = 42.0;
        bool decimal = collect::read_decimal(in, d);
        ASSERT_EQ(collect::read_value(in, v), decimal) << in;
        if (decimal) {
            EXPECT_EQ(v, d.value) << in;
            // The signbit check is needed because -0.0 == 0.0 compares equal, so EXPECT_EQ alone
            // would miss a lost sign.
            EXPECT_EQ(std::signbit(v), std::signbit(d.value)) << in;
        }
    }
}

// LF and CRLF both end a line. A last line without an end is still returned, and blank lines are
// kept. A line longer than MAX_LINE is cut to MAX_LINE characters and the rest, up to its line
// end, is dropped.
TEST(LineReader, LineEndsLastLineAndLongLines) {
    const std::size_t max = textio::LineReader::MAX_LINE;
    EXPECT_EQ(lines_of("a\nb\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(lines_of("a\r\n\r\n\n"), (std::vector<std::string>{"a", "", ""}));
    EXPECT_EQ(lines_of("tab\there\r\n"), (std::vector<std::string>{"tab\there"}));
    EXPECT_EQ(lines_of(""), std::vector<std::string>{});
    std::string longer(max + 10, 'x');
    EXPECT_EQ(lines_of(longer + "\nnext\n"), (std::vector<std::string>{std::string(max, 'x'), "next"}));
    std::string exact(max, 'y');
    EXPECT_EQ(lines_of(exact + "\nnext"), (std::vector<std::string>{exact, "next"}));
    // A CR after MAX_LINE characters is the line end's; one more character cuts the line.
    EXPECT_EQ(lines_of(exact + "\r\nnext\n"), (std::vector<std::string>{exact, "next"}));
    EXPECT_EQ(lines_of(exact + "w\r\nnext\n"), (std::vector<std::string>{exact, "next"}));
    // With no line end at all, 3 × MAX_LINE characters give one cut line and nothing more.
    EXPECT_EQ(lines_of(std::string(3 * max, 'z')), (std::vector<std::string>{std::string(max, 'z')}));
}

TEST(LineReader, EveryLineOfALargeInputOnce) {
    std::string bytes;
    // Every third line, those with i % 3 == 0, ends in CRLF. CR and LF can therefore fall on
    // either side of a piece boundary.
    for (int i = 0; i < 100000; ++i) bytes += "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    std::vector<std::string> lines = lines_of(bytes);
    ASSERT_EQ(lines.size(), 100000u);
    for (int i : {0, 1, 2, 37123, 99999}) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "line " + std::to_string(i));
}

// The expected number is compared with the Program enumerator cast to int, so the table follows
// the enum's order; -1 means no program is recognised. A whole banner line is needed: a product
// name alone or in prose is not enough.
TEST(Recognise, BannerLinesNotBareWords) {
    const std::pair<const char*, int> cases[] = {
        {" Entering Gaussian System, Link 0=g16", 0},
        {" Entering Link 1 = C:\\G03W\\l1.exe PID=      2260.", 0},
        {" This is the Gaussian(R) 03 program.  Based on the Gaussian(R) 98 system", 0},
        {" Gaussian 98:  x86-Linux-G98RevA.11.4 7-May-2002", 0},
        {"                                 * O   R   C   A *", 1},
        {"          PSI4: An Open-Source Ab Initio Electronic Structure Package", 2},
        {"          Psi4: An Open-Source Ab Initio Electronic Structure Package", 2},
        {"              Northwest Computational Chemistry Package (NWChem) 6.0", 3},
        {"   * xtb version 6.5.1 (unknown) compiled by 'builduser@buildhost' on 2022-12-09", 4},
        {"Results compared with Gaussian 16 and ORCA 5", -1},
        {" Gaussian basis set used", -1},
        {"ORCA", -1},
    };
    for (const auto& [line, program] : cases) {
        collect::Program p{};
        bool found = collect::recognise(line, p);
        EXPECT_EQ(found ? static_cast<int>(p) : -1, program) << line;
    }
}

}  // namespace
