/*
 * Builds a scrolling page from a table, a head and a fixed set of cards, and ties the bar above it
 * to the scroll offset. Loading the view makes the cards and starts their requests before the
 * table exists, then adds the table and last the bar, so callbacks arriving in between have to
 * cope with null pointers. A card that reports back makes the table reload, and the table then
 * takes its heights and cells from those same kept cards. Appearing hides the navigation bar and,
 * on a phone, lightens the application's shared status bar; leaving undoes both.
 */
#include "src/enterprise/team/TeamExperienceVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/enterprise/team/TeamExperienceCards.h"
#include "src/enterprise/team/TeamExperienceHeadView.h"
#include "src/enterprise/team/TeamExperienceTopBar.h"
#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Application.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

const std::array<const char*, TeamExperienceVC::kCardCount>& TeamExperienceVC::reuseIdentifiers() {
    static const std::array<const char*, kCardCount> identifiers{
        "iBTeamLoveToReadCell",        "iBTeamReadTimeCell",      "iBTeamReadBookWormCell",
        "iBTeamReadBookMovementsCell", "iBTeamReadBookSenseCell", "iBTeamReadBookListCell"};
    return identifiers;
}

TeamExperienceVC::TeamExperienceVC(QObject* parent)
    : platform::ViewController(parent) {
    setObjectName(QStringLiteral("TeamExperienceVC"));
}

// A QPointer reads null once its card is destroyed, so a card already freed elsewhere is skipped
// here. One that has a superview is left to the view tree that holds it.
TeamExperienceVC::~TeamExperienceVC() {
    // Cards never shown are not in the table's tree: they go with the page.
    for (const QPointer<TeamReadBookBaseCell>& cell : cards_) {
        if (cell && !cell->superview()) {
            delete cell.data();
        }
    }
}

// Rows -1 and 6 give nullptr, and so does a valid row before makeCards has run, since the array
// starts out with null pointers. Callers have to check the result.
TeamReadBookBaseCell* TeamExperienceVC::card(int row) const {
    return row >= 0 && row < kCardCount ? cards_[std::size_t(row)].data() : nullptr;
}

// The page gets its final width here because viewDidLoad takes the widths of the table, the head
// and the bar from the view's bounds.
void TeamExperienceVC::loadView() {
    const QRectF application = platform::Screen::mainScreen().applicationFrame();
    const double width =
        ListCellStyle::isPad() ? QEBConstants::slidePageWidth() : application.width();
    auto* page = new platform::View(QRectF(0, 0, width, application.height()));
    page->setBackgroundColor(kPageColor);
    setView(page);
}

void TeamExperienceVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    const bool pad = ListCellStyle::isPad();
    const QRectF bounds = view()->bounds();
    // The cards first: the table asks for its rows as soon as it is shown.
    makeCards();

    auto* table = new platform::TableView(bounds, platform::TableView::Style::Plain);
    if (!pad) {
        platform::EdgeInsets inset;
        inset.top = kPhoneTopInset;
        table->setContentInset(inset);
    }
    table->setBackgroundColor(kTableColor);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    // From here on the table can call back into the page while topBarView_ is still null;
    // scrollViewDidScroll returns early until the bar is set at the end of this method.
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    tableView_ = table;

    auto* head = new TeamExperienceHeadView(
        QRectF(0, 0, bounds.width(), TeamExperienceHeadView::getHeight()));
    table->setTableHeaderView(head);
    headView_ = head;
    head->reLoadData();

    auto* bar = new TeamExperienceTopBar(
        QRectF(0, 0, bounds.width(), pad ? kTabletBarHeight : kPhoneBarHeight));
    bar->backBtn()->addTarget(this, &TeamExperienceVC::back, platform::Control::TouchUpInside);
    bar->shareBtn()->addTarget(this, &TeamExperienceVC::share, platform::Control::TouchUpInside);
    bar->shareBtn()->setHidden(true);
    bar->titleLab()->setText(QString::fromUtf8(kTitle));
    bar->setStateType(TeamExperienceTopBar::kOverHeadState);
    // Added after the table so that the bar lies over it and the head scrolls beneath.
    view()->addSubview(bar);
    topBarView_ = bar;
}

