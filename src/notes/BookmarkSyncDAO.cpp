/*
 * Runs one exchange with the notes gateway. startSyncWithSyneType collects the books of the sync
 * type, bookEntry turns each into its ids, last sync time and unsent items, and the reply goes
 * through applyBookList and applyList into the database before report tells the delegate. Entity
 * ids join two kinds of books in one number: a document counts as its negated local id, another
 * book as its own id. marksToDel_ links both halves: it is filled while the request is built and
 * read when the reply is applied, so cancelSync has to empty it between runs.
 */
#include "src/notes/BookmarkSyncDAO.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadBookmark.h"
#include "src/data/ServerValue.h"
#include "src/data/UserPinProvider.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ZODOdevUtils.h"

#include <QtCore/QSet>

#include <cmath>
#include <vector>

namespace {

// Request and reply keys.
constexpr char kUuid[] = "uuid";
constexpr char kUserId[] = "userId";
constexpr char kBookList[] = "bookList";
constexpr char kImportBookId[] = "importBookId";
constexpr char kOrderId[] = "orderId";
constexpr char kEbookId[] = "ebookId";
constexpr char kVersion[] = "version";
constexpr char kEbookType[] = "ebookType";
constexpr char kList[] = "list";
constexpr char kId[] = "id";
constexpr char kDataType[] = "dataType";
constexpr char kEpubItem[] = "epubItem";
constexpr char kParaIndex[] = "x1";
constexpr char kOffsetInPara[] = "y1";
constexpr char kPage[] = "offset";
constexpr char kChapterTitle[] = "epubChapterTitle";
constexpr char kNote[] = "note";
constexpr char kDeviceTime[] = "deviceTime";
constexpr char kValid[] = "valid";
constexpr char kForce[] = "force";
constexpr char kPdfScaling[] = "pdfScaling";
constexpr char kPdfScalingLeft[] = "pdfScalingLeft";
constexpr char kPdfScalingTop[] = "pdfScalingTop";
constexpr char kPercent[] = "percent";
constexpr char kCode[] = "code";

// The gateway's book types.
constexpr qint64 kEpubType = 1;
constexpr qint64 kPdfType = 0;
// A bookmark item; 0 is a reading position.
constexpr qint64 kBookmarkData = 1;
constexpr qint64 kProgressData = 0;
// "force" of a pushed position, and of one sent along otherwise.
constexpr qint64 kForcePush = 2;
constexpr qint64 kForceKeep = 1;
// A stored position this much newer than the last sync is sent.
constexpr double kProgressDueSeconds = 1.0;
// The books read on this device are asked for by pages of this size, this many pages at most
// (the gateway takes a thousand books a call).
constexpr qint64 kReadBooksPageSize = 20;
constexpr qint64 kReadBooksMaxPages = 40;

// The books whose bookmarks a synchronisation of all bookmarks covers: those with changes to
// push, then every other book and document the user read on this device, so that the reply
// brings the bookmarks other devices made in them (a device with nothing to push would
// otherwise never hear of them).
RXDBManager::BookModels booksOfAllBookmarks(const QString& pin) {
    RXDBManager& db = RXDBManager::sharedInstance();
    RXDBManager::BookModels books = db.allBooksNeedToSyncBookmark();
    QSet<qint64> listed;
    for (const auto& book : books) {
        listed.insert(book->ebookIDForDB());
    }
    // Both sources pass through the same set, so a book already listed for its changes, or
    // returned on two pages, is asked for once. Documents cannot clash with other books, as their
    // ids are negative.
    const auto add = [&](const RXDBManager::BookModels& more) {
        for (const auto& book : more) {
            if (book && !listed.contains(book->ebookIDForDB())) {
                listed.insert(book->ebookIDForDB());
                books.push_back(book);
            }
        }
    };
    add(db.allLocalDocumentsWithUserPin(pin));
    // Pages start at 1, and a short one ends the loop: 45 books come as 20, 20 and 5, while
    // exactly 40 need a third, empty page. The cap stops at 40 * 20 = 800 books. The page size is
    // not passed to the query, so it must equal the one the database uses; a smaller page there
    // would end the loop at once.
    for (qint64 page = 1; page <= kReadBooksMaxPages; ++page) {
        const RXDBManager::BookModels read = db.recentEBooksWithUserPin(pin, page);
        add(read);
        if (qint64(read.size()) < kReadBooksPageSize) {
            break;
        }
    }
    return books;
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QVariant value(const QVariantMap& dict, const char* name) {
    return ServerValue::at(dict, key(name));
}

// Whole seconds since 1970, the fraction cut off.
qint64 wholeSeconds(const QDateTime& date) {
    // Integer division: 1999 ms becomes 1.
    return date.toMSecsSinceEpoch() / 1000;
}

} // namespace

BookmarkSyncDAO::BookmarkSyncDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

BookmarkSyncDAO::~BookmarkSyncDAO() {
    cancelSync();
}

QString BookmarkSyncDAO::userPin() const {
    return UserPinProvider::current();
}

void BookmarkSyncDAO::cancelSync() {
    bookModel_.reset();
    remoteProgress_.reset();
    marksToDel_.clear();
    request_->cancel();
    request_->setDelegate(nullptr);
}

void BookmarkSyncDAO::startSyncWithSyneType(qint32 type) {
    // cancelSync takes the delegate away, so each start has to set it again before the request can
    // answer.
    request_->setDelegate(this);
    syncType_ = type;
    if (const std::optional<QVariantMap> params = parameters()) {
        request_->startRequestWithFunctionId(key(kFunctionId), *params,
                                             ServerAddresses::notesService());
    } else {
        // Takes the same way as a network failure, so the delegate hears of it before this method
        // returns.
        httpRequest(*request_, QVariant(), NetError());
    }
}

std::optional<QVariantMap> BookmarkSyncDAO::parameters() {
    RXDBManager::BookModels books;
    if (syncType_ == kSyncPushProgress || syncType_ == kSyncPullProgress) {
        if (bookModel_) {
            books.push_back(bookModel_);
        }
    } else if (syncType_ == kSyncAllBookmarks && !userPin().isEmpty()) {
        books = booksOfAllBookmarks(userPin());
    }
    const QString pin = userPin();
    if (books.empty() || pin.isEmpty()) {
        return std::nullopt;
    }
    QVariantList entries;
    for (const auto& book : books) {
        if (auto entry = bookEntry(*book)) {
            entries.append(*entry);
        }
    }
    return QVariantMap{
        {key(kUuid), ZODOdevUtils::uuid()}, {key(kUserId), pin}, {key(kBookList), entries}};
}

std::optional<QVariantMap> BookmarkSyncDAO::bookEntry(BookModel& book) {
    QVariantMap entry;
    if (book.bookFormat() == BookModel::FormatEPUB) {
        entry.insert(key(kEbookType), kEpubType);
    } else if (book.bookFormat() == BookModel::FormatPDF) {
        entry.insert(key(kEbookType), kPdfType);
    } else {
        return std::nullopt;
    }
    // A document goes by its server id, under both keys; one below 1 is no id the gateway could
    // match, so the book is left out. Other books send their own id, and the order id when there
    // is one.
    if (const auto& document = book.doc()) {
        if (document->serverID() < 1) {
            return std::nullopt;
        }
        entry.insert(key(kImportBookId), document->serverID());
        entry.insert(key(kOrderId), document->serverID());
    } else {
        if (!book.orderID().isEmpty()) {
            entry.insert(key(kOrderId), book.orderID().toLongLong());
        }
        entry.insert(key(kEbookId), book.bookID());
    }

    RXDBManager& db = RXDBManager::sharedInstance();
    const qint64 entityID = book.ebookIDForDB();
    // Set before progressItem runs, which measures the stored position against this version. The
    // time is cut to whole seconds.
    book.setSyncVersion(wholeSeconds(db.lastEbookBookmarkUpdateDt(userPin(), entityID)));
    entry.insert(key(kVersion), book.syncVersion());

    QVariantList items;
    for (const auto& bookmark : db.allBookmarksNeedToPush(userPin(), entityID)) {
        items.append(bookmarkItem(*bookmark));
    }
    if (auto progress = progressItem(book)) {
        items.append(*progress);
    }
    // Without items the entry still goes out, with ids and version only, and so asks for what
    // other devices changed.
    if (!items.isEmpty()) {
        entry.insert(key(kList), items);
    }
    return entry;
}

QVariantMap BookmarkSyncDAO::bookmarkItem(const ReadBookmark& bookmark) {
    QVariantMap item{{key(kDataType), kBookmarkData}};
    // Only a bookmark the gateway already knows carries an id; a new one goes without.
    if (bookmark.serverID() > 0) {
        item.insert(key(kId), bookmark.serverID());
    }
    // A chapter reference marks a place in an EPUB, by paragraph and offset; without one the
    // bookmark is placed by page.
    if (!bookmark.chapterItemRef().isEmpty()) {
        item.insert(key(kEpubItem), bookmark.chapterItemRef());
        item.insert(key(kParaIndex), bookmark.paraIdx());
        item.insert(key(kOffsetInPara), bookmark.offsetInPara());
    } else {
        item.insert(key(kPage), bookmark.pdfPage());
    }
    if (!bookmark.chapterTitle().isEmpty()) {
        item.insert(key(kChapterTitle), bookmark.chapterTitle());
    }
    if (!bookmark.digest().isEmpty()) {
        item.insert(key(kNote), bookmark.digest());
    }
    item.insert(key(kDeviceTime), wholeSeconds(bookmark.updatedAt()));
    item.insert(key(kValid), bookmark.isDeleted() ? 0 : 1);
    // Noted here so that applyList can remove the row for good after the reply; until a reply
    // comes it stays in the table.
    if (bookmark.isDeleted()) {
        marksToDel_.insert(qint64(bookmark.bookmarkID()));
    }
    return item;
}

std::optional<QVariantMap> BookmarkSyncDAO::progressItem(const BookModel& book) const {
    const auto progress =
        RXDBManager::sharedInstance().progressInfoWithEbookID(book.ebookIDForDB(), userPin());
    if (!progress) {
        return std::nullopt;
    }
    const double updated = double(progress->updateTime().toMSecsSinceEpoch()) / 1000.0;
    // With a version of 100 a position from 100.9 stays here and one from 101.0 is sent. The test
    // holds for an explicit push too, and a pull also sends a newer local position, with
    // kForceKeep.
    if (updated - double(book.syncVersion()) < kProgressDueSeconds) {
        return std::nullopt;
    }
    QVariantMap item{{key(kForce), syncType_ == kSyncPushProgress ? kForcePush : kForceKeep},
                     {key(kDataType), kProgressData}};
    if (!progress->chapterItemRef().isEmpty()) {
        item.insert(key(kEpubItem), progress->chapterItemRef());
        item.insert(key(kParaIndex), progress->paraIdx());
        item.insert(key(kOffsetInPara), progress->offsetInPara());
    } else {
        item.insert(key(kPage), progress->pdfPage());
        item.insert(key(kPdfScaling), progress->pdfZoom());
        // Offsets go as text with six decimals: 1.5 becomes "1.500000".
        item.insert(key(kPdfScalingLeft), QString::asprintf("%f", progress->pdfOffset().x()));
        item.insert(key(kPdfScalingTop), QString::asprintf("%f", progress->pdfOffset().y()));
    }
    item.insert(key(kDeviceTime), wholeSeconds(progress->updateTime()));
    item.insert(key(kPercent), double(progress->percentInBook()));
    item.insert(key(kValid), 1);
    return item;
}

void BookmarkSyncDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    const QVariant code = responseData.value(key(kCode));
    // A reply without a code counts as a success; only a code other than 0 fails the run.
    if (code.isValid() && ServerValue::toInt64(code) != 0) {
        report(false);
        return;
    }
    applyBookList(responseData.value(key(kBookList)));
    report(true);
}

void BookmarkSyncDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError&) {
    report(false);
}

void BookmarkSyncDAO::applyBookList(const QVariant& bookList) {
    if (bookList.typeId() != QMetaType::QVariantList) {
        return;
    }
    RXDBManager& db = RXDBManager::sharedInstance();
    for (const QVariant& entryValue : bookList.toList()) {
        const QVariantMap entry = entryValue.toMap();
        const QString importBookId = ServerValue::toText(value(entry, kImportBookId));
        // A document's server id is mapped to its local id and negated: one bound to local
        // document 5 gives -5, and an unbound one gives 0.
        const qint64 entityID = !importBookId.isEmpty()
                                    ? -db.documentIDInDocBindWithServerID(importBookId.toLongLong())
                                    : ServerValue::toInt64(value(entry, kEbookId));
        // An entry of a document bound to nothing here (or of no book) names no local book.
        if (entityID == 0) {
            continue;
        }
        // Seconds, possibly with a fraction, rounded to milliseconds: 12.3456 is kept as 12346 ms.
        // It is saved after the items are applied, and bookEntry later sends it cut to 12, so the
        // next request starts no later than this point.
        const double version = ServerValue::toDouble(value(entry, kVersion));
        applyList(entry.value(key(kList)), entityID);
        db.saveEbookBookmarkSyncUpdateDt(
            userPin(), entityID,
            QDateTime::fromMSecsSinceEpoch(qint64(std::llround(version * 1000.0)), Qt::UTC));
    }
}

