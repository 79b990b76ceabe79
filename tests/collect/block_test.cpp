// What the block says about each file and what the checks across files
// find, on Readings built here: the molecular formula, the solvent model,
// basis sets in their two spellings, the same file under two names, the
// refusal of a file without atoms, and the skeleton of --template.
#include <gtest/gtest.h>

#include "collect/collect.h"

namespace {

using collect::Entry;
using collect::Kind;
using collect::Reading;

collect::Atoms atoms_of(const std::vector<std::pair<int, std::uint32_t>>& counts) {
    collect::Atoms atoms;
    for (auto [z, n] : counts)
        for (std::uint32_t i = 0; i < n; ++i) EXPECT_TRUE(atoms.add(z));
    return atoms;
}

TEST(HillFormula, CarbonThenHydrogenThenAlphabetical) {
    const std::pair<std::vector<std::pair<int, std::uint32_t>>, const char*> cases[] = {
        {{{6, 2}, {1, 4}, {8, 1}}, "C2H4O"},            // acetaldehyde
        {{{1, 1}, {6, 1}, {7, 1}}, "CHN"},              // HCN: C, H, then N
        {{{35, 1}, {6, 1}, {1, 3}}, "CH3Br"},           // carbon first though Br sorts before it
        {{{17, 1}, {6, 1}, {1, 3}}, "CH3Cl"},
        {{{6, 1}, {8, 2}}, "CO2"},                      // carbon without hydrogen
        {{{1, 2}, {8, 1}}, "H2O"},                      // no carbon: all alphabetical
        {{{11, 1}, {17, 1}}, "ClNa"},
        {{{7, 1}, {1, 3}}, "H3N"},
        {{{5, 1}, {35, 3}}, "BBr3"},                    // "B" before "Br"
        {{{26, 1}, {6, 10}, {1, 10}}, "C10H10Fe"},      // ferrocene
        {{{10, 1}}, "Ne"},
        {{{6, 1}, {1, 1}, {9, 1}, {17, 1}, {35, 1}}, "CHBrClF"},
        {{}, ""},
    };
    for (const auto& [counts, formula] : cases) EXPECT_EQ(collect::hill_formula(atoms_of(counts)), formula) << formula;
}

TEST(BasisKey, PopleStarsAndShellsAreOneSet) {
    const std::pair<const char*, const char*> same[] = {
        {"6-31G*", "6-31G(d)"},        {"6-31G**", "6-31G(d,p)"},     {"6-311+G*", "6-311+G(d)"},
        {"6-311++G**", "6-311++G(d,p)"}, {"6-31+G**", "6-31+G(D,P)"}, {"6-31G(d, p)", "6-31G(d,p)"},
        {"def2-SVP", "DEF2-SVP"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(collect::basis_key(a), collect::basis_key(b)) << a << " " << b;
    const std::pair<const char*, const char*> different[] = {
        {"6-31G*", "6-31G(d,p)"}, {"6-31G**", "6-31G(d)"}, {"6-31G*", "6-311G*"}, {"6-31+G*", "6-31G*"},
        {"3-21G*", "3-21G(d)"},  // d on second-row atoms only
        {"6-31G*", "6-31G"},     {"def2-SVP", "def2-TZVP"},
    };
    for (const auto& [a, b] : different) EXPECT_NE(collect::basis_key(a), collect::basis_key(b)) << a << " " << b;
}

Entry taken(const std::string& name, Kind kind = Kind::Electronic) {
    Entry e;
    e.name = name;
    e.path = name + ".out";
    e.kind = kind;
    e.reading.program = collect::Program::Orca;
    e.reading.version = "6.0.0";
    e.reading.method = "B3LYP";
    e.reading.basis = "def2-SVP";
    e.reading.atoms = atoms_of({{1, 2}, {8, 1}});
    e.reading.ending = collect::Ending::Normal;
    collect::read_decimal("-76.4", e.value);
    return e;
}

std::string warnings_of(const Entry& e) {
    std::string all;
    for (const std::string& w : e.warnings) all += w + "\n";
    return all;
}

// Gas phase and a solvent model, two solvent models, and the same model in
// another case; only files of one --energy group are compared.
TEST(Checks, SolventModelsThatDifferWarn) {
    struct Case {
        const char* first;
        const char* second;
        const char* warning;  // "" for none
    } const cases[] = {
        {"", "SMD(water)", "solvent SMD(water) differs from gas phase of A"},
        {"CPCM(water)", "", "solvent gas phase differs from CPCM(water) of A"},
        {"SMD(water)", "SMD(toluene)", "solvent SMD(toluene) differs from SMD(water) of A"},
        {"ALPB(water)", "alpb(water)", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries{taken("A"), taken("B")};
        entries[0].reading.solvent = c.first;
        entries[1].reading.solvent = c.second;
        collect::compare_entries(entries);
        EXPECT_EQ(warnings_of(entries[0]), "");
        EXPECT_EQ(warnings_of(entries[1]), *c.warning ? std::string(c.warning) + "\n" : "") << c.second;
    }
    std::vector<Entry> groups{taken("A"), taken("B")};
    groups[1].group = 1;
    groups[1].reading.solvent = "SMD(water)";
    collect::compare_entries(groups);
    EXPECT_EQ(warnings_of(groups[1]), "");
}

TEST(Checks, OneBasisSetInTwoSpellingsDoesNotWarn) {
    std::vector<Entry> entries{taken("A"), taken("B"), taken("C")};
    entries[0].reading.basis = "6-311+G(d,p)";
    entries[1].reading.basis = "6-311+G**";
    entries[2].reading.basis = "6-311+G*";
    collect::compare_entries(entries);
    EXPECT_EQ(warnings_of(entries[1]), "");
    EXPECT_EQ(warnings_of(entries[2]), "basis set 6-311+G* differs from 6-311+G(d,p) of A\n");
}

// One file read twice for one kind under two names is a slip; once for the
// energy and once for a correction is the composite recipe.
TEST(Checks, TheSameFileUnderTwoNamesWarnsNamingBoth) {
    std::vector<Entry> entries{taken("A"), taken("B"), taken("C", Kind::GibbsCorrection), taken("D")};
    entries[0].identity = collect::FileIdentity{5, 77};
    entries[1].identity = collect::FileIdentity{5, 77};
    entries[1].path = "link.out";
    entries[2].identity = collect::FileIdentity{5, 77};
    entries[3].identity = collect::FileIdentity{6, 77};  // another device
    collect::warn_same_files(entries);
    EXPECT_EQ(warnings_of(entries[0]), "");
    EXPECT_EQ(warnings_of(entries[1]), "the same file as A (A.out), read as B for the same kind of energy\n");
    EXPECT_EQ(warnings_of(entries[2]), "");
    EXPECT_EQ(warnings_of(entries[3]), "");
}

// A file with an energy but no geometry gives no mass: refused, never
// written with mass 0 (a correction has mass 0 and needs no atoms).
TEST(Refusals, NoAtomsNoMass) {
    Reading r = taken("A").reading;
    r.energy[static_cast<std::size_t>(Kind::Electronic)] = collect::Decimal{-76.4, "-76.4"};
    r.energy[static_cast<std::size_t>(Kind::GibbsCorrection)] = collect::Decimal{0.01, "0.01"};
    EXPECT_EQ(collect::refusal(r, Kind::Electronic, false), "");
    r.atoms = {};
    EXPECT_EQ(collect::refusal(r, Kind::Electronic, false), "no atoms of the final geometry found, so no mass");
    EXPECT_EQ(collect::refusal(r, Kind::Electronic, true), "no atoms of the final geometry found, so no mass");
    EXPECT_EQ(collect::refusal(r, Kind::GibbsCorrection, false), "");
}

TEST(CommentLine, FormulaAfterTheNameAndTheSolventModel) {
    Entry e = taken("WATER");
    e.reading.solvent = "CPCM(water)";
    EXPECT_EQ(collect::comment_line(e),
              "! WATER (H2O): WATER.out, ORCA 6.0.0, B3LYP/def2-SVP, solvent CPCM(water), electronic energy");
    Entry gas = taken("WATER");
    gas.reading.atoms = atoms_of({{6, 2}, {1, 4}, {8, 1}});
    EXPECT_EQ(collect::comment_line(gas), "! WATER (C2H4O): WATER.out, ORCA 6.0.0, B3LYP/def2-SVP, electronic energy");
    Entry correction = taken("W_G", Kind::GibbsCorrection);
    correction.reading.atoms = {};
    EXPECT_EQ(collect::comment_line(correction).substr(0, 14), "! W_G: W_G.out");
}

TEST(Skeleton, BaseSystemLinesAndCorrections) {
    std::vector<Entry> entries{taken("HCN_SP"), taken("TS"), taken("GONE"), taken("HCN_G", Kind::GibbsCorrection)};
    entries[1].reading.has_frequencies = true;
    entries[1].reading.imaginary = 1;
    entries[2].failure = "empty file";
    EXPECT_EQ(collect::description_skeleton(entries),
              "UNIT KCAL\n"
              "BASE HCN_SP\n"
              "\n"
              "SYSTEM\n"
              "! type, position, energy, \"label\", colour: remove the ! of each line to keep\n"
              "!M    1  HCN_SP  \"HCN_SP\"  black\n"
              "!TS   2  TS      \"TS\"      black\n"
              "! HCN_G is a correction of mass 0: add it to the energy of its molecule's line (...+HCN_G)\n");
    // The base is the first name with a mass.
    std::vector<Entry> corrections_first{taken("X_G", Kind::ZpeCorrection), taken("X")};
    EXPECT_NE(collect::description_skeleton(corrections_first).find("BASE X\n"), std::string::npos);
    entries[0].failure = entries[1].failure = entries[3].failure = "refused";
    EXPECT_EQ(collect::description_skeleton(entries), "");
}

}  // namespace
