/*
 * Shows a two-section table of move targets and turns one tap or one typed folder name into a
 * single call on the delegate. The first section holds the row for the top level of the shelf; the
 * second holds a heading, the folders and a row with a name field. Row taps reach moveBackToShelf
 * or moveToDir through didSelectRow, and a typed name reaches moveToDir when its editing ends.
 * Both paths meet in dismissThenHandOver, which lets one choice through, closes the screen and
 * calls the delegate after the dismissal. The row arithmetic is shared by numberOfRows,
 * cellForRow, willSelectRow and didSelectRow, so these four have to change together.
 */
#include "src/controller/bookshelf/MoveItemsToDirVC.h"

#include "src/controller/bookshelf/MoveItemsToDirectoryDelegate.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/core/EdgeInsets.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <utility>

namespace {

const QColor kTableColor(252, 252, 252);
const QColor kAddDirTextColor(68, 68, 68);
constexpr qreal kTableTopInset = 30;
constexpr qreal kFolderSeparatorInset = 20;
// The name field: its gap after the icon, its top and its height.
constexpr qreal kFieldGap = 5;
constexpr qreal kFieldTop = 7;
constexpr qreal kFieldHeight = 30;

constexpr int kShelfSection = 0;
constexpr int kDirSection = 1;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every space (U+0020) goes, wherever it stands; other white space stays.
QString withoutSpaces(QString name) {
    // " a b " becomes "ab", and a name made of spaces alone becomes empty, which
    // textFieldDidEndEditing takes as no name.
    return name.remove(QLatin1Char(' '));
}

} // namespace

MoveItemsToDirVC::MoveItemsToDirVC(DirItems dirItems, Items toMoveBooks, QObject* parent)
    : platform::ViewController(parent)
    , dirItems_(std::move(dirItems))
    , toMoveBooks_(std::move(toMoveBooks)) {
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
}

MoveItemsToDirVC::~MoveItemsToDirVC() = default;

// The delegate interface is not a QObject itself, so the cast looks at the object's real type and
// gives null for a plain class or a null delegate. The flag keeps that first answer: later a null
// delegateObject_ can mean either "was destroyed" or "never was a QObject", and only the flag
// tells them apart.
void MoveItemsToDirVC::setActionDelegate(MoveItemsToDirectoryDelegate* delegate) {
    actionDelegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

// The table is the screen's root view, with no container around it, and this object serves as both
// its data source and its delegate.
void MoveItemsToDirVC::loadView() {
    auto* table = new platform::TableView(QRectF(), platform::TableView::Style::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    tableView_ = table;
    setView(table);
}

// Loading the view first makes the table exist even when a caller asks before the screen has been
// shown.
platform::TableView* MoveItemsToDirVC::tableView() {
    loadViewIfNeeded();
    return tableView_;
}

void MoveItemsToDirVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // The count is read once here, so a setToMoveBooks after the view has loaded leaves the title
    // as it was.
    setTitle(PrintfFormat::format(kTitleFormat, {qint64(toMoveBooks_.size())}));
    navigationItem()->setLeftBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { cancel(); }, text(kCancelTitle),
        QString()));
    platform::TableView* table = tableView();
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setBackgroundColor(kTableColor);
    platform::EdgeInsets inset = table->contentInset();
    inset.top = kTableTopInset;
    table->setContentInset(inset);
    // The rows start below the gap.
    table->setContentOffset(QPointF(0, -kTableTopInset));
}

// ---- The table ----

int MoveItemsToDirVC::numberOfSections(platform::TableView*) {
    return 2;
}

// The second section has two rows besides the folders: the heading first and the name field last.
// With 3 folders it has 5 rows: heading 0, folders 1 to 3, name field 4. With no folders the rows
// are 0 and 1.
int MoveItemsToDirVC::numberOfRows(platform::TableView*, int section) {
    return section == kShelfSection ? 1 : int(dirItems_.size()) + 2;
}

