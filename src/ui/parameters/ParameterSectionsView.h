#pragma once

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/AdaptiveGridLayout.h"
#include "editor/presentation/ParameterSectionsModel.h"
#include "platform/UUID.h"
#include "ui/parameters/ExpertParameterCardView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
class MainQueue;
class PCM91SubParameterStar;
class UserDefaults;

// The parameter matrix of a Pro page: a group menu with the parameter count, and the cards of the
// chosen group in an adaptive grid. It keeps the hovered card and the one exact editor open, gives
// the Tab order of its display fields to the field navigator, and turns Alt-click on a card (or
// its context menu) into a restore of the loaded value. Built for one parameter list; the page
// builds a new one when the list changes. Main thread only.
class ParameterSectionsView final : public juce::Component {
public:
    ParameterSectionsView(EditorSessionView& session, UserDefaults& defaults, MainQueue& queue,
                          std::shared_ptr<TempoPlainScalarMemory> tempoMemory,
                          const std::vector<EditorParameterMetadata>& parameters,
                          const std::optional<std::vector<PCMMatrixLayout::Row>>& matrixRows);
    ~ParameterSectionsView() override;

    // Reads the session again and brings every card up to date.
    void refresh();
    // Called when the cells change, so that the page makes room for the new height.
    std::function<void()> onCellsChanged;

    const ParameterSectionsModel& model() const { return model_; }
    std::string selectedGroup() const;
    void chooseGroup(const std::string& name);
    juce::ComboBox& groupMenu() { return menu_; }
    std::string countText() const { return count_.getText().toStdString(); }
    std::vector<ExpertParameterCardView*> cards() const;
    ExpertParameterCardView* card(const PCMParameterKey& key) const;
    // The ✱ of the matrix cell whose first card is `firstKey`; none when the cell holds one parameter.
    PCM91SubParameterStar* subParameterStar(const PCMParameterKey& firstKey) const;
    // The card under a point of this view, if any.
    ExpertParameterCardView* cardAt(juce::Point<int> point) const;

    int getHeightForWidth(int width) const;
    void resized() override;

    static constexpr const char* groupCaption = "Parameter group";
    static inline const AdaptiveGridLayout grid{260, std::numeric_limits<double>::infinity(), 12};

private:
    class Cell;
    class ResetOverlay;

    void buildCells();
    ExpertParameterCardView::Inputs inputsFor(const EditorParameterMetadata& metadata);
    std::unique_ptr<ExpertParameterCardView> makeCard(const EditorParameterMetadata& metadata);
    void registerProvider();
    bool isNavigable(const EditorParameterMetadata& metadata);
    void editingChanged();
    void revert(const PCMParameterKey& key);

    EditorSessionView& session_;
    UserDefaults& defaults_;
    MainQueue& queue_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    ParameterSectionsModel model_;
    UUID owner_ = UUID::random();
    std::string shownGroup_;

    juce::Label caption_;
    juce::ComboBox menu_;
    juce::Label count_;
    std::vector<std::unique_ptr<Cell>> cells_;
    // Cards of a matrix cell's further parameters, while their star's popover is open.
    std::vector<juce::Component::SafePointer<ExpertParameterCardView>> popoverCards_;
    std::unique_ptr<ResetOverlay> overlay_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
