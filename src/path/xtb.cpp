// xtb's relaxed scans ($scan in a detailed input): after "RELAXED SCAN",
// each point is "... step 3 ...", then its "current energy", "bias energy"
// and "unbiased energy" (the energy without the constraint's restraint,
// the one of the point). The output gives neither the scanned values nor
// the points' geometries (they are in xtbscan.log): the coordinate is the
// step number.
#include <charconv>

#include "collect/programs.h"
#include "path.h"

namespace path {

namespace {

using collect::Decimal;

class XtbPathReader final : public PathReader {
public:
    void line(std::string_view text, std::string_view raw) override;
    void closing(std::string_view text) override {
        if (scan_ && text.starts_with("* finished run on ")) finished_ = true;
    }
    Path finish() override;

private:
    bool scan_ = false, finished_ = false, restarted_ = false;
    std::vector<Point> points_;
    int step_ = 0;
};

void XtbPathReader::line(std::string_view text, std::string_view) {
    if (text == "RELAXED SCAN") {
        scan_ = true;
        return;
    }
    if (!scan_) return;
    if (text.starts_with("... step ") && text.ends_with(" ...")) {
        std::string_view n = collect::token_at(text, 2);
        auto res = std::from_chars(n.data(), n.data() + n.size(), step_);
        if (res.ec != std::errc() || res.ptr != n.data() + n.size()) step_ = 0;
    } else if (text.starts_with("unbiased energy:") && step_ > 0) {
        Decimal d;
        if (!collect::number_after(text, "unbiased energy:", d))
            throw PathFailure{"step " + std::to_string(step_) + ": an energy that is not a number (\"" + std::string(text) + "\")"};
        {
            // Steps that start again belong to another scan of the same file.
            if (!points_.empty() && step_ <= points_.back().number) restarted_ = true;
            Point pt;
            pt.number = step_;
            pt.coordinate = step_;
            pt.energy = d;
            points_.push_back(pt);
        }
        step_ = 0;
    } else if (text.starts_with("* finished run on ")) {
        finished_ = true;
    }
}

Path XtbPathReader::finish() {
    if (!scan_) throw PathFailure{"no path: xtb writes a path only for a relaxed scan (\"RELAXED SCAN\")"};
    if (restarted_)
        throw PathFailure{"the scan's steps start again: the file holds several scans, not read as one path"};
    Path p;
    p.kind = Kind::Scan;
    p.coordinate = "step";
    p.points = std::move(points_);
    p.finished = finished_;
    if (!finished_) p.unfinished = "the file ends before xtb's \"finished run\" line";
    return p;
}

}  // namespace

std::unique_ptr<PathReader> xtb_path_reader() { return std::make_unique<XtbPathReader>(); }

}  // namespace path
