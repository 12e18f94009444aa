/*
 * Keeps the paging state: fetchMoreData raises the page and remembers it, and didFailPage takes
 * back only that raise, so when page 2 fails currentPage_ is 1 again.
 */
#include "src/net/QVBaseDAO.h"

QVBaseDAO::~QVBaseDAO() {
    delegate_ = nullptr;
}

void QVBaseDAO::fetchMoreData() {
    if (loadingData_ || !hasMore_) {
        return;
    }
    currentPage_ += 1;
    raisedPage_ = currentPage_;
    fetchData();
}

void QVBaseDAO::didFailPage() {
    if (raisedPage_ > 1 && raisedPage_ == currentPage_) {
        currentPage_ -= 1;
    }
    raisedPage_ = 0;
}

void QVBaseDAO::reloadData() {
    dataArr_.clear();
    currentPage_ = 1;
    raisedPage_ = 0;
}

void QVBaseDAO::refreshWithUserInfo(const QVariantMap& userInfo) {
    if (delegate_) {
        delegate_->didFinishDAO(*this, userInfo);
    }
}
