#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/PCMMatrixLayout.h"
#include "editor/presentation/ExpertParameterCardState.h"
#include "editor/presentation/PCM91DisplayField.h"
#include "protocol/PCMParameterType.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The groups of one Pro parameter page and the view state its cards share: the hovered card and
// the one exact editor open. Rows come from the device's edit matrix when it is known, else from
// the parameters' section titles. Main thread only.
class ParameterSectionsModel {
public:
    struct Cell {
        std::string id;
        std::optional<std::string> position; // "row.column" for a cell of the edit matrix
        std::optional<std::string> label;
        std::vector<EditorParameterMetadata> parameters;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    struct Row {
        std::string name; // shown in the group menu and stored as the selection
        std::vector<Cell> cells;
        int parameterCount() const;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // The user-defaults keys of the selected group, one per parameter type.
    static constexpr const char* patchableGroupKey = "pcm91ExpertPatchableGroup";
    static constexpr const char* nonPatchableGroupKey = "pcm91ExpertNonPatchableGroup";

    // `matrixRows` given (even empty): one row per matrix row; none: one row per section title.
    ParameterSectionsModel(const std::vector<EditorParameterMetadata>& parameters,
                           const std::optional<std::vector<PCMMatrixLayout::Row>>& matrixRows);

    static std::vector<Row> buildRows(const std::vector<EditorParameterMetadata>& parameters,
                                      const std::optional<std::vector<PCMMatrixLayout::Row>>& matrixRows);

    const std::vector<Row>& rows() const { return rows_; }
    PCMParameterType parameterType() const { return parameterType_; }
    const char* groupDefaultsKey() const
    {
        return parameterType_ == PCMParameterType::nonPatchable ? nonPatchableGroupKey : patchableGroupKey;
    }
    // The row with the stored name, else the first; none without rows.
    const Row* selectedRow(const std::string& storedName) const;
    std::vector<std::string> rowNames() const;
    // "12 parameters".
    static std::string countText(int count);

    // The Tab order of the selected row: from a matrix cell only its first parameter, kept when
    // `navigable` says its display field can take a typed value.
    std::vector<PCM91DisplayField>
    tabFields(const std::string& storedName,
              const std::function<bool(const EditorParameterMetadata&)>& navigable) const;

    // ---- Shared view state of the cards
    const std::optional<PCMParameterKey>& hoveredKey() const { return hoveredKey_; }
    const std::optional<ExpertExactEditorID>& activeExactEditor() const { return activeEditor_; }
    void hoverChanged(const PCMParameterKey& key, bool inside);
    void beginEditing(const PCMParameterKey& key, ExpertExactComponent component);
    void endEditing(const PCMParameterKey& key, ExpertExactComponent component);
    // Choosing another group closes the open editor and forgets the hover.
    void groupChosen();
    std::optional<ExpertExactComponent> editingComponent(const PCMParameterKey& key) const;

private:
    std::vector<Row> rows_;
    PCMParameterType parameterType_ = PCMParameterType::patchable;
    std::optional<PCMParameterKey> hoveredKey_;
    std::optional<ExpertExactEditorID> activeEditor_;
};

} // namespace ostrel
