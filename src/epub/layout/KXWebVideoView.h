#pragma once
// The view a page lays over an embedded video page (an iframe of the book). A book's iframe
// never loads or runs anything by itself: the view shows a play placeholder, and only a tap
// loads the page, and only when it is an https address under the configured embed prefix.
// Navigations the page starts on its own are refused; a link the reader taps inside the page
// loads in place when it is another embed page, else goes to the system browser (http and
// https only) unless the delegate says no.
//
// Main thread only. The view owns its web view (made on the first tap); the delegate is not
// owned.

#include "platform/components/WebView.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <memory>

class KXTextAttachment;
class KXWebVideoView;

class KXWebVideoViewDelegate {
public:
    virtual ~KXWebVideoViewDelegate() = default;
    // Whether a link of the page may be opened by the system; yes unless answered otherwise.
    virtual bool videoViewShouldOpenExternalURL(KXWebVideoView* videoView, const QUrl& url);
};

class KXWebVideoView : public platform::View, public platform::WebViewDelegate {
    Q_OBJECT

public:
    // Where embed pages of the video service live; a page loads in the view only under it.
    static constexpr const char* kDefaultEmbedURLPrefix = "https://www.youtube.com/embed/";

    explicit KXWebVideoView(const QRectF& frame = QRectF());
    ~KXWebVideoView() override;

    // The prefix embed pages must start with (https only); shared by all video views.
    static QString embedURLPrefix();
    static void setEmbedURLPrefix(const QString& prefix);
    // An https address under the embed prefix.
    static bool isEmbedURL(const QUrl& url, const QString& urlText);

    const std::shared_ptr<KXTextAttachment>& attachment() const { return attachment_; }
    // Keeps the attachment and shows the placeholder; nothing is loaded yet.
    void setAttachment(std::shared_ptr<KXTextAttachment> attachment);

    KXWebVideoViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(KXWebVideoViewDelegate* delegate) { delegate_.reset(delegate); }

    // The reader tapped the placeholder: loads the iframe's page when it is an embed page.
    // True when a load started.
    bool handlePlaceholderTap();
    // The inner web view; null until the first load.
    platform::WebView* webView() const { return webView_.data(); }

    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;

private:
    void loadInView(const QUrl& url);
    void openExternally(const QUrl& url);

    std::shared_ptr<KXTextAttachment> attachment_;
    platform::WeakDelegate<KXWebVideoViewDelegate> delegate_;
    QPointer<platform::WebView> webView_;
    // The address this view itself asked to load, let through once by the decision.
    QString expectedURLText_;
};
