#pragma once
// One reading period of a book or document, as the reading screens record it and the
// reading-statistics upload sends it.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>

class KQResultSet;

struct ReadStatistics {
    // The row key; set only by the row reader.
    qint64 dbID = 0;
    QString userPin;
    // Store book id, 0 for a document.
    qint64 ebookID = 0;
    // Document local id, 0 for a store book.
    qint64 docID = 0;
    qint64 docServerID = 0;
    QDateTime startDt;
    QDateTime endDt;
    // Seconds.
    double length = 0;
    // EPUB position at start and end.
    QString startChapterItemRef;
    QString endChapterItemRef;
    qint64 startParaIdx = 0;
    qint64 endParaIdx = 0;
    // PDF pages at start and end.
    qint64 startPage = 0;
    qint64 endPage = 0;

    // The period of the cursor's current readstats row (joined with the document binding
    // or not); null when the row has no end or one before 1 s after 1970.
    static std::shared_ptr<ReadStatistics> initWithKQResultSet(const KQResultSet& rows);
};
