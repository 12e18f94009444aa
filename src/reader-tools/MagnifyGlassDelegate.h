#pragma once
// What the loupe's holder asks the screen that selects text.

class MagnifyGlassManager;

class MagnifyGlassDelegate {
public:
    virtual ~MagnifyGlassDelegate() = default;
    // Whether an automatic hide (the end of a touch) may hide the loupe now; a screen still
    // selecting answers false. Without an answer the loupe hides.
    virtual bool shouldAutoHideMagnifyGlass(MagnifyGlassManager* manager) {
        (void)manager;
        return true;
    }
};
