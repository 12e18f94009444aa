/*
 * Checks a status sheet with an image, a title, a subtitle and, depending on its type, buttons or
 * an order summary. Most positions are derived from the bottom of the subtitle, whose height
 * depends on the font, so the cases read that bottom first and compute the rest from it. Later
 * cases change the texts and expect everything below to move along, then take a sheet through
 * showing, tapping and dismissing on the test clock.
 */
#include "ui/QVStatusView.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QVButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvstatusviewtest {

namespace {

const QString kTitle = QStringLiteral("支付成功");
const QString kSubTitle = QStringLiteral("您购买的图书已放入书架");

// The caller owns the sheet; the case that puts one into a window releases it first.
std::unique_ptr<QVStatusView> sheet(unsigned long type) {
    return QVStatusView::statusViewWithFrame(QRectF(0, 0, 320, 480), type, kTitle, kSubTitle);
}

// Records the buttons in the order of the calls, so a missing, repeated or wrong tap shows in one
// comparison.
class Taps : public QVStatusViewDelegate {
public:
    std::vector<QVButton*> buttons;
    void QVStatusViewDidClickButton(QVStatusView*, QVButton* button) override {
        buttons.push_back(button);
    }
};

TEST(QVStatusViewTest, FitHeightPerType) {
    for (unsigned long type = 0; type <= 4; ++type) {
        auto view = sheet(type);
        const qreal b = view->subtitleLable()->frame().bottom();
        // Indexed by type. The buttons of types 0 and 2 start 25 below the subtitle and are 35
        // high; type 3 rounds its button top up before adding the height of 33 and a margin of 30.
        // With b = 170.5 that is ceil(280.5) + 63 = 344.
        const double expected[] = {b + 25 + 35 + 20, b + 20, b + 25 + 35 + 30,
                                   std::ceil(b + 15 + 80 + 15) + 33 + 30, 0};
        EXPECT_DOUBLE_EQ(view->fitHeight(), expected[type]) << "type " << type;
    }
}

TEST(QVStatusViewTest, CommonViewsAndTheButtonsOfEachType) {
    auto one = sheet(0);
    EXPECT_EQ(one->backgroundColor(), QColor(Qt::white));
    // The image is centred: (320 - 110) / 2 = 105. The title then starts 10 below its bottom, at
    // 120.
    EXPECT_EQ(one->imgView()->frame(), QRectF(105, 0, 110, 110));
    const QRectF title = one->titleLable()->frame();
    EXPECT_EQ(title.y(), 120);
    EXPECT_DOUBLE_EQ(title.x(), (320 - title.width()) / 2);
    EXPECT_EQ(one->titleLable()->textColor(), QColor(0x84, 0x86, 0x89));
    EXPECT_EQ(one->subtitleLable()->frame().y(), title.bottom() + 5);
    const qreal b = one->subtitleLable()->frame().bottom();
    ASSERT_NE(one->btn(), nullptr);
    EXPECT_EQ(one->btn()->frame(), QRectF(96.5, b + 25, 127, 35));
    EXPECT_EQ(one->btn()->baseType(), 4);
    EXPECT_EQ(one->btn()->titleColorForState(platform::Control::StateNormal),
              QColor(0x68, 0x68, 0x68));
    EXPECT_TRUE(one->isUserInteractionEnabled());

    auto two = sheet(2);
    const qreal b2 = two->subtitleLable()->frame().bottom();
    // The pair is centred as a whole: 94 + 10 + 94 = 198, which leaves 61 on the left and puts the
    // second button at 165.
    EXPECT_EQ(two->btn1()->frame(), QRectF(61, b2 + 25, 94, 35));
    EXPECT_EQ(two->btn2()->frame(), QRectF(165, b2 + 25, 94, 35));
    EXPECT_EQ(two->btn1()->baseType(), 3);
    EXPECT_EQ(two->btn1()->borderWidth(), 0.5);
    EXPECT_EQ(two->btn1()->cornerRadius(), 2.75);
    EXPECT_EQ(two->btn1()->borderColor(), QColor(0xbf, 0xbf, 0xbf));
    EXPECT_FALSE(
        two->btn1()->backgroundImageForState(platform::Control::StateHighlighted).isNull());

    auto summary = sheet(3);
    EXPECT_EQ(summary->titleLable()->frame().y(), 110);
    EXPECT_EQ(summary->titleLable()->textColor(), QColor(0x25, 0x25, 0x25));
    const qreal b3 = summary->subtitleLable()->frame().bottom();
    // The summary block is 80 high between its two lines, from b3 + 15 to b3 + 95, and its rows
    // start 26 apart. The lines and the caption have no accessor here and are found by tag.
    EXPECT_EQ(summary->viewWithTag(QVStatusView::kLine1Tag)->frame(),
              QRectF(61, b3 + 15, 198, 0.5));
    EXPECT_EQ(summary->viewWithTag(QVStatusView::kOrderCaptionTag)->frame(),
              QRectF(98, b3 + 33, 61, 18));
    EXPECT_EQ(summary->orderNumLable()->frame(), QRectF(165, b3 + 33, 140, 18));
    EXPECT_EQ(summary->payLable()->frame(), QRectF(165, b3 + 59, 140, 18));
    EXPECT_EQ(summary->viewWithTag(QVStatusView::kLine2Tag)->frame().y(), b3 + 95);
    // The top is rounded up to a whole point, so expectations need the same ceil. The width is 95
    // here, so the pair takes 200 points and starts at 60.
    EXPECT_EQ(summary->btn1()->frame(), QRectF(60, std::ceil(b3 + 110), 95, 33));
    EXPECT_EQ(summary->btn2()->frame(), QRectF(165, std::ceil(b3 + 110), 95, 33));
    EXPECT_EQ(summary->btn1()->currentTitle(), QStringLiteral("订单详情"));
    EXPECT_EQ(summary->btn2()->currentTitle(), QStringLiteral("返回首页"));
    // The placeholders stay until setOrderNumber and setMoney replace them.
    EXPECT_EQ(summary->orderNumLable()->text(), QStringLiteral("000000"));
    EXPECT_EQ(summary->payLable()->text(), QStringLiteral("0.00元"));
    summary->setOrderNumber(QStringLiteral("20260314001"));
    summary->setMoney(QStringLiteral("12.50元"));
    EXPECT_EQ(summary->orderNumLable()->text(), QStringLiteral("20260314001"));
    EXPECT_EQ(summary->payLable()->text(), QStringLiteral("12.50元"));
}

TEST(QVStatusViewTest, TextOnlyIgnoresTouchesAndUnknownTypesStayEmpty) {
    auto text = sheet(1);
    EXPECT_FALSE(text->isUserInteractionEnabled());
    EXPECT_EQ(text->btn(), nullptr);
    EXPECT_EQ(text->btn1(), nullptr);

    // An unknown type still has its image view and two labels, which makes the three subviews, but
    // they get neither text nor frame.
    auto other = sheet(7);
    EXPECT_TRUE(other->titleLable()->text().isEmpty());
    EXPECT_TRUE(other->subtitleLable()->text().isEmpty());
    EXPECT_EQ(other->imgView()->frame(), QRectF());
    EXPECT_EQ(other->titleLable()->frame(), QRectF());
    EXPECT_EQ(other->fitHeight(), 0);
    EXPECT_EQ(other->subviews().size(), 3u);
}

TEST(QVStatusViewTest, NewTextsReflowWhatLiesBelow) {
    const QString longTitle =
        QStringLiteral("支付成功，您购买的图书已经放入书架，可以在书架中打开阅读");
    for (const unsigned long type : {0ul, 2ul, 3ul}) {
        auto view = sheet(type);
        view->setStatusViewTitle(longTitle);
        // The title's top is fixed by the type; a longer text may only grow downwards.
        EXPECT_EQ(view->titleLable()->frame().y(), type == 3 ? 110 : 120) << type;
        const qreal b = view->subtitleLable()->frame().bottom();
        EXPECT_EQ(view->subtitleLable()->frame().y(), view->titleLable()->frame().bottom() + 5);
        if (type == 3) {
            EXPECT_EQ(view->viewWithTag(QVStatusView::kLine1Tag)->frame().y(), b + 15);
            EXPECT_EQ(view->btn1()->frame().y(), std::ceil(b + 110));
        } else {
            // Type 2 is checked on btn2 here and on btn1 after the subtitle change, so both
            // buttons of the pair are seen to move.
            QVButton* button = type == 0 ? view->btn() : view->btn2();
            EXPECT_EQ(button->frame().y(), b + 25) << type;
        }
        view->setStatusViewSubTitle(longTitle + longTitle);
        const qreal b2 = view->subtitleLable()->frame().bottom();
        // The doubled text has to make the subtitle taller; otherwise the position checks below
        // would pass without any movement.
        EXPECT_GT(b2, b);
        EXPECT_EQ((type == 0 ? view->btn() : view->btn1())->frame().y(),
                  type == 3 ? std::ceil(b2 + 110) : b2 + 25)
            << type;
    }
}

TEST(QVStatusViewTest, ShownCentredAndDismissed) {
    auto window = uitest::keyWindow();
    auto* view = sheet(2).release();
    view->showInView(window.get(), true);
    EXPECT_EQ(view->superview(), window.get());
    // The content is centred inside the sheet by moving the image down, and the title keeps its
    // distance of 10 from it.
    EXPECT_DOUBLE_EQ(view->imgView()->frame().y(), (480 - view->fitHeight()) / 2);
    EXPECT_EQ(view->titleLable()->frame().y(), view->imgView()->frame().bottom() + 10);
    // Touches are off while the sheet fades in, so the tap further down has to come after the 300
    // ms.
    EXPECT_FALSE(view->isUserInteractionEnabled());
    uitest::advance(300);
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_TRUE(view->isUserInteractionEnabled());

    // A tap tells the delegate and leaves the sheet where it is.
    Taps taps;
    view->setDelegate(&taps);
    platform::EventInjector(window.get()).tapView(view->btn2());
    EXPECT_EQ(taps.buttons, std::vector<QVButton*>{view->btn2()});
    EXPECT_EQ(view->superview(), window.get());

    // After an animated dismissal the sheet may already be deleted, so it is watched through a
    // QPointer. Until the animation ends it remains in the window, with touches off.
    QPointer<QVStatusView> watched(view);
    view->dismissAnimated(true);
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_EQ(view->superview(), window.get());
    uitest::advance(300);
    EXPECT_TRUE(watched.isNull() || watched->superview() == nullptr);

    auto* quick = sheet(0).release();
    quick->showInView(window.get());
    EXPECT_EQ(quick->center(), window->center());
    quick->dismissAnimated(false);
    // The sheet is read after leaving its superview, so an immediate dismissal must not delete it
    // within the call.
    EXPECT_EQ(quick->superview(), nullptr);
}

TEST(QVStatusViewTest, ImageFromColor) {
    const platform::Image image = QVStatusView::imageFromColor(Qt::red, QSizeF(10, 4));
    EXPECT_EQ(image.size(), QSizeF(10, 4));
    EXPECT_EQ(image.qimage().pixelColor(1, 1), QColor(Qt::red));
}

} // namespace

} // namespace qvstatusviewtest
