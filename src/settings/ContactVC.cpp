/*
 * Fills a grouped card of contact rows from ServiceSetup and passes a tap on the hotline row to
 * the system as a call request. loadView makes the table the controller's whole view, with this
 * object as data source and delegate, and viewDidLoad styles it afterwards, so the table must
 * already exist by then. cellForRow reads the values afresh whenever the table asks for a row, and
 * nothing is cached here. The appear and disappear hooks open and close one page view in the
 * analytics, so both must use the same page name.
 */
#include "src/settings/ContactVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/settings/ServiceSetup.h"
#include "src/ui/CustomSeperatorBgView.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"

#include <QtCore/QUrl>

using platform::IndexPath;

namespace {

// The header's texts are UTF-8 with Chinese characters; decoding them as Latin-1 would turn each
// byte into a character of its own.
QString contactText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool contactOnPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

ContactVC::ContactVC(QObject* parent)
    : platform::ViewController(parent) {
    setObjectName(QStringLiteral("ContactVC"));
    // The list starts below the navigation bar.
    setEdgesForExtendedLayout(EdgeBottom);
    setHidesBottomBarWhenPushed(true);
}

ContactVC::~ContactVC() = default;

std::unique_ptr<platform::ViewController> ContactVC::make() {
    return std::make_unique<ContactVC>();
}

void ContactVC::loadView() {
    auto* table = new platform::TableView(
        QRectF(QPointF(0, 0), platform::DeviceProfile::current().screenBounds().size()),
        platform::TableView::Style::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    // tableView_ is a QPointer that only watches the table: it reads null once the table is
    // deleted. setView hands the same table on as the controller's view.
    tableView_ = table;
    setView(table);
}

void ContactVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(contactText(kTitle));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    const QColor pageGrey(kPageGrey, kPageGrey, kPageGrey);
    tableView_->setContentInset(
        platform::EdgeInsets(contactOnPad() ? kPadTopInset : kPhoneTopInset, 0, kBottomInset, 0));
    tableView_->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    tableView_->setBackgroundColor(pageGrey);
    tableView_->setBackgroundView(nullptr);
    // heightForRow answers with the same two constants, so a change of height has to be made in
    // both places.
    tableView_->setRowHeight(contactOnPad() ? kPadRowHeight : kPhoneRowHeight);
}

void ContactVC::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(contactText(kPageName));
}

void ContactVC::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(contactText(kPageName));
}

// The number takes the place of %1, so "5550100" is opened as "tel:5550100".
void ContactVC::makeACall(const QString& number) {
    // Where nothing can place calls the request does nothing.
    platform::Application::shared().openURL(QUrl(contactText(kTelFormat).arg(number)));
}

int ContactVC::numberOfRows(platform::TableView*, int) {
    return 3;
}

platform::TableViewCell* ContactVC::cellForRow(platform::TableView* tableView,
                                               const IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    auto* cell = dynamic_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    // From here on everything is set for new and reused cells alike, so that nothing of the row a
    // cell showed before stays visible.
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    cell->setCsStyle(true);
    using Position = CustomSeperatorBgView::Position;
    switch (indexPath.row()) {
    case HotlineRow:
        cell->textLabel()->setText(contactText(kHotlineTitle));
        cell->detailTextLabel()->setText(ServiceSetup::hotline());
        cell->setCellPosition(Position::First);
        break;
    case MicroblogRow:
        cell->textLabel()->setText(contactText(kMicroblogTitle));
        cell->detailTextLabel()->setText(ServiceSetup::microblogAccount());
        cell->setCellPosition(Position::Middle);
        break;
    // Takes QQGroupsRow, the last of the three rows numberOfRows promises. Two groups A and B read
    // "A / B"; a single group stands without a separator.
    default:
        cell->textLabel()->setText(contactText(kQQGroupsTitle));
        cell->detailTextLabel()->setText(
            ServiceSetup::qqGroups().join(QString::fromLatin1(kQQGroupSeparator)));
        cell->setCellPosition(Position::Last);
        break;
    }
    return cell;
}

std::optional<qreal> ContactVC::heightForRow(platform::TableView*, const IndexPath&) {
    return contactOnPad() ? kPadRowHeight : kPhoneRowHeight;
}

void ContactVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    if (indexPath.row() == HotlineRow) {
        makeACall(ServiceSetup::hotlineDigits());
    }
    // Runs for the hotline as well as for the rows that do nothing, so that no row stays
    // highlighted.
    tableView->deselectRow(indexPath, true);
}
