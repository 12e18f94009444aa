#pragma once
// The persisted download bookkeeping of an item, per account: its step, state and progress
// under the item's persistence key (the book id, or minus the document's server id, followed by
// the owner's pin), the two launch clean-ups, and the query parameters every download address
// carries. Every write is saved at once.

#include <QtCore/QString>

class BookModel;

class DownloadAssistant {
public:
    // Download state values.
    enum DownloadState : int {
        StateNone = 0,
        StateWaiting = 1,
        StateRunning = 2,
        StatePaused = 3,
        StateFinished = 4,
        StateFailed = 5,
    };
    // Download step values: not run yet, and in the content step.
    enum DownloadStep : int { StepNone = 0, StepContent = 2 };

    // The state names, which are also the user-defaults keys.
    static constexpr char kStepStateName[] = "BookDownloadStep";
    static constexpr char kStateStateName[] = "BookDownloadState";
    static constexpr char kProgressStateName[] = "BookDownloadProgress";

    // The item's key; an item without a pin first takes the logged-in account's pin.
    static QString persistenceKeyWithBook(BookModel& book);

    static void setDownloadStep(int step, BookModel& book);
    static int downloadStepWithBookModel(BookModel& book);
    static void clearDownloadSetpWithBookModel(BookModel& book);
    static void setDownloadState(int state, BookModel& book);
    static int downloadStateWithBookModel(BookModel& book);
    static void clearDownloadStateWithBookModel(BookModel& book);
    static void setDownloadProgress(float progress, BookModel& book);
    static float downloadProgressWithBookModel(BookModel& book);
    static void clearDownloadProgressWithBookModel(BookModel& book);

    // Another account's copy: nothing for an empty pin; else the entry under the item's number
    // followed by `userPin` is removed when there is one.
    static void clearDownloadSetpWithBookModel(const BookModel& book, const QString& userPin);
    static void clearDownloadStateWithBookModel(const BookModel& book, const QString& userPin);
    static void clearDownloadProgressWithBookModel(const BookModel& book, const QString& userPin);
    // Another account's copy becomes paused unless it finished; nothing for an empty pin.
    static void resetDownloadStateWithBookModel(const BookModel& book, const QString& userPin);

    // Launch: every state but finished becomes paused.
    static void resetBookDownloadsState();
    // Launch: drops the entries of items the current account does not have.
    static void deleteUnusedBookDownloadsState();

    // "&screen=…&client=…&uuid=…&osVersion=…&clientVersion=…", appended to an address that
    // already has a query.
    static QString httpExtraParams();

    // The process-wide lock (recursive) of the state and step accessors, which take it
    // themselves; the download task holds it around a read and a write that belong together.
    static void lock();
    static void unlock();
};
