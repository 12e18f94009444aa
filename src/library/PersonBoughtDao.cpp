/*
 * Turns bought-book records into book entities and adds a reply page of them to a list DAO. The
 * list and the search DAO share it, each passing itself and its own refresh flag. It doesn't call
 * the delegate; that is left to the caller once the page is in.
 */
#include "src/library/PersonBoughtDao.h"

#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/QVBaseDAO.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

// An author the gateway gives as "1" is an unknown one.
constexpr char kUnknownAuthorMark[] = "1";

QVariant notNull(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

// A missing key gives an invalid QVariant, and so an empty string.
QString text(const QVariantMap& info, const char* key) {
    return info.value(QString::fromLatin1(key)).toString();
}

// The record's number is used as BookModel's own format value, and any number but the PDF and EPUB
// ones becomes FormatNotSet.
qint32 formatOf(qint32 format) {
    return format == BookModel::FormatPDF || format == BookModel::FormatEPUB
               ? format
               : qint32(BookModel::FormatNotSet);
}

} // namespace

namespace PersonBoughtDao {

std::shared_ptr<BookModel> initWithBoughtBookInfo(const QVariantMap& info) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(info.value(QStringLiteral("bookId")).toLongLong());
    book->setOrderID(text(info, "orderId"));
    book->setTitle(text(info, "name"));
    const QVariant author = notNull(info, "author");
    const QString authorText = author.toString();
    // Both a missing author and the mark "1" become the anonymous author; an empty but present
    // name is kept as it is.
    book->setAuthor(!author.isValid() || authorText == QLatin1String(kUnknownAuthorMark)
                        ? QString::fromUtf8(BookModel::kAnonymousAuthor)
                        : authorText);
    book->setCoverURL(text(info, "imgUrl"));
    book->setLargeCoverURL(text(info, "largeSizeImgUrl"));
    const QVariant sender = notNull(info, "sentNickName");
    book->setSentor(sender.toString());
    book->setSize(info.value(QStringLiteral("size")).toDouble());
    book->setBookFormat(formatOf(info.value(QStringLiteral("format")).toInt()));
    // The presence of the giver's name decides, not its text: an empty nick name that isn't null
    // still makes the book a gift.
    book->setBookSource(sender.isValid() ? BookModel::SourceGift : BookModel::SourceBought);
    book->setIsAlreadyBuy(true);
    // A missing "pass" converts to false.
    book->setPass(notNull(info, "pass").toBool());
    book->setStarLevel(info.value(QStringLiteral("starLevel")).toLongLong());
    book->setUserPin(UserPinProvider::current());
    return book;
}

void takeBoughtBookPage(QVBaseDAO& dao, bool& refresh, const QVariantMap& reply) {
    dao.setLoadingData(false);
    // The flag is the caller's own, passed by reference; clearing it here makes later pages add to
    // the list instead of replacing it.
    if (refresh) {
        dao.dataArr().clear();
        refresh = false;
    }
    dao.setPageCount(notNull(reply, "totalPage").toInt());
    // `currentPage` must still be the page that was asked for: 1 of 4 leaves more to load, 4 of 4
    // or a missing total (0) doesn't.
    dao.setHasMore(dao.currentPage() < dao.pageCount());
    const QVariantList records = notNull(reply, "resultList").toList();
    for (const QVariant& record : records) {
        if (record.metaType().id() == QMetaType::QVariantMap) {
            dao.dataArr().append(QVariant::fromValue(initWithBoughtBookInfo(record.toMap())));
        }
    }
}

} // namespace PersonBoughtDao
