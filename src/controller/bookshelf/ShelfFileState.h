#pragma once
// The overlay states of a shelf cover. The lowest bit marks an available update, so a state
// keeps saying whether it is a first download or an update.

enum ShelfFileState : int {
    ShelfFileStateNone = 0,
    ShelfFileStateUpdateAvailable = 1,
    ShelfFileStateNotDownloaded = 2,
    ShelfFileStateWaiting = 4,
    ShelfFileStateDownloading = 6,
    ShelfFileStatePaused = 8,
    ShelfFileStateFinished = 10,
    ShelfFileStateFailed = 12,
    ShelfFileStateFinishing = 14,
};
