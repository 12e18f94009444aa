/*
 * Shows a plain table with two layouts, chosen by the table's editing flag: an options section
 * above the imported authors, or the authors alone in section 0. importedAuthors_ supplies the
 * author rows for counting, drawing, selecting and removing, so a change to it has to be followed
 * by a matching table update. The list is read from the database on loading and again when an
 * import is announced, while a finished sync redraws a single row. In edit mode the back button
 * removes the selected authors instead of closing the panel. The edit button's action is attached
 * while the screen is visible and detached when it goes.
 */
#include "notes/ImportNotesManagerVC.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "data/RXUser.h"
#include "notes/BookAllNoteAuthorsVC.h"
#include "notes/EbookNoteSyncManager.h"
#include "notes/ImportNoteListVC.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Switch.h"
#include "reader-tools/ReaderListCell.h"
#include "reader-tools/ReaderSwitchCell.h"
#include "reader-tools/ReaderUserCell.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/RXSectionHeader.h"
#include "util/NetworkUtil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>

using Key = ReaderManager::ReaderColorKey;
using platform::Button;
using platform::IndexPath;

namespace {

// Rows of the first section outside edit mode.
constexpr int kSwitchRow = 0;
// numberOfRows answers a literal 2 for these two rows, so another row needs that number,
// cellForRow and didSelectRow changed with it.
constexpr int kEntryRow = 1;

// Sizes: tablet, then phone.
constexpr qreal kPadOptionRowHeight = 48;
constexpr qreal kPhoneOptionRowHeight = 44;
// The sums come to 46 on a tablet and 28 on a phone.
constexpr qreal kPadAuthorsHeaderHeight = 14 + 32;
constexpr qreal kPhoneAuthorsHeaderHeight = 12 + 16;
constexpr qreal kPadHeaderFooterHeight = 48;
constexpr qreal kPhoneHeaderFooterHeight = 32;
// 62 on a tablet and 44 on a phone, which is 14 and 12 more than the plain header and footer
// height.
constexpr qreal kPadOptionsFooterHeight = 14 + 48;
constexpr qreal kPhoneOptionsFooterHeight = 12 + 32;
constexpr qreal kPadSwitchInset = 24;
constexpr qreal kPhoneSwitchInset = 16;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Tablet value first, phone value second. Both are qreal, so swapped arguments still compile.
qreal byIdiom(qreal pad, qreal phone) {
    return isPad() ? pad : phone;
}

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Runs `call` now on the main thread, or on its next turn when posted from another thread.
void onMainThread(QObject* owner, std::function<void()> call) {
    // The owner's thread stands for the main thread, where the screen is created. A queued call
    // uses the owner as its context object, so Qt drops it if the owner is destroyed before the
    // call's turn comes.
    if (QThread::currentThread() == owner->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
}

} // namespace

// The user pin and book id select the rows of every database query here, so they are set before
// viewDidLoad first reads the authors.
ImportNotesManagerVC::ImportNotesManagerVC(const QString& userPin, qint64 ebookID, QObject* parent)
    : BaseReadSideVC(platform::TableView::Style::Plain, parent) {
    setUserPin(userPin);
    setEbookID(ebookID);
}

// The observer callbacks capture a raw `this`, so they must be gone before the object is.
ImportNotesManagerVC::~ImportNotesManagerVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<RXUser> ImportNotesManagerVC::authorAtIndexPath(const IndexPath& indexPath) const {
    const int row = indexPath.row();
    // Only the row is looked at. Outside edit mode the entry row (section 0, row 1) would yield
    // the second author, so callers must check the section first.
    if (row < 0 || row >= static_cast<int>(importedAuthors_.size())) {
        return nullptr;
    }
    return importedAuthors_[static_cast<size_t>(row)];
}

qint64 ImportNotesManagerVC::idxOfUserList(qint64 userID) const {
    const auto found = std::find_if(
        importedAuthors_.begin(), importedAuthors_.end(),
        [userID](const std::shared_ptr<RXUser>& user) { return user->userID() == userID; });
    // Subtracting the iterators gives the zero-based index: a match on the third author gives 2.
    // The value for no match is -1, which no index can equal.
    return found == importedAuthors_.end() ? kNotFound : found - importedAuthors_.begin();
}

int ImportNotesManagerVC::authorsSection() {
    // Before the view is loaded the answer is 1, without asking the table for its flag.
    return isViewLoaded() && tableView()->isEditing() ? 0 : 1;
}

void ImportNotesManagerVC::reloadAuthors() {
    // Replaces the list but leaves the table alone; once the table is showing, the caller has to
    // reload it as well.
    importedAuthors_ = RXDBManager::sharedInstance().importedNoteAuthors(userPin(), ebookID());
}

// ---- Life cycle ----

void ImportNotesManagerVC::viewDidLoad() {
    // The authors and the cell classes are in place before the base class sets up the screen, so a
    // table question raised from there already finds them.
    reloadAuthors();
    platform::TableView* table = tableView();
    table->registerCellClass<ReaderSwitchCell>(text(kSwitchCellIdentifier));
    table->registerCellClass<ReaderListCell>(text(kListCellIdentifier));
    table->registerCellClass<ReaderUserCell>(text(kAuthorCellIdentifier));
    table->registerHeaderFooterClass(text(kHeaderIdentifier), [](const QString& identifier) {
        return new RXSectionHeader(identifier);
    });
    BaseReadSideVC::viewDidLoad();
    table->setBackgroundColor(readerColor(Key::ReaderColorKeyFill));

    // Neither registration names a sender, so both handlers compare the book id themselves and
    // ignore other books.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        text(RXDBManager::kReadImportBooknoteDidAddUserNotification), nullptr,
        [this](const platform::Notification& notification) {
            // The notification is captured by value because a queued call runs after this callback
            // has returned, when the reference may no longer be valid.
            onMainThread(this, [this, notification] { didImportNoteAuthor(notification); });
        },
        this);
    center.addObserver(
        text(EbookNoteSyncManager::kDidSyncEbookNotesNotification), nullptr,
        [this](const platform::Notification& notification) {
            onMainThread(this, [this, notification] { onDidSyncEbookNotes(notification); });
        },
        this);
}

