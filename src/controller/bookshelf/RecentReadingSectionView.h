#pragma once
// The shelf's header section: a paged strip of the recently read books over a blurred copy of
// the current cover, or a prompt when there are none. Main thread.

#include "controller/bookshelf/RecentReadingDelegate.h"
#include "controller/bookshelf/RecentScrollPageView.h"

#include "platform/views/CollectionReusableView.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <limits>
#include <memory>
#include <vector>

class BookshelfItem;

class RecentReadingSectionView : public platform::CollectionReusableView,
                                 public RecentReadingDelegate {
    Q_OBJECT

public:
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;
    static constexpr char kReuseIdentifier[] = "RecentReadingSectionView";
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    explicit RecentReadingSectionView(const QRectF& frame = QRectF());
    ~RecentReadingSectionView() override;

    // Only the height counts: the shelf gives the header the collection's width.
    static QSizeF itemSize();
    static QString reuseIdentifier() { return QString::fromLatin1(kReuseIdentifier); }

    RecentReadingDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(RecentReadingDelegate* delegate) { delegate_.reset(delegate); }

    // Shows `items` (newest first, their books loaded); none shows the prompt.
    void reloadData(const Items& items);
    const Items& recentBooks() const { return recentBooks_; }

    // Where the open and close animations of the shelf meet the strip, in this view's
    // coordinates: the section itself, and a page's cover, whatever the item.
    QRectF itemFrameForItem(const std::shared_ptr<BookshelfItem>& item) const;
    QRectF coverFrameForItem(const std::shared_ptr<BookshelfItem>& item) const;
    // The index in recentBooks() of the first entry of the same type and id, else kNotFound.
    qint64 idxOfItem(const std::shared_ptr<BookshelfItem>& item) const;

    platform::Label* promptLb() const { return promptLb_; }
    RecentScrollPageView* scrollPageView() const { return scrollPageView_; }

    // From the strip; passed on to this view's delegate.
    void willOpenRecentBookToRead(const std::shared_ptr<BookModel>& book,
                                  RecentReadingBookCover* bookCoverView) override;

protected:
    void layoutSubviews() override;

private:
    void layoutSection();

    Items recentBooks_;
    platform::WeakDelegate<RecentReadingDelegate> delegate_;
    QPointer<platform::Label> promptLb_;
    QPointer<RecentScrollPageView> scrollPageView_;
    QPointer<platform::View> bottomLine_;
};
