#pragma once
// An image view that downloads its picture from a URL when it enters a superview, can show the
// picture while it arrives, and shares downloaded pictures with every other lazy image view
// through one cache keyed by URL.
//
// Main thread only: the download runs asynchronously on the app's network manager and every
// step, delegate calls included, happens on the main thread. The 10-second time-out runs on the
// platform clock. The delegate is not owned.

#include "platform/core/Clock.h"
#include "platform/views/ImageView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkReply>

class KXLazyImageView;

class KXLazyImageViewDelegate {
public:
    virtual ~KXLazyImageViewDelegate() = default;
    virtual void lazyImageViewDidChangeImageSize(KXLazyImageView* imageView, const QSizeF& size);
};

class KXLazyImageView : public platform::ImageView {
    Q_OBJECT

public:
    static constexpr qint64 kTimeoutMs = 10000;

    explicit KXLazyImageView(const QRectF& frame = QRectF());
    ~KXLazyImageView() override;

    const QUrl& url() const { return url_; }
    void setUrl(const QUrl& url) { url_ = url; }
    bool shouldShowProgressiveDownload() const { return shouldShowProgressiveDownload_; }
    void setShouldShowProgressiveDownload(bool on) { shouldShowProgressiveDownload_ = on; }
    KXLazyImageViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(KXLazyImageViewDelegate* delegate) { delegate_.reset(delegate); }

    // Starts downloading the picture at the URL (cached answers are used when present).
    void loadImageAtURL(const QUrl& url);
    // Stops the download and forgets what arrived; the view keeps what it shows.
    void cancelLoading();
    bool isLoading() const { return reply_ != nullptr; }
    // The picture's size in pixels once known; (-1, -1) before.
    QSizeF fullSize() const { return {fullWidth_, fullHeight_}; }

    // The picture the views hold for a URL, if one was downloaded.
    static QImage cachedImageForURL(const QUrl& url);
    static void clearImageCache();

protected:
    void didMoveToSuperview() override;

private:
    void onMetaData();
    void onData();
    void onFinished();
    void showPartialImage();
    void fail();
    void dropDownload();
    void tellDelegate();

    QUrl url_;
    bool shouldShowProgressiveDownload_ = false;
    platform::WeakDelegate<KXLazyImageViewDelegate> delegate_;
    QPointer<QNetworkReply> reply_;
    QByteArray receivedData_;
    double fullWidth_ = -1;
    double fullHeight_ = -1;
    qint64 expectedSize_ = 0;
    platform::Clock::TimerId timeout_ = 0;
};
