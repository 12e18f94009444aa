#include "platform/components/WebImage.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>

namespace webimagetest {

namespace {

using platform::Button;
using platform::Control;
using platform::Image;
using platform::ImageLoader;
using platform::ImageLoadResult;
using platform::ImageView;
using Server = testsupport::LoopbackHttpServer;
namespace webimage = platform::webimage;

Image picture(const QColor& color) {
    return Image::filled(color, QSizeF(4, 4));
}
QColor colorOf(const Image& image) {
    return image.isNull() ? QColor() : image.qimage().pixelColor(0, 0);
}

void settle() {
    testsupport::waitUntil([] { return false; }, 100);
}

Server::Reply heldPicture(const QColor& color) {
    Server::Reply reply = Server::Reply::ok(picture(color).pngData(), "image/png");
    reply.hold = true;
    return reply;
}

struct Answers {
    std::vector<ImageLoadResult> list;
    std::vector<QThread*> threads;
    webimage::Completion add() {
        return [this](const ImageLoadResult& r) {
            list.push_back(r);
            threads.push_back(QThread::currentThread());
        };
    }
    bool waitFor(size_t n) {
        return testsupport::waitUntil([&] { return list.size() >= n; });
    }
};

class WebImageTest : public ::testing::Test {
protected:
    Server server;
    ImageView view{QRectF(0, 0, 40, 40)};
    const Image placeholder = picture(Qt::gray);
};

TEST_F(WebImageTest, PlaceholderUntilThePictureArrives) {
    server.setReply(QStringLiteral("/a.png"), heldPicture(Qt::red));
    const QUrl url = server.url(QStringLiteral("/a.png"));
    Answers answers;
    webimage::setImageWithURL(view, url, placeholder, 0, answers.add());
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::gray));
    EXPECT_EQ(webimage::imageURL(view), url);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(answers.list[0].isSuccess());
    EXPECT_EQ(answers.threads[0], QThread::currentThread());
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::red));

    // Another view of the same URL gets it from memory before the call returns.
    ImageView second(QRectF(0, 0, 40, 40));
    webimage::setImageWithURL(second, url, placeholder);
    EXPECT_EQ(colorOf(second.image()), QColor(Qt::red));
}

TEST_F(WebImageTest, FitToViewShowsThePictureAtTheViewsPixels) {
    server.setReply(QStringLiteral("/wide.png"),
                    Server::Reply::ok(Image::filled(Qt::red, QSizeF(8, 4)).pngData(), "image/png"));
    const QUrl url = server.url(QStringLiteral("/wide.png"));
    view.setContentMode(platform::ContentMode::ScaleAspectFill);
    Answers answers;
    webimage::setImageWithURL(view, url, placeholder,
                              unsigned(platform::ImageLoadOption::FitToView), answers.add());
    ASSERT_TRUE(answers.waitFor(1));
    // 40 x 40 points at the phone's 2x, filled by a picture twice as wide as tall.
    EXPECT_EQ(view.image().qimage().size(), QSize(160, 80));
    EXPECT_EQ(view.image().size(), QSizeF(80, 40));
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::red));

    // Another view without the option gets the picture as downloaded.
    ImageView plain(QRectF(0, 0, 40, 40));
    Answers plainAnswers;
    webimage::setImageWithURL(plain, url, placeholder, 0, plainAnswers.add());
    ASSERT_TRUE(plainAnswers.waitFor(1));
    EXPECT_EQ(plain.image().qimage().size(), QSize(8, 4));
}

TEST_F(WebImageTest, FailingUrlLeavesThePlaceholder) {
    server.setReply(QStringLiteral("/gone.png"), Server::Reply::withStatus(404));
    server.setReply(QStringLiteral("/junk.png"), Server::Reply::ok("junk"));
    for (const QString& path : {QStringLiteral("/gone.png"), QStringLiteral("/junk.png")}) {
        Answers answers;
        view.setImage(picture(Qt::yellow)); // what a reused cell showed before
        webimage::setImageWithURL(view, server.url(path), placeholder, 0, answers.add());
        ASSERT_TRUE(answers.waitFor(1));
        EXPECT_FALSE(answers.list[0].isSuccess());
        EXPECT_EQ(colorOf(view.image()), QColor(Qt::gray)) << path.toStdString();
    }
    // An empty URL shows the placeholder and fails too.
    Answers answers;
    webimage::setImageWithURL(view, QUrl(), placeholder, 0, answers.add());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::gray));
}

