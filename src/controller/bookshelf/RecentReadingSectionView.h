#pragma once
// The shelf's header section: a paged strip of the recently read books over a blurred copy of
// the current cover, or a prompt when there are none. Main thread.

#include "src/controller/bookshelf/RecentReadingDelegate.h"

#include "platform/views/CollectionReusableView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <memory>
#include <vector>

class BookshelfItem;

class RecentReadingSectionView : public platform::CollectionReusableView,
                                 public RecentReadingDelegate {
    Q_OBJECT

public:
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;
    static constexpr char kReuseIdentifier[] = "RecentReadingSectionView";

    explicit RecentReadingSectionView(const QRectF& frame = QRectF());
    ~RecentReadingSectionView() override;

    static QSizeF itemSize();
    static QString reuseIdentifier() { return QString::fromLatin1(kReuseIdentifier); }

    RecentReadingDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(RecentReadingDelegate* delegate) { delegate_.reset(delegate); }

    // Shows `items` (newest first).
    void reloadData(const Items& items);
    const Items& recentBooks() const { return recentBooks_; }

    // The frame of `item`'s page and of its cover inside the page, in this view's coordinates;
    // zero when the strip does not show it.
    QRectF itemFrameForItem(const std::shared_ptr<BookshelfItem>& item) const;
    QRectF coverFrameForItem(const std::shared_ptr<BookshelfItem>& item) const;

private:
    Items recentBooks_;
    platform::WeakDelegate<RecentReadingDelegate> delegate_;
};
