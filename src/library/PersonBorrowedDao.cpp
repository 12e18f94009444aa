/*
 * Fetches the user's borrowed books page by page and turns the reply's records into book entities.
 * A fetch picks one of two gateway calls by borrow type, and the reply handler reads the function
 * id back from the request to mark each book's source. Paging state lives in the base class, while
 * `refresh_` carries a reload over to the next successful reply. A reload only prepares this
 * state, so the caller must fetch afterwards.
 */
#include "src/library/PersonBorrowedDao.h"

#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/store/StoreListItems.h"
#include "src/util/DateUtil.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

constexpr char kPdfFormat[] = "pdf";
constexpr char kEpubFormat[] = "epub";

// Callers tell a missing value by `isValid()` or by the empty string that an invalid QVariant
// converts to.
QVariant notNull(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

// Calls `set` with the value under `key` unless it is missing or null.
template <class Set>
void whenPresent(const QVariantMap& info, const char* key, Set set) {
    const QVariant value = notNull(info, key);
    if (value.isValid()) {
        set(value);
    }
}

// Calls `set` with the date under `key` unless it is missing, null or empty.
template <class Set>
void whenDate(const QVariantMap& info, const char* key, Set set) {
    // An invalid QVariant gives an empty string, so the one test below covers missing, null and
    // empty dates.
    const QString text = notNull(info, key).toString();
    if (!text.isEmpty()) {
        set(DateUtil::dateFromString(text));
    }
}

// The comparison is exact and case-sensitive: "pdf" gives FormatPDF, while "PDF" or a missing
// format gives FormatNotSet.
qint32 formatOf(const QString& format) {
    if (format == QLatin1String(kPdfFormat)) {
        return BookModel::FormatPDF;
    }
    return format == QLatin1String(kEpubFormat) ? BookModel::FormatEPUB : BookModel::FormatNotSet;
}

} // namespace

PersonBorrowedDao::PersonBorrowedDao()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

PersonBorrowedDao::~PersonBorrowedDao() {
    // Detached before the cancel, so that nothing the cancel sets off can call back into an object
    // being destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

PersonBorrowedDao::Books PersonBorrowedDao::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void PersonBorrowedDao::fetchDataWithUserBorrowType(qint32 borrowType) {
    const bool fromBuyer = borrowType == BorrowFromBuyer;
    // An unknown type leaves before the loading flag is set; otherwise the flag would stay up with
    // no reply to clear it.
    if (!fromBuyer && borrowType != BorrowFromStore) {
        return;
    }
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(
        QString::fromLatin1(fromBuyer ? kBuyBorrowFunctionId : kStoreBorrowFunctionId));
    // The two calls name the page number differently: "page" for loans from buyers, "currentPage"
    // for loans from the store.
    model->setParams(QVariantMap{
        {fromBuyer ? QStringLiteral("page") : QStringLiteral("currentPage"), currentPage()},
        {QStringLiteral("pageSize"), kBorrowPageSize}});
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kPOST));
    request_->startRequestWithSetupModel(model);
}

void PersonBorrowedDao::fetchMoreDataWithUserBorrowType(qint32 borrowType) {
    // Without the loading check, two quick calls on page 1 would move to page 3 and replace the
    // request for page 2, whose books would then be lost.
    if (loadingData() || !hasMore()) {
        return;
    }
    setCurrentPage(currentPage() + 1);
    fetchDataWithUserBorrowType(borrowType);
}

void PersonBorrowedDao::reloadData() {
    setCurrentPage(1);
    // The books aren't cleared here but when the next reply succeeds, so the list doesn't go blank
    // while waiting.
    refresh_ = true;
    request_->cancel();
}

