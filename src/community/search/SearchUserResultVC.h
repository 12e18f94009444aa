#pragma once
// Every user a community search found: the first page as the search page handed it over, then
// numbered pages of "/users/search" for the same text as the reader scrolls to the end. Rows,
// follow buttons, the profile tap and pull-to-refresh are those of every user list. Main
// thread only.

#include "community/people/RXUsersListVC.h"

#include <QtCore/QString>

class SearchUserResultVC : public RXUsersListVC {
    Q_OBJECT

public:
    static constexpr char kSearchPath[] = "/users/search";
    static constexpr char kNickNameParam[] = "nick_name";
    static constexpr char kPageParam[] = "page";
    static constexpr char kEmptyResultsFormat[] = "“%1”没有搜到任何用户，请换其他搜索关键词试试";
    static constexpr char kNoUsersText[] = "\n社区中暂无您搜索的用户";
    static constexpr char kNoUsersImage[] = "Bookstore_Icon_Search_Null";
    static constexpr int kBackgroundGrey = 252;

    // `initWithResultsAndKeyword:results:`: the search text (trimmed of blanks and line breaks;
    // nothing left: the list has no path and never loads) and the users found so far.
    SearchUserResultVC(const QString& keyword, Users results, QObject* parent = nullptr);
    ~SearchUserResultVC() override;

    qint64 curPage() const { return curPage_; }
    // The trimmed search text; empty when nothing was left.
    const QString& keyword() const { return keyword_; }

    // Points the list at another search text and loads its first page.
    void resetKeyword(const QString& text);
    // The next page of users, unless a page or a refresh is in flight.
    void loadMoreSearchResult();

    // "/users/search" answers a bare array.
    QVariantList getRawReaults(const QString& reply) const override;
    void onDidUpdateUsers(Users users) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;

private:
    void takeKeyword(const QString& text);
    void stopLoadMore();

    qint64 curPage_ = 1;
    QString keyword_;
    QPointer<ResultSectionView> footer_;
};
