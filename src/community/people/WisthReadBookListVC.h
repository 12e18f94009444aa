#pragma once
// "喜欢": the books a community user wishes to read, each with the user's words on it; a tapped
// book opens its detail page. After a book is marked or unmarked as wished the list reloads the
// next time it appears, and the user's page is told to reload. Main thread only.

#include "community/people/HadReadBookListVC.h"

class WisthReadBookListVC : public HadReadBookListVC {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "喜欢";
    static constexpr int kWishMark = 1;
    static constexpr char kInfoKey[] = "info";
    static constexpr char kEmptyImage[] = "Icon_Collection";
    static constexpr char kEmptyText[] = "还没有喜欢的书籍";
    static constexpr char kEmptyButton[] = "去书城逛逛吧";

    explicit WisthReadBookListVC(std::shared_ptr<RXUser> user, QObject* parent = nullptr);
    ~WisthReadBookListVC() override;

    bool isNeedRefresh() const { return isNeedRefresh_; }

    QVariantMap extraParams() const override;
    Books parseRemoteBooks(const QVariantList& items) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void OnBookLikeChanged(const platform::Notification& notification);
    // The empty view's button: closes this page and switches to the store.
    void GotoTimeline();

protected:
    void viewWillAppear(bool animated) override;
    platform::View* emptyView() override;

private:
    bool isNeedRefresh_ = false;
};
