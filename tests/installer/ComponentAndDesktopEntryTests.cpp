/*
 * Pins down the two parts of the engine that work on plain values: the table of components and the
 * rewriting of the desktop entry. The component tests fix the raw names, folders and availability
 * that the command line and the installer build on. The desktop entry tests go from quoting a
 * single path to replacing the program in a whole entry, which uses that same quoting for its Exec
 * line. None of them needs a fixture or touches the disk.
 */
#include "installer/engine/Component.h"
#include "installer/engine/DesktopEntry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(Component, RawValuesAreExactAndCaseSensitive)
{
    struct Case {
        std::string text;
        std::optional<Component> component;
    };
    const Case cases[] = {{"app", Component::app}, {"au", Component::au},  {"vst3", Component::vst3},
                          {"aax", Component::aax}, {"VST3", std::nullopt}, {" vst3", std::nullopt},
                          {"vst3 ", std::nullopt}, {"", std::nullopt},     {"vst", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(componentFromRawValue(c.text), c.component) << '"' << c.text << '"';
    // The round trip runs over the list itself, so a component added there must also have a raw
    // name that reads back to it.
    for (const auto component : allComponents)
        EXPECT_EQ(componentFromRawValue(rawValue(component)), component);
}

TEST(Component, TheApplicationAndTheVST3PluginGoIntoTheUsersFolders)
{
    const fs::path home = "/home/ada";
    // The order is part of the expectation, not just the members.
    EXPECT_THAT(allComponents, ElementsAre(Component::app, Component::au, Component::vst3, Component::aax));
    EXPECT_EQ(defaultFolder(Component::app, home), "/home/ada/.local/lib");
    EXPECT_EQ(defaultFolder(Component::vst3, home), "/home/ada/.vst3");
    // The default folder comes first among the candidates, followed by the system-wide ones.
    EXPECT_THAT(candidateFolders(Component::app, home), ElementsAre("/home/ada/.local/lib", "/opt"));
    EXPECT_THAT(candidateFolders(Component::vst3, home),
                ElementsAre("/home/ada/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3"));
    // The Mac-only builds have no folder here, so a copy of them is never an older copy.
    EXPECT_TRUE(candidateFolders(Component::au, home).empty());
    EXPECT_TRUE(candidateFolders(Component::aax, home).empty());
    EXPECT_TRUE(isAvailable(Component::app) && isAvailable(Component::vst3));
    EXPECT_FALSE(isAvailable(Component::au) || isAvailable(Component::aax));
    EXPECT_FALSE(isPlugin(Component::app));
    EXPECT_TRUE(isPlugin(Component::au) && isPlugin(Component::vst3) && isPlugin(Component::aax));
}

TEST(DesktopEntry, AnyPathBecomesOneQuotedExecArgument)
{
    struct Case {
        std::string path;
        std::string quoted;
    };
    // Two layers of escaping apply. Quoting an Exec argument puts a backslash before `"`, `$`, a
    // backtick and a backslash; the entry's string format then doubles each backslash. So `"`
    // becomes `\"` and then `\\"`, and a single backslash ends up as four. A percent sign is
    // doubled because a single one would start a field code such as `%F`.
    const Case cases[] = {
        {"/home/ada/.local/lib/ostrel91/Contents/Linux/Ostrel 91",
         R"("/home/ada/.local/lib/ostrel91/Contents/Linux/Ostrel 91")"},
        {"/home/bob's/x", R"("/home/bob's/x")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {"/a$HOME`id`", R"("/a\\$HOME\\`id\\`")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/100%/x", R"("/100%%/x")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::quotedExecArgument(c.path), c.quoted) << c.path;
    // Control characters are turned down instead of escaped: a raw line break would end the Exec
    // line early.
    EXPECT_EQ(DesktopEntry::quotedExecArgument("/a\nb"), std::nullopt);
    EXPECT_EQ(DesktopEntry::quotedExecArgument("/a\tb"), std::nullopt);
}

TEST(DesktopEntry, OnlyTheProgramOfTheMainGroupIsReplaced)
{
    // Holds two decoys: `Exec=` inside a Comment value, and a real Exec line in another group.
    // Both must come through unchanged.
    const std::string entry = "# Ostrel 91\n"
                              "[Desktop Entry]\n"
                              "Name=Ostrel 91\n"
                              "Exec=\"Ostrel 91\" %F\n"
                              "TryExec=Ostrel 91\n"
                              "Comment=Exec=not this\n"
                              "[Desktop Action Other]\n"
                              "Exec=other %u\n";
    const auto installed = DesktopEntry::forProgram(entry, "/opt/o $x/Ostrel 91");
    // Exec gets the quoted and escaped path and keeps its `%F`, while TryExec is a plain path, not
    // a command line, so its `$` and blank stay as they are.
    EXPECT_EQ(installed, "# Ostrel 91\n"
                         "[Desktop Entry]\n"
                         "Name=Ostrel 91\n"
                         "Exec=\"/opt/o \\\\$x/Ostrel 91\" %F\n"
                         "TryExec=/opt/o $x/Ostrel 91\n"
                         "Comment=Exec=not this\n"
                         "[Desktop Action Other]\n"
                         "Exec=other %u\n");
    // An unquoted program ends at the first blank; what follows, `--flag %F`, is kept.
    EXPECT_EQ(DesktopEntry::forProgram("[Desktop Entry]\nExec=plain --flag %F\n", "/p"),
              "[Desktop Entry]\nExec=\"/p\" --flag %F\n");
    // A path that cannot be quoted yields no entry at all, not a half-rewritten one.
    EXPECT_EQ(DesktopEntry::forProgram(entry, "/bad\npath"), std::nullopt);
}

} // namespace
} // namespace ostrel