void ImportNotesManagerVC::viewDidAppear(bool animated) {
    BaseReadSideVC::viewDidAppear(animated);
    Button* edit = editBtn();
    const std::vector<QObject*> targets = edit->allTargets();
    // Appearing again must not add a second target. onTapEditUsers is a toggle, so running it
    // twice for one tap would enter edit mode and leave it at once.
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) {
        edit->addTarget(this, &ImportNotesManagerVC::onTapEditUsers,
                        platform::Control::TouchUpInside);
    }
    // Without authors there is nothing to remove, so edit mode is not offered.
    edit->setHidden(importedAuthors_.empty());
}

void ImportNotesManagerVC::viewWillDisappear(bool animated) {
    BaseReadSideVC::viewWillDisappear(animated);
    // Counterpart of the registration in viewDidAppear: a tap on the button while the screen is
    // away does not switch this table's mode.
    editBtn()->removeTarget(this, &ImportNotesManagerVC::onTapEditUsers,
                            platform::Control::TouchUpInside);
}

// ---- The switch and the entry ----

void ImportNotesManagerVC::onTapViewAllOnlineNotes(platform::Switch* sender) {
    viewAllOnlineNotes_ = sender->isOn();
    // Saved before the notification is posted, so an observer that reads the setting from the
    // database finds the new value.
    RXDBManager::sharedInstance().saveViewAllOnlineNotes(userPin(), ebookID(), viewAllOnlineNotes_);
    // Only a hint when switching on: the choice is already stored, and the change is posted with
    // or without Wi-Fi.
    if (viewAllOnlineNotes_ && !NetworkUtil::IsEnableWIFI()) {
        // The unique_ptr deletes a dialog that show() did not attach to a superview; an attached
        // one is released below.
        std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
            text(kNoWifiText), QVToastButtonItem{text(kNoWifiButton), {}}));
        dialog->show();
        // A shown dialog belongs to its window.
        if (dialog->superview()) {
            dialog.release();
        }
    }
    platform::NotificationCenter::defaultCenter().post(
        text(kChangeViewNotesTypeNotification), this,
        {{text(kEbookIDKey), ebookID()}, {text(kViewOnlineNotesKey), viewAllOnlineNotes_}});
}

void ImportNotesManagerVC::addImportNote() {
    // Outside a navigation controller the tap has no effect, and no screen is created.
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(new BookAllNoteAuthorsVC(ebookID()), true);
    }
}

// ---- Edit mode and removal ----

