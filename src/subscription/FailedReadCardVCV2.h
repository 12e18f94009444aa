#pragma once
// "已失效的Zest卡": the read cards no longer valid, as the card screen hands them over, each as
// a grey card picture under an empty caption row. An empty list is told by a prompt each time
// the screen comes into view. Main thread.

#include "src/net/WithRXRequestTableViewController.h"
#include "src/subscription/ZestReadCardModel.h"

#include <QtCore/QList>

class FailedReadCardVCV2 : public WithRXRequestTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "已失效的Zest卡";
    static constexpr char kNoCards[] = "暂无失效的Zest卡";
    static constexpr char kPageName[] = "Zest卡_失效的Zest卡_iOS";
    static constexpr char kCardCellIdentifier[] = "exceptionReadCardCell";

    // `initWithStyle:`.
    explicit FailedReadCardVCV2(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);

    const QList<ZestReadCardModel>& exceptionCardDatas() const { return exceptionCardDatas_; }
    // Before the screen is shown.
    void setExceptionCardDatas(const QList<ZestReadCardModel>& cards) {
        exceptionCardDatas_ = cards;
    }

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QList<ZestReadCardModel> exceptionCardDatas_;
};
