/*
 * Checks a button whose look and behaviour follow from a type number: colours for each state,
 * state pictures, an embedded switch, a row of segments, a two-line title, and dashed or
 * underlined edges. The tests make buttons through typed(), change a state, a size or the type,
 * and read colours and geometry back. Several finish by setting another type, because the parts
 * added for the old one have to disappear. The segment underline is animated, so that test moves
 * the clock on before it reads the final selection.
 */
#include "ui/QVButton.h"

#include "platform/views/ImageView.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/Switch.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace qvbuttontest {

namespace {

using platform::Control;

QColor hex(unsigned rgb) {
    // fromRgb() ignores the alpha bits and gives an opaque colour, so six hex digits are enough.
    return QColor::fromRgb(rgb);
}

std::unique_ptr<QVButton> typed(long type, const QRectF& frame = QRectF(0, 0, 300, 40)) {
    auto button = QVButton::buttonWithQVType(type);
    // The frame is set after the type, so a button has to adapt the parts its type brought to a
    // size that comes later.
    button->setFrame(frame);
    return button;
}

class Segments : public QVButtonDelegate {
public:
    std::vector<long> picked;
    void segmentButtonDidSelectIndex(QVButton*, long index) override { picked.push_back(index); }
};

QStringList segmentTitles(const QVButton& button) {
    QStringList titles;
    for (platform::Button* segment : button.segmentButtons()) {
        // Reads the titles from the segment buttons themselves, not from the button's titles(), so
        // a row that was not updated shows up.
        titles.append(segment->currentTitle());
    }
    return titles;
}

long selectedSegment(const QVButton& button) {
    const auto segments = button.segmentButtons();
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i]->isSelected()) {
            return long(i);
        }
    }
    // No selected segment is a normal result: the row test expects -1 while the underline is still
    // moving.
    return -1;
}

TEST(QVButtonTest, TypesSetTitleColoursAndStateLooks) {
    struct Case {
        long type;
        QColor normalTitle;
        QColor background;
        QColor border;
        qreal borderWidth;
        qreal radius;
        QColor highlightedBackground;
        QColor disabledBorder;
    };
    // Types 4 and 24 differ only in their corner radius, 2 against 4. Type 2 has a border width of
    // 0, and its border colour stays the same when disabled.
    const Case cases[] = {
        {1, hex(0xf23030), Qt::white, hex(0xf23030), 0.5, 2, hex(0xe3e5e9), hex(0xfcc9c9)},
        {2, Qt::white, hex(0xf23030), hex(0xf23030), 0, 2, hex(0xce2525), hex(0xf23030)},
        {3, hex(0x232326), Qt::white, hex(0x232326), 0.5, 2, hex(0xe3e5e9), hex(0xc8c8c9)},
        {4, hex(0x232326), Qt::white, hex(0x848689), 0.5, 2, hex(0xe3e5e9), hex(0xe0e1e1)},
        {19, hex(0xf23030), hex(0xffe7e7), Qt::transparent, 0.5, 4, hex(0xf8cece), Qt::transparent},
        {24, hex(0x232326), Qt::white, hex(0x848689), 0.5, 4, hex(0xe3e5e9), hex(0xe0e1e1)},
    };
    for (const Case& c : cases) {
        auto button = typed(c.type);
        EXPECT_EQ(button->titleColorForState(Control::StateNormal), c.normalTitle) << c.type;
        EXPECT_EQ(button->backgroundColor(), c.background) << c.type;
        EXPECT_EQ(button->borderColor(), c.border) << c.type;
        EXPECT_EQ(button->borderWidth(), c.borderWidth) << c.type;
        EXPECT_EQ(button->cornerRadius(), c.radius) << c.type;
        // Each state is set and then undone, so a look that sticks after the state has ended fails
        // the check that follows.
        button->setHighlighted(true);
        EXPECT_EQ(button->backgroundColor(), c.highlightedBackground) << c.type;
        button->setHighlighted(false);
        EXPECT_EQ(button->backgroundColor(), c.background) << c.type;
        button->setEnabled(false);
        EXPECT_EQ(button->borderColor(), c.disabledBorder) << c.type;
        button->setEnabled(true);
        EXPECT_EQ(button->borderColor(), c.border) << c.type;
    }
}

