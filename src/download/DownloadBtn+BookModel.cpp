// The download button set from an item's stored download state: what the downloads keep of
// it and whether the current account has a local copy.

#include "ui/DownloadBtn.h"

#include "account/UserManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "download/DownloadAssistant.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// Stored sources that are a different kind of copy than an item of `source`.
bool isDifferentCopy(qint32 source, qint32 storedSource) {
    using Source = std::initializer_list<qint32>;
    // Holds the stored source, so each case below lists just the kinds that do not count as a copy
    // of the item.
    const auto among = [storedSource](Source sources) {
        return std::find(sources.begin(), sources.end(), storedSource) != sources.end();
    };
    // The relation is not symmetric. A bought item with a stored trial is a different copy, but a
    // trial item with a stored bought copy falls to the default and is not.
    switch (source) {
    case BookModel::SourceStoreBorrow:
        return among(
            {BookModel::SourceTrial, BookModel::SourceSubscription, BookModel::SourceBuyBorrow});
    case BookModel::SourceBuyBorrow:
        return among(
            {BookModel::SourceTrial, BookModel::SourceSubscription, BookModel::SourceStoreBorrow});
    case BookModel::SourceSubscription:
        return among(
            {BookModel::SourceTrial, BookModel::SourceStoreBorrow, BookModel::SourceBuyBorrow});
    // These three are treated alike and do not exclude one another: a stored gift counts as a copy
    // of a bought item.
    case BookModel::SourceBought:
    case BookModel::SourceBoughtWithoutAccount:
    case BookModel::SourceGift:
        return among({BookModel::SourceTrial, BookModel::SourceSubscription,
                      BookModel::SourceStoreBorrow, BookModel::SourceBuyBorrow});
    default:
        return false;
    }
}

// The current account has a local copy of the item, of the item's own kind.
bool hasLocalCopy(const BookModel& book) {
    RXDBManager& database = RXDBManager::sharedInstance();
    const QString pin = UserManager::currentUserPin();
    // A document is matched by its id when that is positive, else by its OPF's MD5. Its source is
    // not compared; that check applies to books only.
    if (const std::shared_ptr<Document>& document = book.doc()) {
        const std::shared_ptr<Document> stored =
            document->documentID() > 0 ? database.documentWithDocID(document->documentID(), pin)
                                       : database.documentWithMD5Sign(document->opfMD5(), pin);
        return stored != nullptr;
    }
    const std::shared_ptr<BookModel> stored = database.bookModelWithBookID(book.bookID(), pin);
    return stored && !isDifferentCopy(book.bookSource(), stored->bookSource());
}

} // namespace

// Reading the state can fill in the item's missing pin, hence the non-const book.
void DownloadBtn::setDownloadStateWithBookModel(BookModel& book) {
    const int state = book.downloadState();
    const float progress = book.downloadProgress();
    // Title, colour and event are set together, so nothing from the state shown before stays on
    // the button.
    const auto show = [this](const QString& title, int colorType, unsigned event) {
        setTitle(title);
        setCType(colorType);
        setEventState(event);
    };
    const QString download = QString::fromUtf8(kDownloadTitle);
    const QString read = QString::fromUtf8(kReadTitle);
    switch (state) {
    case DownloadAssistant::StateFinished:
        // A finished state alone is not enough: without a local copy of a matching kind the button
        // offers the download again.
        if (hasLocalCopy(book)) {
            show(read, ColorTheme, EventRead);
        } else {
            show(download, ColorTheme, EventDownload);
        }
        break;
    case DownloadAssistant::StateNone:
        // Nothing is recorded here, yet the item may still be on the device. The unzipped test
        // comes first, so the database is asked only when it passes.
        if (book.hasUnZipped() && hasLocalCopy(book)) {
            show(read, ColorTheme, EventRead);
        } else {
            show(download, ColorTheme, EventDownload);
        }
        break;
    case DownloadAssistant::StateWaiting:
        show(QString::fromUtf8(kWaitingTitle), ColorLightGrey, EventCancel);
        break;
    case DownloadAssistant::StateRunning:
        show(QString::asprintf(kProgressFormat, progress), ColorLightGrey, EventCancel);
        break;
    // Unlike waiting and running, a tap here starts the download event rather than a cancel.
    case DownloadAssistant::StatePaused:
        show(QString::fromUtf8(kPausedTitle), ColorDarkGrey, EventDownload);
        break;
    // StateFailed lands here along with unknown values, so a failed item can be downloaded again.
    default:
        show(download, ColorTheme, EventDownload);
        break;
    }
}
