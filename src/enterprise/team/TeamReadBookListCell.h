#pragma once
// The last card of the team page: the organisation's recommended column under its name, at
// most three books with how many members read or finished each, and "查看更多排行" opening the
// whole column when it holds more. It asks the general gateway for the column once, on
// reLoadData; until books arrive the row has no height. Rows open the book's detail page.

#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookModel.h"
#include "src/enterprise/team/TeamReadTimeTitleView.h"

#include "platform/net/HttpClient.h"
#include "platform/views/Button.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>

class TeamReadBookListCell : public TeamReadBookBaseCell,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
    Q_OBJECT

public:
    static constexpr char kFunctionId[] = "getColumnBookList";
    static constexpr char kBookListKey[] = "bookList";
    static constexpr char kColumnNameKey[] = "columnName";
    static constexpr char kDefaultColumnName[] = "Quiva阅读推荐";
    static constexpr int kShownBooks = 3;

    // The request's end: 0 and the reply on success, else the error's code and the reply, if
    // any.
    using Completion = std::function<void(qint64 code, const QVariant& reply)>;

    explicit TeamReadBookListCell(CellStyle style = CellStyle::Subtitle,
                                  const QString& reuseIdentifier = QString());
    ~TeamReadBookListCell() override;

    void reLoadData() override;
    // Whether the column's request is running.
    bool isLoading() const { return task_ != 0; }
    // 0 without rows; else the title, its gaps, the rows, the button when there are more books.
    double getHeight() const override;
    // Hides or shows the title and its ornaments.
    void needHiddenSubViews(bool hidden) override;

    // Cancels the running request and asks for the column again.
    void fetchContentComplete(Completion completion);
    // Shows a reply of the column (what reLoadData's request ends in).
    void showColumn(qint64 code, const QVariant& reply);
    // Opens the whole column under its title.
    void lookMoreBtn(platform::Button* sender = nullptr);

    const TeamReadBookModel::Books& dataArr() const { return dataArr_; }
    const TeamReadBookModel::Books& allDataArr() const { return allDataArr_; }
    bool isHasMoreData() const { return isHasMoreData_; }
    TeamReadTimeTitleView* mainTitleView() const { return mainTitleView_; }
    platform::TableView* tableView() const { return tableView_; }
    platform::Button* lookMoreButton() const { return lookMoreBtn_; }

    // ---- The rows ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void layoutSubviews() override;

private:
    void cancelTask();

    QPointer<TeamReadTimeTitleView> mainTitleView_;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::Button> lookMoreBtn_;
    TeamReadBookModel::Books dataArr_;
    TeamReadBookModel::Books allDataArr_;
    bool isHasMoreData_ = false;
    platform::HttpClient::RequestId task_ = 0;
};
