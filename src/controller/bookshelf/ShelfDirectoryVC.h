#pragma once
// The screen of one open shelf folder: a picture of the shelf splits and a pane with the
// folder's items slides open below the line. Inside, the items show in a grid with the shelf's
// cells; the user renames the folder in a header above the pane, opens or downloads a book,
// selects items in edit mode, reorders them and drags one out onto the shelf. It stores a new
// name and new order keys itself and tells the shelf everything else through
// DirectoryFullscreenDelegate. Main thread.
//
// The shelf makes it (as its QObject child), adds its view over the tab screen and calls
// showInView(); when closing has ended the view is removed and didDismissDirView() is sent,
// after which the shelf lets it go.

#include "platform/views/ViewController.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class BookAtShelfGridCell;
class BookshelfDirItem;
class BookshelfItem;
class DirectoryFullscreenDelegate;

class ShelfDirectoryVC : public platform::ViewController {
    Q_OBJECT

public:
    using Item = std::shared_ptr<BookshelfItem>;
    using Items = std::vector<Item>;

    // The folder (its bookItems filled by the shelf) and the items to show selected.
    ShelfDirectoryVC(std::shared_ptr<BookshelfDirItem> dirItem, Items selectedItems,
                     QObject* parent = nullptr);
    ~ShelfDirectoryVC() override;

    DirectoryFullscreenDelegate* delegate() const { return delegate_; }
    // Not owned; the shelf clears it when the folder has closed.
    void setDelegate(DirectoryFullscreenDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<BookshelfDirItem>& dirItem() const { return dirItem_; }
    const Items& selectedItems() const { return selectedItems_; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing);
    bool isVisible() const { return visible_; }
    // Whether any folder screen is opening or closing now.
    static bool isAnimating();
    static void setAnimating(bool animating);

    // Opens the folder over a picture of `view` (the shelf's tab screen).
    void showInView(platform::View* view);
    void dismissAnimated(bool animated);
    // The shelf removed or moved items: the grid reloads, and an emptied folder closes.
    void shelfBatchDelRefreshInDir();
    // The visible cell of the item, or null.
    BookAtShelfGridCell* cellWithItem(const Item& item) const;
    // What to add to that cell's frame for its place in this screen's view; (0, 0) when the
    // cell is not visible.
    QPointF cellOffSet(const Item& item) const;

private:
    std::shared_ptr<BookshelfDirItem> dirItem_;
    Items selectedItems_;
    DirectoryFullscreenDelegate* delegate_ = nullptr;
    bool isEditing_ = false;
    bool visible_ = false;
};
