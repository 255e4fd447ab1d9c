/*
 * Groups parameters into named rows of cells once, at construction, and then answers questions
 * about the selected row. The selection is not stored here: callers pass the stored row name, and
 * an unknown name falls back to the first row. Hover and the open exact editor are the only state
 * that changes afterwards, and the cards share them by parameter key. Choosing another group must
 * go through groupChosen(), since both keys may belong to cards of the old row.
 */
#include "editor/presentation/ParameterSectionsModel.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

int ParameterSectionsModel::Row::parameterCount() const
{
    int count = 0;
    for (const auto& cell : cells)
        count += int(cell.parameters.size());
    return count;
}

ParameterSectionsModel::ParameterSectionsModel(const std::vector<EditorParameterMetadata>& parameters,
                                               const std::optional<std::vector<PCMMatrixLayout::Row>>& matrixRows)
    : rows_(buildRows(parameters, matrixRows))
{
    // All parameters are taken to share the type of the first one. An empty list leaves the
    // patchable default, which also decides groupDefaultsKey().
    if (!parameters.empty())
        parameterType_ = PCMParameterType(parameters.front().key.type);
}

std::vector<ParameterSectionsModel::Row>
ParameterSectionsModel::buildRows(const std::vector<EditorParameterMetadata>& parameters,
                                  const std::optional<std::vector<PCMMatrixLayout::Row>>& matrixRows)
{
    std::vector<Row> rows;
    // A given but empty matrix still counts as given: it returns no rows and does not fall back to
    // section titles.
    if (matrixRows) {
        for (const auto& matrixRow : *matrixRows) {
            Row row{fmt::format("{} {}", matrixRow.index, matrixRow.label), {}};
            for (const auto& cell : matrixRow.cells) {
                // The position doubles as the cell id. Row 1, column 2 gives "1.2" for both, and
                // tabFields() later recognises a matrix cell by its position being set.
                const auto position = fmt::format("{}.{}", cell.row, cell.column);
                row.cells.push_back({position, position, cell.label, cell.parameters});
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    for (const auto& parameter : parameters) {
        const auto title = parameter.sectionTitle();
        // Rows appear in the order their titles are first met, and parameters with the same title
        // join one row even when they are not adjacent. Titles A, B, A give row A with two cells,
        // then row B with one.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == title; });
        // insert() may reallocate the vector, so its returned iterator replaces the old one before
        // the cell is added.
        if (row == rows.end())
            row = rows.insert(rows.end(), Row{title, {}});
        row->cells.push_back({parameter.key.label(), std::nullopt, std::nullopt, {parameter}});
    }
    return rows;
}

const ParameterSectionsModel::Row* ParameterSectionsModel::selectedRow(const std::string& storedName) const
{
    if (rows_.empty())
        return nullptr;
    // If two rows share a name, the first wins. The returned pointer refers into rows_, so it must
    // not be kept beyond the model.
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.name == storedName; });
    return row == rows_.end() ? &rows_.front() : &*row;
}

std::vector<std::string> ParameterSectionsModel::rowNames() const
{
    std::vector<std::string> names;
    for (const auto& row : rows_)
        names.push_back(row.name);
    return names;
}

std::string ParameterSectionsModel::countText(int count)
{
    return fmt::format("{} {}", count, count == 1 ? "parameter" : "parameters");
}

std::vector<PCM91DisplayField>
ParameterSectionsModel::tabFields(const std::string& storedName,
                                  const std::function<bool(const EditorParameterMetadata&)>& navigable) const
{
    std::vector<PCM91DisplayField> fields;
    const auto* row = selectedRow(storedName);
    if (!row)
        return fields;
    for (const auto& cell : row->cells) {
        // A matrix cell contributes at most one Tab stop, and an empty one contributes none. If
        // its first parameter is not navigable, the cell is skipped; the next parameter does not
        // take its place.
        const size_t count = cell.position ? std::min<size_t>(1, cell.parameters.size()) : cell.parameters.size();
        for (size_t i = 0; i < count; ++i) {
            const auto& parameter = cell.parameters[i];
            if (navigable(parameter))
                fields.push_back({{PCM91DisplayFieldScope::pro, parameter.key}, parameter.key.label()});
        }
    }
    return fields;
}

void ParameterSectionsModel::hoverChanged(const PCMParameterKey& key, bool inside)
{
    if (inside)
        hoveredKey_ = key;
    else if (hoveredKey_ == key)
        hoveredKey_.reset();
}

void ParameterSectionsModel::beginEditing(const PCMParameterKey& key, ExpertExactComponent component)
{
    // Replaces whatever editor was open, which keeps at most one open across all cards.
    activeEditor_ = ExpertExactEditorID{key, component};
}

void ParameterSectionsModel::endEditing(const PCMParameterKey& key, ExpertExactComponent component)
{
    // Both key and component must match, so a late end from an editor that was already replaced
    // does not close its successor.
    if (activeEditor_ == ExpertExactEditorID{key, component})
        activeEditor_.reset();
}

void ParameterSectionsModel::groupChosen()
{
    activeEditor_.reset();
    hoveredKey_.reset();
}

std::optional<ExpertExactComponent> ParameterSectionsModel::editingComponent(const PCMParameterKey& key) const
{
    if (activeEditor_ && activeEditor_->key == key)
        return activeEditor_->component;
    return std::nullopt;
}

} // namespace ostrel
