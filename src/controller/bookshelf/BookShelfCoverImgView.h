#pragma once
// The shelf's cover view and the one cover cache of the app (namespace "zozuru-cover"): a
// remote cover is keyed by its address, a local cover file by "rx://bookcover/doc/" and the
// upper-case MD5 of its file address. Main thread.

#include "src/controller/bookshelf/BookShelfCoverDelegate.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QUrl>

class BookShelfCoverImgView : public platform::ImageView {
    Q_OBJECT

public:
    explicit BookShelfCoverImgView(const QRectF& frame = QRectF());
    ~BookShelfCoverImgView() override;

    // Shows `image` as the cover (no loading).
    void setCustomImage(const platform::Image& image);
    // Shows the cover at `url` (remote or a local file), from the cache when it holds it.
    void setImgURL(const QUrl& url);
    // The picture shown once a cover has loaded (or was set); null before.
    platform::Image loadedImg() const { return loadedImg_; }
    bool hasLoadedImg() const { return !loadedImg_.isNull(); }

    BookShelfCoverDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(BookShelfCoverDelegate* delegate) { delegate_.reset(delegate); }

    // Drops the cached cover of `url` from memory and disk.
    static void removeBookCoverCache(const QUrl& url);

protected:
    platform::Image loadedImg_;

private:
    platform::WeakDelegate<BookShelfCoverDelegate> delegate_;
};