void ImportNotesManagerVC::onTapEditUsers() {
    platform::TableView* table = tableView();
    SSRNavigationController* panel = ssNavigationController();
    // Either pointer may be null when the screen is not inside the segmented panel; the table and
    // the buttons still change mode.
    QVSegmentedViewController* segments = panel ? panel->segmentVC() : nullptr;
    if (!table->isEditing()) {
        table->setEditing(true, false);
        if (segments) {
            segments->setTitle(text(kEditingTitle));
            segments->setEditing(true);
        }
        editBtn()->setTitle(text(kCancelTitle), Button::StateNormal);
        makeBackBtnToDeleteBtn();
        // Set after the conversion, so that this title is the one that stands.
        backBtn()->setTitle(text(kRemoveTitle), Button::StateNormal);
    } else {
        table->setEditing(false, false);
        if (segments) {
            segments->setEditing(false);
        }
        editBtn()->setTitle(text(kEditTitle), Button::StateNormal);
        resetBackBtn();
    }
    // The flag must be switched before this reload, since sections, rows and heights are all
    // derived from it. With three authors the table goes from sections of 2 and 3 rows to one
    // section of 3, which no single row update describes.
    table->reloadData();
}

void ImportNotesManagerVC::onTapBackToRead(Button* sender) {
    // The same button serves both modes, so the editing flag decides. A tap in edit mode does not
    // reach the base class, and the panel stays open.
    if (!tableView()->isEditing()) {
        BaseReadSideVC::onTapBackToRead(sender);
        return;
    }
    removeSelectedAuthors();
}

void ImportNotesManagerVC::removeSelectedAuthors() {
    platform::TableView* table = tableView();
    const std::vector<IndexPath> selected = table->indexPathsForSelectedRows();
    // Nothing selected: the tap is ignored and edit mode continues.
    if (selected.empty()) {
        return;
    }
    RXDBManager& database = RXDBManager::sharedInstance();
    // Authors are collected first and erased from the list after the loop, because erasing shifts
    // the rows. With A, B, C and rows 0 and 2 selected, erasing A at once would leave row 2 beyond
    // the end.
    Authors removed;
    std::vector<IndexPath> removedRows;
    bool everyRowRemoved = true;
    for (const IndexPath& row : selected) {
        const std::shared_ptr<RXUser> author = authorAtIndexPath(row);
        if (!author) {
            // A row without an author counts as a failure too: it forces the full reload and leads
            // to the message.
            everyRowRemoved = false;
            continue;
        }
        // An author the database kept stays listed: its notes are still in the book.
        if (!database.deleteImportNoteWithUserPin(userPin(), author, ebookID())) {
            everyRowRemoved = false;
            continue;
        }
        removed.push_back(author);
        removedRows.push_back(row);
    }
    // Compares the shared pointers themselves, so it does not depend on row numbers that change
    // during erasing.
    const auto wasRemoved = [&removed](const std::shared_ptr<RXUser>& author) {
        return std::find(removed.begin(), removed.end(), author) != removed.end();
    };
    // Rows are deleted individually only if every selected one is gone. The list shrinks inside
    // the same update, so the new row count fits the deleted rows: five authors with two removed
    // must answer 3.
    if (everyRowRemoved) {
        table->performBatchUpdates([&] {
            std::erase_if(importedAuthors_, wasRemoved);
            table->deleteRows(removedRows, platform::TableView::RowAnimation::Automatic);
        });
    } else {
        // Some were refused: with three selected and one refused, two authors leave the list and
        // the table is rebuilt from what remains.
        std::erase_if(importedAuthors_, wasRemoved);
        table->reloadData();
    }
    // One message covers any number of refused authors.
    if (removed.size() < selected.size()) {
        platform::ProgressHud::showErrorWithStatus(text(kRemoveFailedText));
    }
    if (!importedAuthors_.empty()) {
        // Edit mode goes on for the remaining authors, with the button back in the colour for
        // nothing selected.
        backBtn()->setTitleColor(readerColor(Key::ReaderColorKeyDisabled), Button::StateNormal);
        return;
    }
    // The last author is gone. This runs in edit mode, so the toggle leaves it, restores both
    // buttons and brings the options section back; then the edit button is hidden.
    onTapEditUsers();
    editBtn()->setHidden(true);
}

// ---- Notifications ----

void ImportNotesManagerVC::didImportNoteAuthor(const platform::Notification& notification) {
    // A missing id reads as 0 and is dropped like any other book's id, unless this book's id is 0.
    if (notification.userInfo.value(text(RXDBManager::kEbookIDKey)).toLongLong() != ebookID()) {
        return;
    }
    reloadAuthors();
    if (!isViewLoaded()) {
        return;
    }
    tableView()->reloadData();
    editBtn()->setHidden(importedAuthors_.empty());
}

