// The document/view link of the editor: the document tells every view what
// changed through one small hint number, and each view decides how much of
// itself to rebuild.
#pragma once

// Update hints. 17 and 19 share bits 0x01 and 0x10 (re-initialise); 19 also
// carries 0x02 (tileset pictures changed); 4 carries 0x04 (after a Goto).
enum UpdateHint {
    kHintRedraw = 0,
    kHintGoto = 4,
    // The map's contents changed as a whole (a computation's result); the
    // views keep their place.
    kHintMapChanged = 8,
    kHintReinit = 17,
    kHintTileset = 19,
};

inline bool HintReinitialises(int hint) { return (hint & 0x11) == 0x11; }

class CQVN2EditDoc;

class IDocView {
public:
    virtual ~IDocView() = default;
    // A new, opened or imported map (and at start-up).
    virtual void OnInitialUpdate() = 0;
    // `sender` is the view that caused the change, or null.
    virtual void OnUpdate(IDocView* sender, int hint) = 0;
};
