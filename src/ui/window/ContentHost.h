#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class ContentViewDocuments;

// What a page asks of the window that shows it: a sheet over the window, the Quick Library over
// all of its content, the window's documents, and the component that holds popovers above every
// page. The window hands it to its pages with their services; a page never looks for its window
// among its parents. Main thread only.
class ContentHost {
public:
    virtual ~ContentHost() = default;

    // A sheet over the content: while one is up the window takes no editor command.
    virtual void presentSheet(std::unique_ptr<juce::Component> sheet) = 0;
    virtual void closeSheet() = 0;

    // The Quick Library over the page: `onLoaded` runs after each load it starts; its store and
    // copy requests go through `closeThen`, which closes it and opens the sheet once it has gone.
    virtual void showQuickLibrary(std::function<void()> onLoaded,
                                  std::function<void(std::function<void()>)> closeThen) = 0;
    virtual void closeQuickLibrary() = 0;
    virtual bool isQuickLibraryShown() const = 0;

    // The editor's own documents: panels, Show Folder, the Native Presets menus.
    virtual ContentViewDocuments& documents() = 0;

    // Where a page's popover lies, above every page (the plug-in places it too).
    virtual juce::Component& overlayParent() = 0;
};

} // namespace ostrel