void ImportNotesManagerVC::onDidSyncEbookNotes(const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    if (info.value(text(EbookNoteSyncManager::kEbookIdKey)).toLongLong() != ebookID()) {
        return;
    }
    const qint64 index =
        idxOfUserList(info.value(text(EbookNoteSyncManager::kAuthorUidKey)).toLongLong());
    // An author who is not among the imports has no row to redraw.
    if (index == kNotFound || !isViewLoaded()) {
        return;
    }
    // The third author is row 2 of section 1, or of section 0 in edit mode, so the section is
    // asked for at this moment.
    tableView()->reloadRows({IndexPath(authorsSection(), static_cast<int>(index))},
                            platform::TableView::RowAnimation::None);
}

// ---- Table ----

platform::TableViewHeaderFooterView*
ImportNotesManagerVC::headerForTableView(platform::TableView* tableView) {
    auto* header = tableView->dequeueReusableHeaderFooterView(text(kHeaderIdentifier));
    if (!header) {
        header = new RXSectionHeader(text(kHeaderIdentifier));
    }
    // Set on every request, because a reused view may still carry earlier colours.
    header->contentView()->setBackgroundColor(tableView->backgroundColor());
    header->textLabel()->setTextColor(readerColor(Key::ReaderColorKeySecondaryText));
    return header;
}

int ImportNotesManagerVC::numberOfSections(platform::TableView* tableView) {
    return tableView->isEditing() ? 1 : 2;
}

int ImportNotesManagerVC::numberOfRows(platform::TableView* tableView, int section) {
    // Section 0 holds the authors in edit mode and the options otherwise, so the flag is tested
    // along with the section number.
    if (tableView->isEditing() || section == 1) {
        return static_cast<int>(importedAuthors_.size());
    }
    return 2;
}

platform::TableViewCell* ImportNotesManagerVC::cellForRow(platform::TableView* tableView,
                                                          const IndexPath& indexPath) {
    const bool options = !tableView->isEditing() && indexPath.section() == 0;
    if (options && indexPath.row() == kSwitchRow) {
        // The cast relies on viewDidLoad having registered this class under this identifier; the
        // two must change together. The same goes for the other cells below.
        auto* cell = static_cast<ReaderSwitchCell*>(
            tableView->dequeueReusableCell(text(kSwitchCellIdentifier), indexPath));
        cell->textLabel()->setText(text(kViewAllTitle));
        platform::Switch* toggle = cell->swBtn();
        const std::vector<QObject*> targets = toggle->allTargets();
        // A reused cell's switch may already have this target; a second one could save and post
        // each change twice.
        if (std::find(targets.begin(), targets.end(), this) == targets.end()) {
            toggle->addTarget(this, &ImportNotesManagerVC::onTapViewAllOnlineNotes,
                              platform::Control::ValueChanged);
        }
        // Taken from the database, since viewAllOnlineNotes_ stays false until the switch is used
        // on this screen.
        toggle->setOn(RXDBManager::sharedInstance().viewAllOnlineNotes(userPin(), ebookID()));
        cell->setDrawHeadLine(true);
        const qreal inset = byIdiom(kPadSwitchInset, kPhoneSwitchInset);
        cell->setSeparatorLineInset(inset);
        cell->setSeparatorLineTailInset(inset);
        return cell;
    }
    if (options) {
        auto* cell = static_cast<ReaderListCell*>(
            tableView->dequeueReusableCell(text(kListCellIdentifier), indexPath));
        cell->textLabel()->setText(text(kImportTitle));
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        return cell;
    }
    auto* cell = static_cast<ReaderUserCell*>(
        tableView->dequeueReusableCell(text(kAuthorCellIdentifier), indexPath));
    const std::shared_ptr<RXUser> author = authorAtIndexPath(indexPath);
    // The table needs a cell even for a row beyond the list, so it gets one without content.
    if (!author) {
        return cell;
    }
    cell->updateViewWithAuthor(*author);
    // Counted in the local database while the count is below 1, then kept in the author object,
    // where later redraws and didSelectRow find it. An author who really has no notes is counted
    // again at each drawing.
    if (author->noteCount() < 1) {
        author->setNoteCount(
            static_cast<qint32>(RXDBManager::sharedInstance().allLocalNotesCountWithEbookID(
                ebookID(), author->authorUID())));
    }
    cell->updateNoteCount(author->noteCount());
    if (platform::View* arrow = cell->accessoryView()) {
        // Set in both directions for reused cells. The arrow matches didSelectRow, which opens
        // nothing for an author without notes.
        arrow->setHidden(author->noteCount() == 0);
    }
    // The last separator runs from the edge and the others start at the text; the first row also
    // draws the line above it. A single author is first and last at once.
    const bool last = indexPath.row() + 1 == static_cast<int>(importedAuthors_.size());
    cell->setDrawHeadLine(indexPath.row() == 0);
    cell->setSeparatorLineInset(last ? 0 : ReaderUserCell::textLeftMargin());
    return cell;
}

