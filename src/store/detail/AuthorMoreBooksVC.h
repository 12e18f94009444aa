#pragma once
// More books by a book's authors, without the book itself: the store search by each author
// name in batches of at least ten new books, with pull-to-refresh starting over and infinite
// scrolling going on; a tapped book opens its detail page. A slide-in list page. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/net/QVBaseDAO.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>

class BookModel;
class SearchAuthorBooksDao;

class AuthorMoreBooksVC : public RightSlideTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kPageViewName[] = "图书详情_同一作者书籍_iOS";
    static constexpr int kBackgroundGrey = 242;

    // `initWithKeyWordArray:needFilterBookIDs:`.
    AuthorMoreBooksVC(const QStringList& keyWordArray, const QList<qint64>& needFilterBookIDs,
                      QObject* parent = nullptr);
    ~AuthorMoreBooksVC() override;

    const QStringList& keyWordArray() const { return keyWordArray_; }
    const QList<qint64>& needFilterBookIDs() const { return needFilterBookIDs_; }
    SearchAuthorBooksDao* searchAuthorBooksDao() const { return searchAuthorBooksDao_.get(); }
    const QList<std::shared_ptr<BookModel>>& dataArray() const { return dataArray_; }

    // The pull-to-refresh and infinite-scroll handlers.
    void refresh();
    void loadMore();

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QStringList keyWordArray_;
    QList<qint64> needFilterBookIDs_;
    std::unique_ptr<SearchAuthorBooksDao> searchAuthorBooksDao_;
    QList<std::shared_ptr<BookModel>> dataArray_;
};
