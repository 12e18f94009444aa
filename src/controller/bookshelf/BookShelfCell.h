#pragma once
// What the shelf, the folder view and the shelf search ask of both shelf cells (grid and
// list), so they drive either the same way.

#include <QtCore/QtGlobal>

#include <memory>

class BookShelfCellDelegate;
class BookShelfCoverImgView;
class BookshelfItem;

class BookShelfCell {
public:
    virtual ~BookShelfCell() = default;

    virtual void updateView(const std::shared_ptr<BookshelfItem>& item) = 0;
    virtual void updateLoadingView(const std::shared_ptr<BookshelfItem>& item) = 0;
    virtual void hideLoadingView(const std::shared_ptr<BookshelfItem>& item) = 0;
    virtual void setDirSelectedItemsCount(quint64 count) = 0;
    virtual void adjustLayoutOnLeftSide(bool leftSide) = 0;
    virtual BookShelfCellDelegate* cellDelegate() const = 0;
    // Not owned.
    virtual void setCellDelegate(BookShelfCellDelegate* delegate) = 0;
    virtual bool isEditing() const = 0;
    virtual void setIsEditing(bool editing) = 0;
    virtual BookShelfCoverImgView* coverView() const = 0;
};
