#pragma once
// One shelf item in the list: cover, title, author, progress with the note count, the time of
// the last reading, and where the book's file stands: a small state button on a phone, the
// cover overlay on a tablet. A swipe to the left reveals a delete button. Main thread.

#include "src/controller/bookshelf/BookShelfCell.h"
#include "src/controller/bookshelf/BookShelfCellDelegate.h"
#include "src/controller/bookshelf/BookShelfCoverDelegate.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/ui/RoundCornerButton.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"
#include "src/ui/QPZSwipableCollectionViewCell.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtGui/QFont>

#include <memory>
#include <vector>

class ShelfBookStateCoverView;

class BookAtShelfListCell : public QPZSwipableCollectionViewCell,
                            public BookShelfCell,
                            public BookShelfCoverDelegate {
    Q_OBJECT

public:
    static constexpr char kCellIndentifier[] = "BookAtShelfListCell";
    // Colour types of the state button: theme colour, dark grey, light grey.
    static constexpr int kButtonTheme = 0;
    static constexpr int kButtonDark = 1;
    static constexpr int kButtonLight = 2;

    explicit BookAtShelfListCell(const QRectF& frame = QRectF());
    ~BookAtShelfListCell() override;

    // Width 0 (the screen sets it) and the row height.
    static QSizeF itemSize();
    // The fonts the cell's texts are drawn in.
    static std::vector<QFont> textFonts();
    static QString cellIndentifier() { return QString::fromLatin1(kCellIndentifier); }

    // ---- BookShelfCell ----
    void updateView(const std::shared_ptr<BookshelfItem>& item) override;
    void updateLoadingView(const std::shared_ptr<BookshelfItem>& item) override;
    void hideLoadingView(const std::shared_ptr<BookshelfItem>& item) override;
    // List rows show no folder counts.
    void setDirSelectedItemsCount(quint64 /*count*/) override {}
    // Tablet columns: the right column (true) continues the left one's bottom line from x 0
    // and draws no line at the screen edge.
    void adjustLayoutOnLeftSide(bool leftSide) override;
    BookShelfCellDelegate* cellDelegate() const override { return cellDelegate_.get(); }
    void setCellDelegate(BookShelfCellDelegate* delegate) override {
        cellDelegate_.reset(delegate);
    }
    bool isEditing() const override { return isEditing_; }
    void setIsEditing(bool editing) override { isEditing_ = editing; }
    BookShelfCoverImgView* coverView() const override { return coverView_; }

    // ---- BookShelfCoverDelegate ----
    void onDidLoadCover(BookShelfCoverImgView* cover) override;
    void onFailedLoadCover(BookShelfCoverImgView* cover) override;

    // The state button: an update request for a book whose file must be fetched again, else
    // the tap goes to the delegate.
    void onTapStateBtn(platform::Button* sender);
    // Asks the delegate for the newer file and refreshes the row's state.
    void onClickUpdateBookBtn();

    void prepareForReuse() override;

    const std::shared_ptr<BookshelfItem>& bookshelfItem() const { return bookshelfItem_; }
    platform::ImageView* coverRibbonView() const { return coverRibbonView_; }
    // Tablet only: made with the cover's frame on first use; nullptr on a phone.
    ShelfBookStateCoverView* bookStateView();
    platform::Label* titleLb() const { return titleLb_; }
    platform::Label* authorLb() const { return authorLb_; }
    platform::Label* detailALb() const { return detailALb_; }
    platform::Label* detailBLb() const { return detailBLb_; }
    // Phone only; nullptr on a tablet.
    RoundCornerButton* stateBtn() const { return stateBtn_; }
    // Tablet only; nullptr on a phone.
    platform::View* lineVerticle() const { return lineVerticle_; }
    platform::View* lineBottom() const { return lineBottom_; }

protected:
    // The parts that follow the row's width.
    void layoutSubviews() override;

private:
    void showUpdateLook();
    void setStateButton(int colorType, const QString& title);
    // The tablet overlay shown in `state` with no error text.
    void showOverlayState(int state);

    std::shared_ptr<BookshelfItem> bookshelfItem_;
    bool isEditing_ = false;
    bool onLeftSide_ = false;
    QPointer<BookShelfCoverImgView> coverView_;
    QPointer<platform::ImageView> coverRibbonView_;
    QPointer<ShelfBookStateCoverView> bookStateView_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::Label> authorLb_;
    QPointer<platform::Label> detailALb_;
    QPointer<platform::Label> detailBLb_;
    QPointer<RoundCornerButton> stateBtn_;
    QPointer<platform::View> lineVerticle_;
    QPointer<platform::View> lineBottom_;
    platform::WeakDelegate<BookShelfCellDelegate> cellDelegate_;
};
