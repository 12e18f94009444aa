#pragma once
// The store's books for a title named elsewhere in the app (a 《title》 link in a post or a
// book), so that the reader can open the right one: a slide-in list of the full store search
// for the title, e-book pages as the user scrolls (printed books only when no e-book matches),
// each row opening the book's detail page. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/net/QVBaseDAO.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class BookModel;
class SearchResultDAO;

class SearchBookToOpenVC : public RightSlideTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTitleFormat[] = "搜索 %1 结果";
    static constexpr char kZeroResultFormat[] = "“%1”没有搜到任何结果，请换其他搜索关键词试试";
    static constexpr char kZeroResultKey[] = "0";
    static constexpr char kSearchFailedText[] = "搜索书籍失败";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr qint64 kSearchFailedCode = 51;
    static constexpr qint64 kConnectionFailureCode = 1;

    // `initWithBookName:`.
    explicit SearchBookToOpenVC(const QString& bookName, QObject* parent = nullptr);
    ~SearchBookToOpenVC() override;

    const QString& bookNameQuery() const { return bookNameQuery_; }
    // Null until the view loads.
    SearchResultDAO* searchResultDAO() const { return searchResultDAO_.get(); }
    const QList<std::shared_ptr<BookModel>>& searchResults() const { return searchResults_; }

    // The next e-book page, or the end of the list.
    void loadMore();

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    QString titleForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

protected:
    void viewDidLoad() override;

private:
    void stopControls();

    const QString bookNameQuery_;
    std::unique_ptr<SearchResultDAO> searchResultDAO_;
    QList<std::shared_ptr<BookModel>> searchResults_;
};
