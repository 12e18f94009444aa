#pragma once
// The small modal screen of the shelf's move action: back onto the top level of the shelf,
// into one of the user's folders, or into a new folder whose name the user types. It moves
// nothing itself: once it has closed it hands the choice to its delegate (the shelf) through
// MoveItemsToDirectoryDelegate. Only the first choice is handed on. Main thread.

#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/TextField.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class BookshelfDirItem;
class BookshelfItem;
class MoveItemsToDirectoryDelegate;

namespace platform {
class TableView;
}

class MoveItemsToDirVC : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public platform::TextFieldDelegate {
    Q_OBJECT

public:
    using DirItems = std::vector<std::shared_ptr<BookshelfDirItem>>;
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;

    static constexpr char kTitleFormat[] = "已选择 %lu 本";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kMoveToShelfTitle[] = "移动到书架";
    static constexpr char kMoveToDirTitle[] = "移动到文件夹";
    static constexpr char kNewDirPlaceholder[] = "新建文件夹";
    static constexpr char kAddDirImage[] = "TextFiled_Icon_Add";
    static constexpr char kListCellIdentifier[] = "_cell_identifier";
    static constexpr char kTitleCellIdentifier[] = "FakeSectionTitleView";
    static constexpr char kAddDirCellIdentifier[] = "AddDirectoryCell";
    static constexpr int kNameFieldTag = 777;

    MoveItemsToDirVC(DirItems dirItems, Items toMoveBooks, QObject* parent = nullptr);
    ~MoveItemsToDirVC() override;

    MoveItemsToDirectoryDelegate* actionDelegate() const { return actionDelegate_; }
    // Weak: a delegate that is a QObject and goes away is not called; any other must outlive
    // the screen or be cleared.
    void setActionDelegate(MoveItemsToDirectoryDelegate* delegate);
    const DirItems& dirItems() const { return dirItems_; }
    void setDirItems(DirItems dirItems) { dirItems_ = std::move(dirItems); }
    const Items& toMoveBooks() const { return toMoveBooks_; }
    void setToMoveBooks(Items items) { toMoveBooks_ = std::move(items); }

    platform::TableView* tableView();
    // The new-folder name field, once its row has been made.
    platform::TextField* nameField() const { return nameField_; }

    // ---- Actions ----
    // While the name field is edited, ends the editing only; otherwise closes, moving nothing.
    void cancel();
    void moveToDir(const std::shared_ptr<BookshelfDirItem>& directory);
    void moveBackToShelf();

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    platform::IndexPath willSelectRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void didDeselectRow(platform::TableView* tableView,
                        const platform::IndexPath& indexPath) override;

    // ---- The name field ----
    bool textFieldShouldReturn(platform::TextField* textField) override;
    void textFieldDidEndEditing(platform::TextField* textField) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::TableViewCell* listCell(platform::TableView* tableView, const QString& title);
    platform::TableViewCell* addDirectoryCell(platform::TableView* tableView);
    // Closes the screen, then hands the items to the delegate through `handOver`.
    void
    dismissThenHandOver(std::function<void(MoveItemsToDirectoryDelegate&, const Items&)> handOver);

    DirItems dirItems_;
    Items toMoveBooks_;
    MoveItemsToDirectoryDelegate* actionDelegate_ = nullptr;
    // The delegate as a QObject, when it is one: tells whether it is still there.
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::TextField> nameField_;
    bool hasChosen_ = false;
};
