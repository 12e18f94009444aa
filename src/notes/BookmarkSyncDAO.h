#pragma once
// One synchronisation of bookmarks and reading positions with the notes gateway
// ("sendZoZurumark"): builds the request from the bookmarks to push and the stored position,
// sends it on its own channel, applies the reply to the bookmark table and the sync times, and
// reports to its delegate with {"BookmarkSyncTypeKey": the type}. One at a time: a cancel (and
// every start) drops the running one, whose late reply reaches nobody. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class BookModel;
class EBookReadProgress;
class QVHttpRequest;
class ReadBookmark;

class BookmarkSyncDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "sendZoZurumark";
    static constexpr char kSyncTypeKey[] = "BookmarkSyncTypeKey";
    // The sync types: every book's bookmarks, push one book's position, pull it.
    static constexpr qint32 kSyncAllBookmarks = 1;
    static constexpr qint32 kSyncPushProgress = 2;
    static constexpr qint32 kSyncPullProgress = 3;

    BookmarkSyncDAO();
    // Cancels the running synchronisation.
    ~BookmarkSyncDAO() override;

    // Sends the type's request, or reports failure at once when there is no user or nothing
    // to send.
    void startSyncWithSyneType(qint32 type);
    // Forgets the book, the pulled position and the deletions sent, and drops the request.
    void cancelSync();

    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    // The book of a type 2 or 3 synchronisation; its sync version is written when sending.
    void setBookModel(std::shared_ptr<BookModel> book) { bookModel_ = std::move(book); }
    qint32 syncType() const { return syncType_; }
    // The position a type 3 reply brought, or null.
    const std::shared_ptr<EBookReadProgress>& remoteProgress() const { return remoteProgress_; }
    // The current user's pin, read at each call.
    QString userPin() const;
    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    // The request's parameters; nothing without a user or without books.
    std::optional<QVariantMap> parameters();
    // A book's entry; nothing for a book that is neither EPUB nor PDF, or a document without
    // a server id.
    std::optional<QVariantMap> bookEntry(BookModel& book);
    QVariantMap bookmarkItem(const ReadBookmark& bookmark);
    std::optional<QVariantMap> progressItem(const BookModel& book) const;
    void applyBookList(const QVariant& bookList);
    void applyList(const QVariant& list, qint64 entityID);
    void report(bool success);

    std::shared_ptr<QVHttpRequest> request_;
    QSet<qint64> marksToDel_;
    qint32 syncType_ = 0;
    std::shared_ptr<BookModel> bookModel_;
    std::shared_ptr<EBookReadProgress> remoteProgress_;
};