void BookmarkSyncDAO::applyList(const QVariant& list, qint64 entityID) {
    RXDBManager& db = RXDBManager::sharedInstance();
    const QString pin = userPin();
    const QVariantList items =
        list.typeId() == QMetaType::QVariantList ? list.toList() : QVariantList();
    for (const QVariant& itemValue : items) {
        if (itemValue.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap item = itemValue.toMap();
        if (ServerValue::toInt64(value(item, kDataType)) != kProgressData) {
            const auto bookmark = ReadBookmark::initWithDict(item);
            if (entityID < 0) {
                bookmark->setDocID(quint64(-entityID));
            }
            bookmark->setUserPin(pin);
            if (bookmark->isDeleted()) {
                db.deleteBookmarkWithServerID(bookmark->serverID());
            } else {
                bookmark->setBookmarkID(db.saveBookmarkToDB(*bookmark));
                // The reply brings this bookmark as valid, so a row sent as deleted in this run is
                // taken off the list and survives the forced deletion below.
                marksToDel_.remove(qint64(bookmark->bookmarkID()));
            }
        } else if (syncType_ == kSyncPullProgress) {
            // Only a pull keeps the position; in the other types it is passed over. With several
            // in the reply the last one stays.
            remoteProgress_ = EBookReadProgress::initWithJSONDict(item, pin);
        }
    }
    // Every book entry repeats this; the set empties at the next cancel.
    db.forceDeleteBookmarksWithIDs(std::vector<qint64>(marksToDel_.begin(), marksToDel_.end()));
}

void BookmarkSyncDAO::report(bool success) {
    DAODelegate* const owner = delegate();
    if (!owner) {
        return;
    }
    const QVariantMap userInfo{{key(kSyncTypeKey), syncType_}};
    if (success) {
        owner->didFinishDAO(*this, userInfo);
    } else {
        owner->didFailDAO(*this, userInfo);
    }
}
