#pragma once
// What the bought-book lists do with their rows' buttons and their download events: read,
// cancel or download (after each list's own look at the reader's stored copy of the book),
// the text of a failed download, and the record of which rows show which book. Main thread.

#include "src/download/PCDownloadCellInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <map>
#include <memory>
#include <set>

class BookModel;

namespace platform {
class TableView;
} // namespace platform

namespace LibraryRowActions {

inline constexpr char kDownloadFailedFormat[] = "《%1》下载失败%2";
inline constexpr char kFailureMessageFormat[] = "(%1)";
// After the shelf dropped a trial copy, the download starts this much later.
inline constexpr qint64 kDownloadAfterTrialMs = 500;

using Books = QList<std::shared_ptr<BookModel>>;
using CellInfos = std::map<qint64, PCDownloadCellInfo>;

// A stored copy whose source is in `kept` changes to `newSource` instead of downloading.
struct StoredCopyRule {
    std::set<qint32> kept;
    qint32 newSource = 0;
};

// A row button's event: 2 opens the book from the shelf, 1 cancels its download, 0 downloads it
// unless the current reader's stored copy says otherwise (a trial copy is dropped from the
// shelf first, and the download starts half a second later). True when the stored copy was
// looked at, so the book's rows show their new state.
bool onTabDownload(const std::shared_ptr<BookModel>& book, unsigned event,
                   const StoredCopyRule& rule);

// "《title》下载失败(message)", without the brackets for an empty message.
QString downloadFailedText(const QVariantMap& userInfo);
// The book id of a download event; 0 for a cloud-disk document's event.
qint64 eventBookID(const QVariantMap& userInfo);

// Redraws those rows of section 0 that are visible book rows, from the books at their index.
void refreshRows(platform::TableView& table, const PCDownloadCellInfo::IndexSet& rows,
                 const Books& books);

// Notes every book's row index in `infos`, under the search rows or the plain rows.
void addRowIndexes(CellInfos& infos, const Books& books, bool searching);

} // namespace LibraryRowActions
