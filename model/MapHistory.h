// The editor's list of steps to undo and redo. Each step is what one edit
// (one click, one stroke, one command) changed, measured against a
// baseline copy of the map, so a step costs what it changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/MapChange.h"

class CMapHistory {
public:
    static constexpr size_t kDefaultLimit = 100;
    explicit CMapHistory(size_t limit = kDefaultLimit) : limit(limit < 1 ? 1 : limit) {}

    // Forgets every step; the map as it is now is the start. clean: the map
    // equals its file. Without the memory for the baseline copy the history
    // stays off (no steps) until the next reset.
    void Reset(const CGameMap& map, bool clean);
    bool Enabled() const { return enabled; }

    // Records what changed since the last step as a step named `name`
    // (the steps that were undone are dropped). False when nothing changed.
    // A resize passes where the kept cells moved in storage.
    bool Commit(const CGameMap& map, const std::string& name, int shiftColumns = 0,
                int shiftRows = 0);
    // Adds what changed since the last step to the last step done, without a
    // step of its own (the renumbering a save does). Steps undone before it
    // are dropped, as they no longer fit the map.
    void Amend(const CGameMap& map);

    enum Outcome { kNothing, kDone, kDoneNewGeometry };
    Outcome Undo(CGameMap& map);
    Outcome Redo(CGameMap& map);

    bool CanUndo() const { return position > 0; }
    bool CanRedo() const { return position < steps.size(); }
    std::string UndoName() const { return CanUndo() ? steps[position - 1].name : std::string(); }
    std::string RedoName() const { return CanRedo() ? steps[position].name : std::string(); }

    // The map now equals its file.
    void MarkClean() { cleanAt = static_cast<long>(position); }
    bool IsClean() const { return cleanAt == static_cast<long>(position); }

    size_t Count() const { return steps.size(); }
    size_t Position() const { return position; }
    size_t Limit() const { return limit; }
    // Memory the steps keep (the baseline, one copy of the map, not counted).
    size_t Bytes() const;
    size_t StepBytes(size_t index) const;

private:
    struct Step {
        std::string name;
        std::vector<CMapChange> parts;
    };
    void DropRedo();
    void Disable();

    size_t limit;
    CMapBaseline baseline;
    std::vector<Step> steps;
    size_t position = 0;
    long cleanAt = 0;  // the position whose map equals the file; -1 none
    bool enabled = true;
};
