#pragma once

#include "editor/documents/NativePresetFileList.h"

#include <span>

namespace ostrel::NativePresetSearchTexts {

// What the Library page's search looks in for a Native Preset file: the preset's name, the file's
// name, its folder, the factory base's name and slot, the algorithm and the words "native custom
// document file", joined and folded.
extern const NativePresetFileList::Derivation libraryPage;
// What the Quick Library's search looks in: the preset's name, its folder, the factory base's
// name and slot, each folded apart and kept apart by a character no typed query holds.
extern const NativePresetFileList::Derivation quickLibrary;

// Both, made with each file as it is read (on the listing's own threads for a large folder), so
// that no keystroke folds the texts of thousands of files.
std::span<const NativePresetFileList::Derivation> all();

} // namespace ostrel::NativePresetSearchTexts
