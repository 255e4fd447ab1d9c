/*
 * Defines the known file types as constants and compares file names with them. Each accessor
 * returns its own function-local static, built on first use, so a type's address stays the same
 * and lists can hold plain pointers to it. Matching and the panel patterns work from the
 * extensions alone, not from a file's contents.
 */
#include "editor/documents/LibraryFileType.h"

#include <algorithm>

namespace ostrel {
namespace {

using Parent = LibraryFileType::Parent;

// Changes only A to Z, whatever the locale, and leaves other bytes alone, including those of UTF-8
// characters. For example 'M' is 77, and 77 - 65 + 97 gives 109, 'm'.
std::string asciiLowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

} // namespace

const LibraryFileType& LibraryFileType::preset()
{
    // The braces fill the fields in the order they are declared: extensions, identifier, MIME
    // type, parent. Reordering the struct would affect each initialiser here.
    static const LibraryFileType type{{"pcm91preset"}, "com.cantorel.preset", "application/vnd.cantorel.preset+json", Parent::json};
    return type;
}

const LibraryFileType& LibraryFileType::pcmBackup()
{
    static const LibraryFileType type{{"pcm91backup"}, "com.cantorel.pcm-backup", "application/vnd.cantorel.pcm-backup+json", Parent::json};
    return type;
}

const LibraryFileType& LibraryFileType::legacySnapshot()
{
    static const LibraryFileType type{{"pcm91snapshot"}, "com.cantorel.snapshot", "application/vnd.cantorel.snapshot+json", Parent::json};
    return type;
}

const LibraryFileType& LibraryFileType::nativePreset()
{
    static const LibraryFileType type{{"pcm91native"}, "com.cantorel.native-preset", "application/vnd.cantorel.native-preset+json", Parent::json};
    return type;
}

const LibraryFileType& LibraryFileType::snapshotSet()
{
    static const LibraryFileType type{{"pcm91snapshots"}, "com.cantorel.snapshot-set", "application/vnd.cantorel.snapshot-set+json", Parent::json};
    return type;
}

const LibraryFileType& LibraryFileType::offlineProject()
{
    static const LibraryFileType type{{"pcm91project"}, "com.cantorel.offline-project", "application/vnd.cantorel.offline-project+json", Parent::json};
    return type;
}

const LibraryFileType& LibraryFileType::sysEx()
{
    static const LibraryFileType type{{"syx"}, "com.cantorel.syx", "application/vnd.cantorel.syx", Parent::data};
    return type;
}

const LibraryFileType& LibraryFileType::midiFile()
{
    // Standard MIDI Files are the desktop's own type; we declare nothing for them.
    static const LibraryFileType type{{"mid", "midi"}, "", "audio/midi", Parent::data};
    return type;
}

const LibraryFileType& LibraryFileType::json()
{
    static const LibraryFileType type{{"json"}, "public.json", "application/json", Parent::data};
    return type;
}

const std::vector<const LibraryFileType*>& LibraryFileType::all()
{
    // Calling the accessors constructs each type before its address is stored, so the list does
    // not depend on the order in which statics are set up.
    static const std::vector<const LibraryFileType*> types{&preset(), &pcmBackup(), &legacySnapshot(),
                                                           &nativePreset(), &snapshotSet(), &offlineProject(),
                                                           &sysEx(), &midiFile()};
    return types;
}

bool LibraryFileType::matches(const std::filesystem::path& file) const
{
    // extension() keeps the dot and takes only the last part: "take.1.MID" gives ".MID", while a
    // file named just ".mid" has none.
    const std::string extension = file.extension().string();
    // Covers a name without an extension and one that ends in a dot. It also keeps substr(1) from
    // throwing on an empty string.
    if (extension.size() < 2)
        return false;
    const std::string lowered = asciiLowercased(extension.substr(1));
    // Only the file's side was lowercased, so the entries in extensions must be lowercase to be
    // found.
    return std::find(extensions.begin(), extensions.end(), lowered) != extensions.end();
}

std::vector<std::string> LibraryFileType::globPatterns() const
{
    // Patterns keep the order and lower case of the extensions; unlike matches, nothing here evens
    // out case.
    std::vector<std::string> patterns;
    for (const auto& extension : extensions)
        patterns.push_back("*." + extension);
    return patterns;
}

} // namespace ostrel
