#include "src/controller/bookshelf/BookshelfSyncManager.h"

#include "src/app/QVFileManager.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/library/PersonBoughtDao.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/StoreListItems.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QFileInfo>

namespace {

constexpr char kRecentBoughtFunction[] = "todayBuyedEbookOrderList";
constexpr char kReceiveInfoFunction[] = "getReceiveInfo";
constexpr char kResultListKey[] = "resultList";
constexpr char kEbookIdKey[] = "ebookId";
constexpr char kSendMessageKey[] = "sendMsg";
constexpr char kSendNickNameKey[] = "sendNickName";
constexpr char kHandledBooksFile[] = "recentBought.data";

QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The ids in the handled-books file, or nothing when it is missing or unreadable.
std::optional<QVariantList> readHandledBookIDs() {
    const QVariant ids =
        platform::PropertyList::readFile(BookshelfSyncManager::handledRBBookIDsSavedPath());
    if (ids.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    return ids.toList();
}

bool containsBookID(const QVariantList& ids, qint64 bookID) {
    return std::any_of(ids.begin(), ids.end(),
                       [bookID](const QVariant& id) { return id.toLongLong() == bookID; });
}

} // namespace

BookshelfSyncManager& BookshelfSyncManager::sharedInstance() {
    static BookshelfSyncManager manager;
    return manager;
}

QString BookshelfSyncManager::handledRBBookIDsSavedPath() {
    return platform::Paths::applicationSupportRoot() + u'/' +
           QString::fromLatin1(QVFileManager::kBooksFolder) + u'/' +
           QString::fromLatin1(kHandledBooksFile);
}

// ---- Gift messages ----

void BookshelfSyncManager::ensureGiftMessageOfBook(qint64 bookID) {
    if (bookID <= 0 || !UserPinProvider::loggedIn()) {
        return;
    }
    const QString pin = UserPinProvider::current();
    if (RXDBManager::sharedInstance().hasGiftMessage(bookID, pin)) {
        return;
    }
    ZODOdevAPIClient::defaultClient().POST(
        text(kReceiveInfoFunction), QVariantMap{{text(kEbookIdKey), bookID}},
        [bookID, pin](const QVariant& reply) {
            const QVariantMap info = reply.toMap();
            const QString sentMessage =
                platform::Json::objectForKeyNotNull(info, text(kSendMessageKey)).toString();
            const QString message = sentMessage.isEmpty() ? text(kDefaultGiftMessage) : sentMessage;
            const QVariant sentBy =
                platform::Json::objectForKeyNotNull(info, text(kSendNickNameKey));
            const QString sender = sentBy.isValid() ? sentBy.toString() : text(kUnknownGiftSender);
            RXDBManager::sharedInstance().saveGiftMessage(message, bookID, sender, pin);
            platform::NotificationCenter::defaultCenter().post(
                text(BaseReadBookVC::kUserHasBookGiftMessageNotification), {},
                {{text(BaseReadBookVC::kGiftBookIDKey), bookID},
                 {text(BaseReadBookVC::kGiftMessageKey), message},
                 {text(BaseReadBookVC::kGiftSenderKey), sender}});
        },
        nullptr);
}

// ---- Books bought today ----

void BookshelfSyncManager::checkRecentBoughtBooks() {
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    ZODOdevAPIClient::defaultClient().POST(
        text(kRecentBoughtFunction), QVariant(),
        [](const QVariant& reply) {
            BookshelfSyncManager::sharedInstance().handleRecentBoughtBooks(
                reply.toMap().value(text(kResultListKey)));
        },
        nullptr);
}

void BookshelfSyncManager::handleRecentBoughtBooks(const QVariant& resultList) {
    if (!ZODOdevUtils::validateArray(resultList)) {
        return;
    }
    const QVariantList records = resultList.toList();
    platform::DispatchQueue::global()->async([records] {
        const std::optional<QVariantList> handled = readHandledBookIDs();
        QVariantList books;
        for (const QVariant& record : records) {
            if (record.typeId() != QMetaType::QVariantMap) {
                continue;
            }
            const auto book = PersonBoughtDao::initWithBoughtBookInfo(record.toMap());
            if (!book || book->isZestReadCard()) {
                continue;
            }
            if (handled && containsBookID(*handled, book->bookID())) {
                continue;
            }
            books.append(QVariant::fromValue(book));
        }
        if (!books.isEmpty()) {
            platform::NotificationCenter::defaultCenter().postOnMainQueue(
                text(kUserHasRecentBoughtBooksNotification), {},
                {{text(kRecentBoughtBooksKey), books}});
        }
    });
}

void BookshelfSyncManager::markBooksAddedToBookshelf(const BookModels& books) {
    // The ids are taken here so that the background step never reads the shelf's models.
    QList<qint64> bought;
    for (const auto& book : books) {
        if (book && !book->doc() && book->bookSource() == BookModel::SourceBought) {
            bought.append(book->bookID());
        }
    }
    platform::DispatchQueue::global()->async([bought] {
        QVariantList ids = readHandledBookIDs().value_or(QVariantList());
        for (const qint64 bookID : bought) {
            ids.removeIf([bookID](const QVariant& id) { return id.toLongLong() == bookID; });
            ids.append(bookID);
        }
        // The file lies in the book folder, which a fresh home does not have yet.
        const QString path = handledRBBookIDsSavedPath();
        platform::Paths::ensureDirectory(QFileInfo(path).path());
        platform::PropertyList::writeFile(ids, path);
    });
}