TEST_F(WebImageTest, ANewUrlCancelsTheViewsEarlierLoad) {
    server.setReply(QStringLiteral("/old.png"), heldPicture(Qt::red));
    server.setReply(QStringLiteral("/new.png"), Server::Reply::ok(picture(Qt::blue).pngData()));
    Answers oldAnswers;
    Answers newAnswers;
    webimage::setImageWithURL(view, server.url(QStringLiteral("/old.png")), placeholder, 0,
                              oldAnswers.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    webimage::setImageWithURL(view, server.url(QStringLiteral("/new.png")), placeholder, 0,
                              newAnswers.add());
    ASSERT_TRUE(newAnswers.waitFor(1));
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::blue));
    server.releaseHeld();
    settle();
    EXPECT_TRUE(oldAnswers.list.empty());
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::blue));
    EXPECT_EQ(ImageLoader::sharedLoader().runningCount(), 0);
}

TEST_F(WebImageTest, SameUrlAgainJoinsTheRunningDownload) {
    server.setReply(QStringLiteral("/a.png"), heldPicture(Qt::red));
    const QUrl url = server.url(QStringLiteral("/a.png"));
    Answers first;
    Answers second;
    webimage::setImageWithURL(view, url, placeholder, 0, first.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    webimage::setImageWithURL(view, url, placeholder, 0, second.add());
    server.releaseHeld();
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_TRUE(first.list.empty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/a.png")), 1);
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::red));
}

TEST_F(WebImageTest, CancelKeepsThePlaceholder) {
    server.setReply(QStringLiteral("/a.png"), heldPicture(Qt::red));
    Answers answers;
    webimage::setImageWithURL(view, server.url(QStringLiteral("/a.png")), placeholder, 0,
                              answers.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    webimage::cancelCurrentImageLoad(view);
    server.releaseHeld();
    settle();
    EXPECT_TRUE(answers.list.empty());
    EXPECT_EQ(colorOf(view.image()), QColor(Qt::gray));
}

TEST_F(WebImageTest, ViewDestroyedWhileLoadingGetsNothing) {
    server.setReply(QStringLiteral("/a.png"), heldPicture(Qt::red));
    Answers answers;
    {
        auto doomed = std::make_unique<ImageView>(QRectF(0, 0, 10, 10));
        webimage::setImageWithURL(*doomed, server.url(QStringLiteral("/a.png")), placeholder, 0,
                                  answers.add());
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    }
    server.releaseHeld();
    settle();
    EXPECT_TRUE(answers.list.empty());
}

TEST_F(WebImageTest, ButtonImageAndBackgroundPerState) {
    server.setReply(QStringLiteral("/icon.png"), Server::Reply::ok(picture(Qt::red).pngData()));
    server.setReply(QStringLiteral("/bg.png"), Server::Reply::ok(picture(Qt::blue).pngData()));
    Button button(Button::Type::Custom, QRectF(0, 0, 40, 40));
    Answers answers;
    webimage::setImageWithURL(button, server.url(QStringLiteral("/icon.png")), placeholder, 0,
                              answers.add(), Control::StateSelected);
    webimage::setBackgroundImageWithURL(button, server.url(QStringLiteral("/bg.png")), placeholder,
                                        0, answers.add());
    EXPECT_EQ(colorOf(button.imageForState(Control::StateSelected)), QColor(Qt::gray));
    EXPECT_EQ(colorOf(button.backgroundImageForState(Control::StateNormal)), QColor(Qt::gray));
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(colorOf(button.imageForState(Control::StateSelected)), QColor(Qt::red));
    EXPECT_EQ(colorOf(button.backgroundImageForState(Control::StateNormal)), QColor(Qt::blue));
    EXPECT_EQ(webimage::imageURL(button, Control::StateSelected),
              server.url(QStringLiteral("/icon.png")));
    EXPECT_TRUE(webimage::imageURL(button).isEmpty());
}

} // namespace

} // namespace webimagetest
