#pragma once

#include "editor/documents/RegisterSlotSelection.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "platform/UUID.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class UserDefaults;

// What the main window asks the store sheet to do: store the edited sound into one slot or a run
// of slots, or copy a library preset (source) into one slot. A new id opens a fresh sheet.
struct PCM91StoreRequest {
    UUID id = UUID::random();
    int bank = 9;
    int program = 0;
    std::optional<PCMLibraryPreset> source;
    std::optional<std::vector<int>> selection;
    friend bool operator==(const PCM91StoreRequest&, const PCM91StoreRequest&) = default;
};

// The store sheet's state and rules without its look: the destination bank and slots, the mode,
// the name kept inside the device's 12 characters, and the texts that follow from them.
class StoreSheetModel {
public:
    static constexpr const char* lastBankKey = "pcm91LastStoreBank";
    static constexpr const char* lastProgramKey = "pcm91LastStoreProgram";

    // The remembered destination: R0 program 0 for anything missing or out of range.
    static std::pair<int, int> lastStoreSlot(const UserDefaults& defaults);
    // Written only for R0/R1 and a program 0-49.
    static void saveLastStoreSlot(int bank, int program, UserDefaults& defaults);

    explicit StoreSheetModel(const PCM91StoreRequest& request);

    const std::optional<PCMLibraryPreset>& sourcePreset() const { return source_; }
    bool isCopy() const { return source_.has_value(); }
    int bank() const { return bank_; }
    const RegisterSlotSelection& selection() const { return selection_; }
    bool rangeOn() const { return rangeOn_; }
    bool rangeMode() const { return rangeOn_ && !isCopy(); }
    const std::string& name() const { return name_; }

    int firstProgram() const;
    int lastProgram() const;
    // Every selected program in range mode, else the first alone.
    std::vector<uint8_t> destinationPrograms() const;
    int slotCount() const { return int(destinationPrograms().size()); }

    void setBank(int bank);
    void setRangeOn(bool on);
    // The name as it will be stored: mapped to the device's characters and cut to 12.
    void setName(const std::string& name);
    void setFromProgram(int value);
    void setThroughProgram(int value);
    void selectSlot(int program, bool shift, bool ctrl);

    // Texts of the sheet.
    static std::string slotText(int program);
    std::string title() const;
    std::string destinationText() const;
    std::string storeButtonTitle() const;
    std::string warningText(bool offline) const;
    std::string nameNote() const;
    std::string fromLabel() const;
    bool storeEnabled() const;

private:
    RegisterSlotSelection single(int program) const;

    std::optional<PCMLibraryPreset> source_;
    int bank_ = 9;
    RegisterSlotSelection selection_;
    bool rangeOn_ = false;
    std::string name_;
};

} // namespace ostrel
