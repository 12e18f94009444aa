#pragma once
// The books the reader reads on a read card, 30 a page from the card service: the signed-in
// reader's list ("myNewCardReadBook"), the device's while nobody is signed in
// ("deviceReadBookList"), or, in the team edition with `zestReadType` 1, the team service's
// ("tobServiceReadInfo"); the list is chosen when a page is asked for. Every entry becomes a
// card-read book in `dataArr`. A reload keeps the books until its first page replaces them.
// Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class BookModel;
class QVHttpRequest;

class PersonZestReadDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kMyListFunctionId[] = "myNewCardReadBook";
    static constexpr char kDeviceListFunctionId[] = "deviceReadBookList";
    static constexpr char kTeamListFunctionId[] = "tobServiceReadInfo";
    static constexpr char kMyAddFunctionId[] = "addNewReadInfo";
    static constexpr char kDeviceAddFunctionId[] = "addDeviceReadInfo";
    static constexpr char kTeamAddFunctionId[] = "addTobServiceReadInfo";
    // Sent whatever `pageSize` holds.
    static constexpr qint64 kRequestPageSize = 30;
    static constexpr qint32 kTeamReadType = 1;

    // Whether the team edition is active for the reader now.
    static bool isTeamEdition();
    // The list a request of this kind asks for now.
    static QString listFunctionId(qint32 zestReadType);
    // The add that a book goes through now: the team service's in the team edition, whatever
    // the list kind, else the reader's or the device's.
    static QString addFunctionId();

    PersonZestReadDAO();
    // Cancels the request in flight and detaches from it.
    ~PersonZestReadDAO() override;

    qint32 zestReadType() const { return zestReadType_; }
    void setZestReadType(qint32 type) { zestReadType_ = type; }
    bool refresh() const { return refresh_; }
    // The books so far (`dataArr`), in reply order.
    Books books() const;

    // Page 1 again and cancels the request in flight; the books stay until the next reply.
    void reloadData() override;
    // Asks for currentPage; a new start replaces the request in flight.
    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

protected:
    // What a subclass changes of a page request: its parameters and its method.
    virtual QVariantMap pageParameters() const;
    virtual QString requestMethod() const;
    // A failure's report; nothing to leave it unreported.
    virtual std::optional<QVariantMap> failureInfo(const NetError& errorMsg) const;

private:
    std::shared_ptr<QVHttpRequest> request_;
    qint32 zestReadType_ = 0;
    bool refresh_ = false;
};
