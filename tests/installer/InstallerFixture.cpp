/*
 * Lays out a small payload on disk and stands in for the operating system, so installer tests work
 * on real files without starting programs. SetUp writes the payload and points the locations into
 * a scratch root; makeInstaller then joins payload, locations and the fake system. The fake is
 * shared, so a test can change its answers after making an installer. The static helpers read
 * folders back as strings for comparison.
 */
#include "InstallerFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ostrel::test {

namespace fs = std::filesystem;

bool FakeInstallerSystem::isWritableFolder(const fs::path& folder) const
{
    const auto path = OstrelInstaller::standardised(folder);
    for (const auto& denied : readOnly) {
        const auto deniedPath = OstrelInstaller::standardised(denied);
        // Compares whole path components, not text. With /a/b denied, /a/b gives "." and /a/b/c
        // gives "c", both refused, while /a/bc gives "../bc" and goes on to the next check.
        const auto relative = path.lexically_relative(deniedPath);
        if (!relative.empty() && *relative.begin() != "..")
            return false;
    }
    // Folders the test did not deny get the real answer, and a missing one counts as not writable.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool FakeInstallerSystem::run(const std::vector<std::string>& arguments) const
{
    // Pairs with the lock in ranPrograms, which copies the list while holding it.
    std::lock_guard lock(mutex_);
    ran_.push_back(arguments);
    return true;
}

bool FakeInstallerSystem::launch(const std::vector<std::string>& arguments) const
{
    launched.push_back(arguments);
    return true;
}

std::vector<std::vector<std::string>> FakeInstallerSystem::ranPrograms() const
{
    std::lock_guard lock(mutex_);
    return ran_;
}

void InstallerFixture::SetUp()
{
    home = root / "home";
    payload = root / "Payload";
    fs::create_directories(home);
    locations = InstallLocations::fromPaths(AppPaths::underRoot(root));
    locations.home = home;
    locations.launcherFolder = home / ".local/bin";

    const auto app = payload / "ostrel91";
    writeFile(app / "Contents/Info.json", R"({"version": "1.4.2"})");
    writeFile(app / "Contents/Linux/Ostrel 91", "#!/bin/sh\necho the editor\n", true);
    writeFile(app / "Contents/Resources/ostrel91.desktop",
              "[Desktop Entry]\nType=Application\nName=Ostrel 91\nExec=\"Ostrel 91\" %F\n");
    writeFile(app / "Contents/Resources/ostrel91.xml", "<mime-info/>\n");
    const auto vst3 = payload / "Ostrel 91.vst3";
    writeFile(vst3 / "Contents/Info.json", R"({"version": "1.4.2"})");
    writeFile(vst3 / "Contents/x86_64-linux/Ostrel 91.so", std::string(3000, 'p'), true);
    writeFile(vst3 / "Contents/Resources/moduleinfo.txt", "reverb\n");
    // The relative target resolves beside the link, so a copied bundle's link points into the copy
    // and not back to the payload.
    fs::create_directory_symlink("x86_64-linux", vst3 / "Contents/current");
}

std::shared_ptr<OstrelInstaller> InstallerFixture::makeInstaller() const
{
    return std::make_shared<OstrelInstaller>(payload, locations, system);
}

void InstallerFixture::writeFile(const fs::path& file, const std::string& text, bool executable)
{
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written before
    // the mode changes.
    std::ofstream(file, std::ios::binary) << text;
    if (executable)
        fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
}

std::string InstallerFixture::readFile(const fs::path& file)
{
    // A file that cannot be opened yields an empty string, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> InstallerFixture::describeTree(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().lexically_relative(folder).string();
        // Tested first because is_directory follows links and would report "Contents/current" as a
        // folder.
        if (entry.is_symlink())
            entries.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
        else if (entry.is_directory())
            entries.push_back(name + "/");
        else
            entries.push_back(name + " = " + readFile(entry.path()) +
                              ((fs::status(entry.path()).permissions() & fs::perms::owner_exec) != fs::perms::none
                                   ? " (executable)"
                                   : ""));
    }
    // Directory iteration has no specified order, so two equal trees compare equal only once
    // sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> InstallerFixture::hiddenEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace ostrel::test