// The shelf row and the folder rows share one reuse identifier, so a cell may come back with the
// other kind's look. That is why cellForRow sets the head line and both insets for either kind.
platform::TableViewCell* MoveItemsToDirVC::listCell(platform::TableView* tableView,
                                                    const QString& title) {
    const QString identifier = text(kListCellIdentifier);
    auto* cell = qobject_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    cell->textLabel()->setText(title);
    if (platform::View* accessory = cell->accessoryView()) {
        accessory->setHidden(true);
    }
    return cell;
}

platform::TableViewCell* MoveItemsToDirVC::addDirectoryCell(platform::TableView* tableView) {
    const QString identifier = text(kAddDirCellIdentifier);
    // A reused cell goes back untouched: it already carries its field, and setting it up again
    // would add a second field on top of the first.
    if (platform::TableViewCell* kept = tableView->dequeueReusableCell(identifier)) {
        return kept;
    }
    auto* cell =
        new CustomSeperatorLineCell(platform::TableViewCell::CellStyle::Default, identifier);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setShouldDrawSeperatorLine(true);
    cell->textLabel()->setTextColor(kAddDirTextColor);
    const platform::Image icon = platform::Image::named(text(kAddDirImage));
    cell->imageView()->setImage(icon);
    const qreal margin = QEBConstants::cellHorizontalMargin();
    const qreal iconWidth = icon.size().width();
    // The field fills the row from the icon to the right margin. With a margin of 15, an icon 20
    // wide and a table 320 wide it starts at 40 and is 320 - 30 - 20 - 5 = 265 wide, ending at
    // 305.
    auto* field = new platform::TextField(
        QRectF(margin + iconWidth + kFieldGap, kFieldTop,
               tableView->frame().width() - 2 * margin - iconWidth - kFieldGap, kFieldHeight));
    field->setTag(kNameFieldTag);
    field->setPlaceholder(text(kNewDirPlaceholder));
    field->setContentVerticalAlignment(platform::Control::ContentVerticalAlignment::Center);
    field->setReturnKeyType(platform::TextField::ReturnKeyType::Done);
    field->setDelegate(this);
    cell->contentView()->addSubview(field);
    nameField_ = field;
    return cell;
}

platform::TableViewCell* MoveItemsToDirVC::cellForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    if (indexPath.section() == kShelfSection) {
        // The static cast is unchecked and relies on RXSimpleListCell, the type listCell makes,
        // deriving from CustomSeperatorLineCell.
        auto* cell =
            static_cast<CustomSeperatorLineCell*>(listCell(tableView, text(kMoveToShelfTitle)));
        cell->setShouldDrawSeperatorLine(true);
        cell->setDrawHeadLine(true);
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        return cell;
    }
    if (row == 0) {
        const QString identifier = text(kTitleCellIdentifier);
        auto* cell =
            qobject_cast<FakeSectionTitleView*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell =
                new FakeSectionTitleView(platform::TableViewCell::CellStyle::Default, identifier);
        }
        cell->textLabel()->setText(text(kMoveToDirTitle));
        return cell;
    }
    // Rows 1 to size are folders, so the first row past them is the name field. Testing this
    // before the lookup below keeps row - 1 inside dirItems_.
    if (row > int(dirItems_.size())) {
        return addDirectoryCell(tableView);
    }
    auto* cell = static_cast<CustomSeperatorLineCell*>(
        listCell(tableView, dirItems_[std::size_t(row - 1)]->dirName()));
    cell->setDrawHeadLine(false);
    cell->setSeparatorLineInset(kFolderSeparatorInset);
    cell->setSeparatorLineTailInset(kFolderSeparatorInset);
    return cell;
}

// The heading and the name field row get an empty path, which stands for no selection; the other
// rows return their own path. The range is the same as in didSelectRow.
platform::IndexPath MoveItemsToDirVC::willSelectRow(platform::TableView*,
                                                    const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    const bool choosable =
        indexPath.section() == kShelfSection
            ? row == 0
            : indexPath.section() == kDirSection && row >= 1 && row <= int(dirItems_.size());
    return choosable ? indexPath : platform::IndexPath();
}

