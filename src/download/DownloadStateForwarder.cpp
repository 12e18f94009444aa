/*
 * Passes four kinds of download reset for a book and a user pin straight to the static functions
 * of DownloadAssistant, so code that knows only the DownloadStateProvider interface can reach
 * them. It keeps no state and checks nothing on the way: book and pin go through exactly as they
 * were given.
 */
#include "src/download/DownloadStateForwarder.h"

#include "src/download/DownloadAssistant.h"

void DownloadStateForwarder::clearDownloadStateWithBookModel(const BookModel& book,
                                                             const QString& userPin) {
    DownloadAssistant::clearDownloadStateWithBookModel(book, userPin);
}

void DownloadStateForwarder::resetDownloadStateWithBookModel(const BookModel& book,
                                                             const QString& userPin) {
    DownloadAssistant::resetDownloadStateWithBookModel(book, userPin);
}

void DownloadStateForwarder::clearDownloadSetpWithBookModel(const BookModel& book,
                                                            const QString& userPin) {
    DownloadAssistant::clearDownloadSetpWithBookModel(book, userPin);
}

void DownloadStateForwarder::clearDownloadProgressWithBookModel(const BookModel& book,
                                                                const QString& userPin) {
    DownloadAssistant::clearDownloadProgressWithBookModel(book, userPin);
}
