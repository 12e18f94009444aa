/*
 * Turns the current row of a result set into one reading period. The end date decides first
 * whether the row counts at all; only then is a period allocated and filled column by column. The
 * pin is not read from the row and stays empty.
 */
#include "src/data/ReadStatistics.h"

#include "src/data/KQResultSet.h"

#include <cmath>

namespace {

// An end before this many milliseconds after 1970 is no recorded period.
constexpr qint64 kEarliestEndMSecs = 1000;

} // namespace

std::shared_ptr<ReadStatistics> ReadStatistics::initWithKQResultSet(const KQResultSet& rows) {
    const QDateTime end = rows.dateForColumn("end_dt");
    // An end at 999 ms after 1970 is refused, one at 1000 ms is accepted.
    if (!end.isValid() || end.toMSecsSinceEpoch() < kEarliestEndMSecs) {
        return nullptr;
    }
    auto period = std::make_shared<ReadStatistics>();
    period->endDt = end;
    period->dbID = rows.longLongIntForColumn("id");
    period->ebookID = rows.longLongIntForColumn("book_id");
    period->docID = rows.longLongIntForColumn("document_id");
    // A row without a document leaves docServerID at 0 and never asks for the column.
    if (period->docID > 0) {
        period->docServerID = rows.longLongIntForColumn("server_id");
    }
    period->startDt = rows.dateForColumn("start_dt");
    period->startChapterItemRef = rows.stringForColumn("start_chapter");
    period->startParaIdx = rows.longLongIntForColumn("start_para_idx");
    period->endChapterItemRef = rows.stringForColumn("end_chapter");
    // Drops the fraction without rounding: 59.9 becomes 59.
    period->endParaIdx = rows.longLongIntForColumn("end_para_idx");
    // The upload sends whole seconds.
    period->length = std::trunc(rows.doubleForColumn("length"));
    period->startPage = rows.longLongIntForColumn("start_page");
    period->endPage = rows.longLongIntForColumn("end_page");
    return period;
}
