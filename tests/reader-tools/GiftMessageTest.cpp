/*
 * Checks the gift message page in two settings. The layout tests build a page by itself at a given
 * size, fill it, force a layout and then read back texts, fonts, frames and drawn pixels. The
 * touch tests put a page in a window, inject taps and drags, and move time forward to see whether
 * the page fades out and leaves or stays. A page has to be filled before it is laid out. Where a
 * test names a device, that has to be in force before the page is built, since fonts, paper and
 * margins depend on it.
 */
#include "reader-tools/QVBookGiftMessageView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "ui/VerticalTextView.h"
#include "util/QEBConstants.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace giftmessagetest {

namespace {

const QString kGiver = QString::fromUtf8("林清");

// Cuts the view's text by the range each laid-out column covers, in column order, so the list
// shows where the text was broken. A line break belongs to the column it ends and stays in that
// column's string.
QStringList columnTexts(const VerticalTextView& view) {
    QStringList texts;
    for (const auto& placed : view.layoutFrame().columns()) {
        const platform::TextRange range = placed.column->stringRange();
        texts << view.text().mid(range.location, range.length);
    }
    return texts;
}

// A filled page of a screen's size, laid out.
std::unique_ptr<QVBookGiftMessageView> pageOf(QSizeF size, const QString& sender = kGiver,
                                              const QString& message = QString()) {
    // The page stands at the origin, so its frame and its bounds have the same numbers. An empty
    // message stands for the default one here, which means a test cannot pass a really empty
    // message through this helper.
    auto page = std::make_unique<QVBookGiftMessageView>(QRectF(QPointF(), size));
    page->updateWithSender(sender, message.isEmpty()
                                       ? QString::fromUtf8(QVBookGiftMessageView::kDefaultMessage)
                                       : message);
    // Frames and columns are read straight after this helper returns, so the layout is forced here
    // and not left to a later pass.
    page->layoutIfNeeded();
    return page;
}

// A device in use for the test, with the device type worked out for it.
class Device {
public:
    // The override is in force before the body runs, so a device type remembered from an earlier
    // device is dropped and the next query works it out for this one. Build the page after this
    // object.
    explicit Device(const QString& name)
        : override_(name) {
        QEBConstants::forgetDeviceType();
    }
    // Drops the type worked out for this device, so that it does not outlast the override. The
    // member override_ is destroyed right after this body.
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

} // namespace

// Both spellings of the default message must end as the same two-line text: the one-line spelling
// is replaced by the two-line one before layout. In the view of 187.5 points the first column then
// spans 155.5 to 187.5, and after the gap of 16 the second spans 107.5 to 139.5.
TEST(GiftMessageTest, TheDefaultMessageShowsInTwoColumnsRightToLeft) {
    for (const char* message : {QVBookGiftMessageView::kDefaultMessage,
                                QVBookGiftMessageView::kDefaultMessageOnOneLine}) {
        const auto page = pageOf(QSizeF(375, 667), kGiver, QString::fromUtf8(message));
        const VerticalTextView& view = *page->messageView();
        EXPECT_EQ(view.text(), QString::fromUtf8(QVBookGiftMessageView::kDefaultMessage));
        EXPECT_EQ(columnTexts(view), (QStringList{QString::fromUtf8("养心莫若寡欲\n"),
                                                  QString::fromUtf8("至乐无如读书")}));
        const auto& columns = view.layoutFrame().columns();
        // The checks below index both columns, so a wrong count has to end the test here.
        ASSERT_EQ(columns.size(), 2u);
        // The first column stands at the right edge, the second 16 points to its left.
        EXPECT_DOUBLE_EQ(columns[0].rect.right(), view.bounds().width());
        EXPECT_DOUBLE_EQ(columns[0].rect.left() - columns[1].rect.right(), 16);
        EXPECT_DOUBLE_EQ(columns[0].rect.width(), 32) << "the system font of 32 points";
        // Centred along the columns.
        EXPECT_NEAR(columns[0].origin.y(),
                    (view.bounds().height() - columns[0].column->contentLength()) / 2, 1e-6);
    }
    // Any other message stays as written.
    const QString other = QString::fromUtf8("养心莫若寡欲，至乐无如读书。");
    EXPECT_EQ(pageOf(QSizeF(375, 667), kGiver, other)->messageView()->text(), other);
}

TEST(GiftMessageTest, TheSignatureNamesTheSenderAsWritten) {
    EXPECT_EQ(pageOf(QSizeF(375, 667))->senderView()->text(), QString::fromUtf8("林清赠"));
    // The name holds placeholder marks on purpose. If the signature were made by using the name as
    // a format pattern, the marks would be replaced or lost; they must come out unchanged before
    // the closing character.
    const QString odd = QStringLiteral("%1 %@ 50%");
    EXPECT_EQ(pageOf(QSizeF(375, 667), odd)->senderView()->text(), odd + QString::fromUtf8("赠"));
}

TEST(GiftMessageTest, TheTextsTakeTheirFontsAndColours) {
    struct Case {
        const char* device;
        double message;
        double sender;
    };
    for (const Case& c : {Case{"phone", 32, 20}, Case{"tablet", 48, 28}}) {
        // The device must exist before the page, because the font sizes differ by device: 32 and
        // 20 points on the phone, 48 and 28 on the tablet.
        const Device device(QString::fromLatin1(c.device));
        const auto page = pageOf(QSizeF(375, 667));
        EXPECT_EQ(page->messageView()->font().pointSize(), c.message) << c.device;
        EXPECT_EQ(page->senderView()->font().pointSize(), c.sender) << c.device;
        EXPECT_EQ(page->messageView()->textColor(), QColor(37, 37, 37));
        EXPECT_EQ(page->senderView()->textColor(), QColor(82, 82, 82));
        // "Heiti SC" is not installed: the signature is set in the installed CJK face.
        EXPECT_TRUE(page->senderView()->font().face()->covers(U'赠'));
        EXPECT_TRUE(page->senderView()->font().familyName().contains(QStringLiteral("CJK")));
    }
}

// The message frame is half the page in both directions, starting a quarter in, then moved 48
// down, and in landscape also 48 to the left. For a page of 375 by 667 that gives x 93.75, y
// 166.75 + 48, width 187.5 and height 333.5. Turned to 667 by 375, x becomes 166.75 - 48 and y
// 93.75 + 48.
TEST(GiftMessageTest, PortraitAndLandscapeLayout) {
    struct Case {
        const char* device;
        QSizeF page;
        const char* paper;
        QRectF message;
        double senderX;
        double senderWidth;
        // Distance from the page's foot to the end of the signature's text. It also fixes the
        // height of the signature's view: on the portrait phone 667 - 40 = 627.
        double bottom;
    };
    const std::vector<Case> cases = {
        {"phone",
         {375, 667},
         QVBookGiftMessageView::kPhonePaper,
         QRectF(93.75, 166.75 + 48, 187.5, 333.5),
         32,
         36,
         40},
        {"phone",
         {667, 375},
         QVBookGiftMessageView::kPhoneLandscapePaper,
         QRectF(166.75 - 48, 93.75 + 48, 333.5, 187.5),
         32,
         36,
         32},
        {"phone-small",
         {320, 480},
         QVBookGiftMessageView::kSmallPhonePaper,
         QRectF(80, 120 + 48, 160, 240),
         32,
         36,
         40},
        {"phone-small",
         {480, 320},
         QVBookGiftMessageView::kSmallPhoneLandscapePaper,
         QRectF(120 - 48, 80 + 48, 240, 160),
         32,
         36,
         32},
        {"tablet",
         {768, 1024},
         QVBookGiftMessageView::kPadPaper,
         QRectF(192, 256 + 48, 384, 512),
         54,
         54,
         72},
        {"tablet",
         {1024, 768},
         QVBookGiftMessageView::kPadLandscapePaper,
         QRectF(256 - 48, 192 + 48, 512, 384),
         54,
         54,
         54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) +
                     (c.page.width() > c.page.height() ? " landscape" : " portrait"));
        const Device device(QString::fromLatin1(c.device));
        const auto page = pageOf(c.page);
        EXPECT_EQ(QVBookGiftMessageView::paperImageName(c.page), QString::fromUtf8(c.paper));
        EXPECT_EQ(page->bgView()->frame(), QRectF(QPointF(), c.page));
        EXPECT_EQ(page->bgView()->backgroundColor(), ReaderManager::sharedManager().colorWithKey(
                                                         ReaderManager::ReaderColorKeyBackground));
        EXPECT_EQ(page->messageView()->frame(), c.message);
        const QRectF sender = page->senderView()->frame();
        EXPECT_EQ(sender.x(), c.senderX);
        EXPECT_EQ(sender.width(), c.senderWidth);
        // The view is as tall as the room above the bottom margin, whatever the length of the
        // text. A short signature moves the whole view down instead of shrinking it, so its frame
        // may reach past the page's foot.
        EXPECT_EQ(sender.height(), c.page.height() - c.bottom);
        // The signature's text ends `bottom` above the page's foot.
        const auto& columns = page->senderView()->layoutFrame().columns();
        // With one column, that column's content length is the length of the whole signature,
        // which the next check relies on.
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_NEAR(sender.y() + columns[0].column->contentLength(), c.page.height() - c.bottom,
                    1e-6);
        // A short signature leaves room above it. The long one that starts at 0 has its own test
        // below.
        EXPECT_GT(sender.y(), 0);
    }
}

