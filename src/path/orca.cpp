// ORCA's paths.
#include "path.h"

namespace path {

namespace {

class OrcaPathReader final : public PathReader {
public:
    void line(std::string_view, std::string_view) override {}
    void closing(std::string_view) override {}
    Path finish() override { throw PathFailure{"ORCA paths are not read yet (Gaussian, Psi4, NWChem and xtb are)"}; }
};

}  // namespace

std::unique_ptr<PathReader> orca_path_reader() { return std::make_unique<OrcaPathReader>(); }

}  // namespace path
