/*
 * Checks bar button items and the keyboard toolbar: the frames, colours and insets they get when
 * made, and how a tap reaches a closure or a delegate with an index. Most taps are sent straight
 * to a button as a control event; the container test instead sends a touch through a window,
 * because hit testing is its subject. The factories return raw pointers, which a test either puts
 * in a unique_ptr or gives to a parent. Title widths are measured with a label at the same font
 * size, so the expected values hold whichever font is installed.
 */
#include "src/ui/QVBarButtonItem.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "src/ui/MyView.h"
#include "src/ui/QVKeyboardToolbar.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace qvbarbuttonitemtest {

namespace {

using platform::Button;
using platform::EdgeInsets;
using platform::Image;

// Frames are compared with this size: a single image item is half of it, 22 by 22. The two colours
// let the normal and the pressed picture be told apart.
const Image k44 = Image::filled(Qt::red, QSizeF(44, 44));
const Image k44Pressed = Image::filled(Qt::darkRed, QSizeF(44, 44));

// Gives the width of the whole text on one line. The zero size passed in sets no limit, so long
// titles are not cut to fit.
qreal oneLineWidth(const QString& text, qreal fontSize) {
    platform::Label label;
    label.setFont(platform::systemFont(fontSize));
    label.setText(text);
    return label.sizeThatFits(QSizeF(0, 0)).width();
}

class RecordingItemDelegate : public QVBarButtonItemDelegate {
public:
    std::vector<int> clicks;
    // Taps on either button go into one list, so a test sees both which button was named and in
    // what order.
    void buttonItem(QVBarButtonItem*, int index) override { clicks.push_back(index); }
};

TEST(QVBarButtonItemTest, TextItemsMeasureTheirTitle) {
    int taps = 0;
    const QString title = QStringLiteral("编辑");
    std::unique_ptr<QVBarButtonItem> left(QVBarButtonItem::leftBarButtonItemWithTitle(
        title, nullptr, [&taps](platform::Control*, platform::Event*) { ++taps; }));
    Button* button = left->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(left->customView(), button);
    EXPECT_EQ(left->type(), QVBarButtonItem::TextItem);
    EXPECT_EQ(left->LRType(), QVBarButtonItem::Left);
    EXPECT_EQ(button->tag(), 0);
    EXPECT_NEAR(button->frame().width(), oneLineWidth(title, 16), 0.01);
    EXPECT_EQ(button->frame().height(), 25);
    EXPECT_EQ(button->titleColorForState(platform::Control::StateNormal), QColor(0x84, 0x86, 0x89));
    EXPECT_EQ(button->titleColorForState(platform::Control::StateHighlighted),
              QColor(0x70, 0x72, 0x75));
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(taps, 1);

    std::unique_ptr<QVBarButtonItem> right(
        QVBarButtonItem::rightBarButtonItemWithTitle(title, nullptr, {}));
    EXPECT_EQ(right->LRType(), QVBarButtonItem::Right);

    // A new title is measured again; the origin stays; a long one stops at 320.
    button->setFrame(QRectF(5, 7, 1, 1));
    QString longTitle;
    // Grows the title until it is at least 400 wide, which is past the 320 limit in any font. The
    // empty string starts below 400, so at least one piece is added.
    while (oneLineWidth(longTitle, 16) < 400) {
        longTitle += QStringLiteral("很长的标题");
    }
    left->setQVBarButtonItemTitle(longTitle);
    // The measured width of 400 or more is cut to 320, and the height goes back to 25 although the
    // frame was just set to 1 by 1.
    EXPECT_EQ(button->frame(), QRectF(5, 7, 320, 25));
    EXPECT_EQ(button->currentTitle(), longTitle);
}

TEST(QVBarButtonItemTest, ImageItemsAreHalfTheirPictureNudgedToTheEdge) {
    std::unique_ptr<QVBarButtonItem> left(
        QVBarButtonItem::leftBarButtonItemWithImage(k44, k44Pressed, nullptr, {}));
    std::unique_ptr<QVBarButtonItem> right(
        QVBarButtonItem::rightBarButtonItemWithImage(k44, k44Pressed, nullptr, {}));
    EXPECT_EQ(left->button()->frame(), QRectF(0, 0, 22, 22));
    // The insets run top, left, bottom, right. A left inset of -1 with a right inset of 1 moves
    // the picture one point left without changing its size; the right-hand item mirrors this.
    EXPECT_EQ(left->button()->imageEdgeInsets(), EdgeInsets(0, -1, 0, 1));
    EXPECT_EQ(right->button()->imageEdgeInsets(), EdgeInsets(0, 1, 0, -1));
    EXPECT_TRUE(left->button()->isExclusiveTouch());
    EXPECT_EQ(left->button()->imageForState(platform::Control::StateHighlighted), k44Pressed);
    EXPECT_EQ(left->type(), QVBarButtonItem::OtherItem);

    // Not a text item: a title changes nothing.
    left->setQVBarButtonItemTitle(QStringLiteral("无效"));
    EXPECT_EQ(left->button()->frame(), QRectF(0, 0, 22, 22));
    EXPECT_TRUE(left->button()->currentTitle().isEmpty());
}

TEST(QVBarButtonItemTest, TwoButtonItemsReachPastTheirContainer) {
    RecordingItemDelegate delegate;
    std::unique_ptr<QVBarButtonItem> left(QVBarButtonItem::leftDoubleBarButtonItemWithDelegate(
        &delegate, k44, k44Pressed, k44, k44Pressed));
    // The first button starts 11 points outside the container and ends at -11 + 42 = 31, where the
    // second begins. The second ends at 31 + 42 = 73, which is the container's width.
    EXPECT_EQ(left->leftButton()->frame(), QRectF(-11, 0, 42, 40));
    EXPECT_EQ(left->rightButton()->frame(), QRectF(31, 0, 42, 40));
    EXPECT_EQ(left->customView()->frame(), QRectF(0, 0, 73, 40));
    // The insets leave 42 - 20 = 22 by 40 - 18 = 22, so the 44-point picture is shown at half
    // size, as in the single items.
    EXPECT_EQ(left->leftButton()->imageEdgeInsets(), EdgeInsets(9, 10, 9, 10));
    EXPECT_NE(qobject_cast<MyView*>(left->customView()), nullptr);

    std::unique_ptr<QVBarButtonItem> right(QVBarButtonItem::rightDoubleBarButtonItemWithDelegate(
        &delegate, k44, k44Pressed, k44, k44Pressed));
    EXPECT_EQ(right->leftButton()->frame(), QRectF(0, 0, 42, 40));
    // On the right side the pair starts at 0, so this button ends at 84 and reaches 11 points past
    // the 73-point container.
    EXPECT_EQ(right->rightButton()->frame(), QRectF(42, 0, 42, 40));
    EXPECT_EQ(right->customView()->frame(), QRectF(0, 0, 73, 40));

    // The taps name the button by its tag.
    left->leftButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    left->rightButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(delegate.clicks, (std::vector<int>{0, 1}));
}

// The container takes touches 10 points past its sides, and not above or below it.
TEST(QVBarButtonItemTest, ContainerTakesTouchesBesideItsEdges) {
    const auto window = uitest::keyWindow();
    RecordingItemDelegate delegate;
    auto* item = QVBarButtonItem::leftDoubleBarButtonItemWithDelegate(&delegate, k44, k44Pressed,
                                                                      k44, k44Pressed);
    // The item is not held by a unique_ptr here: its Qt parent, the window, deletes it.
    item->setParent(window.get());
    platform::View* container = item->customView();
    window->addSubview(container);
    // The offset from the window's corner matters: a point at x -8 in the container is x 92 in the
    // window, so it can still be touched.
    container->setFrame(QRectF(100, 100, 73, 40));
    struct Case {
        QPointF at;
        bool inside;
    };
    // For a width of 73 the accepted range is -10 to 83 with both ends included, so -10.5 and 84
    // fall outside. At x 36, well within the sides, y -1 and y 41 are refused because the height
    // is not extended.
    const Case cases[] = {
        {{-8, 20}, true},  {{-10, 20}, true}, {{-10.5, 20}, false}, {{83, 20}, true},
        {{84, 20}, false}, {{36, -1}, false}, {{36, 41}, false},    {{36, 20}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(container->pointInside(c.at, nullptr), c.inside) << c.at.x() << "," << c.at.y();
    }
    // A tap at x -8 reaches the outer button, which reaches past the container.
    platform::EventInjector(window.get()).tap(container->convertPointToView({-8, 20}, nullptr));
    // The outer button spans x -11 to 31, so the touch at -8 is its own and is reported as index
    // 0.
    EXPECT_EQ(delegate.clicks, std::vector<int>{0});
}

TEST(QVKeyboardToolbarTest, CancelAndDoneAtTheEnds) {
    struct Recorder : QVKeyboardToolbarDelegate {
        std::vector<int> indexes;
        void QVKeyboardToolbarClickedButton(QVKeyboardToolbar*, Button*, int index) override {
            indexes.push_back(index);
        }
    } recorder;
    std::unique_ptr<QVKeyboardToolbar> bar(
        QVKeyboardToolbar::toolbarWithFrame(QRectF(0, 0, 320, 44)));
    bar->setDelegate(&recorder);
    EXPECT_EQ(bar->type(), 0);
    EXPECT_EQ(bar->backgroundColor(), QColor(0xf0, 0xf1, 0xf2));
    // The 42-point buttons are centred in the height, (44 - 42) / 2 = 1, and stand 7 points from
    // either end: 320 - 7 - 42 = 271 for the right one.
    EXPECT_EQ(bar->leftButton()->frame(), QRectF(7, 1, 42, 42));
    EXPECT_EQ(bar->rightButton()->frame(), QRectF(271, 1, 42, 42));
    EXPECT_EQ(bar->leftButton()->currentTitle(), QStringLiteral("取消"));
    EXPECT_EQ(bar->rightButton()->currentTitle(), QStringLiteral("完成"));
    EXPECT_EQ(bar->rightButton()->currentTitleColor(), QColor(0xf1, 0x53, 0x53));
    EXPECT_EQ(bar->subviews().front()->frame(), QRectF(0, 0, 320, 0.5));
    bar->rightButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    bar->leftButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // The right button was tapped first, so 1 comes before 0; indexes belong to the buttons and
    // not to the order of taps.
    EXPECT_EQ(recorder.indexes, (std::vector<int>{1, 0}));

    std::unique_ptr<QVKeyboardToolbar> titled(QVKeyboardToolbar::toolbarWithFrame(
        QRectF(0, 0, 320, 50), QStringLiteral("关闭"), QStringLiteral("发送")));
    EXPECT_EQ(titled->leftButton()->currentTitle(), QStringLiteral("关闭"));
    EXPECT_EQ(titled->rightButton()->currentTitle(), QStringLiteral("发送"));
    // The vertical position follows the bar's height: (50 - 42) / 2 = 4.
    EXPECT_EQ(titled->leftButton()->frame().y(), 4);
}

} // namespace

} // namespace qvbarbuttonitemtest
