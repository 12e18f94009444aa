#pragma once
// The picker's card-books page until the subscription cards' reading list is installed: a list
// of no books whose empty state shows once the page has loaded. Main thread.

#include "src/commerce/orders/ZestReadBooksPicking.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QPointer>

class ZestReadEmptyList : public WithRXRequestTableViewController, public ZestReadBooksPicking {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "我的Zest";
    static constexpr char kEmptyImageName[] = "Icon_Empty";

    explicit ZestReadEmptyList(QObject* parent = nullptr);

    void setDidSelectedItemBlock(SelectedItemBlock block) override {
        didSelectedItemBlock_ = std::move(block);
    }
    void setWillDisplayCellBlock(WillDisplayCellBlock block) override {
        willDisplayCellBlock_ = std::move(block);
    }
    void setWillDisplayEmptyViewBlock(WillDisplayEmptyViewBlock block) override {
        willDisplayEmptyViewBlock_ = std::move(block);
    }
    // The empty-state view last made.
    ResultSectionView* emptyView() const { return emptyView_; }

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    // The table has its size by now: the empty state fills it.
    void viewDidAppear(bool animated) override;

private:
    SelectedItemBlock didSelectedItemBlock_;
    WillDisplayCellBlock willDisplayCellBlock_;
    WillDisplayEmptyViewBlock willDisplayEmptyViewBlock_;
    QPointer<ResultSectionView> emptyView_;
};
