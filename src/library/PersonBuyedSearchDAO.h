#pragma once
// A text search over the current user's bought and gifted e-books on the gateway, a page at a
// time; every record becomes a book entity in `dataArr`. The owner sets the key and the page
// size, calls reloadData and fetchData, and is told when a page came in or the search failed.
// Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class BookModel;

class PersonBuyedSearchDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kSearchFunctionId[] = "buyedEbookAndGiveBookSearch";
    // The failure report's key, set when the gateway refused the parameters.
    static constexpr char kErrorCodeKey[] = "errorCode";
    static constexpr qint64 kParameterErrorCode = 1;

    PersonBuyedSearchDAO();
    // Cancels the request in flight and detaches from it.
    ~PersonBuyedSearchDAO() override;

    const QString& searchKey() const { return searchKey_; }
    void setSearchKey(const QString& key) { searchKey_ = key; }
    bool refresh() const { return refresh_; }
    // The books found so far (`dataArr`), in reply order.
    Books books() const;

    // Page 1 again; the next reply replaces the books found so far, which stay until then.
    void reloadData() override;
    // Asks for currentPage; a new start replaces the request in flight.
    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    bool refresh_ = false;
    QString searchKey_;
};
