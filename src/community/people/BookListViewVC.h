#pragma once
// A community user's books, page by page from a community-server path, in the store's book
// rows: pull-to-refresh reloads page 1, scrolling to the end asks the next page until a later
// page comes back empty. Rows can be deleted only when a delete path is given. The base of the
// read, wished and note-book lists of a user's page. Main thread only.

#include "app/RightSlideTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;
class RXUser;

namespace platform {
struct Notification;
} // namespace platform

class BookListViewVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kDefaultBookKey[] = "books";
    static constexpr char kPageParam[] = "page";
    static constexpr char kCountParam[] = "count";
    static constexpr char kUserIdParam[] = "user_id";
    static constexpr char kUserPinParam[] = "name";
    static constexpr char kBookIdParam[] = "book_id";
    static constexpr char kSuccessKey[] = "success";
    static constexpr double kStopLoadingSeconds = 0.3;
    static constexpr double kDeselectSeconds = 0.2;

    using Books = QList<std::shared_ptr<BookModel>>;

    // `initWithUpdateURI:andTitle:user:`: a null user sends no user parameters.
    BookListViewVC(const QString& updateURI, const QString& title, std::shared_ptr<RXUser> user,
                   QObject* parent = nullptr);
    ~BookListViewVC() override;

    const QString& bookListTitle() const { return bookListTitle_; }
    void setBookListTitle(const QString& title) { bookListTitle_ = title; }
    const QString& updateURI() const { return updateURI_; }
    const std::shared_ptr<RXUser>& user() const { return user_; }
    const Books& books() const { return books_; }
    const QString& remoteBookKey() const { return remoteBookKey_; }
    void setRemoteBookKey(const QString& key) { remoteBookKey_ = key; }
    qint64 curPage() const { return curPage_; }
    qint64 pageCount() const { return pageCount_; }
    void setPageCount(qint64 count) { pageCount_ = count; }
    bool noMoreToLoad() const { return noMoreToLoad_; }
    bool requireLoggedIn() const { return requireLoggedIn_; }
    void setRequireLoggedIn(bool require) { requireLoggedIn_ = require; }
    const QString& deleteItemURI() const { return deleteItemURI_; }
    void setDeleteItemURI(const QString& uri) { deleteItemURI_ = uri; }
    // Parameters added to every page request.
    virtual QVariantMap extraParams() const { return {}; }

    // Loads page `page` (counted from 1) unless that page or a later one is on its way.
    void updatePageCount(qint64 page);
    // The reply's items as book models; items that yield none are left out.
    virtual Books parseRemoteBooks(const QVariantList& items);
    // Called with every decoded page reply; nothing here.
    virtual void onDidGetReqResponseDict(const QVariantMap& reply);
    virtual void configureCell(platform::TableViewCell* cell,
                               const std::shared_ptr<BookModel>& book);
    // Deletes through `deleteItemURI`.
    void deleteBook(const std::shared_ptr<BookModel>& book, const platform::IndexPath& indexPath);
    // Empties the list (and the table once the view is loaded).
    void onDidLoggedOut(const platform::Notification& notification);

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView* tableView,
                            platform::TableViewCell::EditingStyle style,
                            const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    // The footer shown while the list is empty and its last request is answered; none here.
    virtual platform::View* emptyView();
    // Triggers the pull-to-refresh control (which loads page 1).
    void triggerRefresh();
    // Pushes `page` with this page's slide parent.
    void pushPage(std::unique_ptr<platform::ViewController> page);

private:
    bool mayLoad() const;
    void applyPage(qint64 page, const QString& reply);
    void applyDelete(const std::shared_ptr<BookModel>& book, const QString& reply);
    void stopIndicators();

    QString bookListTitle_;
    QString updateURI_;
    std::shared_ptr<RXUser> user_;
    Books books_;
    QString remoteBookKey_;
    qint64 curPage_ = 1;
    qint64 pageCount_;
    bool noMoreToLoad_ = false;
    bool requireLoggedIn_ = false;
    QString deleteItemURI_;
    QPointer<platform::View> emptyView_;
};
