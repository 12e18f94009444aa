#pragma once
// One book cover in a folder's thumbnail grid: the cover fills the cell, shrunk to fit once
// loaded, with a thin grey border; a cover that fails shows the placeholder. Main thread.

#include "src/controller/bookshelf/BookShelfCoverDelegate.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"

#include "platform/views/CollectionViewCell.h"

#include <QtCore/QPointer>

class CoverThumbGridCell : public platform::CollectionViewCell, public BookShelfCoverDelegate {
    Q_OBJECT

public:
    static constexpr char kCellIdentifier[] = "CoverThumbGridCell";
    static constexpr char kPlaceholderName[] = "Placeholder_BookCover_Medium";

    explicit CoverThumbGridCell(const QRectF& frame = QRectF());
    ~CoverThumbGridCell() override;

    static QString cellIdentifier() { return QString::fromLatin1(kCellIdentifier); }
    BookShelfCoverImgView* coverView() const { return coverView_; }

    void onDidLoadCover(BookShelfCoverImgView* cover) override;
    void onFailedLoadCover(BookShelfCoverImgView* cover) override;

private:
    QPointer<BookShelfCoverImgView> coverView_;
};
