/*
 * Keeps the steps in one list with position as the border: the steps below it can be undone, the
 * one at it redone. Commit and Amend record against the baseline, while Undo and Redo move the map
 * and the baseline together. An edit therefore has to be committed or amended before the next
 * undo, or the two copies drift apart.
 */
#include "model/MapHistory.h"

#include <new>

void CMapHistory::Reset(const CGameMap& map, bool clean) {
    steps.clear();
    position = 0;
    cleanAt = clean ? 0 : -1;
    enabled = true;
    try {
        baseline.Take(map);
    } catch (const std::bad_alloc&) {
        Disable();
    }
}

void CMapHistory::Disable() {
    // A map too large for a second copy is edited without undo rather than
    // not at all.
    enabled = false;
    steps = std::vector<Step>();
    position = 0;
    cleanAt = -1;
    baseline = CMapBaseline();
}

void CMapHistory::DropRedo() {
    // With a save at position 4 and two steps undone, a new edit erases the steps that led to the
    // saved map; a cleanAt of 1 would stay reachable.
    if (cleanAt > static_cast<long>(position)) cleanAt = -1;
    steps.erase(steps.begin() + static_cast<long>(position), steps.end());
}

bool CMapHistory::Commit(const CGameMap& map, const std::string& name, int shiftColumns,
                         int shiftRows) {
    if (!enabled) return false;
    CMapChange change;
    try {
        change = CMapChange::Record(baseline, map, shiftColumns, shiftRows);
    } catch (const std::bad_alloc&) {
        // Record changes the baseline as it goes, so a failure may leave it half updated and
        // useless for further steps.
        Disable();
        return false;
    }
    if (change.Empty()) return false;
    DropRedo();
    Step step;
    step.name = name;
    step.parts.push_back(std::move(change));
    steps.push_back(std::move(step));
    ++position;
    if (steps.size() > limit) {
        steps.erase(steps.begin());
        // With a limit of 100, the 101st step brings position to 101 and this takes it back to
        // 100; a cleanAt of 5 becomes 4.
        --position;
        // The clean map was the one before the dropped step: out of reach.
        cleanAt = cleanAt > 0 ? cleanAt - 1 : -1;
    }
    return true;
}

void CMapHistory::Amend(const CGameMap& map) {
    if (!enabled) return;
    CMapChange change;
    try {
        change = CMapChange::Record(baseline, map);
    } catch (const std::bad_alloc&) {
        Disable();
        return;
    }
    if (change.Empty()) return;
    DropRedo();
    if (position > 0) steps[position - 1].parts.push_back(std::move(change));
    // At the start the baseline has simply moved on.
}

CMapHistory::Outcome CMapHistory::Undo(CGameMap& map) {
    if (!CanUndo()) return kNothing;
    const Step& step = steps[--position];
    bool geometry = false;
    // Later parts were recorded on top of earlier ones, so they come off first; Redo runs
    // forwards.
    for (auto part = step.parts.rbegin(); part != step.parts.rend(); ++part) {
        part->Undo(map, baseline);
        geometry = geometry || part->ChangesGeometry();
    }
    return geometry ? kDoneNewGeometry : kDone;
}

CMapHistory::Outcome CMapHistory::Redo(CGameMap& map) {
    if (!CanRedo()) return kNothing;
    const Step& step = steps[position++];
    bool geometry = false;
    for (const CMapChange& part : step.parts) {
        part.Redo(map, baseline);
        geometry = geometry || part.ChangesGeometry();
    }
    return geometry ? kDoneNewGeometry : kDone;
}

size_t CMapHistory::StepBytes(size_t index) const {
    if (index >= steps.size()) return 0;
    size_t bytes = sizeof(Step) + steps[index].name.capacity();
    for (const CMapChange& part : steps[index].parts) bytes += part.Bytes();
    return bytes;
}

size_t CMapHistory::Bytes() const {
    size_t bytes = 0;
    for (size_t i = 0; i < steps.size(); ++i) bytes += StepBytes(i);
    return bytes;
}
