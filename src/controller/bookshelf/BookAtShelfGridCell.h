#pragma once
// One shelf item in the grid (and in a folder view): cover, two-line title, misc line, source
// ribbon, download overlay, highlight mask and, in edit mode, a selection mark. Main thread.

#include "src/controller/bookshelf/BookShelfCell.h"
#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/BookShelfCoverDelegate.h"

#include "platform/views/CollectionViewCell.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

class BookShelfCoverImgView;

class BookAtShelfGridCell : public platform::CollectionViewCell,
                            public BookShelfCell,
                            public BookShelfCoverDelegate {
    Q_OBJECT

public:
    static constexpr char kCellIndentifier[] = "BookAtShelfGridCell";

    explicit BookAtShelfGridCell(const QRectF& frame = QRectF());
    ~BookAtShelfGridCell() override;

    static QSizeF itemSize();
    static QString cellIndentifier() { return QString::fromLatin1(kCellIndentifier); }

    void updateView(const std::shared_ptr<BookshelfItem>& item) override;
    void updateLoadingView(const std::shared_ptr<BookshelfItem>& item) override;
    void hideLoadingView(const std::shared_ptr<BookshelfItem>& item) override;
    void setDirSelectedItemsCount(quint64 count) override;
    void adjustLayoutOnLeftSide(bool /*leftSide*/) override {}
    BookShelfCellDelegate* cellDelegate() const override { return cellDelegate_.get(); }
    void setCellDelegate(BookShelfCellDelegate* delegate) override {
        cellDelegate_.reset(delegate);
    }
    bool isEditing() const override { return isEditing_; }
    void setIsEditing(bool editing) override;
    BookShelfCoverImgView* coverView() const override { return coverView_; }

private:
    bool isEditing_ = false;
    QPointer<BookShelfCoverImgView> coverView_;
    platform::WeakDelegate<BookShelfCellDelegate> cellDelegate_;
};
