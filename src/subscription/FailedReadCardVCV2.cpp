/*
 * Shows a list of cards in a table whose row 0 is a title cell, with the cards from row 1 on. The
 * row count, cell and height callbacks all depend on that offset and must change together. Nothing
 * is loaded here: the setter stores the list without reloading the table, so it has to be called
 * before the table asks for rows. The grey, the bottom inset and the title row's identifier and
 * height come from ReadCardVCV2.
 */
#include "src/subscription/FailedReadCardVCV2.h"

#include "src/app/RXRightSlideChild.h"
#include "src/subscription/ReadCardCell.h"
#include "src/subscription/ReadCardVCV2.h"
#include "src/ui/RXExtention.h"
#include "src/ui/TitleCell.h"

#include "platform/sdk/analytics/AnalyticsClient.h"

FailedReadCardVCV2::FailedReadCardVCV2(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent) {
    setObjectName(QStringLiteral("FailedReadCardVCV2"));
    setTitle(QString::fromUtf8(kTitle));
    setHidesBottomBarWhenPushed(true);
}

void FailedReadCardVCV2::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    const int grey = ReadCardVCV2::kBackgroundGrey;
    view()->setBackgroundColor(QColor(grey, grey, grey));
    tableView()->setBackgroundColor(QColor(grey, grey, grey));
    tableView()->setContentInset(platform::EdgeInsets(0, 0, ReadCardVCV2::kBottomInset, 0));
    tableView()->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
}

void FailedReadCardVCV2::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (exceptionCardDatas_.isEmpty()) {
        RXExtention::showWithPrompt(QString::fromUtf8(kNoCards));
    }
}

void FailedReadCardVCV2::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // Paired with the end call in viewDidDisappear; both must keep using the same page name.
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

void FailedReadCardVCV2::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

int FailedReadCardVCV2::numberOfRows(platform::TableView*, int) {
    // Three cards give 4 rows; an empty list still gives 1, the title row.
    return int(exceptionCardDatas_.size()) + 1;
}

platform::TableViewCell* FailedReadCardVCV2::cellForRow(platform::TableView* tableView,
                                                        const platform::IndexPath& indexPath) {
    if (indexPath.row() == 0) {
        const QString identifier = QString::fromLatin1(ReadCardVCV2::kTitleCellIdentifier);
        // The unchecked cast holds as long as this identifier is used for TitleCell alone in this
        // table.
        auto* cell = static_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new TitleCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        }
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        return cell;
    }
    const QString identifier = QString::fromLatin1(kCardCellIdentifier);
    auto* cell = static_cast<ReadCardCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        // The width is read when a cell is created; a reused cell isn't given it again.
        cell = ReadCardCell::initWithWidth(tableView->frame().width(), identifier);
    }
    // Row 1 shows card 0. Reused cells are set too, or they would keep the card they showed
    // before.
    cell->setReadCardModel(exceptionCardDatas_.at(indexPath.row() - 1));
    return cell;
}

std::optional<qreal> FailedReadCardVCV2::heightForRow(platform::TableView*,
                                                      const platform::IndexPath& indexPath) {
    return indexPath.row() == 0 ? ReadCardVCV2::kSpacerRowHeight : ReadCardCell::kHeight;
}
