#pragma once
// The "社区笔记" segment of an EPUB book's notes panel: the switch that shows every reader's
// public notes on the pages, the entry to the list of readers who shared notes on the book
// (pushed inside the panel), and the authors whose notes the user imported, each opening that
// author's notes. In edit mode only the author rows show; the selected ones are removed from
// the imports, and a removal the database refuses keeps its author with a message. Main
// thread only; the two observed notifications are brought there when posted elsewhere.

#include "reader-tools/BaseReadSideVC.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class BookPositionGotoProtocol;
class RXUser;

namespace platform {
class Switch;
class TableViewHeaderFooterView;
struct Notification;
} // namespace platform

class ImportNotesManagerVC : public BaseReadSideVC {
    Q_OBJECT

public:
    using Authors = std::vector<std::shared_ptr<RXUser>>;

    // The segment title the reading screen gives the screen.
    static constexpr char kTitle[] = "社区笔记";
    // Posted (object: the screen) when the switch changes; the reading screen observes it.
    static constexpr char kChangeViewNotesTypeNotification[] =
        "Change view notes type when reading a book notification";
    static constexpr char kEbookIDKey[] = "ebookID";
    static constexpr char kViewOnlineNotesKey[] = "viewOnlineNotes";

    static constexpr char kSwitchCellIdentifier[] = "view all user's note";
    static constexpr char kListCellIdentifier[] = "reader simple list cell";
    static constexpr char kAuthorCellIdentifier[] = "reader note author";
    static constexpr char kHeaderIdentifier[] = "header";
    static constexpr char kViewAllTitle[] = "显示所有笔记";
    static constexpr char kImportTitle[] = "导入书友笔记";
    static constexpr char kFooterText[] = "导入的笔记，将显示在本书的相应页面中。";
    static constexpr char kAuthorsHeaderText[] = "已导入的笔记";
    static constexpr char kNoWifiText[] = "在线查看他人笔记需要网络连接";
    static constexpr char kNoWifiButton[] = "知道了";
    static constexpr char kNotesTitleFormat[] = "%@ 的笔记";
    static constexpr char kEditingTitle[] = "选择用户";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kRemoveTitle[] = "移除";
    static constexpr char kRemoveFailedText[] = "移除失败，请稍后重试";
    static constexpr qint64 kNotFound = -1;

    // `initWithUserPin:ebookID:`: a plain table for the user's imports into the book entity.
    ImportNotesManagerVC(const QString& userPin, qint64 ebookID, QObject* parent = nullptr);
    ~ImportNotesManagerVC() override;

    // Not owned; handed on to the author note lists for their jumps. The reading screen clears
    // it before it goes.
    BookPositionGotoProtocol* delegate() const { return delegate_; }
    void setDelegate(BookPositionGotoProtocol* delegate) { delegate_ = delegate; }

    const Authors& importedAuthors() const { return importedAuthors_; }
    // The switch state last chosen on this screen.
    bool viewAllOnlineNotes() const { return viewAllOnlineNotes_; }

    // The author of that row (by row number), or nullptr beyond the list.
    std::shared_ptr<RXUser> authorAtIndexPath(const platform::IndexPath& indexPath) const;
    // The index of the first author with that user id, or kNotFound.
    qint64 idxOfUserList(qint64 userID) const;

    // The switch's value-changed action: stores the choice and posts the change.
    void onTapViewAllOnlineNotes(platform::Switch* sender);
    // Pushes the list of readers who shared notes on the book.
    void addImportNote();
    // The edit button's action: enters or leaves edit mode.
    void onTapEditUsers();
    // In edit mode removes the selected authors; closes the panel otherwise.
    void onTapBackToRead(platform::Button* sender) override;
    void didImportNoteAuthor(const platform::Notification& notification);
    void onDidSyncEbookNotes(const platform::Notification& notification);
    // A header-footer view in the table's background with the secondary text colour.
    platform::TableViewHeaderFooterView* headerForTableView(platform::TableView* tableView);

    // ---- The table's questions ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void didDeselectRow(platform::TableView* tableView,
                        const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // The section of the author rows: 1 outside edit mode, 0 in it.
    int authorsSection();
    void reloadAuthors();
    void removeSelectedAuthors();

    BookPositionGotoProtocol* delegate_ = nullptr;
    Authors importedAuthors_;
    bool viewAllOnlineNotes_ = false;
};