// The page is not filled again between the turns, so a new frame and a layout must be enough.
// Coming back to exactly the first portrait frame shows that the shift is worked out from the
// page's size each time; a shift added to the previous frame would pile up.
TEST(GiftMessageTest, RotatingSwapsThePaperAndShiftsTheMessageLeft) {
    const auto page = pageOf(QSizeF(375, 667));
    const QRectF portrait = page->messageView()->frame();
    page->setFrame(QRectF(0, 0, 667, 375));
    page->layoutIfNeeded();
    EXPECT_EQ(page->messageView()->frame(), QRectF(166.75 - 48, 93.75 + 48, 333.5, 187.5));
    EXPECT_EQ(page->bgView()->frame(), QRectF(0, 0, 667, 375));
    page->setFrame(QRectF(0, 0, 375, 667));
    page->layoutIfNeeded();
    EXPECT_EQ(page->messageView()->frame(), portrait);
}

TEST(GiftMessageTest, ALongSenderStartsAtTheTop) {
    // The name has 15 characters, three times over, and the closing character makes 46. At 20
    // points each they need about 920 points, more than the 627 a column offers, so the text must
    // wrap and the view's top must stop at 0 instead of going negative.
    const QString name = QString::fromUtf8("一位名字很长很长很长的读者朋友").repeated(3);
    const auto page = pageOf(QSizeF(375, 667), name);
    const QRectF sender = page->senderView()->frame();
    EXPECT_EQ(sender.y(), 0);
    EXPECT_EQ(sender.height(), 667 - 40);
    const auto& columns = page->senderView()->layoutFrame().columns();
    ASSERT_GE(columns.size(), 2u) << "the rest of the name goes on in a column to the left";
    EXPECT_EQ(columns[0].origin.y(), 0);
    EXPECT_LE(columns[0].column->contentLength(), sender.height());
}

