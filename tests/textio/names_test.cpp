// File names: output names derived from input names, and the refusal of an
// output that is the input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "textio/textio.h"

namespace {

namespace fs = std::filesystem;

// Only the last path component counts. Everything from its first dot onward is replaced
// ("data.b.lvi" becomes "data.lvo"), a leading dot does not start an extension, dots in directory
// names are ignored, and trailing spaces are dropped.
TEST(FileExtension, OnlyTheLastPathComponentChanges) {
    const std::pair<const char*, const char*> cases[] = {
        {"run1.lvi", "run1.lvo"},
        {"run1", "run1.lvo"},
        {"run1.x", "run1.lvo"},
        {"a.lvix", "a.lvo"},
        {"data.b.lvi", "data.lvo"},
        {"./x.lvi", "./x.lvo"},
        {"../d.v2/x.lvi", "../d.v2/x.lvo"},
        {".hidden", ".hidden.lvo"},
        {"dir/.hidden.lvi", "dir/.hidden.lvo"},
        {"/abs/path/name", "/abs/path/name.lvo"},
        {"x.lvi   ", "x.lvo"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(textio::FILEEXTENSION(in, ".lvo"), out) << in;
}

// Outputs that reach the input's file, whether by the same name, a symlink or a hard link, are
// refused with status 30. A different file or a missing one is accepted.
TEST(RefuseSameFile, SameDeviceAndInodeOnly) {
    char pattern[] = "/tmp/vostrelin-names-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::ofstream(dir / "a") << "a";
    std::ofstream(dir / "b") << "b";
    fs::create_symlink(dir / "a", dir / "link");
    fs::create_hard_link(dir / "a", dir / "hard");
    struct Case {
        const char* out;
        bool refused;
    };
    const Case cases[] = {{"a", true}, {"link", true}, {"hard", true}, {"b", false}, {"missing", false}};
    for (const Case& c : cases) {
        std::string in = (dir / "a").string(), out = (dir / c.out).string();
        if (c.refused) {
            try {
                textio::refuse_same_file(in, out, "it is the input itself");
                ADD_FAILURE() << c.out << " was not refused";
            } catch (const textio::FileError& e) {
                EXPECT_EQ(e.status(), 30);
                // The report quotes the output name and ends with the reason given in the third
                // argument.
                EXPECT_EQ(e.report(), "Error: the file cannot be opened: output file \"" + out +
                                          "\" (it is the input itself)");
            }
        } else {
            EXPECT_NO_THROW(textio::refuse_same_file(in, out, "x")) << c.out;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
