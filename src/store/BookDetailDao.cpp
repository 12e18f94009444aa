/*
 * Fetches a book's detail, its recommendations and its recent readers over three channels that
 * report to the same pair of handlers. The handlers tell the replies apart by the function id in
 * the request's model. A detail reply refills the one shared book and goes to the base delegate;
 * the other two replace their lists and are announced just to a delegate that also implements
 * BookDetailDaoDelegate. Only a failed detail request is reported.
 */
#include "src/store/BookDetailDao.h"

#include "src/account/UserManager.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/BookDetailDaoDelegate.h"
#include "src/util/DateUtil.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

const QString kBookIdKey = QStringLiteral("bookId");

// A null counts as missing, and the helpers below turn a missing field into an empty text, false
// or 0. A field absent from a reply therefore usually overwrites the earlier value with that
// default.
QVariant value(const QVariantMap& dict, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key));
}

QString text(const QVariantMap& dict, const char* key) {
    return value(dict, key).toString();
}

bool flag(const QVariantMap& dict, const char* key) {
    // QVariant also converts text: an empty string, "0" and "false" give false, other strings
    // true.
    return value(dict, key).toBool();
}

qint64 int64(const QVariantMap& dict, const char* key) {
    return value(dict, key).toLongLong();
}

double number(const QVariantMap& dict, const char* key) {
    return value(dict, key).toDouble();
}

// A "yyyy-MM-dd HH:mm:ss" field, only when its text is not empty.
void readDate(const QVariantMap& dict, const char* key,
              const std::function<void(const QDateTime&)>& store) {
    const QString found = text(dict, key);
    // With an empty text the setter is not called, so the book keeps the date it had.
    if (!found.isEmpty()) {
        store(DateUtil::dateFromString(found));
    }
}

// The comparison is case-sensitive: "pdf" is recognised, "PDF" gives FormatNotSet.
qint32 formatOf(const QString& format) {
    if (format == QLatin1String("pdf")) {
        return BookModel::FormatPDF;
    }
    if (format == QLatin1String("epub")) {
        return BookModel::FormatEPUB;
    }
    return BookModel::FormatNotSet;
}

