/*
 * Loads libraries by file name at run time and looks up functions in them, once with a library
 * that cannot be loaded and once with the C library. Both operations report trouble through the
 * same failure string, which the caller passes from open to bind.
 */
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

TEST(SharedLibrary, AMissingLibraryNamesItselfAndItsPackage)
{
    std::string failure;
    const auto library = SharedLibrary::open("libostrel-missing.so.7", "libostrel-missing7", failure);
    EXPECT_FALSE(library);
    EXPECT_NE(failure.find("could not load libostrel-missing.so.7 (Debian package libostrel-missing7): "),
              std::string::npos)
        << failure;
    decltype(&std::strlen) length = nullptr;
    // Binding on a library that did not load fails, and leaves the pointer null.
    EXPECT_FALSE(library.bind("strlen", length, failure));
    EXPECT_EQ(length, nullptr);
}

TEST(SharedLibrary, BindsWhatTheLibraryHasAndKeepsTheFirstMissingName)
{
    std::string failure;
    const auto library = SharedLibrary::open("libc.so.6", "libc6", failure);
    ASSERT_TRUE(library) << failure;
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(library.bind("strlen", length, failure));
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(failure.empty());

    void (*missing)() = nullptr;
    EXPECT_FALSE(library.bind("ostrel_no_such_call", missing, failure));
    // The failure string already names the first missing call, so this second miss must not
    // replace it.
    EXPECT_FALSE(library.bind("ostrel_nor_this_one", missing, failure));
    EXPECT_EQ(failure, "libc.so.6 has no ostrel_no_such_call");
}

} // namespace
} // namespace ostrel
