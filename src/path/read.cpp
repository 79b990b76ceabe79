// Joining two branches; the honest ends every path gets from its shape;
// the path drawn the other way round.
#include <algorithm>
#include <cmath>

#include "path.h"

namespace path {

namespace {

// The lowest point of the points from `from` to `to` (inclusive, in either
// direction), the one nearer `from` on a tie.
std::size_t lowest(const Path& p, std::size_t from, std::size_t to) {
    // The loop moves `i` one step toward `to` before each comparison, so `to` is tested and `from`
    // is only the starting answer; when `from == to` nothing is scanned and `from` is returned.
    std::size_t best = from;
    for (std::size_t i = from; i != to;) {
        i = to > from ? i + 1 : i - 1;
        if (p.points[i].energy.value < p.points[best].energy.value) best = i;
    }
    return best;
}

}  // namespace

Path join_branches(const Path& a, const Path& b) {
    if (a.kind != Kind::Irc || b.kind != Kind::Irc) throw PathFailure{"only two IRC branches can be joined"};
    if (a.program != b.program) throw PathFailure{"the two files are of different programs"};
    // Each file must hold exactly one branch. `a.forward == b.forward` then rejects two forward
    // branches, and also two files that are both not forward.
    if ((a.forward && a.reverse) || (b.forward && b.reverse) || a.forward == b.forward)
        throw PathFailure{"the two files must hold one branch each, one forward and one reverse"};
    // The reverse branch goes first, so the joined points run from the reverse end through the TS
    // to the forward end.
    const Path& rev = a.reverse ? a : b;
    const Path& fwd = a.reverse ? b : a;
    const Point& t1 = rev.points[static_cast<std::size_t>(rev.ts)];
    const Point& t2 = fwd.points[static_cast<std::size_t>(fwd.ts)];
    // TS energies more than 1e-6 hartree apart are taken as two different reactions.
    if (std::fabs(t1.energy.value - t2.energy.value) > 1e-6)
        throw PathFailure{"the two branches start from different TS energies (" + t1.energy.text + " and " +
                          t2.energy.text + " hartree)"};
    // Atom order is compared only when both TS points carry a geometry.
    if (!t1.geometry.empty() && !t2.geometry.empty())
        if (std::string d = order_difference(t1.geometry, t2.geometry); !d.empty())
            throw PathFailure{"the two branches start from TS structures of different atoms: " + d};
    Path p = rev;
    // `fwd.ts + 1` skips the forward branch's own TS, which is already in `rev`. For example, 5
    // reverse points with ts 4 and 6 forward points with ts 0 give 10 points.
    p.points.insert(p.points.end(), fwd.points.begin() + fwd.ts + 1, fwd.points.end());
    p.forward = p.reverse = true;
    p.limit_forward = fwd.limit_forward;
    p.finished = rev.finished && fwd.finished;
    // The message of the first unfinished branch is kept, reverse before forward.
    p.unfinished = !rev.finished ? rev.unfinished : fwd.unfinished;
    p.notes.insert(p.notes.end(), fwd.notes.begin(), fwd.notes.end());
    // The forward file's method and basis are used only when the reverse file names no method.
    if (p.method.empty()) p.method = fwd.method, p.basis = fwd.basis;
    return p;
}

void mark_ends(Path& p) {
    if (p.kind != Kind::Irc || p.ts < 0) return;
    // `last` indexes the final point, so `p.points` must not be empty here.
    const std::size_t ts = static_cast<std::size_t>(p.ts), last = p.points.size() - 1;
    auto branch = [&](bool reverse) {
        std::size_t end = reverse ? 0 : last;
        // A branch with no point beyond the TS ends at the TS.
        if (end == ts) return ts;
        // The search starts one step off the TS, so the TS itself is never taken as the branch's
        // minimum.
        std::size_t low = lowest(p, reverse ? ts - 1 : ts + 1, end);
        double rise = (p.points[end].energy.value - p.points[low].energy.value) * hartree_factor(Unit::Kcal);
        // A rise up to `OVERSHOOT_KCAL` counts as noise, and the last point stays the end.
        if (rise <= OVERSHOOT_KCAL) return end;
        std::size_t past = 0;
        // Every point after `low`, up to and including `end`, is flagged. On a forward branch with
        // low 7 and end 10, points 8, 9 and 10 are flagged, so `past` is 3.
        for (std::size_t i = low; i != end;) {
            i = reverse ? i - 1 : i + 1;
            p.points[i].past_minimum = true;
            ++past;
        }
        p.notes.push_back("the " + branch_name(reverse) + " branch steps past its minimum: its last point (" +
                          std::to_string(p.points[end].number) + ") lies " + rounded(rise, false, rise < 1 ? 2 : 1) +
                          " kcal/mol above its lowest point (" + std::to_string(p.points[low].number) +
                          "), where the branch's end is labelled; " + std::to_string(past) +
                          (past == 1 ? " point after it is" : " points after it are") + " flagged past-minimum");
        return low;
    };
    // An absent branch gets -1.
    p.reverse_end = p.reverse ? static_cast<int>(branch(true)) : -1;
    p.forward_end = p.forward ? static_cast<int>(branch(false)) : -1;
}

Path mirrored(const Path& p) {
    Path m = p;
    // Reversing the points and negating coordinates keeps the coordinate growing along the points.
    std::reverse(m.points.begin(), m.points.end());
    for (Point& pt : m.points) pt.coordinate = -pt.coordinate;
    const int n = static_cast<int>(p.points.size());
    // Index `i` maps to `n-1-i`, and -1 (none) stays -1. With 11 points, ts 4 becomes 6.
    auto flip = [n](int i) { return i < 0 ? -1 : n - 1 - i; };
    m.ts = flip(p.ts);
    m.reverse = p.forward, m.forward = p.reverse;
    m.limit_reverse = p.limit_forward, m.limit_forward = p.limit_reverse;
    // The old forward end becomes the new reverse end, and the reverse end becomes the forward
    // end.
    m.reverse_end = flip(p.forward_end), m.forward_end = flip(p.reverse_end);
    return m;
}

}  // namespace path
