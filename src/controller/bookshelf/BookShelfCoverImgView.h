#pragma once
// The shelf's cover view and the one cover cache of the app (namespace "zozuru-cover"): a
// remote cover is keyed by its address, a local cover file by "rx://bookcover/doc/" and the
// upper-case MD5 of its file address. Local covers are kept shrunk to the grid's cover size,
// remote covers trimmed to 3:4. Main thread.

#include "src/controller/bookshelf/BookShelfCoverDelegate.h"

#include "platform/components/ImageLoader.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>

namespace platform {
class ImageCache;
}

class BookShelfCoverImgView : public platform::ImageView {
    Q_OBJECT

public:
    explicit BookShelfCoverImgView(const QRectF& frame = QRectF());
    ~BookShelfCoverImgView() override;

    // ---- The cover cache ----
    // Made on first use, kept for the process, never emptied by memory warnings.
    static platform::ImageCache& bookcoverCache();
    // The key of a local cover file; empty for any URL that is not a file URL.
    static QString localImageKey(const QUrl& url);
    // Drops the cached cover of `url` (local key for a file URL, else its address) from memory
    // and disk.
    static void removeBookCoverCache(const QUrl& url);

    // ---- The view ----
    QUrl imgURL() const { return imgURL_; }
    // Shows the cover at `url` (remote or a local file), from the cache when it holds it; the
    // URL already shown changes nothing; an empty URL empties the view and counts as loaded.
    void setImgURL(const QUrl& url);
    // Shows `image` as the cover (no loading); a load in flight is dropped when it answers.
    void setCustomImage(const platform::Image& image);
    // Stops loading and empties the view.
    void reuse();
    // A load for the current URL has ended (with a picture or without), or a picture was set.
    bool hasLoadedImg() const { return hasLoadedImg_.load(); }
    void setHasLoadedImg(bool loaded) { hasLoadedImg_.store(loaded); }
    // The picture shown once loaded; null while loading.
    platform::Image loadedImg() const { return hasLoadedImg() ? image() : platform::Image(); }

    BookShelfCoverDelegate* delegate() const { return delegate_.get(); }
    // Not owned.
    void setDelegate(BookShelfCoverDelegate* delegate) { delegate_.reset(delegate); }

    // Puts a loaded picture into the view (every load path goes through it).
    void onDidImageReady(const platform::Image& image);

protected:
    // The two load paths setImgURL() starts.
    void loadImageFromFile();
    void loadFromRemote();

private:
    void cancelRemoteLoad();
    void finishLocalLoad(const QString& key, const platform::Image& image);
    void tellDelegate(bool loaded);

    QUrl imgURL_;
    std::atomic<bool> hasLoadedImg_{false};
    platform::ImageLoader::Token remoteToken_ = 0;
    platform::WeakDelegate<BookShelfCoverDelegate> delegate_;
};
