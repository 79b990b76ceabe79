// A second quantity beside each energy: the records of a second diagram
// file matched to the first's, the name of what it holds, its unit.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <tuple>

#include "collect/collect.h"
#include "plot.h"
#include "span/span.h"

namespace plot {

namespace {

// Only spaces are stripped, not tabs. A text that is empty or all spaces gives an empty view, so
// the substr arithmetic never runs on npos.
std::string_view trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A position as messages show it: the shortest text of its value.
std::string position_text(double v) {
    // With no format given, to_chars writes the shortest text that reads back to the same double,
    // so 1.5 shows as "1.5", not "1.500000".
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// "h.lvo line 7 (TS "TS2")".
std::string named(const std::string& file, const Record& r) { return file + " " + describe(r); }

// What makes two records different levels, in the order messages name it;
// empty when they are the same level.
std::string difference(const Record& a, const Record& b) {
    // Type is checked first, then label, then position, and only the first difference found is
    // reported; types are compared after trimming spaces.
    if (trim(a.type) != trim(b.type)) return "its type differs (" + std::string(trim(b.type)) + ", not " + std::string(trim(a.type)) + ")";
    if (a.label != b.label) return "its label differs (\"" + b.label + "\", not \"" + a.label + "\")";
    // A position that could not be read is no number to compare.
    if (a.drawable && b.drawable && a.position != b.position)
        return "its position differs (" + position_text(b.position) + ", not " + position_text(a.position) + ")";
    // An empty result means the same level; callers test it with empty().
    return {};
}

}  // namespace

// Walks both files in step, so record i of the second must match record i of the first. The first
// failure returns at once through refuse(), so the caller gets either one second energy per first
// record, in the first's order, or a reason with no energies.
Pairing pair_energies(std::span<const Record> first, std::span<const Record> second, const std::string& first_name,
                      const std::string& second_name) {
    Pairing p;
    // Clearing the energies keeps a half-built list from reaching the caller next to a mismatch;
    // the lambda returns a copy of p.
    auto refuse = [&p](std::string what) {
        p.mismatch = std::move(what);
        p.energies.clear();
        return p;
    };
    auto counts = [&] {
        return ": " + second_name + " has " + std::to_string(second.size()) + " records, " + first_name + " " +
               std::to_string(first.size());
    };
    // The level each second energy was given to: one level of the picture
    // gets one second energy.
    std::map<std::tuple<double, std::string_view, std::string_view>, std::pair<const Record*, const Record*>> given;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const Record& a = first[i];
        if (i >= second.size()) {
            return refuse(named(first_name, a) + " has no partner" + counts());
        }
        const Record& b = second[i];
        if (std::string what = difference(a, b); !what.empty()) {
            // Before reporting, it checks whether b is some other level of the first file. If
            // first holds A,B and second holds B,A, then at i=0 b matches first[1], and the
            // message blames the order and cites first[1]'s line.
            for (std::size_t j = 0; j < first.size(); ++j)
                if (j != i && difference(first[j], b).empty()) {
                    what = "the levels come in another order (" + first_name + " has it on line " +
                           std::to_string(first[j].line) + ")";
                    break;
                }
            return refuse(named(second_name, b) + " does not match " + named(first_name, a) + ": " + what);
        }
        if (a.drawable && !b.drawable) {
            return refuse(named(second_name, b) + " cannot be drawn, so the level " + named(first_name, a) +
                          " would show no second energy");
        }
        // The key is the first record's position, energy text and label, so a level drawn twice in
        // the first file keeps the partners of its earliest record. A repeat whose second energy
        // text differs is refused, naming both first lines and the earlier partner.
        auto [it, added] = given.try_emplace({a.position, a.energy_text, a.label}, &a, &b);
        if (a.drawable && !added && it->second.second->energy_text != b.energy_text) {
            const auto [earlier, partner] = it->second;
            return refuse(named(second_name, b) + ": energy " + b.energy_text + ", but line " +
                          std::to_string(partner->line) + " gives " + partner->energy_text + " to the same level, which " +
                          first_name + " draws once (lines " + std::to_string(earlier->line) + " and " +
                          std::to_string(a.line) + ")");
        }
        p.energies.push_back(b.energy_text);
    }
    // Extra records in the second file are refused, naming the first one left unpaired.
    if (second.size() > first.size()) return refuse(named(second_name, second[first.size()]) + " has no partner" + counts());
    return p;
}

// A non-blank header line wins, then a kind named in the first record's comment, then a generic
// phrase naming the file.
std::string second_quantity(const Diagram& second, const std::string& file) {
    for (const auto& [line, text] : second.header)
        if (std::string_view t = trim(text); !t.empty()) return std::string(t);
    // The collector's comment: "HNC (CHN): path, program, method, enthalpy at
    // 298.15 K, as printed: ...". The path may hold ", ", so each field is tried.
    if (!second.records.empty()) {
        std::string_view comment = second.records.front().comment;
        // Each piece after ": " and between ", " is tried in turn. A piece counts when it equals a
        // kind's description or is that description followed by " at ", as in a temperature.
        for (std::size_t start = comment.find(": "); start != std::string_view::npos;) {
            start += 2;
            std::size_t end = std::min(comment.find(", ", start), comment.size());
            std::string_view field = comment.substr(start, end - start);
            for (std::size_t k = 0; k < collect::KIND_COUNT; ++k) {
                std::string_view kind = collect::kind_description(static_cast<collect::Kind>(k));
                if (field == kind || (field.starts_with(kind) && field.substr(kind.size()).starts_with(" at ")))
                    return std::string(field);
            }
            // The loop ends after the piece that runs to the end of the comment.
            start = end < comment.size() ? end : std::string_view::npos;
        }
    }
    return "the energies of " + file;
}

std::string unit_conflict(const Diagram& first, const Diagram& second, const std::string& unit_option,
                          const std::string& first_name, const std::string& second_name) {
    // A unit counts only when the header names exactly one distinct unit; none or several give
    // nullopt.
    auto named_unit = [](const Diagram& d) -> std::optional<span::Unit> {
        std::vector<span::Unit> units;
        for (const auto& [line, text] : d.header)
            for (span::Unit u : span::units_named(text))
                if (std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
        if (units.size() == 1) return units.front();
        return std::nullopt;
    };
    std::optional<span::Unit> theirs = named_unit(second), ours = named_unit(first);
    std::string source = first_name + "'s header";
    // --unit stands in only when the first header names no single unit, and the message then cites
    // it as the source.
    if (!ours) {
        std::vector<span::Unit> given = span::units_named(unit_option);
        if (given.size() == 1) ours = given.front(), source = "--unit";
    }
    // Nothing is reported unless both units are known and they differ.
    if (!theirs || !ours || *theirs == *ours) return {};
    return second_name + ": its header names " + std::string(span::unit_label(*theirs)) + ", " + source + " " +
           std::string(span::unit_label(*ours)) + "; the parentheses would mix units";
}

// Gives "-1.5" alone, or "-1.5 (-2.0)" with a second energy, each minus written through
// minus_sign.
std::string paired_energy(const Record& r) {
    if (r.second_energy.empty()) return minus_sign(r.energy_text);
    return minus_sign(r.energy_text) + " (" + minus_sign(r.second_energy) + ")";
}

}  // namespace plot