void MoveItemsToDirVC::didSelectRow(platform::TableView* tableView,
                                    const platform::IndexPath& indexPath) {
    if (platform::TableViewCell* cell = tableView->cellForRow(indexPath)) {
        cell->setSelected(true);
    }
    const int row = indexPath.row();
    // The range is tested again although willSelectRow has filtered the rows, so a direct call
    // with the heading's row cannot index dirItems_ at -1.
    if (indexPath.section() == kShelfSection && row == 0) {
        moveBackToShelf();
    } else if (indexPath.section() == kDirSection && row >= 1 && row <= int(dirItems_.size())) {
        moveToDir(dirItems_[std::size_t(row - 1)]);
    }
}

void MoveItemsToDirVC::didDeselectRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) {
    if (platform::TableViewCell* cell = tableView->cellForRow(indexPath)) {
        cell->setSelected(false);
    }
}

// ---- The name field ----

bool MoveItemsToDirVC::textFieldShouldReturn(platform::TextField* textField) {
    // Return does not start the move itself; giving up the focus ends the editing, and
    // textFieldDidEndEditing takes the name from there.
    textField->resignFirstResponder();
    return true;
}

// Runs however the editing ends, not just on the return key, so leaving the field with a name in
// it counts as choosing a new folder. An empty name leaves the screen open for another choice.
void MoveItemsToDirVC::textFieldDidEndEditing(platform::TextField* textField) {
    const QString name = withoutSpaces(textField->text());
    if (name.isEmpty()) {
        return;
    }
    // The folder exists only in memory at this point; id 0 tells the delegate that it is new.
    auto directory = std::make_shared<BookshelfDirItem>();
    directory->setDbID(0);
    directory->setDirName(name);
    moveToDir(directory);
}

// ---- Actions ----

void MoveItemsToDirVC::cancel() {
    if (nameField_ && nameField_->isEditing()) {
        nameField_->resignFirstResponder();
        return;
    }
    dismissViewControllerAnimated(true);
}

void MoveItemsToDirVC::moveToDir(const std::shared_ptr<BookshelfDirItem>& directory) {
    // The closure holds its own shared pointer, which keeps a folder just made from the name field
    // alive until the dismissal has ended.
    dismissThenHandOver([directory](MoveItemsToDirectoryDelegate& delegate, const Items& items) {
        delegate.moveItemsToDirectory(directory, items);
    });
}

void MoveItemsToDirVC::moveBackToShelf() {
    dismissThenHandOver([](MoveItemsToDirectoryDelegate& delegate, const Items& items) {
        delegate.moveItemsToShelf(items);
    });
}

void MoveItemsToDirVC::dismissThenHandOver(
    std::function<void(MoveItemsToDirectoryDelegate&, const Items&)> handOver) {
    // A second choice (a name field that ends its editing as the closing screen takes it out
    // of the window, a second tap) would move the items again.
    if (hasChosen_) {
        return;
    }
    // Set before the dismissal starts, because the dismissal itself can end the name field's
    // editing and come back in here. It is not reset, so one screen object serves one choice.
    hasChosen_ = true;
    // The screen may be gone when the dismissal ends: the closure keeps its own copies.
    MoveItemsToDirectoryDelegate* delegate = actionDelegate_;
    // The pointer copied here turns null by itself if the delegate is a QObject that dies during
    // the closing animation. The raw pointer would not show that.
    QPointer<QObject> delegateObject = delegateObject_;
    const bool delegateIsObject = delegateIsObject_;
    dismissViewControllerAnimated(true, [delegate, delegateObject, delegateIsObject,
                                         items = toMoveBooks_, handOver = std::move(handOver)] {
        // Three cases: no delegate was set, so nothing is called; a QObject delegate is called
        // only while it still exists; a plain delegate is called without a check, since its
        // lifetime cannot be observed.
        if (!delegate || (delegateIsObject && !delegateObject)) {
            return;
        }
        handOver(*delegate, items);
    });
}