TEST(QVButtonTest, TitleColourIndexes) {
    auto button = typed(0);
    const std::pair<long, QColor> cases[] = {
        {0, hex(0x252525)}, {1, hex(0x686868)}, {2, hex(0xf15353)}, {3, Qt::white}};
    for (const auto& [index, colour] : cases) {
        button->setQVTitleColor(index, Control::StateNormal);
        EXPECT_EQ(button->titleColorForState(Control::StateNormal), colour);
    }
    // 4 and -1 lie just outside the valid indexes 0 to 3. They are ignored, so white from the
    // loop's last pass remains.
    button->setQVTitleColor(4, Control::StateNormal);
    button->setQVTitleColor(-1, Control::StateNormal);
    EXPECT_EQ(button->titleColorForState(Control::StateNormal), Qt::white);
}

TEST(QVButtonTest, StateKeys) {
    EXPECT_EQ(QVButton::keyForState(Control::StateNormal), QStringLiteral("normal"));
    EXPECT_EQ(QVButton::keyForState(Control::StateHighlighted), QStringLiteral("highlighted"));
    EXPECT_EQ(QVButton::keyForState(Control::StateDisabled), QStringLiteral("disabled"));
    EXPECT_EQ(QVButton::keyForState(Control::StateSelected), QStringLiteral("selected"));
    // A combination of states has no key of its own: the result is empty and does not fall back to
    // one of the two.
    EXPECT_EQ(QVButton::keyForState(Control::StateSelected | Control::StateHighlighted),
              std::nullopt);
}

TEST(QVButtonTest, StatePicturesByType) {
    // Check boxes take the picture as the image of the state, others as its background.
    auto box = typed(9);
    EXPECT_FALSE(box->imageForState(Control::StateNormal).isNull());
    EXPECT_FALSE(box->imageForState(Control::StateSelected).isNull());
    EXPECT_TRUE(box->backgroundImageForState(Control::StateNormal).isNull());
    // A scale of 2 means two pixels to a point, so the picture is shown at half its pixel size.
    EXPECT_EQ(box->imageForState(Control::StateNormal).scale(), 2);

    auto framed = typed(20);
    const platform::Image normal = framed->backgroundImageForState(Control::StateNormal);
    EXPECT_FALSE(normal.isNull());
    // A frame picture has to be resizable, because it is stretched to whatever size the button
    // has.
    EXPECT_TRUE(normal.isResizable());
    EXPECT_FALSE(framed->backgroundImageForState(Control::StateDisabled).isNull());
    // The dictionary is keyed by the same words that keyForState() returns.
    EXPECT_EQ(framed->imagesDic().value(QStringLiteral("disabled")),
              QStringLiteral("iButton_T_03.png"));

    // A new type clears the pictures of the old one.
    framed->setBaseType(3);
    EXPECT_TRUE(framed->imagesDic().isEmpty());
    EXPECT_TRUE(framed->backgroundImageForState(Control::StateNormal).isNull());
}

