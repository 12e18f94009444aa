/*
 * Loads a book list page by page and keeps what is needed to tell whether more follows. Both fetch
 * methods go through _fetchDataList(), which gives each request a number; a reply is used only if
 * the object still exists and that number is still the latest. A successful reply updates the
 * list, the page and the totals together before the completion runs, while a failure changes only
 * the error and the loading flag.
 */
#include "src/enterprise/store/QEBItemListDao.h"

#include "src/data/BookModel.h"
#include "src/enterprise/store/ToB_LBookModel.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/util/qeb_Array.h"

namespace {

constexpr char kDataKey[] = "data";
constexpr char kBookListKey[] = "bookList";
constexpr char kPageTotalKey[] = "pageTotal";
constexpr char kTotalCountKey[] = "totalCount";

// A count of the reply's "data": 0 when missing or not a whole number.
qint64 countOf(const QVariantMap& data, const char* name) {
    bool ok = false;
    const qint64 value = data.value(QString::fromLatin1(name)).toLongLong(&ok);
    // Negative counts also become 0, which hasMore() takes as "not known".
    return ok && value > 0 ? value : 0;
}

} // namespace

QEBItemListDao::QEBItemListDao(const Books& books)
    : dataArr_(books) {}

QEBItemListDao::QEBItemListDao(const QString& functionID, qint64 pageSize)
    : functionID_(functionID)
    , pageSize_(pageSize) {}

QEBItemListDao::~QEBItemListDao() {
    cancelTask();
}

qint64 QEBItemListDao::effectivePageSize() const {
    return pageSize_ > 0 ? pageSize_ : kDefaultPageSize;
}

void QEBItemListDao::fetchData(Completion completion) {
    _fetchDataList(1, std::move(completion));
}

void QEBItemListDao::fetchMoreData(Completion completion) {
    _fetchDataList(pageCurrent_ + 1, std::move(completion));
}

bool QEBItemListDao::hasMore() const {
    if (functionID_.isEmpty()) {
        return false;
    }
    // The first known total decides: page 2 of 3 means more, whatever the counts say. With no page
    // total, 40 books held out of 45 means more. Before any load all three are unset and the
    // answer is false.
    if (pageTotal_ > 0) {
        return pageCurrent_ < pageTotal_;
    }
    if (totalCount_ > 0) {
        return dataArr_.size() < totalCount_;
    }
    return lastPageFull_;
}

void QEBItemListDao::cancelTask() {
    // The answer of a request left behind is dropped when it comes.
    ++urlTask_;
    loading_ = false;
}

void QEBItemListDao::_fetchDataList(qint64 page, Completion completion) {
    if (functionID_.isEmpty()) {
        if (completion) {
            completion();
        }
        return;
    }
    // Must come before urlTask_ is read below: it raises the number, which makes this request the
    // latest and every earlier one stale.
    cancelTask();
    const QVariantMap parameters{{QString::fromLatin1(kCurrentPageKey), page},
                                 {QString::fromLatin1(kPageSizeKey), effectivePageSize()}};
    const std::weak_ptr<QEBItemListDao*> weak = self_;
    const quint64 task = urlTask_;
    // The weak pointer is checked first, because urlTask_ can be read only while the object lives.
    auto alive = [weak, task]() -> QEBItemListDao* {
        const auto self = weak.lock();
        return self && (*self)->urlTask_ == task ? *self : nullptr;
    };
    loading_ = true;
    ZODOdevAPIClient::defaultClient().POST(
        functionID_, ServerAddresses::enterpriseService(), parameters,
        [alive, page, completion](const QVariant& reply) {
            QEBItemListDao* dao = alive();
            if (!dao) {
                return;
            }
            // Cleared before the completion, so that one which starts the next fetch doesn't have
            // its own loading flag reset afterwards.
            dao->loading_ = false;
            const QVariantMap data = reply.toMap().value(QString::fromLatin1(kDataKey)).toMap();
            Books books;
            for (const auto& book : qeb_Array::qeb_ObjectsFromRawArray<ToB_LBookModel>(
                                        data.value(QString::fromLatin1(kBookListKey)))
                                        .value_or(qeb_Array::Models<ToB_LBookModel>())) {
                book->setIsEBook(true);
                books.append(book);
            }
            // The page number moves only on success, so after a failed fetchMoreData() the next
            // call asks for the same page again.
            if (page > 1) {
                dao->pageCurrent_ = page;
                dao->dataArr_.append(books);
            } else {
                dao->pageCurrent_ = 1;
                dao->dataArr_ = books;
            }
            dao->pageTotal_ = countOf(data, kPageTotalKey);
            dao->totalCount_ = countOf(data, kTotalCountKey);
            // At 20 a page, 20 books suggest another page and 19 mean the end; this counts only
            // when the reply gave neither total.
            dao->lastPageFull_ = books.size() >= dao->effectivePageSize();
            dao->networkError_ = NetError();
            if (completion) {
                completion();
            }
        },
        [alive, completion](const NetError& error, const QVariant&) {
            QEBItemListDao* dao = alive();
            if (!dao) {
                return;
            }
            dao->loading_ = false;
            // The books and page already loaded stay as they are, and the error stands until a
            // later request succeeds.
            dao->networkError_ = error;
            if (completion) {
                completion();
            }
        });
}