// Starts from a default entity and sets only what the record holds, so an absent field keeps
// BookModel's own default. Format is the exception: it is always set.
std::shared_ptr<BookModel> PersonBorrowedDao::bookWithBorrowInfo(const QVariantMap& info,
                                                                 const QString& functionId) {
    auto book = std::make_shared<BookModel>();
    whenPresent(info, "ebookId", [&](const QVariant& v) { book->setBookID(v.toLongLong()); });
    whenPresent(info, "name", [&](const QVariant& v) { book->setTitle(v.toString()); });
    whenPresent(info, "author", [&](const QVariant& v) { book->setAuthor(v.toString()); });
    whenPresent(info, "imageUrl", [&](const QVariant& v) { book->setCoverURL(v.toString()); });
    whenPresent(info, "largeImageUrl",
                [&](const QVariant& v) { book->setLargeCoverURL(v.toString()); });
    whenPresent(info, "fileSize", [&](const QVariant& v) { book->setSize(v.toDouble()); });
    whenDate(info, "currentTime", [&](const QDateTime& d) { book->setCurrentTime(d); });
    whenPresent(info, "isBorrow", [&](const QVariant& v) { book->setIsStoreBorrow(v.toBool()); });
    whenPresent(info, "isAlreadyBorrow",
                [&](const QVariant& v) { book->setIsAlreadyStoreBorrow(v.toBool()); });
    whenPresent(info, "canBorrowDays",
                [&](const QVariant& v) { book->setCanStoreBorrowDays(v.toLongLong()); });
    whenDate(info, "userBorrowStartTime",
             [&](const QDateTime& d) { book->setStoreBorrowStartTime(d); });
    whenDate(info, "userBorrowEndTime",
             [&](const QDateTime& d) { book->setStoreBorrowEndTime(d); });
    whenPresent(info, "isBuyBorrow", [&](const QVariant& v) { book->setIsBuyBorrow(v.toBool()); });
    whenPresent(info, "isAlreadyUserBuyBorrow",
                [&](const QVariant& v) { book->setIsAlreadyBuyBorrow(v.toBool()); });
    whenDate(info, "userBuyBorrowStartTime",
             [&](const QDateTime& d) { book->setBuyBorrowStartTime(d); });
    whenDate(info, "userBuyBorrowEndTime",
             [&](const QDateTime& d) { book->setBuyBorrowEndTime(d); });
    book->setBookFormat(formatOf(notNull(info, "format").toString()));
    // The source comes from the call and not from the record. Any other function id leaves the
    // source at its default.
    if (functionId == QLatin1String(kBuyBorrowFunctionId)) {
        book->setBookSource(BookModel::SourceBuyBorrow);
    } else if (functionId == QLatin1String(kStoreBorrowFunctionId)) {
        book->setBookSource(BookModel::SourceStoreBorrow);
    }
    return book;
}

void PersonBorrowedDao::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    // Must come before the append loop, or the new page would be wiped along with the old books.
    if (refresh_) {
        dataArr().clear();
        refresh_ = false;
    }
    setPageCount(
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("totalPage"))
            .toLongLong());
    // Pages count from 1: on page 2 of 3 more follow, on page 3 of 3 none do. A missing
    // "totalPage" converts to 0, so there is no further page.
    setHasMore(currentPage() < pageCount());
    const QString functionId =
        request.requestModel() ? request.requestModel()->functionId() : QString();
    const QVariantList records =
        ObjectForKeyReturnNil::objectForKeyNotNull(responseData, QStringLiteral("resultList"))
            .toList();
    for (const QVariant& record : records) {
        // Entries that aren't maps are skipped, so a page can add fewer books than it has records.
        if (record.metaType().id() == QMetaType::QVariantMap) {
            dataArr().append(QVariant::fromValue(bookWithBorrowInfo(record.toMap(), functionId)));
        }
    }
    // Told last, when the list, page count and loading flag already hold the new state.
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void PersonBorrowedDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    // `refresh_` and the books stay as they are, so after a failed reload the old books remain and
    // the next successful reply still replaces them.
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), errorMsg.code}});
    }
}
