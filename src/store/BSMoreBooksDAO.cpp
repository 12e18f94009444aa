/*
 * Gathers a book list page by page in dataArr(). fetchData() writes the page number and size over
 * those of the previous request, and each reply is appended, so fetching a page twice would list
 * its books twice. Whether more exists follows from the page just received: page 2 of 3 leaves
 * hasMore true, page 3 of 3 makes it false.
 */
#include "src/store/BSMoreBooksDAO.h"

#include "src/data/BookModel.h"
#include "src/store/BSBasicObject.h"
#include "src/store/StoreListItems.h"

namespace {

constexpr char kMoreBooksListKey[] = "resultList";
constexpr char kMoreBooksTotalPageKey[] = "totalPage";
constexpr char kMoreBooksCodeKey[] = "code";

} // namespace

BSMoreBooksDAO::BSMoreBooksDAO(qint64 pageCount, const QVariantMap& params, const QString& funcID)
    : fParams_(params)
    , funcID_(funcID) {
    setCurrentPage(1);
    setPageSize(pageCount < 2 ? 1 : pageCount);
    dataArr().clear();
}

QList<std::shared_ptr<BookModel>> BSMoreBooksDAO::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void BSMoreBooksDAO::fetchData() {
    setLoadingData(true);
    fParams_.insert(pagePara_, currentPage());
    fParams_.insert(QString::fromLatin1(kPageSizeKey), pageSize());
    startGet(funcID_, fParams_);
}

void BSMoreBooksDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    for (const auto& book :
         BSBasicObject::parseBooks(BSBasicObject::value(responseData, kMoreBooksListKey))) {
        dataArr().append(QVariant::fromValue(book));
    }
    setPageCount(BSBasicObject::int64(responseData, kMoreBooksTotalPageKey));
    setHasMore(currentPage() < pageCount());
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void BSMoreBooksDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    // The next page asked is the one that failed, so no page of the list is skipped.
    if (currentPage() > 1) {
        // When page 3 fails the list stands at 2 again, and moving on by one asks for 3; a failed
        // page 1 stays 1.
        setCurrentPage(currentPage() - 1);
    }
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kMoreBooksCodeKey), errorMsg.code}});
    }
}
