/*
 * Shows the feedback types as a checked list and keeps the choice in two places: a process-wide
 * string and the user defaults, under a key shared with FeedBackVC. selectedType reads the
 * defaults only while the string is empty, and setSelectedType writes both. A tap runs through
 * didSelectRow, which stores the type, tells the completion, redraws the marks and closes the
 * list, in that order.
 */
#include "src/settings/FeedBackTypeListVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/settings/FeedBackTypeListCell.h"
#include "src/settings/FeedBackVC.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

using platform::IndexPath;

namespace {

// The gap section has no rows; its footer alone makes the space of 32 above the types.
enum TypeListSection { TypeListGapSection = 0, TypeListTypesSection = 1 };

// One string for the whole process, made on first use. It is returned by reference because the
// callers also write to it.
QString& typeListChoice() {
    static QString choice;
    return choice;
}

} // namespace

FeedBackTypeListVC::FeedBackTypeListVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , optionsArray_(FeedBackVC::feedBackTypes()) {
    setObjectName(QStringLiteral("FeedBackTypeListVC"));
    // The list starts below the navigation bar.
    setEdgesForExtendedLayout(EdgeBottom);
}

FeedBackTypeListVC::~FeedBackTypeListVC() = default;

// An empty string means "not read yet", so as long as nothing is stored, each call asks the
// defaults again.
QString FeedBackTypeListVC::selectedType() {
    if (typeListChoice().isEmpty()) {
        // Before any choice in this run, the one stored last time.
        typeListChoice() = platform::UserDefaults::standard().stringForKey(
            QString::fromLatin1(FeedBackVC::kSelectedTypeKey));
    }
    return typeListChoice();
}

// Clears the string in memory only. The stored type stays, and the next selectedType call reads it
// back.
void FeedBackTypeListVC::resetSelectedType() {
    typeListChoice().clear();
}

void FeedBackTypeListVC::setSelectedType(const QString& type) {
    // The comparison goes through selectedType, which loads the stored type if needed; choosing
    // that same type again therefore writes nothing.
    if (type == selectedType()) {
        return;
    }
    typeListChoice() = type;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setObject(type, QString::fromLatin1(FeedBackVC::kSelectedTypeKey));
    defaults.synchronize();
}

void FeedBackTypeListVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    const QColor pageGrey(kPageGrey, kPageGrey, kPageGrey);
    view()->setBackgroundColor(pageGrey);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    if (platform::TableView* table = tableView()) {
        table->setBackgroundColor(pageGrey);
        table->setBackgroundView(nullptr);
        table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    }
}

void FeedBackTypeListVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

void FeedBackTypeListVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

int FeedBackTypeListVC::numberOfSections(platform::TableView*) {
    return 2;
}

int FeedBackTypeListVC::numberOfRows(platform::TableView*, int section) {
    return section == TypeListTypesSection ? int(optionsArray_.size()) : 0;
}

platform::TableViewCell* FeedBackTypeListVC::cellForRow(platform::TableView* tableView,
                                                        const IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    auto* cell = dynamic_cast<FeedBackTypeListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new FeedBackTypeListCell(platform::TableViewCell::CellStyle::Value1, identifier);
    }
    // value gives an empty string for a row past the end, where at would assert.
    const QString type = optionsArray_.value(indexPath.row());
    cell->textLabel()->setText(type);
    // Only the first row draws a line above itself; the other rows have the separator of the row
    // before them.
    cell->setDrawHeadLine(indexPath.row() == 0);
    cell->setShowCheckMark(type == selectedType());
    // The last type is known by its text, not by its row, so kLastTypeText has to stay equal to
    // the last entry of FeedBackVC::feedBackTypes.
    cell->setShowWholeSeparatorLine(type == QString::fromUtf8(kLastTypeText));
    return cell;
}

std::optional<qreal> FeedBackTypeListVC::heightForRow(platform::TableView*, const IndexPath&) {
    return kRowHeight;
}

std::optional<qreal> FeedBackTypeListVC::heightForHeader(platform::TableView*, int) {
    return 0;
}

// viewForFooter tests for the same section, so the height and the transparent view that fills it
// belong together.
std::optional<qreal> FeedBackTypeListVC::heightForFooter(platform::TableView*, int section) {
    return section == TypeListGapSection ? kSectionGap : 0;
}

platform::View* FeedBackTypeListVC::viewForFooter(platform::TableView*, int section) {
    if (section != TypeListGapSection) {
        return nullptr;
    }
    auto* gap = new platform::View();
    gap->setBackgroundColor(Qt::transparent);
    gap->setUserInteractionEnabled(false);
    return gap;
}

void FeedBackTypeListVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    if (indexPath.section() != TypeListTypesSection || indexPath.row() >= optionsArray_.size()) {
        return;
    }
    const QString type = optionsArray_.at(indexPath.row());
    // Stored before the completion runs, so a receiver that reads the choice or the defaults
    // already finds the new type.
    setSelectedType(type);
    if (completion_) {
        completion_(type);
    }
    // cellForRow compares each type with the new choice, which moves the check mark from the old
    // row to the new one.
    tableView->reloadData();
    platform::NavigationController* navigation = navigationController();
    if (platform::DeviceProfile::current().isPad()) {
        // Closes the popover that holds the list.
        if (navigation) {
            navigation->dismissViewControllerAnimated(true);
        }
        return;
    }
    if (navigation) {
        navigation->popViewControllerAnimated(true);
    }
}
