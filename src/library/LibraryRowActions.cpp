/*
 * Shared behaviour of the bought-book lists, kept as free functions so that the screens hold the
 * state. A button event goes through onTabDownload, which opens, cancels or downloads, the last
 * depending on the copy already stored for the current user. addRowIndexes records which rows show
 * a book, and refreshRows later uses such a set of rows to redraw cells after a download event.
 */
#include "src/library/LibraryRowActions.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/download/DownloadEvents.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/ui/DownloadBtn.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/TableView.h"

namespace LibraryRowActions {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QVariant notNull(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

// Chooses by the stored copy. No copy, or one whose source is neither trial nor in rule.kept,
// starts a download at once; a trial copy is removed first; a kept source only has its record
// changed.
void download(const std::shared_ptr<BookModel>& book, const StoredCopyRule& rule) {
    ZODOdevDownloadManager& downloads = ZODOdevDownloadManager::sharedInstance();
    const QString pin = UserPinProvider::current();
    const std::shared_ptr<BookModel> stored =
        RXDBManager::sharedInstance().bookModelWithBookID(book->bookID(), pin);
    if (!stored) {
        downloads.addDownloadTask(book);
        return;
    }
    const qint32 source = stored->bookSource();
    if (source == BookModel::SourceTrial) {
        // The shelf drops the trial copy first; the full book comes after.
        platform::NotificationCenter::defaultCenter().post(
            text(LocalBooksVC::kDeleteWithBookModelNotification), book);
        // The lambda holds its own shared pointer, so the book stays alive through the delay even
        // if the row or the screen that asked is gone.
        platform::DispatchQueue::after(
            kDownloadAfterTrialMs, platform::DispatchQueue::main(),
            [book] { ZODOdevDownloadManager::sharedInstance().addDownloadTask(book); });
    } else if (rule.kept.count(source) != 0) {
        // No download starts here: the stored copy stays and only its source changes. With a rule
        // that keeps SourceSubscription and names SourceBoughtWithoutAccount, a subscription copy
        // becomes a purchased one.
        RXDBManager::sharedInstance().updateBookSource(rule.newSource, book->bookID(), pin);
    } else {
        downloads.addDownloadTask(book);
    }
}

} // namespace

bool onTabDownload(const std::shared_ptr<BookModel>& book, unsigned event,
                   const StoredCopyRule& rule) {
    if (!book) {
        return false;
    }
    switch (event) {
    case DownloadBtn::EventRead:
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWillOpenToReadNotification), book);
        return false;
    case DownloadBtn::EventCancel:
        ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(book);
        return false;
    case DownloadBtn::EventDownload:
        // True tells the caller to redraw the book's rows. It is returned whichever way download
        // went, even when only the stored source changed.
        download(book, rule);
        return true;
    default:
        return false;
    }
}

QString downloadFailedText(const QVariantMap& userInfo) {
    const QString message = notNull(userInfo, DownloadEvents::kMessageKey).toString();
    // Both values go into one arg call, which fills the places in a single pass, so a "%1" or "%2"
    // inside a title is not taken for a place to fill. An empty message leaves its part out
    // entirely.
    return text(kDownloadFailedFormat)
        .arg(notNull(userInfo, DownloadEvents::kTitleKey).toString(),
             message.isEmpty() ? QString() : text(kFailureMessageFormat).arg(message));
}

qint64 eventBookID(const QVariantMap& userInfo) {
    // A missing or non-numeric id converts to 0.
    return notNull(userInfo, DownloadEvents::kBookIDKey).toLongLong();
}

BoughtBookOneColCell* bookRow(platform::TableView& table, const QString& identifier,
                              BoughtBookOneColCellDelegate* delegate, const Books& books, int row) {
    auto* cell = qobject_cast<BoughtBookOneColCell*>(table.dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BoughtBookOneColCell(table.bounds().width(), identifier);
    }
    cell->setDelegate(delegate);
    if (row >= 0 && row < books.size()) {
        cell->updateBookModel(books[row]);
    }
    return cell;
}

void refreshRows(platform::TableView& table, const PCDownloadCellInfo::IndexSet& rows,
                 const Books& books) {
    for (const int row : rows) {
        // The rows were noted when the list was filled, so any that no longer fit the given books
        // are passed over.
        if (row < 0 || row >= books.size()) {
            continue;
        }
        // The table is asked for a cell it already has; a row without one is skipped and gets its
        // current state when cellForRow next builds it.
        if (auto* cell = qobject_cast<BoughtBookOneColCell*>(
                table.cellForRow(platform::IndexPath(0, row)))) {
            cell->updateBookModel(books[row]);
        }
    }
}

void addRowIndexes(CellInfos& infos, const Books& books, bool searching) {
    for (qsizetype row = 0; row < books.size(); ++row) {
        const qint64 bookID = books[row]->bookID();
        // The lookup creates the entry on first sight of a book, and a book listed twice collects
        // both rows: at rows 2 and 5 its set becomes {2, 5}. Nothing is removed, so the caller
        // clears infos before indexing a replaced list. Row numbers count from the start of books,
        // so the full list must be passed, not just a new page.
        PCDownloadCellInfo& info = infos[bookID];
        info.setBookId(bookID);
        (searching ? info.searchIndexes() : info.nonSearchIndexes()).insert(int(row));
    }
}

} // namespace LibraryRowActions
