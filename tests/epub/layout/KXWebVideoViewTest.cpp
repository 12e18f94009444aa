/*
 * Exercises the two gates a web video view puts in front of page loads: a reader's tap on the
 * placeholder, and the decision the view makes about a navigation inside the page. Both hang on
 * one embed address prefix, which is static state shared by the views. The fixture therefore
 * installs its own prefix before a test, restores the default afterwards, and replaces the
 * application's external opener with one that records addresses. The tests then compare what the
 * view would load with what landed in that record.
 */
#include "epub/layout/KXWebVideoView.h"

#include "epub/layout/KXTextAttachment.h"
#include "platform/views/Application.h"

#include <gtest/gtest.h>

namespace kxwebvideoviewtest {

namespace {

using Navigation = platform::WebViewDelegate::NavigationType;

// Gives the request both the parsed address and its fully encoded text, the same pair isEmbedURL
// takes, so the two forms agree. A redirect has to be asked for explicitly.
platform::WebViewRequest requestFor(const QString& text, bool redirect = false) {
    const QUrl url(text);
    return {url, url.toString(QUrl::FullyEncoded), true, redirect};
}

// Answers no and keeps the address, so a test can tell "asked and refused" from "not asked".
class RefusingDelegate : public KXWebVideoViewDelegate {
public:
    bool videoViewShouldOpenExternalURL(KXWebVideoView*, const QUrl& url) override {
        asked.append(url);
        return false;
    }
    QList<QUrl> asked;
};

class KXWebVideoViewTest : public testing::Test {
protected:
    // The prefix and the opener belong to static or shared objects, not to a view, so they are set
    // before a view is used. The opener appends to the fixture's list and launches nothing.
    void SetUp() override {
        KXWebVideoView::setEmbedURLPrefix(QStringLiteral("https://video.example.com/embed/"));
        platform::Application::shared().setExternalURLOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        KXWebVideoView::setEmbedURLPrefix(
            QString::fromLatin1(KXWebVideoView::kDefaultEmbedURLPrefix));
    }

    QList<QUrl> opened;
};

std::shared_ptr<KXTextAttachment> iframe(const QString& address) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setContentType(KXTextAttachment::IFrame);
    attachment->setContentURL(QUrl(address));
    return attachment;
}

} // namespace

// An embed address needs both https and the full prefix. The look-alike host fails because the
// prefix continues with a slash after "example.com", where that address has ".evil".
TEST_F(KXWebVideoViewTest, EmbedAddressesAreHttpsUnderThePrefix) {
    const struct {
        const char* address;
        bool embed;
    } cases[] = {
        {"https://video.example.com/embed/abc", true},
        {"http://video.example.com/embed/abc", false},
        {"https://video.example.com/watch?v=abc", false},
        {"https://video.example.com.evil.test/embed/abc", false},
        {"file:///book/OEBPS/video.html", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(KXWebVideoView::isEmbedURL(url, url.toString(QUrl::FullyEncoded)), c.embed);
    }
    // With a plain http prefix the address does match the prefix, yet it is still refused: https
    // is required on its own account, whatever prefix is configured.
    KXWebVideoView::setEmbedURLPrefix(QStringLiteral("http://video.example.com/embed/"));
    const QUrl plain(QStringLiteral("http://video.example.com/embed/abc"));
    EXPECT_FALSE(KXWebVideoView::isEmbedURL(plain, plain.toString(QUrl::FullyEncoded)));
}

// Setting the attachment must not create a web view, so opening a page of the book contacts no
// server; webView() stays null until a tap is accepted.
TEST_F(KXWebVideoViewTest, AnIframeLoadsNothingByItself) {
    KXWebVideoView view(QRectF(0, 0, 320, 180));
    view.setAttachment(iframe(QStringLiteral("https://video.example.com/embed/abc")));
    EXPECT_EQ(view.webView(), nullptr);
    EXPECT_EQ(view.attachment()->contentType(), KXTextAttachment::IFrame);
}

TEST_F(KXWebVideoViewTest, ATapLoadsOnlyEmbedPages) {
    const char* refused[] = {
        "http://video.example.com/embed/abc",
        "https://tracker.example.net/pixel",
        "file:///book/OEBPS/clip.html",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        KXWebVideoView view(QRectF(0, 0, 320, 180));
        view.setAttachment(iframe(QString::fromLatin1(address)));
        EXPECT_FALSE(view.handlePlaceholderTap());
        EXPECT_EQ(view.webView(), nullptr);
    }
    // The address here is a good embed address, so the refusal can come only from the content
    // type: a Video attachment has no page to load on a tap.
    KXWebVideoView video(QRectF(0, 0, 320, 180));
    auto attachment = iframe(QStringLiteral("https://video.example.com/embed/abc"));
    attachment->setContentType(KXTextAttachment::Video);
    video.setAttachment(attachment);
    EXPECT_FALSE(video.handlePlaceholderTap());
}

// Web links outside the prefix go to the external opener and do not load here, while mailto and
// file links do neither. An embed page loads after a click or as a redirect, but not when the page
// navigates there by itself. A redirect away from the prefix is refused.
TEST_F(KXWebVideoViewTest, PageNavigationsNeedTheReadersTap) {
    KXWebVideoView view(QRectF(0, 0, 320, 180));
    const struct {
        const char* address;
        Navigation type;
        bool redirect;
        bool loads;
        bool opensOutside;
    } cases[] = {
        {"https://elsewhere.example.org/page", Navigation::Other, false, false, false},
        {"https://elsewhere.example.org/page", Navigation::FormSubmitted, false, false, false},
        {"https://elsewhere.example.org/page", Navigation::LinkClicked, false, false, true},
        {"http://elsewhere.example.org/page", Navigation::LinkClicked, false, false, true},
        {"mailto:someone@example.org", Navigation::LinkClicked, false, false, false},
        {"file:///etc/passwd", Navigation::LinkClicked, false, false, false},
        {"https://video.example.com/embed/next", Navigation::LinkClicked, false, true, false},
        {"https://video.example.com/embed/next", Navigation::Other, false, false, false},
        {"https://video.example.com/embed/moved", Navigation::Other, true, true, false},
        {"https://elsewhere.example.org/moved", Navigation::Other, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // One view and one record serve the whole table, so the record is emptied first; otherwise
        // an earlier case's opened link would be counted in this one.
        opened.clear();
        EXPECT_EQ(view.webViewShouldStartLoadWithRequest(
                      nullptr, requestFor(QString::fromLatin1(c.address), c.redirect), c.type),
                  c.loads);
        EXPECT_EQ(opened.size(), c.opensOutside ? 1 : 0);
    }
}

// The delegate is consulted once for a link that would otherwise leave the view. Its refusal stops
// the external opener as well, and the link still does not load inside.
TEST_F(KXWebVideoViewTest, TheDelegateMayKeepLinksInside) {
    KXWebVideoView view(QRectF(0, 0, 320, 180));
    RefusingDelegate delegate;
    view.setDelegate(&delegate);
    EXPECT_FALSE(view.webViewShouldStartLoadWithRequest(
        nullptr, requestFor(QStringLiteral("https://elsewhere.example.org/")),
        Navigation::LinkClicked));
    EXPECT_EQ(delegate.asked.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace kxwebvideoviewtest