TEST(GiftMessageTest, TheColumnsAreDrawnWhereTheyAreLaidOut) {
    const auto page = pageOf(QSizeF(375, 667));
    // One pixel stands for one point, so column rectangles in page coordinates can be compared
    // with pixel positions directly.
    QImage image(375, 667, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        page->render(painter);
    }
    // Text ink is the only near-black on the page; count it inside and outside the columns.
    QList<QRectF> columns;
    for (const VerticalTextView* view : {page->messageView(), page->senderView()}) {
        for (const auto& placed : view->layoutFrame().columns()) {
            // Each column is brought from its view's coordinates into the page's, then widened by
            // 2 points on each side to allow for glyph edges that reach a little past the column.
            columns << view->convertRectToView(placed.rect, page.get()).adjusted(-2, -2, 2, 2);
        }
    }
    // Two columns of the message and one of the signature.
    ASSERT_EQ(columns.size(), 3);
    std::vector<int> inside(size_t(columns.size()), 0);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The text colours have grey values of 37 and 82, both below 110, so full ink is
            // counted while lighter pixels are passed over.
            if (qGray(image.pixel(x, y)) >= 110) {
                continue;
            }
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const QRectF& r) {
                // The pixel's centre is tested, not its corner, so a pixel on a column's edge goes
                // to the side where most of it lies.
                return r.contains(QPointF(x + 0.5, y + 0.5));
            });
            if (column == columns.end()) {
                ++outside;
            } else {
                ++inside[size_t(column - columns.begin())];
            }
        }
    }
    EXPECT_EQ(outside, 0);
    for (size_t i = 0; i < inside.size(); ++i) {
        // Asks for a fair amount of ink, so that a few stray dark pixels cannot pass for a drawn
        // column.
        EXPECT_GT(inside[i], 200) << "column " << i;
    }
}