// Looks at the stored type, not at whether a conversion would work, so the text "12.5" and a bool
// are not numbers.
bool isNumber(const QVariant& found) {
    switch (found.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString functionIdOf(const QVHttpRequest& request) {
    // A request without a model gives an empty id, which matches no branch in the handlers.
    return request.requestModel() ? request.requestModel()->functionId() : QString();
}

} // namespace

BookDetailDao::BookDetailDao()
    : request_(QVHttpRequest::create())
    , recommandRequest_(QVHttpRequest::create())
    , userListRequest_(QVHttpRequest::create())
    , book_(std::make_shared<BookModel>()) {
    for (const auto& channel : {request_, recommandRequest_, userListRequest_}) {
        channel->setDelegate(this);
    }
}

BookDetailDao::~BookDetailDao() {
    bookIdString_.clear();
    for (const auto& channel : {request_, recommandRequest_, userListRequest_}) {
        // Detached first, so that cancelling cannot call back into an object being destroyed.
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

// The function id set here is what the reply handlers read back from the request, so a new kind of
// fetch also needs its own branch there.
void BookDetailDao::start(QVHttpRequest& channel, const QString& functionId,
                          const QVariantMap& params) {
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(functionId);
    model->setParams(params);
    model->waitDailog(false, true);
    channel.startRequestWithSetupModel(model);
}

void BookDetailDao::fetchBookDetailWithBookID(const QString& bookId) {
    bookIdString_ = bookId;
    setLoadingData(true);
    QVariantMap params{{kBookIdKey, bookId}};
    if (fromSpecialPrice_) {
        params.insert(QStringLiteral("type"), QString::fromLatin1(kSpecialPriceType));
    }
    start(*request_, QString::fromLatin1(kDetailFunctionId), params);
}

// Unlike the other two fetches, this one does not raise the loading flag, and it leaves
// bookIdString_ as it is.
void BookDetailDao::fetchBookDetailRecommendListWithBookID(const QString& bookId) {
    start(*recommandRequest_, QString::fromLatin1(kRecommendFunctionId), {{kBookIdKey, bookId}});
}

void BookDetailDao::fetchBookDetailRecentUserListWithBookID(const QString& bookId) {
    setLoadingData(true);
    start(*userListRequest_, QString::fromLatin1(kRecentUsersFunctionId), {{kBookIdKey, bookId}});
}

void BookDetailDao::reloadData() {
    QVBaseDAO::reloadData();
    // Cancels the detail request alone; recommendations and recent readers run on.
    request_->cancel();
}

// Writes into an existing book, so holders of the shared pointer see the new values. Some steps
// read back what earlier ones stored, such as isAlreadyBuy, and must stay after them.
void BookDetailDao::readDetail(BookModel& book, const QVariantMap& detail) {
    book.setBookID(int64(detail, "bookId"));
    book.setIsEBook(flag(detail, "isEBook"));
    book.setEbookId(int64(detail, "ebookId"));
    book.setPaperBookId(int64(detail, "paperBookId"));
    // The owner is the user signed in on this device, not a field of the reply.
    book.setUserPin(UserManager::currentUserPin());
    book.setAuthor(text(detail, "author"));
    book.setTitle(text(detail, "bookName"));
    book.setSize(number(detail, "size"));
    book.setStarLevel(int64(detail, "star"));
    book.setCoverURL(text(detail, "logo"));
    book.setLargeCoverURL(text(detail, "largeLogo"));
    book.setBookDescription(text(detail, "info"));
    book.setPrice(float(number(detail, "price")));
    book.setQvPrice(float(number(detail, "qvPrice")));
    book.setOrgQvPrice(float(number(detail, "orgQvPrice")));
    book.setCatalog(text(detail, "catalog"));
    book.setAuthorInfo(text(detail, "authorInfo"));
    book.setPromotion(text(detail, "promotion"));
    book.setPublisher(text(detail, "publisher"));
    book.setPublishTime(text(detail, "publishTime"));
    book.setIsbn(text(detail, "isbn"));
    book.setEdition(text(detail, "edition"));
    book.setIsFreeBook(flag(detail, "isFree"));
    book.setIsCanBuy(flag(detail, "isCanBuy"));
    book.setIsAlreadyBuy(flag(detail, "isAlreadyBuy"));
    // The order id is read just for a bought book; otherwise the setter is not called and no "0"
    // is stored as an id.
    if (book.isAlreadyBuy()) {
        book.setOrderID(QString::number(int64(detail, "orderId")));
    }
    book.setIsFluentRead(flag(detail, "isFluentRead"));
    book.setIsUserCanFluentRead(flag(detail, "isUserCanFluentRead"));
    // The gateway's flag says the book may still be added to the card: added is its negation.
    book.setIsUserFluentReadAddToCard(!flag(detail, "isUserFluentReadAddToCard"));
    book.setIsTryRead(flag(detail, "isTryRead"));
    book.setTryDownLoadUrl(text(detail, "tryDownLoadUrl"));
    book.setCanStoreBorrowDays(int64(detail, "canBorrowDays"));
    book.setIsStoreBorrow(flag(detail, "isBorrow"));
    book.setCanBuyBorrowDays(int64(detail, "canBuyBorrowDays"));
    book.setIsBuyBorrow(flag(detail, "isBuyBorrow"));
    book.setIsAlreadyStoreBorrow(flag(detail, "isAlreadyBorrow"));
    book.setIsAlreadyBuyBorrow(flag(detail, "isAlreadyUserBuyBorrow"));
    // The source is set for bought books alone: "received" marks a gift, anything else a purchase.
    // For other books it stays as it was.
    if (book.isAlreadyBuy()) {
        book.setBookSource(flag(detail, "received") ? BookModel::SourceGift
                                                    : BookModel::SourceBought);
    }
    readDate(detail, "currentTime", [&](const QDateTime& date) { book.setCurrentTime(date); });
    readDate(detail, "userBorrowStartTime",
             [&](const QDateTime& date) { book.setStoreBorrowStartTime(date); });
    readDate(detail, "userBorrowEndTime",
             [&](const QDateTime& date) { book.setStoreBorrowEndTime(date); });
    readDate(detail, "userBuyBorrowStartTime",
             [&](const QDateTime& date) { book.setBuyBorrowStartTime(date); });
    readDate(detail, "userBuyBorrowEndTime",
             [&](const QDateTime& date) { book.setBuyBorrowEndTime(date); });
    book.setBookFormat(formatOf(text(detail, "format")));
    const QVariant appleId = value(detail, "appleId");
    // The id must arrive as non-empty text. A numeric id is ignored, and then the price is not
    // looked at either.
    if (appleId.typeId() == QMetaType::QString && !appleId.toString().isEmpty()) {
        book.setIapBookID(appleId.toString());
        const QVariant applePrice = value(detail, "applePrice");
        // Without this check a missing price would be stored as 0; now the book keeps the price it
        // had.
        if (isNumber(applePrice)) {
            book.setIapPrice(applePrice.toFloat());
        }
    }
    // Must come after the promotion text has been stored above, since it clears that text for such
    // a book.
    if (book.isZestReadCard()) {
        book.setPromotion(QString());
    }
    book.setAdWords(text(detail, "adWords"));
}

void BookDetailDao::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    const QString functionId = functionIdOf(request);
    if (functionId == QLatin1String(kDetailFunctionId)) {
        const QVariantMap detail = value(responseData, "detail").toMap();
        // The book is filled before the delegate is told, so the delegate can read it from the
        // DAO; it also gets the raw detail dictionary.
        readDetail(*book_, detail);
        if (delegate()) {
            delegate()->didFinishDAO(*this, detail);
        }
        return;
    }
    if (functionId == QLatin1String(kRecommendFunctionId)) {
        Books books;
        for (const QVariant& item : value(responseData, "recommend").toList()) {
            const QVariantMap entry = item.toMap();
            auto book = std::make_shared<BookModel>();
            // The book id comes from "ebookId" here, while the detail reply uses "bookId". Fields
            // not read here keep the defaults of a new BookModel.
            book->setBookID(int64(entry, "ebookId"));
            book->setTitle(text(entry, "name"));
            book->setCoverURL(text(entry, "imageUrl"));
            book->setQvPrice(float(number(entry, "qvPrice")));
            book->setAuthor(text(entry, "author"));
            books.append(std::move(book));
        }
        // Each reply replaces the whole list instead of adding to it, and the list is stored
        // before the delegate hears of it.
        recommendBooks_ = books;
        // The cast gives null for no delegate and for one without the extended interface; the list
        // is then kept without a call.
        if (auto* owner = dynamic_cast<BookDetailDaoDelegate*>(delegate())) {
            owner->didFinishRecommendBook(recommendBooks_);
        }
        return;
    }
    if (functionId == QLatin1String(kRecentUsersFunctionId)) {
        Users users;
        for (const QVariant& item : value(responseData, "userInfos").toList()) {
            const QVariantMap entry = item.toMap();
            auto user = std::make_shared<RXUser>();
            user->setNickName(text(entry, "nickName"));
            user->setUserPin(text(entry, "pin"));
            user->setSex(int(int64(entry, "usex")));
            // Used as sent, while a review's avatar address comes without a scheme and has one put
            // in front.
            user->setAvatarURL(QUrl(text(entry, "yunBigImageUrl")));
            users.append(std::move(user));
        }
        recentUserInfos_ = users;
        // The amount is the reply's own figure, not the length of the list above.
        amount_ = int64(responseData, "amount");
        if (auto* owner = dynamic_cast<BookDetailDaoDelegate*>(delegate())) {
            owner->didFinishUserList(recentUserInfos_);
        }
    }
}

void BookDetailDao::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                const NetError&) {
    setLoadingData(false);
    // A failure of the other two requests just lowers the loading flag, and their earlier lists
    // stay. The delegate gets the response as a dictionary, which is empty if it was not one.
    if (functionIdOf(request) == QLatin1String(kDetailFunctionId) && delegate()) {
        delegate()->didFailDAO(*this, responseData.toMap());
    }
}
