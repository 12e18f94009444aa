#pragma once
// A paged book list of the enterprise service: a gateway function whose reply carries
// "data.bookList" (with "data.pageTotal" and "data.totalCount"), loaded page by page into
// `dataArr`; or a fixed list of books with no function, which never loads. One request at a
// time: a new fetch leaves the running one behind, whose answer is then dropped and whose
// completion never runs, and so does the object's end. Main thread.

#include "src/net/NetError.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

class BookModel;

class QEBItemListDao {
public:
    using Books = QList<std::shared_ptr<BookModel>>;
    using Completion = std::function<void()>;

    static constexpr qint64 kDefaultPageSize = 20;
    static constexpr char kCurrentPageKey[] = "currentPage";
    static constexpr char kPageSizeKey[] = "pageSize";

    // A fixed list: `books` as they are, no function.
    explicit QEBItemListDao(const Books& books);
    // A server list; a page size of 0 or less asks 20 books a page.
    QEBItemListDao(const QString& functionID, qint64 pageSize);
    ~QEBItemListDao();
    QEBItemListDao(const QEBItemListDao&) = delete;
    QEBItemListDao& operator=(const QEBItemListDao&) = delete;

    // Loads page 1, replacing the list; without a function `completion` runs at once.
    void fetchData(Completion completion);
    // Loads the page after `pageCurrent`, appending to the list.
    void fetchMoreData(Completion completion);
    // False without a function; else whether the server holds a page after `pageCurrent`
    // (from the page count, else the book count, else whether the last page came full).
    bool hasMore() const;

    const Books& dataArr() const { return dataArr_; }
    const NetError& networkError() const { return networkError_; }
    const QString& functionID() const { return functionID_; }
    qint64 pageSize() const { return pageSize_; }
    qint64 pageTotal() const { return pageTotal_; }
    qint64 pageCurrent() const { return pageCurrent_; }
    qint64 totalCount() const { return totalCount_; }
    // Whether a request runs now.
    bool isLoading() const { return loading_; }

private:
    void _fetchDataList(qint64 page, Completion completion);
    void cancelTask();
    qint64 effectivePageSize() const;

    Books dataArr_;
    NetError networkError_;
    QString functionID_;
    qint64 pageSize_ = 0;
    qint64 pageTotal_ = 0;
    qint64 pageCurrent_ = 0;
    qint64 totalCount_ = 0;
    // Whether the last page loaded came full; with neither total known it means more.
    bool lastPageFull_ = false;
    // The running request's number; answers of earlier ones are dropped.
    quint64 urlTask_ = 0;
    bool loading_ = false;
    // Callbacks hold this weakly: none runs once the object is gone.
    std::shared_ptr<QEBItemListDao*> self_ = std::make_shared<QEBItemListDao*>(this);
};
