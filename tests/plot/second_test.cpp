// A second diagram file's energies beside the first's: the records matched
// level by level, the note's default, the units, the texts drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "plot/plot.h"

namespace {

const char* const GIBBS =
    "Relative Gibbs energies in kcal/mol\n"
    "R    1.0       0.0  \"A\"     black\n"
    "TS   2.0      12.3  \"TS1\"     red\n"
    "I    3.0      -4.0  \"B\"     blue\n"
    "! second pathway\n"
    "R    1.0       0.0  \"A\"     black\n"
    "P    4.0      -9.5  \"C\"     green\n";

// The first file above against second files of the same levels or not.
TEST(PairEnergies, MatchedOrFirstMismatch) {
    struct Case {
        const char* name;
        const char* second;
        const char* mismatch;  // "" when they match
    };
    const Case cases[] = {
        {"same levels, other comments, colours and line numbers",
         "! enthalpies\n\nR    1.0       0.0  \"A\"\nTS   2.0      10.1  \"TS1\"     blue\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\n",
         ""},
        {"a label",
         "R    1.0       0.0  \"A\"\nTS   2.0      10.1  \"TS-1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\n",
         "h.lvo line 2 (TS \"TS-1\") does not match g.lvo line 3 (TS \"TS1\"): its label differs (\"TS-1\", not \"TS1\")"},
        {"a position",
         "R    1.0       0.0  \"A\"\nTS   2.5      10.1  \"TS1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\n",
         "h.lvo line 2 (TS \"TS1\") does not match g.lvo line 3 (TS \"TS1\"): its position differs (2.5, not 2)"},
        {"a type",
         "R    1.0       0.0  \"A\"\nI    2.0      10.1  \"TS1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\n",
         "h.lvo line 2 (I \"TS1\") does not match g.lvo line 3 (TS \"TS1\"): its type differs (I, not TS)"},
        {"the order",
         "R    1.0       0.0  \"A\"\nI    3.0      -6.2  \"B\"\nTS   2.0      10.1  \"TS1\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\n",
         "h.lvo line 2 (I \"B\") does not match g.lvo line 3 (TS \"TS1\"): the levels come in another order "
         "(g.lvo has it on line 4)"},
        {"one record fewer",
         "R    1.0       0.0  \"A\"\nTS   2.0      10.1  \"TS1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\n",
         "g.lvo line 7 (P \"C\") has no partner: h.lvo has 4 records, g.lvo 5"},
        {"one record more",
         "R    1.0       0.0  \"A\"\nTS   2.0      10.1  \"TS1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\nP    5.0     -12.0  \"D\"\n",
         "h.lvo line 6 (P \"D\") has no partner: h.lvo has 6 records, g.lvo 5"},
        {"an energy that cannot be drawn",
         "R    1.0       0.0  \"A\"\nTS   2.0       NaN  \"TS1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.0  \"A\"\nP    4.0     -11.0  \"C\"\n",
         "h.lvo line 2 (TS \"TS1\") cannot be drawn, so the level g.lvo line 3 (TS \"TS1\") would show no second energy"},
        {"one level of the picture, two energies",
         "R    1.0       0.0  \"A\"\nTS   2.0      10.1  \"TS1\"\nI    3.0      -6.2  \"B\"\n"
         "R    1.0       0.4  \"A\"\nP    4.0     -11.0  \"C\"\n",
         "h.lvo line 4 (R \"A\"): energy 0.4, but line 1 gives 0.0 to the same level, which g.lvo draws once "
         "(lines 2 and 6)"},
    };
    plot::Diagram first = plot::read_diagram(GIBBS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plot::Diagram second = plot::read_diagram(c.second);
        // Messages name the first file "g.lvo" and the second "h.lvo", in that argument order.
        plot::Pairing p = plot::pair_energies(first.records, second.records, "g.lvo", "h.lvo");
        EXPECT_EQ(p.mismatch, c.mismatch);
        // On a match the energies are the second file's texts as spelled, in record order; any
        // mismatch leaves the list empty.
        if (*c.mismatch == '\0')
            EXPECT_EQ(p.energies, (std::vector<std::string>{"0.0", "10.1", "-6.2", "0.0", "-11.0"}));
        else
            EXPECT_TRUE(p.energies.empty());
    }
}

TEST(SecondQuantity, HeaderThenCollectorCommentThenFileName) {
    struct Case {
        const char* second;
        const char* name;
    };
    // A header line wins even after a comment line; otherwise a comment shaped "name (formula):
    // fields" gives the field before ", as printed", or its last field, whether three or four
    // fields come before it; a comment without that shape, or no comment, falls back to naming the
    // file.
    const Case cases[] = {
        {"! made by hand\nRelative enthalpies in kcal/mol\nR    1.0       0.0  \"A\"\n", "Relative enthalpies in kcal/mol"},
        {"! A (CHN): runs/a, b.out, xtb 6.5.1, GFN2-xTB, enthalpy at 298.15 K, as printed: quasi-RRHO entropy\n"
         "R    1.0       0.0  \"A\"\n",
         "enthalpy at 298.15 K"},
        {"! A (CHN): a.out, ORCA 5.0.4, B3LYP/def2-SVP, electronic energy\nR    1.0       0.0  \"A\"\n",
         "electronic energy"},
        {"! A (CHN): a.out, xtb 6.5.1, GFN2-xTB, enthalpy correction at 298.15 K, as printed\nR    1.0       0.0  \"A\"\n",
         "enthalpy correction at 298.15 K"},
        {"! enthalpy at 298.15 K, by hand\nR    1.0       0.0  \"A\"\n", "the energies of h.lvo"},
        {"R    1.0       0.0  \"A\"\n", "the energies of h.lvo"},
    };
    for (const Case& c : cases) EXPECT_EQ(plot::second_quantity(plot::read_diagram(c.second), "h.lvo"), c.name) << c.second;
}

TEST(UnitConflict, RefusedOnlyWhenBothSidesNameOne) {
    struct Case {
        const char* first_header;
        const char* unit_option;
        const char* second_header;
        const char* conflict;
    };
    // A conflict needs a unit on both sides, the second header's against the first header's or,
    // when that is empty, --unit's; units are found in both the "in X" and "(X)" forms, and a
    // header without one never conflicts.
    const Case cases[] = {
        {"Energies in kcal/mol", "", "Enthalpies (kcal/mol)", ""},
        {"Energies in kcal/mol", "", "Enthalpies (kJ/mol)",
         "h.lvo: its header names kJ/mol, g.lvo's header kcal/mol; the parentheses would mix units"},
        {"", "kJ/mol", "Enthalpies in eV", "h.lvo: its header names eV, --unit kJ/mol; the parentheses would mix units"},
        {"", "kcal/mol", "Enthalpies in kcal/mol", ""},
        {"Energies in kcal/mol", "", "Enthalpies", ""},
        {"", "", "Enthalpies in eV", ""},
    };
    for (const Case& c : cases) {
        const std::string record = "R    1.0       0.0  \"A\"\n";
        // Each file is its header line, possibly empty, followed by one record.
        plot::Diagram first = plot::read_diagram(std::string(c.first_header) + "\n" + record);
        plot::Diagram second = plot::read_diagram(std::string(c.second_header) + "\n" + record);
        EXPECT_EQ(plot::unit_conflict(first, second, c.unit_option, "g.lvo", "h.lvo"), c.conflict) << c.second_header;
    }
}

// The picture shows both energies of each level with minus signs, its note
// says what the second is, and the fitting makes room for the longer texts.
TEST(SecondEnergies, DrawnBesideEachEnergyWithANote) {
    plot::Diagram d = plot::read_diagram(GIBBS);
    const char* seconds[] = {"0.0", "10.1", "-6.2", "0.0", "-11.0"};
    // The second energies are set by hand in record order, as a successful pairing would give
    // them, so only the drawing is tested.
    for (std::size_t i = 0; i < d.records.size(); ++i) d.records[i].second_energy = seconds[i];
    plot::Options o;
    o.second_name = "enthalpy at 298.15 K";
    plot::Layout l = plot::layout(d.records, o);
    std::vector<std::string> energies, legend;
    for (const plot::Text& t : l.texts) {
        if (t.role == plot::Role::Energy) energies.push_back(t.text);
        if (t.role == plot::Role::Legend) legend.push_back(t.text);
    }
    // Measured as drawn: no text of a level runs into another's.
    for (const plot::Text& a : l.texts)
        for (const plot::Text& b : l.texts) {
            // Texts with a negative `bar` belong to no level and are skipped; boxes that only
            // touch at an edge still count as apart.
            if (&a == &b || a.bar < 0 || b.bar < 0) continue;
            bool apart = a.box.right <= b.box.left || b.box.right <= a.box.left || a.box.bottom <= b.box.top ||
                         b.box.bottom <= a.box.top;
            EXPECT_TRUE(apart) << a.text << " and " << b.text;
        }
    // Sorted because the order of texts is not fixed; five records give four energy texts, A being
    // drawn once, each with minus signs as U+2212 and the second energy in parentheses.
    std::sort(energies.begin(), energies.end());
    EXPECT_EQ(energies, (std::vector<std::string>{"0.0 (0.0)", "12.3 (10.1)", "\u22124.0 (\u22126.2)",
                                                  "\u22129.5 (\u221211.0)"}));
    EXPECT_NE(std::find(legend.begin(), legend.end(), "In parentheses: enthalpy at 298.15 K"), legend.end());
}

}  // namespace