bool ImportNotesManagerVC::canEditRow(platform::TableView* tableView, const IndexPath& indexPath) {
    // Outside edit mode no row can be edited, so removal goes through the selection and the back
    // button.
    return tableView->isEditing() && indexPath.section() == authorsSection();
}

std::optional<qreal> ImportNotesManagerVC::heightForRow(platform::TableView* tableView,
                                                        const IndexPath& indexPath) {
    if (!tableView->isEditing() && indexPath.section() == 0) {
        return byIdiom(kPadOptionRowHeight, kPhoneOptionRowHeight);
    }
    return ReaderUserCell::cellHeight();
}

std::optional<qreal> ImportNotesManagerVC::heightForHeader(platform::TableView* tableView,
                                                           int section) {
    // The height stays the same without authors, although viewForHeader then leaves out the title.
    if (!tableView->isEditing() && section == 1) {
        return byIdiom(kPadAuthorsHeaderHeight, kPhoneAuthorsHeaderHeight);
    }
    return byIdiom(kPadHeaderFooterHeight, kPhoneHeaderFooterHeight);
}

std::optional<qreal> ImportNotesManagerVC::heightForFooter(platform::TableView* tableView,
                                                           int section) {
    if (!tableView->isEditing() && section == 0) {
        return byIdiom(kPadOptionsFooterHeight, kPhoneOptionsFooterHeight);
    }
    return byIdiom(kPadHeaderFooterHeight, kPhoneHeaderFooterHeight);
}

platform::View* ImportNotesManagerVC::viewForHeader(platform::TableView* tableView, int section) {
    platform::TableViewHeaderFooterView* header = headerForTableView(tableView);
    const bool titled = !tableView->isEditing() && section == 1 && !importedAuthors_.empty();
    // Headers and footers are reused from one pool, so the text is cleared explicitly when there
    // is no title.
    header->textLabel()->setText(titled ? text(kAuthorsHeaderText) : QString());
    return header;
}

platform::View* ImportNotesManagerVC::viewForFooter(platform::TableView* tableView, int section) {
    platform::TableViewHeaderFooterView* footer = headerForTableView(tableView);
    const bool titled = !tableView->isEditing() && section == 0;
    footer->textLabel()->setText(titled ? text(kFooterText) : QString());
    return footer;
}

void ImportNotesManagerVC::didSelectRow(platform::TableView* tableView,
                                        const IndexPath& indexPath) {
    if (tableView->isEditing()) {
        // The row stays selected, because removeSelectedAuthors later reads the table's selection.
        // One selected row is enough for the active colour.
        backBtn()->setTitleColor(readerColor(Key::ReaderColorKeyAccent), Button::StateNormal);
        return;
    }
    // A tap on the switch row matches neither branch and is simply deselected.
    if (indexPath.section() == 0 && indexPath.row() == kEntryRow) {
        addImportNote();
    } else if (indexPath.section() == 1) {
        const std::shared_ptr<RXUser> author = authorAtIndexPath(indexPath);
        platform::NavigationController* navigation = navigationController();
        // The count was filled in when the cell was drawn; at 0 there is no list to open.
        if (author && author->noteCount() > 0 && navigation) {
            auto* list = new ImportNoteListVC(author->authorUID(), ebookID());
            // Delegate and title are set before the push, so the list has both when it appears. It
            // receives the delegate as it is now; a later setDelegate here does not reach it.
            list->setDelegate(delegate_);
            list->setTitle(
                text(kNotesTitleFormat).replace(QStringLiteral("%@"), author->nickName()));
            navigation->pushViewController(list, true);
        }
    }
    tableView->deselectRow(indexPath, true);
}

void ImportNotesManagerVC::didDeselectRow(platform::TableView* tableView, const IndexPath&) {
    // With two rows selected, giving up one keeps the active colour; giving up the second returns
    // the disabled one.
    if (tableView->isEditing() && tableView->indexPathsForSelectedRows().empty()) {
        backBtn()->setTitleColor(readerColor(Key::ReaderColorKeyDisabled), Button::StateNormal);
    }
}
