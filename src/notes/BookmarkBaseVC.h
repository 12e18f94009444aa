#pragma once
// The base of the bookmark segments of a reader side panel: an edit mode that selects several
// bookmarks and deletes them after a confirmation, a guide while the book has no bookmarks,
// and a reload whenever bookmarks change or a bookmark sync finishes. The list itself (rows,
// opening, deleting, reloading) is the subclasses'. Main thread only.

#include "reader-tools/BaseReadSideVC.h"

#include <memory>

class BookPositionGotoProtocol;
class ReadBookmark;

namespace platform {
struct Notification;
}

class BookmarkBaseVC : public BaseReadSideVC {
    Q_OBJECT

public:
    static constexpr char kEditingTitle[] = "选择书签";
    static constexpr char kEmptyImageName[] = "Bookmark_Null";
    static constexpr char kEmptyTitle[] = "您还没有添加书签";
    static constexpr char kEmptyLittleTitle[] = "阅读时点击页面右上角的书签即可添加";
    // Posted by the bookmark sync when it finished.
    static constexpr char kBookmarkSyncFinishedNotification[] = "QVMsgBookmarkSyncFinished";
    // The object of the change notice a deletion in a list posts.
    static constexpr int kDeletedInListObject = -1;

    explicit BookmarkBaseVC(QObject* parent = nullptr);
    ~BookmarkBaseVC() override;

    // Not owned; the reading screen clears it before it goes.
    BookPositionGotoProtocol* delegate() const { return delegate_; }
    void setDelegate(BookPositionGotoProtocol* delegate) { delegate_ = delegate; }

    // ---- What the lists fill in; nothing here ----
    virtual void onTapBookMark(const std::shared_ptr<ReadBookmark>& bookmark);
    virtual std::shared_ptr<ReadBookmark> bookmarkAtIndexPath(const platform::IndexPath& indexPath);
    // `notification` is null when the list reloads of its own accord.
    virtual void reloadBookmarks(const platform::Notification* notification);
    // Lists delete their selected rows first and then call this: it tells the reading screens
    // and refreshes the guide.
    virtual void deleteSelectedBookMarks();

    // Counts the bookmarks: the guide and no edit button without any.
    void refreshBookmarkGuideView();
    // Enters or leaves edit mode.
    void onTapEdit();
    // In edit mode the delete button: asks before deleting the selected bookmarks.
    void onTapBackToRead(platform::Button* sender) override;

    // ---- The table's questions ----
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    // Selection marks in edit mode; no swipe-to-delete.
    platform::TableViewCell::EditingStyle
    editingStyleForRow(platform::TableView* tableView,
                       const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void didDeselectRow(platform::TableView* tableView,
                        const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    BookPositionGotoProtocol* delegate_ = nullptr;
};