TEST(QVButtonTest, SwitchOfTypeEight) {
    auto window = uitest::keyWindow();
    // release() stops the unique_ptr from deleting a button that the window holds as a subview
    // from here on.
    auto* button = typed(8).release();
    window->addSubview(button);
    auto* toggle = qobject_cast<platform::Switch*>(button->viewWithTag(QVButton::kSwitchTag));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    int taps = 0;
    QObject receiver;
    button->addTarget(
        &receiver, [&taps](Control*, platform::Event*) { ++taps; }, Control::TouchUpInside);

    // Selecting in code moves the switch but must not count as a tap, so the counter is still 0
    // afterwards.
    button->setSelected(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(taps, 0);

    // Turning the switch off deselects the button and sends the button's tap action.
    toggle->setOn(false);
    // setOn() only changes the switch. The ValueChanged event has to be sent as well to imitate a
    // user's flip, and that event is what the button reacts to.
    toggle->sendActionsForControlEvents(Control::ValueChanged);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(taps, 1);

    button->setBaseType(3);
    EXPECT_EQ(button->viewWithTag(QVButton::kSwitchTag), nullptr);
}

TEST(QVButtonTest, SegmentRow) {
    auto window = uitest::keyWindow();
    auto* button = typed(16).release();
    window->addSubview(button);
    Segments delegate;
    button->setDelegate(&delegate);
    button->setSegmentButtonTitles(
        {QStringLiteral("全部"), QStringLiteral("已读"), QStringLiteral("未读完的书")});
    // Stops the test when the row is not complete, because the lines below index up to
    // segments[2].
    ASSERT_EQ(segmentTitles(*button), (QStringList{QStringLiteral("全部"), QStringLiteral("已读"),
                                                   QStringLiteral("未读完的书")}));
    const auto segments = button->segmentButtons();
    // Centred as one row, each title 24 points wider than its text, touching the next.
    const qreal row = segments[2]->frame().right() - segments[0]->frame().left();
    EXPECT_NEAR(segments[0]->frame().left(), (300 - row) / 2, 0.5);
    EXPECT_EQ(segments[1]->frame().left(), segments[0]->frame().right());
    EXPECT_EQ(segments[0]->frame().height(), 40);
    EXPECT_EQ(segments[0]->tag(), QVButton::kSegmentTagBase);
    EXPECT_EQ(selectedSegment(*button), 0);
    const QRectF first = segments[0]->frame();
    // Each title has 24 extra points, 12 on either side, so the inset of 12 makes the line exactly
    // as wide as the text. It is 2 high and sits on the bottom edge: 40 - 2 = 38.
    EXPECT_EQ(button->bottomLine()->frame(), QRectF(first.x() + 12, 38, first.width() - 24, 2));

    // A tap moves the underline over 0.1 s and selects the segment when it arrives.
    segments[2]->sendActionsForControlEvents(Control::TouchUpInside);
    EXPECT_EQ(delegate.picked, std::vector<long>{2});
    // The delegate call and the index change at once, before the animation; only the selected
    // state waits. Code that needs the choice right after a tap should therefore read the index
    // and not isSelected().
    EXPECT_EQ(button->segmentButtonCurrentIndex(), 2);
    EXPECT_EQ(selectedSegment(*button), -1);
    uitest::advance(100);
    EXPECT_EQ(selectedSegment(*button), 2);
    EXPECT_EQ(button->bottomLine()->frame().x(), segments[2]->frame().x() + 12);

    // An index past the end selects the last segment.
    button->setSegmentButtonSelectedIndex(3);
    uitest::advance(100);
    // Three segments have indexes 0 to 2, so 3 is brought down to 2.
    EXPECT_EQ(button->segmentButtonCurrentIndex(), 2);

    // Empty lists, and titles on another type, change nothing.
    button->setSegmentButtonTitles({});
    EXPECT_EQ(button->segmentButtons().size(), 3u);
    auto other = typed(3);
    other->setSegmentButtonTitles({QStringLiteral("甲")});
    EXPECT_TRUE(other->titles().isEmpty());
    EXPECT_TRUE(other->segmentButtons().empty());

    // Renaming keeps the row; removing the last title selects the new last one.
    button->updateTitle(QStringLiteral("读过"), 1);
    // The titles are read from the button again, because `segments` is a copy of the row's
    // pointers taken before the change.
    EXPECT_EQ(segmentTitles(*button)[1], QStringLiteral("读过"));
    button->updateTitle(QString(), 2);
    EXPECT_EQ(segmentTitles(*button),
              (QStringList{QStringLiteral("全部"), QStringLiteral("读过")}));
    // Index 2 was selected and only two segments remain, so the selection drops to 1, and both the
    // index and the selected state have to agree on it.
    EXPECT_EQ(button->segmentButtonCurrentIndex(), 1);
    EXPECT_EQ(selectedSegment(*button), 1);
    button->updateTitle(QString(), 5); // out of range
    // Index 5 is past the two remaining segments, so an empty title removes nothing.
    EXPECT_EQ(button->segmentButtons().size(), 2u);

    // Leaving the type removes the segments and the underline.
    button->setBaseType(3);
    EXPECT_TRUE(button->segmentButtons().empty());
    EXPECT_EQ(button->bottomLine(), nullptr);
}

TEST(QVButtonTest, RemovingTheOnlySegmentLeavesNone) {
    auto button = typed(16);
    button->setSegmentButtonTitles({QStringLiteral("全部")});
    // There is no new last segment to select here, so the fallback used for a longer row must not
    // reach into an empty one.
    button->updateTitle(QString(), 0);
    EXPECT_TRUE(button->segmentButtons().empty());
    EXPECT_TRUE(button->titles().isEmpty());
}

TEST(QVButtonTest, TwoLineTitleAndTick) {
    auto window = uitest::keyWindow();
    auto* button = typed(18, QRectF(0, 0, 120, 40)).release();
    window->addSubview(button);
    button->setTitle(QStringLiteral("七天"));
    button->layoutIfNeeded();
    // Without a subtitle: the platform's place, or (16, H / 2 - 7.5) when selected.
    const QRectF plain = button->titleRectForContentRect(QRectF(0, 0, 120, 40));
    EXPECT_NE(plain, QRectF(16, 12.5, 101, 15));
    button->setSelected(true);
    // The selected place is worked out from the height: 40 / 2 - 7.5 = 12.5. The width of 101
    // starts at 16 and so ends at 117, 3 points before the right edge.
    EXPECT_EQ(button->titleRectForContentRect(QRectF(0, 0, 120, 40)), QRectF(16, 12.5, 101, 15));
    button->setSelected(false);

    button->setTitle(QStringLiteral("七天"), QStringLiteral("¥3.00"));
    ASSERT_NE(button->subTitleLabel(), nullptr);
    EXPECT_EQ(button->subTitleLabel()->textColor(), hex(0x232326));
    // Both lines keep 2 points free on each side, 120 - 4 = 116. The title ends at 7 + 15 = 22,
    // which is where the subtitle starts.
    EXPECT_EQ(button->titleRectForContentRect(QRectF(0, 0, 120, 40)), QRectF(2, 7, 116, 15));
    EXPECT_EQ(button->subTitleLabel()->frame(), QRectF(2, 22, 116, 10));

    button->setSelected(true);
    EXPECT_EQ(button->subTitleLabel()->textColor(), hex(0xf23030));
    const QRectF title = button->titleRectForContentRect(QRectF(0, 0, 120, 40));
    // The tick is centred in the height, (40 - 7) / 2 = 16.5. Across, its width of 9 and the gap
    // of 5 make 14 points, counted back from whichever of the two lines starts further left.
    const QRectF tick = button->imageRectForContentRect(QRectF(0, 0, 120, 40));
    EXPECT_EQ(tick.size(), QSizeF(9, 7));
    EXPECT_EQ(tick.y(), 16.5);
    // The tick, a 5-point gap, then the title.
    EXPECT_NEAR(tick.x() + 14, std::min(title.x(), button->subTitleLabel()->frame().x()), 1e-6);

    // Another type drops the subtitle.
    button->setBaseType(24);
    EXPECT_EQ(button->subTitleLabel(), nullptr);
}

TEST(QVButtonTest, DashedOutlineAndBottomLine) {
    auto dashed = typed(21, QRectF(0, 0, 80, 30));
    ASSERT_NE(dashed->dashLayer(), nullptr);
    EXPECT_EQ(dashed->dashLayer()->superview(), dashed.get());
    EXPECT_EQ(dashed->dashLayer()->lineDashPattern(), (QList<qreal>{3, 2}));
    EXPECT_EQ(dashed->dashLayer()->frame(), QRectF(0, 0, 80, 30));
    dashed->setSelected(true);
    // Selecting takes the dashed layer out of the button but does not delete it: dashLayer() still
    // returns it, and deselecting puts it back. In between, a red border marks the outline.
    EXPECT_EQ(dashed->dashLayer()->superview(), nullptr);
    EXPECT_EQ(dashed->borderColor(), hex(0xf23030));
    dashed->setSelected(false);
    EXPECT_EQ(dashed->dashLayer()->superview(), dashed.get());
    dashed->setFrame(QRectF(0, 0, 100, 36));
    // The outline has followed the new size without a call to layoutIfNeeded() in the test.
    EXPECT_EQ(dashed->dashLayer()->frame(), QRectF(0, 0, 100, 36));

    auto underlined = typed(22, QRectF(0, 0, 80, 30));
    // The line does not exist until the button is first selected, so callers have to expect a null
    // bottomLine() before that.
    EXPECT_EQ(underlined->bottomLine(), nullptr);
    underlined->setSelected(true);
    ASSERT_NE(underlined->bottomLine(), nullptr);
    // The line is half a point high and lies on the bottom edge: 30 - 0.5 = 29.5. After the resize
    // to 40 it has to move to 39.5.
    EXPECT_EQ(underlined->bottomLine()->frame(), QRectF(0, 29.5, 80, 0.5));
    EXPECT_EQ(underlined->bottomLine()->backgroundColor(), hex(0xf23030));
    underlined->setFrame(QRectF(0, 0, 90, 40));
    EXPECT_EQ(underlined->bottomLine()->frame(), QRectF(0, 39.5, 90, 0.5));
    // The title ends at x 2 + 67 = 69, exactly where the image begins. Both end at the same y as
    // well: 19 + 14 and 25 + 8 are each 33.
    EXPECT_EQ(underlined->titleRectForContentRect(QRectF(0, 0, 90, 40)), QRectF(2, 19, 67, 14));
    EXPECT_EQ(underlined->imageRectForContentRect(QRectF(0, 0, 90, 40)), QRectF(69, 25, 10, 8));
    underlined->setSelected(false);
    // Once made, the line stays in place after deselecting and only turns transparent, so a
    // non-null bottomLine() does not mean the button is selected.
    EXPECT_EQ(underlined->bottomLine()->backgroundColor(), QColor(Qt::transparent));
}

} // namespace

} // namespace qvbuttontest
