/*
 * Supplies the wording and the confirm action for two questions asked before a register is
 * overwritten. Each constructor hands the base sheet its content, a confirm callback and a cancel
 * callback. Confirming starts the write through the session's library view and then dismisses;
 * cancelling just dismisses. The texts are made once at construction and don't follow later
 * changes in the session.
 */
#include "ui/library/LoadPresetFileSheet.h"

#include "editor/session/EditorSessionLibraryView.h"
#include "editor/session/EditorSessionView.h"
#include "ui/library/LibraryLook.h"

namespace ostrel {

namespace {

// The location appears in the destination, the warning and the button, so the user can compare it
// before confirming.
LibraryConfirmationSheet::Content loadContent(const PCMLibraryPreset& destination, const PresetFileDocument& document)
{
    const auto location = PCMLibraryPreset::locationLabel(destination.bank, destination.program);
    LibraryConfirmationSheet::Content c;
    c.title = "Load Preset File into Register";
    c.titleColour = juce::Colours::white;
    c.lines = {{"Preset file: " + document.preset.effect.name, juce::Colours::white, 16.0f, true},
               {"Destination in PCM: " + location, librarylook::cyan, 20.0f, true},
               {"The preset currently stored at " + location + " will be replaced.", juce::Colours::orange}};
    c.confirmTitle = "Load into " + location;
    return c;
}

LibraryConfirmationSheet::Content overwriteContent(const EditorSessionView& session,
                                                   const PCMLibraryPreset& destination)
{
    const auto location = PCMLibraryPreset::locationLabel(destination.bank, destination.program);
    const auto& effect = session.effect();
    LibraryConfirmationSheet::Content c;
    c.title = "Overwrite " + location + "?";
    // Names the sound in the edit buffer; with no effect loaded, the destination's stored name
    // stands in.
    c.lines = {{"This writes the current edited preset \u201C" + (effect ? effect->name : destination.name) +
                    "\u201D back to the register from which it was opened.",
                juce::Colours::white},
               {"Destination: " + location, librarylook::cyan, 20.0f, true},
               {"The preset currently stored at this location will be replaced.", librarylook::secondary}};
    c.checkbox = "Don't warn me again";
    c.confirmTitle = "Overwrite " + location;
    return c;
}

} // namespace

LoadPresetFileSheet::LoadPresetFileSheet(std::shared_ptr<EditorSessionView> session,
                                         const PCMLibraryPreset& destination, PresetFileDocument document,
                                         std::function<void()> dismiss)
    : LibraryConfirmationSheet(
          loadContent(destination, document),
          [session, destination, document, dismiss](bool) {
              // A session without a library view writes nothing, yet the sheet still closes.
              if (auto* library = EditorSessionLibraryView::of(*session))
                  library->writePresetFileToRegister(document, destination);
              dismiss();
          },
          dismiss)
{
}

// The destination shapes the text alone; storeToOpenedRegister() takes no target and uses the
// session's own. Callers must therefore pass the register the session has open.
OverwriteLoadedRegisterSheet::OverwriteLoadedRegisterSheet(std::shared_ptr<EditorSessionView> session,
                                                           const PCMLibraryPreset& destination,
                                                           std::function<void(bool)> setWarnBeforeOverwrite,
                                                           std::function<void()> dismiss)
    : LibraryConfirmationSheet(
          overwriteContent(*session, destination),
          [session, setWarnBeforeOverwrite, dismiss](bool dontWarnAgain) {
              // Reached on confirm alone, so ticking the box and cancelling leaves the question
              // on. The setter may be empty.
              if (dontWarnAgain && setWarnBeforeOverwrite)
                  setWarnBeforeOverwrite(false);
              if (auto* library = EditorSessionLibraryView::of(*session))
                  library->storeToOpenedRegister();
              dismiss();
          },
          dismiss)
{
}

} // namespace ostrel
