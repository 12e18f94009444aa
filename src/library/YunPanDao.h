#pragma once
// The current user's cloud-disk documents on the community server, a page at a time
// ("/user_document_files"). Every record becomes a book entity whose document describes the
// cloud file and the place it takes under Documents once downloaded; a record of which the
// device holds a copy (same content digest) shows that local document instead. The owner
// (the cloud-disk list) calls reloadData and fetchData and is told when a page came in or the
// call failed. Main thread.

#include "src/net/QVBaseDAO.h"

#include "platform/net/HttpClient.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

class BookModel;
struct NetError;

class YunPanDao : public QVBaseDAO {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr char kListResource[] = "/user_document_files";
    // The folder under Documents that cloud documents are downloaded to.
    static constexpr char kYunFolder[] = "Yun";
    // A document's binding to a store book (`bind`).
    enum BindState : qint32 { BindNone = 0, BindBound = 1, BindNoMatch = 2 };
    // The failure report's keys: the error's code and text.
    static constexpr char kCodeKey[] = "code";
    static constexpr char kLocalizedDescriptionKey[] = "localizedDescription";

    YunPanDao();
    // Cancels the call in flight.
    ~YunPanDao() override;

    bool refresh() const { return refresh_; }
    // The rows gathered so far (`dataArr`), in reply order.
    Books books() const;

    // Page 1 again and cancels the call in flight; sends nothing and keeps the rows, which the
    // next successful reply replaces.
    void reloadData() override;
    // Asks for currentPage.
    void fetchData() override;

    // One book entity per record of the reply's "documents", in order. A record's local path
    // is "Yun/<base>.<type>": the base is the name without its ".epub" or ".pdf" (as the
    // server wrote it) made one path component, the type its letters and digits. When another
    // document (another digest) already has that path, on the device or earlier in this list,
    // " (<server id>)" goes before the extension.
    Books parseRemoteYunListDict(const QVariantMap& reply) const;

protected:
    // What a successful reply does to the list: rows, paging, and the report.
    void handleReply(const QVariantMap& reply);
    void reportFailure(const QVariantMap& userInfo);
    // Guards closures that may outlive the object.
    std::weak_ptr<bool> lifetime() const { return lifetime_; }

private:
    std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
    platform::HttpClient::RequestId request_ = 0;
    bool refresh_ = false;
};
