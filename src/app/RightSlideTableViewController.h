#pragma once
// A slide-in page whose content is one table: built when the view loads (exactly requireWidth
// wide on a tablet), without separators, its selection cleared on return, and its pull-to-
// refresh and load-more indicators stopped when the page goes or a request fails.

#include "app/RightSlideViewController.h"

#include "platform/views/TableView.h"

#include <QtCore/QPointer>

class RightSlideTableViewController : public RightSlideViewController {
    Q_OBJECT

public:
    static constexpr qreal kNavigationBarHeight = 44;

    explicit RightSlideTableViewController(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);
    ~RightSlideTableViewController() override;

    platform::TableView* tableView() const { return tableView_; }
    void setTableView(platform::TableView* tableView);
    platform::TableView::Style tbStyle() const { return tbStyle_; }
    void setTbStyle(platform::TableView::Style style) { tbStyle_ = style; }
    bool deselectWhenViewDidAppear() const { return deselectWhenViewDidAppear_; }
    void setDeselectWhenViewDidAppear(bool deselect) { deselectWhenViewDidAppear_ = deselect; }

    platform::TableView* tableViewToObserve() const override { return tableView_; }
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void stopListIndicators();

    QPointer<platform::TableView> tableView_;
    platform::TableView::Style tbStyle_;
    bool deselectWhenViewDidAppear_ = false;
};
