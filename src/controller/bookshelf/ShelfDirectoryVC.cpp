#include "src/controller/bookshelf/ShelfDirectoryVC.h"

#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"

#include <utility>

namespace {
bool gAnimating = false;
}

ShelfDirectoryVC::ShelfDirectoryVC(std::shared_ptr<BookshelfDirItem> dirItem, Items selectedItems,
                                   QObject* parent)
    : platform::ViewController(parent)
    , dirItem_(std::move(dirItem))
    , selectedItems_(std::move(selectedItems)) {}

ShelfDirectoryVC::~ShelfDirectoryVC() = default;

void ShelfDirectoryVC::setIsEditing(bool editing) {
    isEditing_ = editing;
}

bool ShelfDirectoryVC::isAnimating() {
    return gAnimating;
}

void ShelfDirectoryVC::setAnimating(bool animating) {
    gAnimating = animating;
}

void ShelfDirectoryVC::showInView(platform::View* /*view*/) {
    visible_ = true;
}

void ShelfDirectoryVC::dismissAnimated(bool /*animated*/) {
    const bool wasVisible = std::exchange(visible_, false);
    if (wasVisible && delegate_) {
        delegate_->didDismissDirView(this);
    }
}

void ShelfDirectoryVC::shelfBatchDelRefreshInDir() {}

BookAtShelfGridCell* ShelfDirectoryVC::cellWithItem(const Item& /*item*/) const {
    return nullptr;
}

QPointF ShelfDirectoryVC::cellOffSet(const Item& /*item*/) const {
    return {};
}
