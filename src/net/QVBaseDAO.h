#pragma once
// The base of the data-access objects: the owner, the items gathered over the pages fetched
// so far, the paging state and the loading flag. Subclasses send their calls through a
// request channel of their own. Main thread.

#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

class QVBaseDAO;

class DAODelegate {
public:
    virtual ~DAODelegate() = default;
    // A fetch succeeded; `userInfo` may be nothing.
    virtual void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) = 0;
    virtual void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {}
};

class QVBaseDAO {
public:
    virtual ~QVBaseDAO();

    DAODelegate* delegate() const { return delegate_; }
    // Not owned; the owner clears it (or goes away after this object).
    void setDelegate(DAODelegate* delegate) { delegate_ = delegate; }
    QVariantList& dataArr() { return dataArr_; }
    const QVariantList& dataArr() const { return dataArr_; }
    void setDataArr(const QVariantList& items) { dataArr_ = items; }
    qint64 currentPage() const { return currentPage_; }
    // Also forgets a page raised by fetchMoreData.
    void setCurrentPage(qint64 page) {
        currentPage_ = page;
        raisedPage_ = 0;
    }
    qint64 pageSize() const { return pageSize_; }
    void setPageSize(qint64 size) { pageSize_ = size; }
    qint64 pageCount() const { return pageCount_; }
    void setPageCount(qint64 count) { pageCount_ = count; }
    bool isEmpty() const { return empty_; }
    bool hasMore() const { return hasMore_; }
    void setHasMore(bool hasMore) { hasMore_ = hasMore; }
    bool loadingData() const { return loadingData_; }
    void setLoadingData(bool loading) { loadingData_ = loading; }
    bool isReloading() const { return isReloading_; }
    void setIsReloading(bool reloading) { isReloading_ = reloading; }

    // Starts a fetch of currentPage; the base does nothing.
    virtual void fetchData() {}
    // The next page, unless a page is loading or there is none. The page is raised before the
    // fetch goes out; a subclass reports the fetch's end with didLoadPage or didFailPage.
    virtual void fetchMoreData();
    // The page raised by fetchMoreData came: it stays.
    void didLoadPage() { raisedPage_ = 0; }
    // The page raised by fetchMoreData failed: the page goes back, so that the next
    // fetchMoreData asks for it again instead of skipping it.
    void didFailPage();
    // Empties the list and goes back to page 1.
    virtual void reloadData();
    void refreshWithUserInfo(const QVariantMap& userInfo);

protected:
    void setEmpty(bool empty) { empty_ = empty; }

private:
    DAODelegate* delegate_ = nullptr;
    QVariantList dataArr_;
    qint64 currentPage_ = 1;
    // The page fetchMoreData raised to while its fetch is out; 0 for none.
    qint64 raisedPage_ = 0;
    qint64 pageSize_ = 20;
    qint64 pageCount_ = 0;
    bool empty_ = false;
    bool hasMore_ = false;
    bool loadingData_ = false;
    bool isReloading_ = false;
};
