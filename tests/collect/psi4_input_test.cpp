// Psi4: what the input echo and the optimiser's lines say about the method
// and the ending, on the smallest excerpts that show each case (typed after
// the layout of the 1.7 outputs: an input echo, one SCF, the thermochemistry
// lines, the exit line).
#include <gtest/gtest.h>

#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "collect/collect.h"

namespace {

using collect::Ending;
using collect::Kind;

// Reads a text as an output file.
collect::Reading read_text(const std::string& text) {
    int fd = ::memfd_create("psi4", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    collect::Reading r = collect::read_output(fd);
    ::close(fd);
    return r;
}

const std::string BANNER =
    "          Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
    "                               Psi4 1.7 release\n\n";
const std::string GEOMETRY =
    "    Geometry (in Angstrom), charge = 0, multiplicity = 1:\n\n"
    "       Center              X                  Y                   Z               Mass       \n"
    "    ------------   -----------------  -----------------  -----------------  -----------------\n"
    "         O            0.000000000000     0.000000000000    -0.068516219320    15.994914619570\n"
    "         H            0.000000000000    -0.790689573744     0.543701060715     1.007825032230\n"
    "         H            0.000000000000     0.790689573744     0.543701060715     1.007825032230\n\n";
const std::string THERMO =
    "  Total E0, Electronic energy at well bottom at 0 [K]                  -76.01074629 [Eh]\n"
    "  Total G, Free enthalpy at  298.15 [K]                                -76.00534624 [Eh]\n";
const std::string END = "\n*** Psi4 exiting successfully. Buy a developer a beer!\n";

std::string input_echo(const std::string& lines) {
    return "  ==> Input File <==\n\n"
           "--------------------------------------------------------------------------\n" +
           lines + "--------------------------------------------------------------------------\n\n";
}

// An SCF frequency run with a test line that asks the wavefunction for its
// frequencies and names the check.
const std::string FREQUENCY_CHECK =
    BANNER +
    input_echo("set basis 6-31G*\n"
               "e, wfn = frequencies('scf', return_wfn=True)\n"
               "compare_values(4148.0, wfn.frequencies().get(2), 0, 'SCF frequencies')  #TEST\n") +
    GEOMETRY + "  @RHF Final Energy:   -76.01074628837337\n\n" + THERMO + END;

struct MethodCase {
    const char* what;
    std::string text;
    const char* method;    // as the comment line shows it ("method/basis")
    const char* energy;    // the electronic energy taken; nullptr: refused
    const char* refusal;   // part of the refusal when refused
};

const MethodCase METHODS[] = {
    {"a method call of an object in a check line is no driver call", FREQUENCY_CHECK, "HF/6-31G*",
     "-76.01074628837337", nullptr},
    {"CI inside a functional's name is no CI method",
     BANNER + input_echo("set basis 6-31G*\nenergy('tpss1kcis')\n") + GEOMETRY +
         "  @DF-RKS Final Energy:   -76.38127764381112\n" + END,
     "TPSS1KCIS/6-31G*", "-76.38127764381112", nullptr},
    {"a commented-out call is no driver call",
     BANNER + input_echo("set basis 6-31G*\nenergy('scf')\n# energy('mp2')\n") + GEOMETRY +
         "  @RHF Final Energy:   -76.01074628837337\n" + END,
     "HF/6-31G*", "-76.01074628837337", nullptr},
    {"a CI method is still one, and its SCF only the reference",
     BANNER + input_echo("set basis 6-31G*\nenergy('cisd')\n") + GEOMETRY +
         "  @RHF Final Energy:   -76.01074628837337\n" + END,
     "CISD/6-31G*", nullptr, "the CISD total is not in the file"},
    {"the extrapolation wrapper as first argument is an extrapolation",
     BANNER + input_echo("energy(cbs, scf_wfn='scf', scf_basis='cc-pv[dt]z', scf_scheme=scf_xtpl_helgaker_2)\n") +
         GEOMETRY + "  @RHF Final Energy:   -76.05266301593003\n" + END,
     "CBS", nullptr, "the total of the basis-set extrapolation CBS"},
};

TEST(Psi4Method, FromTheDriverCallThatRan) {
    for (const MethodCase& c : METHODS) {
        SCOPED_TRACE(c.what);
        collect::Reading r = read_text(c.text);
        EXPECT_EQ(r.basis.empty() ? r.method : r.method + "/" + r.basis, c.method);
        const collect::Decimal* e = r.value(Kind::Electronic);
        if (c.energy != nullptr) {
            ASSERT_NE(e, nullptr) << r.missing[0];
            EXPECT_EQ(e->text, c.energy);
        } else {
            EXPECT_EQ(e, nullptr);
            EXPECT_NE(collect::refusal(r, Kind::Electronic, false).find(c.refusal), std::string::npos)
                << collect::refusal(r, Kind::Electronic, false);
        }
    }
}

// The Gibbs energy of the check-line run carries the method's name.
TEST(Psi4Method, GibbsEnergyLabelledWithTheMethodThatRan) {
    collect::Entry e;
    e.path = "freq.out";
    e.name = "W";
    e.kind = Kind::Gibbs;
    e.reading = read_text(FREQUENCY_CHECK);
    collect::choose(e, false);
    ASSERT_EQ(e.failure, "");
    EXPECT_EQ(e.value.text, "-76.00534624");
    std::string line = collect::comment_line(e);
    EXPECT_NE(line.find(", HF/6-31G*, Gibbs energy"), std::string::npos) << line;
    EXPECT_EQ(line.find("FREQUENCIES"), std::string::npos) << line;
}

// An optimisation that a script catches when it fails, then runs again:
// 1.7 prints neither "Optimization is complete!" nor "has failed!", only
// the exception and, after a converged one, its final geometry.
const std::string FIRST_FAILS =
    BANNER +
    input_echo("set geom_maxiter 2\ntry:\n    optimize('scf')\nexcept psi4.OptimizationConvergenceError:\n"
               "    set geom_maxiter 50\n    optimize('scf')\n") +
    GEOMETRY + "  @RHF Final Energy:   -76.01071132904821\n"
               "  @RHF Final Energy:   -76.01074012770416\n\n"
               "PsiException: Could not converge geometry optimization in 2 iterations.\n\n" +
    GEOMETRY + "  @RHF Final Energy:   -76.01074608113024\n"
               "  @RHF Final Energy:   -76.01074628837337\n";

const std::pair<std::string, Ending> ENDINGS[] = {
    {FIRST_FAILS + "\n    Final optimized geometry and variables:\n" + GEOMETRY + END, Ending::Normal},
    // the second one cut before it converged
    {FIRST_FAILS + END, Ending::Unconverged},
};

TEST(Psi4Ending, TheLastOptimisationDecides) {
    for (const auto& [text, ending] : ENDINGS) {
        collect::Reading r = read_text(text);
        EXPECT_EQ(r.ending, ending);
        ASSERT_NE(r.value(Kind::Electronic), nullptr);
        EXPECT_EQ(r.value(Kind::Electronic)->text, "-76.01074628837337");
    }
}

}  // namespace
