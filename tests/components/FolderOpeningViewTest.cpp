/*
 * Opens a folder view that cuts a screen picture at a line, slides the parts away from each other
 * and shows a content pane in the gap, then closes it again. Stage wires window, container,
 * content and folder together and gathers delegate and block callbacks in one log, so their order
 * can be compared. Time comes from a test clock: animated steps move on only when advance is
 * called, and unanimated ones are checked at once.
 */
#include "platform/components/FolderOpeningView.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace folderopeningviewtest {

namespace {

using platform::FolderOpeningView;
using platform::View;

void advance(qint64 ms) {
    // The clock moves first and events run after it, so work that has come due is done before the
    // caller checks.
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

struct Recorder : platform::FolderOpeningViewDelegate {
    // Points to the log that the blocks in Stage write to as well. It has to be set before the
    // folder can call back.
    QStringList* log = nullptr;
    void folderWillClose(FolderOpeningView*) override { *log << QStringLiteral("willClose"); }
};

// A screen picture: red above y = 300, blue below, at 2x.
platform::Image twoColours() {
    // At scale 2 the picture covers 375 x 667 points, the size of the container. The colours meet
    // at pixel row 600, which is point 300.
    QImage pixels(750, 1334, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    painter.fillRect(QRect(0, 0, 750, 600), Qt::red);
    painter.fillRect(QRect(0, 600, 750, 734), Qt::blue);
    // Painting has to end before the pixels are handed on to the image.
    painter.end();
    return platform::Image(pixels, 2);
}

struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    View* container = new View(QRectF(0, 0, 375, 667));
    QPointer<View> content = new View(QRectF(0, 0, 375, 200));
    // A QPointer turns null when its object is deleted, so a test can see that the folder is gone
    // without touching freed memory.
    QPointer<FolderOpeningView> folder = new FolderOpeningView();
    QStringList log;
    Recorder recorder;

    Stage() {
        window->makeKeyAndVisible();
        window->addSubview(container);
        recorder.log = &log;
        folder->setContentView(content);
        folder->setContainerView(container);
        folder->setScreenshot(twoColours());
        folder->setDelegate(&recorder);
        // The blocks capture this, so a Stage has to stay where it was built.
        folder->setCloseBlock([this] { log << QStringLiteral("close"); });
        folder->setCompletionBlock([this] { log << QStringLiteral("completion"); });
    }
};

TEST(FolderOpeningViewTest, ThePictureSplitsAndThePaneOpensInTheGap) {
    struct Case {
        FolderOpeningView::Direction direction;
        qreal line;
        QRectF top;
        QRectF bottom;
        QRectF pane;
    };
    // The content is 200 high. Opening down at 300 moves the lower part to 500; at 600 it would
    // reach 800, which is 133 past 667, so the upper part goes up by 133 and the pane starts at
    // 467. Opening up leaves the lower part in place and moves the upper one to -200.
    const Case cases[] = {
        {FolderOpeningView::Direction::Down, 300, QRectF(0, 0, 375, 300), QRectF(0, 500, 375, 367),
         QRectF(0, 300, 375, 200)},
        // Too near the bottom: the upper part gives way by what is missing.
        {FolderOpeningView::Direction::Down, 600, QRectF(0, -133, 375, 600),
         QRectF(0, 667, 375, 67), QRectF(0, 467, 375, 200)},
        {FolderOpeningView::Direction::Up, 300, QRectF(0, -200, 375, 300), QRectF(0, 300, 375, 367),
         QRectF(0, 100, 375, 200)},
    };
    for (const Case& c : cases) {
        Stage s;
        s.folder->setDirection(c.direction);
        s.folder->setPosition(QPointF(187, c.line));
        ASSERT_TRUE(s.folder->open());
        EXPECT_TRUE(s.folder->isAnimating());
        advance(500);
        EXPECT_TRUE(s.folder->isOpen());
        EXPECT_EQ(s.folder->topPart()->frame(), c.top);
        EXPECT_EQ(s.folder->bottomPart()->frame(), c.bottom);
        EXPECT_EQ(s.folder->paneView()->frame(), c.pane);
        EXPECT_EQ(s.content->superview(), s.folder->paneView());
        EXPECT_EQ(s.folder->paneView()->superview(), s.folder.data());
        EXPECT_EQ(s.folder->superview(), s.container);
    }
}

TEST(FolderOpeningViewTest, EachPartShowsItsPieceOfThePicture) {
    Stage s;
    s.folder->setPosition(QPointF(187, 300));
    // Without animation the parts are ready at once, so the clock need not move.
    s.folder->open(false);
    const QImage top = s.folder->topPart()->contents().qimage();
    const QImage bottom = s.folder->bottomPart()->contents().qimage();
    EXPECT_EQ(top.size(), QSize(750, 600));
    // Both samples lie 10 pixel rows from the cut: row 590 is near the end of the upper piece, and
    // row 10 of the lower piece is row 610 of the picture. A cut in the wrong place would show the
    // other colour.
    EXPECT_EQ(top.pixelColor(10, 590), QColor(Qt::red));
    EXPECT_EQ(bottom.pixelColor(10, 10), QColor(Qt::blue));
}

TEST(FolderOpeningViewTest, DarkeningIsAChoice) {
    for (const bool darkens : {true, false}) {
        Stage s;
        s.folder->setDarkensBackground(darkens);
        s.folder->setPosition(QPointF(187, 300));
        s.folder->open();
        advance(500);
        // The dimming view is the first subview of the upper part. It is there in both cases;
        // without darkening its alpha is just 0.
        const View* dim = s.folder->topPart()->subviews().front();
        EXPECT_DOUBLE_EQ(dim->alpha(), darkens ? FolderOpeningView::kDarkenedAlpha : 0);
    }
}

TEST(FolderOpeningViewTest, ATapOnThePictureClosesWithEveryCallbackInOrder) {
    Stage s;
    s.folder->setPosition(QPointF(187, 300));
    s.folder->open();
    advance(500);
    platform::EventInjector touch(s.window.get());
    // The point lies in the upper part, which covers y 0 to 300 when the folder is open.
    touch.tap(QPointF(100, 100));
    // Two callbacks come with the tap itself; completion has to wait for the closing animation.
    EXPECT_EQ(s.log, (QStringList{QStringLiteral("willClose"), QStringLiteral("close")}));
    EXPECT_TRUE(s.folder->isAnimating());
    advance(500);
    EXPECT_EQ(s.log, (QStringList{QStringLiteral("willClose"), QStringLiteral("close"),
                                  QStringLiteral("completion")}));
    EXPECT_TRUE(s.container->subviews().empty());
    // The folder has left the container by now, but its deletion is only certain after events have
    // run once more.
    testsupport::processEvents();
    EXPECT_TRUE(s.folder.isNull()) << "gone once nobody holds it";
}

TEST(FolderOpeningViewTest, ClosingFromCodeAtOnceAndOnlyOnce) {
    Stage s;
    s.folder->setPosition(QPointF(187, 300));
    s.folder->open();
    advance(100); // still opening
    // Closing without animation cuts the opening short and makes all three callbacks before it
    // returns.
    s.folder->close(false);
    EXPECT_EQ(s.log, (QStringList{QStringLiteral("willClose"), QStringLiteral("close"),
                                  QStringLiteral("completion")}));
    s.folder->close(true);
    EXPECT_EQ(s.log.size(), 3) << "a closed folder does not close again";
    EXPECT_FALSE(s.folder->open()) << "a folder opens once";
}

TEST(FolderOpeningViewTest, OpeningNeedsAContainerAndContent) {
    FolderOpeningView bare;
    EXPECT_FALSE(bare.open());
    // Closing a folder that never opened must do no harm.
    bare.close();
    Stage s;
    s.folder->setContentView(nullptr);
    EXPECT_FALSE(s.folder->open());
    // A refused open must not leave the folder behind in the container.
    EXPECT_TRUE(s.container->subviews().empty());
}

} // namespace

} // namespace folderopeningviewtest