namespace {

// A page over a window as the reading screen shows it; the screen keeps the instance.
class ShownPage : public ::testing::Test {
protected:
    void SetUp() override {
        window.makeKeyAndVisible();
        // The QObject parent keeps the page after it has left the window, and the QPointer turns
        // null if the page is deleted all the same. The tests therefore check the pointer before
        // they use the page after a close.
        page = new QVBookGiftMessageView(window.bounds());
        page->setParent(&keeper);
        page->updateWithSender(kGiver, QString::fromUtf8(QVBookGiftMessageView::kDefaultMessage));
        window.addSubview(page);
        window.layoutIfNeeded();
    }
    // Events are handled before the time step, so that a touch just sent has taken effect, and
    // again after it, so that what fell due is carried out before the checks.
    static void advance(qint64 ms) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
        testsupport::processEvents();
    }
    QPointF middle() const { return window.bounds().center(); }

    // Members are destroyed in reverse order: the injector goes before the window it points to,
    // and the keeper before the window too.
    platform::Window window;
    QObject keeper;
    QPointer<QVBookGiftMessageView> page;
    platform::EventInjector touches{&window};
};

} // namespace

// The fade takes more than 200 ms and is over by 400 ms after the tap. Alpha is 0 from the start
// of the fade, so it cannot tell whether the fade has ended; the superview can.
TEST_F(ShownPage, ATapFadesThePageOutAndRemovesIt) {
    touches.tap(middle());
    advance(200);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->superview(), &window) << "still fading";
    EXPECT_EQ(page->alpha(), 0) << "the model value is set at once";
    advance(200);
    ASSERT_TRUE(page) << "kept by the screen";
    EXPECT_EQ(page->superview(), nullptr);
    EXPECT_EQ(page->alpha(), 0);
}

TEST_F(ShownPage, AnySwipeClosesThePage) {
    const std::vector<QPointF> strokes = {{120, 0}, {-120, 0}, {0, -120}, {0, 120}};
    for (const QPointF& stroke : strokes) {
        SCOPED_TRACE(testing::Message() << stroke.x() << "," << stroke.y());
        // After the first stroke the page is out of the window with alpha 0. Filling it again
        // brings alpha back to 1, and adding it again puts it on screen for the next stroke.
        page->updateWithSender(kGiver, QString::fromUtf8(QVBookGiftMessageView::kDefaultMessage));
        window.addSubview(page);
        window.layoutIfNeeded();
        EXPECT_EQ(page->alpha(), 1);
        // 120 points in 150 ms over 6 steps: long and quick enough to count as a swipe in each of
        // the four directions.
        touches.drag(middle(), middle() + stroke, 150, 6);
        advance(400);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->superview(), nullptr);
        EXPECT_EQ(page->alpha(), 0);
    }
}

TEST_F(ShownPage, FillingAgainWhileItFadesKeepsThePageShown) {
    touches.tap(middle());
    advance(100);
    // The page is filled 100 ms into the fade, while its removal is still to come. The refill must
    // call that removal off, or the page would vanish with its new text when the old fade ends.
    page->updateWithSender(kGiver, QString::fromUtf8("再读一遍"));
    advance(400);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->superview(), &window);
    EXPECT_EQ(page->alpha(), 1);
    EXPECT_EQ(page->messageView()->text(), QString::fromUtf8("再读一遍"));
}

TEST_F(ShownPage, ASmallMoveIsNeitherTapNorSwipe) {
    // A slow drag shorter than a swipe, held too long for a tap, leaves the page.
    touches.drag(middle(), middle() + QPointF(30, 0), 800, 8);
    // The same wait after which a swiped page is gone, so a page that is still here was not closed
    // late.
    advance(400);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->superview(), &window);
    EXPECT_EQ(page->alpha(), 1);
}

} // namespace giftmessagetest
