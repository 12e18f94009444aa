#pragma once
// Reading sessions as readers upload them, one row per user, book or document, and start
// time: a resent copy of a session, or a longer one (a session the reader went on with),
// replaces the earlier one, so a session counts once however often it comes. A reader's
// reading time of a source ("reading_data".total_seconds, which every reading figure reads)
// is the sum over these sessions; what was on record before the first upload is kept as a
// session starting at 0.

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace storeserver {

class Store;

class ReadingSessions {
public:
    // "book" or "document" and its id.
    struct Source {
        QString type;
        qint64 id = 0;
    };
    struct Session {
        Source source;
        qint64 startTime = 0;
        qint64 endTime = 0;
        qint64 length = 0;
        QString startChapter;
        QString endChapter;
        std::optional<qint64> startParaIdx;
        std::optional<qint64> endParaIdx;
        std::optional<qint64> startPdfPage;
        std::optional<qint64> endPdfPage;
    };

    static QString createStatement();
    // Stores each session unless a copy at least as long is there, then sums each source's
    // sessions once; false on a store failure.
    static bool record(Store& store, qint64 userId, const std::vector<Session>& sessions);
    // What was on record before any upload (the start-0 session), replaced.
    static bool setHistory(Store& store, qint64 userId, const Source& source, qint64 seconds);
    // total_seconds of the reader's "reading_data" row made the sum of the sessions.
    static bool refreshTotal(Store& store, qint64 userId, const Source& source);
};

} // namespace storeserver
