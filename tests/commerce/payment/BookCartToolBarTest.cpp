// The cart and payment bottom bar: its two layouts and their switch, taps forwarded only to a
// delegate that takes them, and the theme colour repainting what each layout colours.

#include "src/commerce/payment/BookCartToolBar.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace bookcarttoolbartest {

namespace {

// Takes confirm taps only. It leaves OnTapCheckAll alone, which makes it the delegate that does
// not take that tap, and it keeps the sender so a test can check which button was passed on.
struct Taps : BookCartToolBarDelegate {
    int confirms = 0;
    platform::Button* lastConfirm = nullptr;
    void OnTapConfrim(platform::Button* sender) override {
        ++confirms;
        lastConfirm = sender;
    }
};

// Inherits the confirm counter and adds the check-all handler, so one object can show that both
// taps arrive and are not mixed up.
struct AllTaps : Taps {
    int checkAlls = 0;
    void OnTapCheckAll(platform::Button*) override { ++checkAlls; }
};

// Fires the control event directly instead of a touch at a point, so the bar needs no window and
// no layout before it is tapped.
void tapBar(platform::Button* button) {
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
}

QString title(platform::Button* button) {
    return button->titleForState(platform::Control::StateNormal);
}

} // namespace

TEST(BookCartToolBar, EachTypeShowsItsLabelsAndTitle) {
    BookCartToolBar bar(QRectF(0, 0, 375, 44));
    EXPECT_EQ(bar.toolBarType(), 0);
    EXPECT_TRUE(title(bar.confrimBtn()).isEmpty()) << "no title before a type is set";
    // The rows run in order on one bar, so each must undo what the row before it showed or hid.
    // Type 7 is expected to look like type 1: only 0 gives the cart layout.
    const struct {
        qint64 type;
        bool cart;
        const char* title;
    } cases[] = {
        {1, false, "去支付"}, {0, true, "去结算"}, {7, false, "去支付"}, {0, true, "去结算"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        bar.setToolBarType(c.type);
        EXPECT_FALSE(bar.checkAllBtn()->isHidden());
        EXPECT_EQ(bar.countLabel()->isHidden(), !c.cart);
        EXPECT_EQ(bar.priceLabel()->isHidden(), !c.cart);
        EXPECT_EQ(bar.totalLabel()->isHidden(), c.cart);
        EXPECT_EQ(title(bar.confrimBtn()), QString::fromUtf8(c.title));
    }
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.checkAllBtn()->frame(), QRectF(0, 0, 96, 44));
    EXPECT_EQ(bar.confrimBtn()->frame(), QRectF(279, 0, 96, 44));
    // The info view takes what the two 96-wide buttons leave: 375 - 96 - 96 = 183, starting at 96
    // and ending at 279, where the confirm button begins.
    EXPECT_EQ(bar.payInfoView()->frame(), QRectF(96, 0, 183, 44));
    // The count line starts 4 below the top; the price line ends at the bottom.
    EXPECT_EQ(bar.countLabel()->frame().top(), 4);
    EXPECT_EQ(bar.priceLabel()->frame().bottom(), 44);
    // Label frames are measured inside the info view, so the right edge is 183 - 16 = 167 and not
    // a position in the whole bar.
    EXPECT_EQ(bar.countLabel()->frame().right(), 183 - 16);
}

TEST(BookCartToolBar, TapsReachOnlyADelegateThatTakesThem) {
    BookCartToolBar bar(QRectF(0, 0, 375, 44));
    bar.setToolBarType(0);
    tapBar(bar.checkAllBtn()); // no delegate: nothing happens
    tapBar(bar.confrimBtn());
    Taps confirmOnly;
    bar.setDelegate(&confirmOnly);
    // Nothing counts this tap. It must pass without effect, and the single confirm below shows
    // that it was not forwarded as the other action.
    tapBar(bar.checkAllBtn());
    tapBar(bar.confrimBtn());
    EXPECT_EQ(confirmOnly.confirms, 1);
    EXPECT_EQ(confirmOnly.lastConfirm, bar.confrimBtn());
    AllTaps both;
    bar.setDelegate(&both);
    tapBar(bar.checkAllBtn());
    tapBar(bar.checkAllBtn());
    tapBar(bar.confrimBtn());
    EXPECT_EQ(both.checkAlls, 2);
    EXPECT_EQ(both.confirms, 1);
}

TEST(BookCartToolBar, TheThemeColourRepaintsTheButtonAndOnlyThePaymentTotal) {
    BookCartToolBar cart(QRectF(0, 0, 375, 44));
    cart.setToolBarType(0);
    BookCartToolBar pay(QRectF(0, 0, 375, 44));
    pay.setToolBarType(1);
    // Read before the first theme switch, as the loop compares against it to show that the cart's
    // total keeps its colour.
    const QColor cartTotal = cart.totalLabel()->textColor();
    // The second round shows that a bar follows later changes too, not just the first one after it
    // was made.
    for (int round = 0; round < 2; ++round) {
        QEBConstants::reverseIsTeamVersion();
        testsupport::processEvents();
        const QColor theme = QEBConstants::themeMainColor();
        for (BookCartToolBar* bar : {&cart, &pay}) {
            EXPECT_EQ(bar->confrimBtn()->backgroundColor(), theme);
            EXPECT_EQ(bar->confrimBtn()->borderColor(), theme);
        }
        EXPECT_EQ(pay.totalLabel()->textColor(), theme);
        EXPECT_EQ(cart.totalLabel()->textColor(), cartTotal);
    }
}

TEST(BookCartToolBar, IsTallerOnATablet) {
    {
        // The override lives only in this inner block. The check after it runs without the
        // override, so the height must be worked out on each call and not remembered from the
        // tablet.
        platform::DeviceProfile::Override device(QStringLiteral("tablet"));
        EXPECT_EQ(BookCartToolBar::barHeight(), 48);
    }
    EXPECT_EQ(BookCartToolBar::barHeight(), 44);
}

} // namespace bookcarttoolbartest
