// Keyword tables: which input words are methods and which are basis sets.
// Programs take them in any order and case (ORCA's "!B3LYP Def2-SVP Opt",
// Gaussian's "# AM1 SP" or "#P STO-3G"), so a word is classified by name.
#include <algorithm>

#include "layout.h"

namespace readers {

namespace {

// Methods by name, upper case. Gaussian may put R, U or RO before any of them.
constexpr std::string_view METHODS[] = {
    // Hartree-Fock and density functionals
    "HF", "B3LYP", "B3PW91", "B3P86", "BLYP", "BP86", "PBE", "PBE0", "PBE1PBE", "PBEPBE",
    "PW91", "PW91PW91", "TPSS", "TPSSH", "TPSSTPSS", "M06", "M06L", "M06-L", "M062X", "M06-2X",
    "M06HF", "M05", "M052X", "M05-2X", "M11", "MN15", "WB97X", "WB97XD", "WB97X-D", "WB97X-D3",
    "WB97X-D3BJ", "WB97X-V", "WB97M-V", "CAM-B3LYP", "CAMB3LYP", "LC-WPBE", "LC-BLYP", "HSEH1PBE",
    "HSE06", "B2PLYP", "B2PLYPD", "B2PLYPD3", "DSD-PBEP86", "PWPB95", "SCAN", "R2SCAN", "R2SCAN-3C",
    "B97-3C", "PBEH-3C", "HF-3C", "B97D", "B97D3", "B97-D", "B97-D3", "APFD", "X3LYP", "O3LYP",
    "BHANDHLYP", "BHHLYP", "SVWN", "SVWN5", "LDA", "REVPBE", "RPBE", "BMK", "MPW1PW91", "MPWPW91",
    "PW6B95", "PW6B95D3", "B1LYP", "B98", "HCTH", "HCTH407", "OLYP", "TPSS0", "M08HX", "N12",
    "MN12SX", "DFT",
    // correlated wave functions
    "MP2", "MP3", "MP4", "MP4(DQ)", "MP4(SDQ)", "MP4(SDTQ)", "MP5", "RI-MP2", "SCS-MP2", "DLPNO-MP2",
    "CCD", "CCSD", "CCSD(T)", "CCSD[T]", "QCISD", "QCISD(T)", "CID", "CISD", "BD", "BD(T)",
    "DLPNO-CCSD", "DLPNO-CCSD(T)", "DLPNO-CCSD(T1)", "CCSD(T)-F12", "CASSCF", "CASPT2", "NEVPT2",
    "CIS", "EOM-CCSD",
    // semi-empirical and tight-binding
    "AM1", "PM3", "PM3MM", "PM6", "PM6-D3", "PM7", "MNDO", "MINDO3", "RM1", "PDDG", "ZINDO", "INDO",
    "CNDO", "DFTB", "DFTBA", "GFN2-XTB", "GFN1-XTB", "GFN0-XTB", "GFN-FF", "XTB", "XTB2", "XTB1",
    // composite schemes
    "G1", "G2", "G2MP2", "G3", "G3MP2", "G3B3", "G3MP2B3", "G4", "G4MP2", "CBS-QB3", "CBS-4M",
    "CBS-APNO", "W1U", "W1BD", "W1RO",
};

// Semi-empirical methods whose energies are heats of formation.
constexpr std::string_view SEMIEMPIRICAL[] = {
    "AM1", "PM3", "PM3MM", "PM6", "PM6-D3", "PM7", "MNDO", "MINDO3", "RM1", "PDDG",
};

// Beginnings of basis set names, upper case.
constexpr std::string_view BASIS_PREFIXES[] = {
    "STO-", "3-21", "4-31", "6-31", "6-311", "CC-P", "AUG-CC-P", "JUN-CC-P", "MAY-CC-P", "DEF2",
    "MA-DEF2", "DEF-", "SV(P)", "SVP", "TZVP", "TZVPP", "QZVP", "PC-", "PCSEG", "AUG-PC",
    "ANO-", "LANL", "SDD", "CEP-", "DGDZVP", "DZVP", "EPR-", "MIDI", "MINIX", "SARC", "X2C-",
    "GENECP", "GEN", "UGBS", "_3_21G",
};

template <std::size_t N>
bool listed(const std::string_view (&table)[N], std::string_view word) {
    return std::find(std::begin(table), std::end(table), word) != std::end(table);
}

// The word without a Gaussian R, U or RO prefix when that leaves a method.
std::string_view strip_prefix(std::string_view upper) {
    if (listed(METHODS, upper)) return upper;
    if (upper.starts_with("RO") && listed(METHODS, upper.substr(2))) return upper.substr(2);
    if ((upper.starts_with("R") || upper.starts_with("U")) && listed(METHODS, upper.substr(1)))
        return upper.substr(1);
    return upper;
}

}  // namespace

bool is_method(std::string_view upper) { return listed(METHODS, strip_prefix(upper)); }

bool is_semiempirical(std::string_view upper) { return listed(SEMIEMPIRICAL, strip_prefix(upper)); }

bool is_basis(std::string_view upper) {
    if (upper.find('/') != std::string_view::npos) return false;  // auxiliary sets: DEF2/J
    return std::any_of(std::begin(BASIS_PREFIXES), std::end(BASIS_PREFIXES),
                       [&](std::string_view p) { return upper.starts_with(p); });
}

std::string method_key(std::string_view method) {
    std::string upper = to_upper(method);
    return std::string(strip_prefix(upper));
}

}  // namespace readers
