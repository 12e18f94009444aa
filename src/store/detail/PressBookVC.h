#pragma once
// The books of a publisher: the store search for the publisher's name, e-books only, a result
// page at a time, with pull-to-refresh starting over and infinite scrolling going on to the
// last page; a tapped book opens its detail page. A slide-in list page. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/net/QVBaseDAO.h"

#include <QtCore/QString>

#include <memory>

class SearchResultDAO;

class PressBookVC : public RightSlideTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kPageViewName[] = "图书详情_同一出版社书籍_iOS";

    // `initWithKeyWord:`; the page is titled with the keyword.
    explicit PressBookVC(const QString& keyWord, QObject* parent = nullptr);
    ~PressBookVC() override;

    const QString& keyWord() const { return keyWord_; }
    SearchResultDAO* searchResultDAO() const { return searchResultDAO_.get(); }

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
    QString keyWord_;
    std::unique_ptr<SearchResultDAO> searchResultDAO_;
};