// The delegate and the array slot are set before reLoadData, so a card that answers at once
// already finds its page, and the page finds the card.
void TeamExperienceVC::makeCards() {
    for (int row = 0; row < kCardCount; ++row) {
        TeamReadBookBaseCell* cell = TeamExperienceCards::make(
            row, QString::fromLatin1(reuseIdentifiers()[std::size_t(row)]));
        cell->setDelegate(this);
        cards_[std::size_t(row)] = cell;
        cell->reLoadData();
    }
}

platform::Application::StatusBarStyle TeamExperienceVC::preferredStatusBarStyle() const {
    return ListCellStyle::isPad() ? platform::Application::StatusBarStyle::Default
                                  : platform::Application::StatusBarStyle::LightContent;
}

void TeamExperienceVC::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, animated);
    }
    if (!ListCellStyle::isPad()) {
        platform::Application::shared().setStatusBarStyle(
            platform::Application::StatusBarStyle::LightContent);
    }
}

// The navigation bar comes back as the page starts to leave, in step with the transition; the
// status bar waits for viewDidDisappear, so it stays light while the head can still be seen.
void TeamExperienceVC::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
    }
}

void TeamExperienceVC::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    if (!ListCellStyle::isPad()) {
        platform::Application::shared().setStatusBarStyle(
            platform::Application::StatusBarStyle::Default);
    }
}

// ---- Actions ----

void TeamExperienceVC::back(platform::Button*) {
    // The slide-in panel is asked first, because a page inside one may have a navigation
    // controller too. With neither of them the tap does nothing.
    if (RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*this, true);
    } else if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void TeamExperienceVC::share(platform::Button*) {}

// ---- Cards ----

void TeamExperienceVC::refreshTeamReadBookCell() {
    if (tableView_) {
        tableView_->reloadData();
    }
}

// ---- The table ----

int TeamExperienceVC::numberOfRows(platform::TableView*, int) {
    return kCardCount;
}

// Hands out the row's own card instead of dequeuing one, so a reload keeps what the card has
// loaded. The settings depend on the row alone and can be applied again on each call.
platform::TableViewCell* TeamExperienceVC::cellForRow(platform::TableView*,
                                                      const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    TeamReadBookBaseCell* cell = card(row);
    if (!cell) {
        return nullptr;
    }
    cell->setBackgroundColor(Qt::white);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setDrawHeadLine(row != kLoveToReadRow);
    if (row == kReadBookListRow) {
        cell->setSeparatorLineTailInset(0);
        cell->setSeparatorLineInset(0);
    }
    return cell;
}

// The height is read from the card on each reload, which is how a card grows once its data is
// there. A row without a card takes no space.
std::optional<qreal> TeamExperienceVC::heightForRow(platform::TableView*,
                                                    const platform::IndexPath& indexPath) {
    const TeamReadBookBaseCell* cell = card(indexPath.row());
    return cell ? cell->getHeight() : 0.0;
}

void TeamExperienceVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    if (!topBarView_ || scrollView != tableView_) {
        return;
    }
    const double y = scrollView->contentOffset().y();
    // A negative offset means the table is pulled down beyond its top, so the head is in full
    // view.
    if (y < 0) {
        topBarView_->setStateType(TeamExperienceTopBar::kOverHeadState);
        return;
    }
    // The fade and the switch of state have different thresholds. With a head of 200 points and
    // the phone bar of 64, offset 100 gives alpha 0.5, the state changes at 136 (200 - 64), where
    // the head's lower edge meets the bar's, and the alpha reaches 1 at 200 and is capped there.
    const double headHeight = TeamExperienceHeadView::getHeight();
    topBarView_->bgView()->setAlpha(std::min(1.0, y / headHeight));
    topBarView_->setStateType(y >= headHeight - topBarView_->frame().height()
                                  ? TeamExperienceTopBar::kPastHeadState
                                  : TeamExperienceTopBar::kOverHeadState);
}
