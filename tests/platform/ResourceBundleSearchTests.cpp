/*
 * Checks the order in which a resource bundle is looked for around a given binary, comparing
 * candidate paths for an installed tree, a plug-in bundle and a relocated program.
 */
#include "platform/ResourceBundleSearch.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

TEST(ResourceBundleSearch, ABundledBinaryLooksInItsBundlesResourcesAnInstalledTreeInItsShareFolder)
{
    struct Case {
        fs::path binary;
        fs::path first;
        fs::path resources;
    };
    // The third binary lies under Contents with no .vst3 folder above it, so its search starts
    // beside the binary.
    const Case cases[] = {
        {"/usr/bin/ostrel", "/usr/bin/R.bundle", "/usr/share/ostrel91/R.bundle"},
        {"/h/.vst3/Ostrel 91.vst3/Contents/x86_64-linux/Ostrel 91.so", "/h/.vst3/Ostrel 91.vst3/R.bundle",
         "/h/.vst3/Ostrel 91.vst3/Contents/Resources/R.bundle"},
        {"/opt/ostrel91/Contents/Linux/Ostrel 91", "/opt/ostrel91/Contents/Linux/R.bundle",
         "/opt/ostrel91/Contents/Resources/R.bundle"},
    };
    for (const auto& c : cases) {
        const auto candidates = ResourceBundleSearch{"R.bundle", {c.binary}}.candidates();
        // The three lookups below need this many; further candidates are allowed.
        ASSERT_GE(candidates.size(), 3u) << c.binary;
        EXPECT_EQ(candidates[0], c.first) << c.binary;
        EXPECT_EQ(candidates[1], c.resources) << c.binary;
        EXPECT_EQ(candidates[2], c.binary.parent_path() / "R.bundle") << c.binary;
    }
}

} // namespace
} // namespace ostrel
