#pragma once
// The levels of app-wide touch ignoring that one owner began: each end() closes one of them
// and never a level someone else began, and whatever is still open when the owner goes away is
// closed then, so a turn cut short (the container replaced mid-turn) leaves the app answering
// touches.

class InteractionIgnoringLevels {
public:
    InteractionIgnoringLevels() = default;
    ~InteractionIgnoringLevels();
    InteractionIgnoringLevels(const InteractionIgnoringLevels&) = delete;
    InteractionIgnoringLevels& operator=(const InteractionIgnoringLevels&) = delete;

    void begin();
    // Closes one level of ours; nothing when none is open.
    void end();
    void endAll();
    int openLevels() const { return open_; }

private:
    int open_ = 0;
};
