#pragma once
// One page of the recently-read strip: the book's cover with its trial, subscription or borrow
// ribbon, title and author, how far it has been read with its note count, and when it was last
// read. Main thread.

#include "controller/bookshelf/BookShelfCoverDelegate.h"
#include "controller/bookshelf/BookShelfCoverImgView.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QFont>

#include <memory>
#include <vector>

class BookModel;

class RecentReadingBookCover : public platform::View, public BookShelfCoverDelegate {
    Q_OBJECT

public:
    explicit RecentReadingBookCover(const QRectF& frame = QRectF());
    ~RecentReadingBookCover() override;

    // Where a page `height` high puts its cover; the strip's section answers the same rectangle
    // to the shelf's open and close animations.
    static QRectF coverFrameInHeight(qreal height);
    // The fonts the page's texts are drawn in.
    static std::vector<QFont> textFonts();

    // Fills the page from `book`, which it keeps weakly.
    void updateViewWithBookModel(const std::shared_ptr<BookModel>& book);
    std::shared_ptr<BookModel> book() const { return book_.lock(); }

    // The cover picture once the cover view has one, else null: where the open animation starts.
    platform::Image loadedImg() const;
    QRectF loadedImgRect() const;

    BookShelfCoverDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(BookShelfCoverDelegate* delegate) { delegate_.reset(delegate); }

    BookShelfCoverImgView* coverView() const { return coverView_; }
    platform::ImageView* coverRibbonView() const { return coverRibbonView_; }
    platform::Label* titleLb() const { return titleLb_; }
    platform::Label* authorLb() const { return authorLb_; }
    platform::Label* detailALb() const { return detailALb_; }
    platform::Label* detailBLb() const { return detailBLb_; }

    // A failed load is passed on as a load: the strip only needs to know the cover settled.
    void onDidLoadCover(BookShelfCoverImgView* cover) override;
    void onFailedLoadCover(BookShelfCoverImgView* cover) override;

protected:
    void layoutSubviews() override;

private:
    void layoutPage();
    void showRibbonFor(const BookModel& book);

    std::weak_ptr<BookModel> book_;
    platform::WeakDelegate<BookShelfCoverDelegate> delegate_;
    QPointer<BookShelfCoverImgView> coverView_;
    QPointer<platform::ImageView> coverRibbonView_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::Label> authorLb_;
    QPointer<platform::Label> detailALb_;
    QPointer<platform::Label> detailBLb_;
};
