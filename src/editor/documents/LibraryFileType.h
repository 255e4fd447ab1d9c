#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

// The files the library and the dump import and export deal in: their extensions, type
// identifiers and MIME types. The MIME types of our own documents are declared to the desktop by
// resources/mime/ostrel91.xml, which the installer puts in place; the file panels filter by the
// extensions.
struct LibraryFileType {
    enum class Parent { json, data };

    std::vector<std::string> extensions; // without the dot; the first is the one files are written with
    std::string identifier;              // our reverse-domain type identifier; empty for MIDI files
    std::string mimeType;
    Parent parent = Parent::data;

    static const LibraryFileType& preset();         // .pcm91preset: an offline preset
    static const LibraryFileType& pcmBackup();      // .pcm91backup: a device backup
    static const LibraryFileType& legacySnapshot(); // .pcm91snapshot: a backup under its older extension, read only
    static const LibraryFileType& nativePreset();   // .pcm91native
    static const LibraryFileType& snapshotSet();    // .pcm91snapshots
    static const LibraryFileType& offlineProject(); // .pcm91project
    static const LibraryFileType& sysEx();          // .syx: raw SysEx dump bytes
    static const LibraryFileType& midiFile();       // .mid, .midi: the desktop's own MIDI type
    // The desktop's plain JSON type, which the document readers also accept.
    static const LibraryFileType& json();

    static const std::vector<const LibraryFileType*>& all(); // the eight above, without json()

    // Whether the file's extension is one of ours, ignoring case.
    bool matches(const std::filesystem::path& file) const;
    // Glob patterns for a file panel's filter, one per extension ("*.mid", "*.midi").
    std::vector<std::string> globPatterns() const;

    friend bool operator==(const LibraryFileType&, const LibraryFileType&) = default;
};

} // namespace ostrel
