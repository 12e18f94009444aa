#pragma once
// One shelf item in the grid (and in a folder view): cover, two-line title, misc line, source
// ribbon, download overlay, highlight mask and, in edit mode, a selection mark. A folder shows
// up to four of its books' covers instead of its own. Main thread.

#include "src/controller/bookshelf/BookShelfCell.h"
#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/BookShelfCoverDelegate.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/DirBookCoverThumbView.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtGui/QFont>

#include <memory>
#include <vector>

class ShelfBookStateCoverView;

class EBookReadProgress;

class BookAtShelfGridCell : public platform::CollectionViewCell,
                            public BookShelfCell,
                            public BookShelfCoverDelegate {
    Q_OBJECT

public:
    static constexpr char kCellIndentifier[] = "BookAtShelfGridCell";
    // Fixed layout values, in points.
    static constexpr double kOriginX = 0;
    static constexpr double kLbMargin = 3;
    static constexpr double kMarkViewWidth = 8;

    explicit BookAtShelfGridCell(const QRectF& frame = QRectF());
    ~BookAtShelfGridCell() override;

    // The grid item: the cover, the title's two lines and the misc line.
    static QSizeF itemSize();
    static QString cellIndentifier() { return QString::fromLatin1(kCellIndentifier); }
    static QSizeF coverSize();
    // The fonts the cell's texts are drawn in.
    static std::vector<QFont> textFonts();
    // coverSize in pixels of the main screen: local cover files are shrunk to it.
    static QSizeF suggestedImageSize();

    // ---- BookShelfCell ----
    void updateView(const std::shared_ptr<BookshelfItem>& item) override;
    void updateLoadingView(const std::shared_ptr<BookshelfItem>& item) override;
    void hideLoadingView(const std::shared_ptr<BookshelfItem>& item) override;
    void setDirSelectedItemsCount(quint64 count) override;
    // The grid has no columns to match.
    void adjustLayoutOnLeftSide(bool /*leftSide*/) override {}
    BookShelfCellDelegate* cellDelegate() const override { return cellDelegate_.get(); }
    void setCellDelegate(BookShelfCellDelegate* delegate) override {
        cellDelegate_.reset(delegate);
    }
    bool isEditing() const override { return isEditing_; }
    void setIsEditing(bool editing) override;
    BookShelfCoverImgView* coverView() const override { return coverView_; }

    // ---- BookShelfCoverDelegate ----
    void onDidLoadCover(BookShelfCoverImgView* cover) override;
    void onFailedLoadCover(BookShelfCoverImgView* cover) override;

    // The misc line for a book: its percentage read, or the dot and "全新" when never read.
    void refreshReadProgressView(const std::shared_ptr<EBookReadProgress>& progress);
    // The overlay's update button: asks the delegate for the newer file (state 1 only).
    void onClickUpdateBookBtn();
    // The cell drawn into a transparent picture at the screen's scale (the drag image).
    platform::Image WQ_rasterizedImage();

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void prepareForReuse() override;
    // Only the cover and the title take touches: the misc line and below do not.
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

    const std::shared_ptr<BookshelfItem>& shelfItem() const { return shelfItem_; }
    double bookWidth() const { return bookWidth_; }
    double bookHeight() const { return bookHeight_; }
    platform::RichTextLabel* titleLbl() const { return titleLbl_; }
    platform::Label* miscLbl() const { return miscLbl_; }
    platform::View* freshMarkView() const { return freshMarkView_; }
    platform::View* highlightMaskView() const { return highlightMaskView_; }
    platform::ImageView* coverRibbonImgView() const { return coverRibbonImgView_; }
    DirBookCoverThumbView* dirThumbView() const { return dirThumbView_; }
    // Made with the cover's frame on first use.
    ShelfBookStateCoverView* bookStateView();
    // Made the first time editing starts; nullptr before.
    platform::Button* selectedMark() const { return selectedMark_; }
    quint64 dirSelectedItemsCount() const { return dirSelectedItemsCount_; }

private:
    void _updateHighlightMaskViewVisibility();
    // The overlay in state 1, its button wired to onClickUpdateBookBtn.
    void showUpdateLook();
    // The overlay showing state `state` with the error text `errorMsg`.
    void showFileState(qint64 identifier, int state, const QString& errorMsg);
    // The misc line at the label margin, moved right by `indent`.
    void placeMiscLbl(double indent);
    void applyRibbon();

    std::shared_ptr<BookshelfItem> shelfItem_;
    double bookWidth_ = 0;
    double bookHeight_ = 0;
    bool isEditing_ = false;
    quint64 dirSelectedItemsCount_ = 0;
    QPointer<BookShelfCoverImgView> coverView_;
    QPointer<DirBookCoverThumbView> dirThumbView_;
    QPointer<platform::ImageView> coverRibbonImgView_;
    QPointer<platform::View> highlightMaskView_;
    QPointer<ShelfBookStateCoverView> bookStateView_;
    QPointer<platform::Button> selectedMark_;
    QPointer<platform::RichTextLabel> titleLbl_;
    QPointer<platform::Label> miscLbl_;
    QPointer<platform::View> freshMarkView_;
    platform::WeakDelegate<BookShelfCellDelegate> cellDelegate_;
};
