#pragma once

#include "editor/presentation/CantorelCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace ostrel {

class CantorelPresentationModel;
class ContentHost;
class ContentViewState;
class EditorSessionView;
class FilePanels;
class MainQueue;
class QuickLibraryPopover;
class UserDefaults;
struct PCM91StoreRequest;

// The main window's side of the library views: the Library page with its callbacks, the store
// sheet for every store and copy request, the Quick Library over the window's content, the store
// back into the opened register, and the library commands of the menus and keys. Main thread only.
class LibraryCommands {
public:
    struct Services {
        std::shared_ptr<EditorSessionView> session;
        std::shared_ptr<CantorelPresentationModel> presentation;
        std::shared_ptr<UserDefaults> defaults;
        MainQueue* mainQueue = nullptr;
        std::shared_ptr<FilePanels> filePanels;
        ContentViewState* state = nullptr; // selects the section, runs the window's commands
        ContentHost* host = nullptr;       // the window's sheets; the Quick Library lies in its overlay parent
        // A sheet's own button is what closes it: the sheet goes once the click is over.
        std::function<void()> closeSheetSoon;
        // The window's tempo memory starts again from the sound now in the editor.
        std::function<void()> resetTempoMemory;
        // The Library page is the one shown.
        std::function<bool()> libraryShown;
    };

    explicit LibraryCommands(Services services);
    ~LibraryCommands();

    std::unique_ptr<juce::Component> makeLibraryView();
    // The store sheet stores the edited sound or copies a library preset into R0/R1.
    void presentStoreSheet(const PCM91StoreRequest& request);
    // The Quick Library opens over the page, inside the window, and `onLoaded` runs after each load
    // it starts. Its store and copy requests go through `closeThen`, which closes it and opens the
    // sheet once it has gone; without one the sheet opens at once.
    void showQuickLibrary(std::function<void()> onLoaded, std::function<void(std::function<void()>)> closeThen);
    void closeQuickLibrary();
    QuickLibraryPopover* quickLibrary() { return quickLibrary_.get(); }
    // Show in File Manager of the library's files: the file selected, or the error line says why not.
    void revealInFileManager(const std::filesystem::path& file);
    // Overwrite Current R0/R1 Register: asks first unless the user said not to.
    void storeBackToOpenedRegister();
    // The library commands go to the Quick Library while one is on screen, else to the Library page
    // while it is shown; false for the commands that are not the library's.
    bool handle(const CantorelCommand& command);

private:
    Services services_;
    std::unique_ptr<QuickLibraryPopover> quickLibrary_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
