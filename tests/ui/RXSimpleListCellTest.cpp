/*
 * Builds list rows, section headers, the download button and the avatar view without a window or a
 * table, and compares their frames, colours and state with worked numbers. Rows come from one
 * helper that gives them a frame and a first layout. A test then changes texts or settings, forces
 * another layout and only then reads frames, because a frame read earlier belongs to the previous
 * state. The device profile and the edition are settings outside the views, so tests that depend
 * on them switch them with scoped objects, and the profile is switched before the view is made.
 */
#include "ui/RXSimpleListCell.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "platform/views/TextField.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AvatarListView.h"
#include "ui/CustomSeperatorBgView.h"
#include "ui/DownloadBtn.h"
#include "ui/FakeSectionTitleView.h"
#include "ui/MsgCountIndicator.h"
#include "ui/RXCommunityRealtimeSearchCell.h"
#include "ui/RXSearchHistoryCell.h"
#include "ui/RXSectionHeader.h"
#include "ui/RXSimpleDownloadCell.h"
#include "ui/RXSimpleInputCell.h"
#include "ui/RXSimpleSelectedCell.h"
#include "ui/RXSimpleSwitchCell.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <memory>

namespace rxsimplelistcelltest {

namespace {

using platform::DeviceProfile;

// Title colour of a row in its normal state, which reuse and deselection must bring back.
const QColor kDarkGrey(51, 51, 51);
// Text colour of a selected row on a tablet.
const QColor kRowGrey(252, 252, 252);

// Returns a row that has been laid out once with empty texts, so its accessory frame can be read
// at once, while label frames need a relayout after the text is set. The default height of 44 is
// where the expected centre of 22 in these tests comes from.
template <class T>
std::unique_ptr<T> makeRow(qreal width, qreal height = 44) {
    auto cell = std::make_unique<T>();
    cell->setFrame(QRectF(0, 0, width, height));
    cell->layoutIfNeeded();
    return cell;
}

// Marks the layout as stale first, so that the pass runs whether or not the preceding change asked
// for one.
void relayout(platform::View& view) {
    view.setNeedsLayout();
    view.layoutIfNeeded();
}

TEST(RXSimpleListCellTest, NewRowShowsArrowAndInsetHairline) {
    auto cell = makeRow<RXSimpleListCell>(320);
    EXPECT_EQ(cell->style(), platform::TableViewCell::CellStyle::Subtitle);
    ASSERT_NE(cell->accessoryView(), nullptr);
    EXPECT_FALSE(cell->accessoryView()->isHidden());
    const QRectF arrow = cell->accessoryView()->frame();
    // The arrow ends at 304 in a 320 wide row, the same 16 inset that the separator line has at
    // both ends.
    EXPECT_DOUBLE_EQ(arrow.right(), 320 - 16);
    EXPECT_DOUBLE_EQ(arrow.center().y(), 22);
    EXPECT_TRUE(cell->bgView()->shouldDrawSeperatorLine());
    EXPECT_EQ(cell->bgView()->separatorLineInset(), 16);
    EXPECT_EQ(cell->bgView()->separatorLineTailInset(), 16);
    EXPECT_TRUE(cell->indicator()->isHidden());
    EXPECT_EQ(cell->textLabel()->textColor(), kDarkGrey);
}

TEST(RXSimpleListCellTest, BadgeShowsBeforeTheArrowForPositiveCounts) {
    auto cell = makeRow<RXSimpleListCell>(320);
    // One row goes through the cases in this order, so 3 to 0 checks that the badge goes away and
    // -2 to 1 that it comes back. The last count, 1, is also what the reuse check below expects,
    // so a case added at the end changes that number.
    const struct {
        int count;
        bool shown;
    } cases[] = {{3, true}, {0, false}, {-2, false}, {1, true}};
    for (const auto& c : cases) {
        cell->setNotificationCount(c.count);
        // No setNeedsLayout here: the badge must be in place after a count change without the
        // caller marking the layout stale.
        cell->layoutIfNeeded();
        // The count is kept as given, even -2. Only the badge's visibility depends on it being
        // above zero.
        EXPECT_EQ(cell->notificationCount(), c.count);
        EXPECT_EQ(!cell->indicator()->isHidden(), c.shown) << c.count;
        if (c.shown) {
            const QRectF badge = cell->indicator()->frame();
            EXPECT_EQ(badge.size(), QSizeF(5, 5));
            EXPECT_DOUBLE_EQ(badge.right(), cell->accessoryView()->frame().left() - 8);
            EXPECT_DOUBLE_EQ(badge.center().y(), 22);
        }
    }
    // Since reuse leaves the count alone, code that binds a reused row has to set it even when it
    // is zero, or the former row's badge stays.
    cell->prepareForReuse();
    EXPECT_EQ(cell->notificationCount(), 1) << "the count survives reuse";
}

TEST(RXSimpleListCellTest, DetailEndsBeforeTheArrowOrAtTheInset) {
    auto cell = makeRow<RXSimpleListCell>(320);
    cell->textLabel()->setText(QStringLiteral("设置"));
    cell->detailTextLabel()->setText(QStringLiteral("1.2 MB"));
    relayout(*cell);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().left(), 16);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().right(),
                     cell->accessoryView()->frame().left() - 8);
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    relayout(*cell);
    EXPECT_TRUE(cell->accessoryView()->isHidden());
    // With the arrow hidden the detail text takes over its right edge, 320 - 16 = 304, instead of
    // ending 8 before it.
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().right(), 304);
    // Hiding is one way: None hides the arrow, and a later type leaves it hidden until
    // prepareForReuse. A row that drops its arrow therefore cannot get it back through the type
    // alone.
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    relayout(*cell);
    EXPECT_TRUE(cell->accessoryView()->isHidden()) << "another type does not show it again";
    cell->prepareForReuse();
    EXPECT_FALSE(cell->accessoryView()->isHidden()) << "reuse does";
    EXPECT_TRUE(cell->textLabel()->text().isEmpty());
}

TEST(RXSimpleListCellTest, OverlappingTextsMakeRoom) {
    const QString longText(60, QLatin1Char('x'));
    const QString shortText(4, QLatin1Char('y'));
    struct Case {
        QString title;
        QString detail;
        // Selects the set of checks: true when the detail is the longer text and has to give way,
        // false when the title is.
        bool detailWider;
    };
    // Both pairs are too long for a 320 row. The first sets 60 characters against 40, the second
    // 24 against 60, so each side is the longer one once.
    const Case cases[] = {{longText, longText.left(40), false},
                          {shortText + longText.left(20), longText, true}};
    for (const Case& c : cases) {
        auto cell = makeRow<RXSimpleListCell>(320);
        cell->textLabel()->setText(c.title);
        cell->detailTextLabel()->setText(c.detail);
        // Can be read before the relayout because the arrow's place comes from the row's width and
        // not from the texts.
        const qreal detailRight = cell->accessoryView()->frame().left() - 8;
        relayout(*cell);
        const QRectF title = cell->textLabel()->frame();
        const QRectF detail = cell->detailTextLabel()->frame();
        if (c.detailWider) {
            // The longer detail is cut on its left: it starts 16 after the title and still ends 8
            // before the arrow.
            EXPECT_DOUBLE_EQ(detail.left(), title.right() + 16);
            EXPECT_DOUBLE_EQ(detail.right(), detailRight);
        } else {
            EXPECT_DOUBLE_EQ(title.left(), 16);
            // The longer title is cut on its right: it keeps its left edge at 16 and stops 16
            // before the detail.
            EXPECT_DOUBLE_EQ(title.right(), detail.left() - 16);
            EXPECT_DOUBLE_EQ(detail.right(), detailRight);
        }
    }
}

TEST(RXSimpleListCellTest, PositionSetsHeadLineAndInsets) {
    struct Case {
        int position;
        bool headLine;
        qreal inset;
    };
    // The two settings vary independently: positions 1 and 5 draw the head line, while 1 and 2
    // inset the separator by 16 and 4 and 5 run it from edge to edge.
    const Case cases[] = {{1, true, 16}, {2, false, 16}, {4, false, 0}, {5, true, 0}};
    for (const Case& c : cases) {
        // A new row for each case, because a position may leave earlier settings in place, as the
        // check after the loop shows, and one case could then pass on the values of another.
        auto cell = makeRow<RXSimpleListCell>(320);
        cell->setCellPosition(c.position);
        EXPECT_EQ(cell->bgView()->cellPosition(), c.position);
        EXPECT_EQ(cell->drawHeadLine(), c.headLine) << c.position;
        EXPECT_EQ(cell->bgView()->drawHeadLine(), c.headLine) << c.position;
        EXPECT_EQ(cell->bgView()->separatorLineInset(), c.inset) << c.position;
        EXPECT_EQ(cell->bgView()->separatorLineTailInset(), c.inset) << c.position;
    }
    // Any other position changes only what the base cell changes.
    auto cell = makeRow<RXSimpleListCell>(320);
    // Position 5 goes first because its zero inset differs from the 16 of a new row. If 3 reset
    // the insets to their starting value, the last check would see 16.
    cell->setCellPosition(5);
    cell->setCellPosition(3);
    EXPECT_EQ(cell->bgView()->cellPosition(), 3);
    EXPECT_TRUE(cell->drawHeadLine());
    EXPECT_EQ(cell->bgView()->separatorLineInset(), 0);
}

TEST(RXSimpleListCellTest, TabletCardMovesTheTexts) {
    // Must exist before the row is made, so that both construction and layout run under the tablet
    // profile.
    DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto cell = makeRow<RXSimpleListCell>(600);
    cell->textLabel()->setText(QStringLiteral("Title"));
    relayout(*cell);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().left(), 24);
    EXPECT_DOUBLE_EQ(cell->textLabel()->font().pointSizeF(), platform::systemFont(18).pointSizeF());
    // This style moves the content in by a further 32 on both sides: the title starts at 24 + 32 =
    // 56 and the arrow ends at 600 - 56 = 544.
    cell->setCsStyle(true);
    relayout(*cell);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().left(), 24 + 32);
    EXPECT_DOUBLE_EQ(cell->accessoryView()->frame().right(), 600 - 24 - 32);
}

TEST(RXSimpleListCellTest, ReuseClearsTextsColourAndAction) {
    auto cell = makeRow<RXSimpleListCell>(320);
    int runs = 0;
    cell->setSelectedAction([&] { ++runs; });
    // Run once before reuse, so the final count of 1 shows both that the action was stored and
    // that clearing it does not run it.
    cell->selectedAction()();
    cell->textLabel()->setText(QStringLiteral("a"));
    cell->detailTextLabel()->setText(QStringLiteral("b"));
    cell->textLabel()->setTextColor(Qt::red);
    cell->prepareForReuse();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(cell->selectedAction());
    EXPECT_TRUE(cell->detailTextLabel()->text().isEmpty());
    EXPECT_EQ(cell->textLabel()->textColor(), kDarkGrey);
}

TEST(RXSearchHistoryCellTest, IconTitleAndDeleteButtonOnAPhone) {
    auto cell = makeRow<RXSearchHistoryCell>(320);
    cell->textLabel()->setText(QStringLiteral("三体"));
    relayout(*cell);
    EXPECT_TRUE(cell->accessoryView()->isHidden());
    // The icon is centred in the row, (44 - 14) / 2 = 15. The title then starts at 16 + 14 + 14 =
    // 44, a gap as wide as the icon.
    EXPECT_EQ(cell->imageView()->frame(), QRectF(16, 15, 14, 14));
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().left(), 44);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().width(), 240);
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().center().y(), 22);
    ASSERT_NE(cell->deleteBtn(), nullptr);
    // The button fills the row's height and its last 50 points, 320 - 50 = 270, which makes the
    // touch area much larger than the icon on the left.
    EXPECT_EQ(cell->deleteBtn()->frame(), QRectF(270, 0, 50, 44));
}

TEST(RXSearchHistoryCellTest, SuggestionRowKeepsItsModelAndTitleWidth) {
    DeviceProfile::Override tablet(QStringLiteral("tablet"));
    auto cell = makeRow<RXCommunityRealtimeSearchCell>(600);
    cell->textLabel()->setText(QStringLiteral("abc"));
    relayout(*cell);
    // Tablet numbers follow the same pattern as the phone's: (44 - 16) / 2 = 14 from the top, and
    // a title at 24 + 16 + 16 = 56.
    EXPECT_EQ(cell->imageView()->frame(), QRectF(24, 14, 16, 16));
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().left(), 56);
    // Here the title is as wide as its text needs, unlike the history row, whose title has a fixed
    // width of 240.
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().width(),
                     cell->textLabel()->sizeThatFits(QSizeF()).width());
    cell->setModel(QVariant(QStringLiteral("model")));
    EXPECT_EQ(cell->model().toString(), QStringLiteral("model"));
}

TEST(RXSimpleInputCellTest, FieldFollowsAFixedWidthTitle) {
    auto cell = makeRow<RXSimpleInputCell>(320);
    cell->textLabel()->setText(QStringLiteral("账号"));
    relayout(*cell);
    EXPECT_TRUE(cell->accessoryView()->isHidden());
    EXPECT_EQ(cell->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    const QRectF title = cell->textLabel()->frame();
    EXPECT_DOUBLE_EQ(title.width(), 96);
    // The field starts where the fixed title ends, 16 + 96 = 112, and is 320 - 16 - 112 = 192
    // wide, so it ends at the right inset of 304. Fields of several rows line up whatever their
    // titles say.
    EXPECT_EQ(cell->inputView()->frame(), QRectF(16 + 96, 0, 320 - 16 - 112, 44));
    EXPECT_EQ(cell->inputView()->keyboardType(), platform::TextField::KeyboardType::EmailAddress);
    EXPECT_EQ(cell->inputView()->tintColor(), QEBConstants::themeMainColor());
}

TEST(RXSimpleSwitchCellTest, SwitchIsTheAccessoryInTheThemeColour) {
    auto cell = makeRow<RXSimpleSwitchCell>(320);
    ASSERT_NE(cell->swBtn(), nullptr);
    EXPECT_EQ(cell->accessoryView(), cell->swBtn());
    EXPECT_EQ(cell->swBtn()->onTintColor(), uitest::kPersonalColor);
    // Changes the edition while the row is alive. No setter or layout runs before the next check,
    // so the switch has to pick up the new colour without help from the row's owner.
    uitest::EditionSwitch enterprise;
    EXPECT_EQ(cell->swBtn()->onTintColor(), uitest::kEnterpriseColor);
}

TEST(RXSimpleSelectedCellTest, TextsTurnLightOnlyOnATablet) {
    for (const bool pad : {false, true}) {
        DeviceProfile::Override device(pad ? QStringLiteral("tablet") : QStringLiteral("phone"));
        auto cell = makeRow<RXSimpleSelectedCell>(320);
        cell->setSelected(true, false);
        // On a phone selection leaves the text colours as they are. Only the tablet lightens both
        // labels.
        EXPECT_EQ(cell->textLabel()->textColor(), pad ? kRowGrey : kDarkGrey);
        EXPECT_EQ(cell->detailTextLabel()->textColor(), pad ? kRowGrey : QColor(165, 165, 165));
        cell->setSelected(false, false);
        EXPECT_EQ(cell->textLabel()->textColor(), kDarkGrey);
    }
}

TEST(RXSimpleDownloadCellTest, CheckMarkWithoutADownloadButton) {
    auto cell = makeRow<RXSimpleDownloadCell>(320);
    cell->setDownloadBtnShow(false);
    cell->textLabel()->setText(QStringLiteral("思源宋体"));
    cell->setSelected(true, false);
    // The cast gives null for an accessory that is not an image view, so the assertion below also
    // shows that the check mark, and not a download button, is in place.
    auto* mark = qobject_cast<platform::ImageView*>(cell->accessoryView());
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->image().isNull());
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(cell->textLabel()->textColor(), QEBConstants::themeMainColor());
    relayout(*cell);
    EXPECT_DOUBLE_EQ(mark->frame().right(), 320 - 16);
    // The 48 is three times 16: the left inset, the gap between title and mark, and the right
    // inset.
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().width(), 320 - 48 - mark->frame().width());
    cell->setSelected(false, false);
    // The pointer taken before is still read here, so deselecting has to hide the mark and keep
    // the object.
    EXPECT_TRUE(mark->isHidden());
    EXPECT_EQ(cell->textLabel()->textColor(), kDarkGrey);
}

TEST(RXSimpleDownloadCellTest, DownloadButtonRunsTheCallBack) {
    auto cell = makeRow<RXSimpleDownloadCell>(320);
    cell->setDownloadBtnShow(true);
    DownloadBtn* button = cell->downloadBtn();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(cell->accessoryView(), button);
    EXPECT_EQ(button->titleForState(platform::Control::StateNormal), QStringLiteral("下载"));
    EXPECT_EQ(button->frame().width(), 48);
    RXSimpleDownloadCell* tapped = nullptr;
    cell->setCallBack([&](RXSimpleDownloadCell* c) { tapped = c; });
    // Takes the place of a finger: the button's own touch action must lead to the row's callback,
    // which receives the row itself so that one handler can serve many rows.
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(tapped, cell.get());
    cell->setSelected(true, false);
    EXPECT_EQ(cell->accessoryView(), button) << "rows with a button show no check mark";
    // Reuse drops the callback but keeps the button visible, so a reused row shows a button that
    // does nothing until a new callback is set.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->callBack());
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(cell->downloadBtn(), button) << "the button survives reuse";
    cell->setDownloadBtnShow(false);
    EXPECT_EQ(cell->accessoryView(), nullptr);
    EXPECT_NE(cell->downloadBtn(), nullptr) << "a later use makes a new one";
}

TEST(DownloadBtnTest, TitlesByTypeAndProgress) {
    DownloadBtn button;
    button.setBtnType(DownloadBtn::TypeRead);
    EXPECT_EQ(button.titleForState(platform::Control::StateNormal), QStringLiteral("阅读"));
    // Type 7 leaves the title that TypeRead gave just before.
    button.setBtnType(7);
    EXPECT_EQ(button.titleForState(platform::Control::StateNormal), QStringLiteral("阅读"));
    button.setBtnType(DownloadBtn::TypeDownload);
    EXPECT_EQ(button.titleForState(platform::Control::StateNormal), QStringLiteral("下载"));
    // Progress runs from 0 to 100, not from 0 to 1, and is rounded to the nearest whole number:
    // 37.6 gives 38% and 37.4 gives 37%, which plain truncation would not.
    const struct {
        double progress;
        const char* title;
    } cases[] = {{37.6, "38%"}, {37.4, "37%"}, {0, "0%"}, {100, "100%"}};
    for (const auto& c : cases) {
        button.setDownloadProgress(c.progress);
        EXPECT_EQ(button.titleForState(platform::Control::StateNormal),
                  QString::fromLatin1(c.title));
    }
    button.setEventState(DownloadBtn::EventRead);
    // Fixes the number behind the state, so reordering the enumeration fails here.
    EXPECT_EQ(button.eventState(), 2u);
}

TEST(FakeSectionTitleViewTest, TitleSitsHalfItsFontSizeAndAMarginAboveTheBottom) {
    struct Case {
        const char* device;
        qreal rowHeight;
        qreal left;
        qreal centreY; // row height - font size / 2 - bottom margin
    };
    // The phone's font size of 12 and margin of 8 put the centre at 28 - 6 - 8 = 14. The tablet's
    // 14 and 16 give 46 - 7 - 16 = 23.
    for (const Case& c : {Case{"phone", 28, 16, 28 - 6 - 8}, Case{"tablet", 46, 24, 46 - 7 - 16}}) {
        SCOPED_TRACE(c.device);
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        auto cell = makeRow<FakeSectionTitleView>(320, c.rowHeight);
        cell->textLabel()->setText(QStringLiteral("书评"));
        cell->additionalBtn()->setTitle(QStringLiteral("写书评"));
        cell->setBtnRightAlignment(true);
        relayout(*cell);
        const QRectF title = cell->textLabel()->frame();
        EXPECT_DOUBLE_EQ(title.left(), c.left);
        EXPECT_DOUBLE_EQ(title.center().y(), c.centreY);
        EXPECT_LT(title.bottom(), c.rowHeight - 4) << "the text keeps clear of the row below";
        // The button shares the title's centre line, also when it is aligned to the right edge.
        EXPECT_DOUBLE_EQ(cell->additionalBtn()->frame().center().y(), c.centreY);
    }
}

TEST(FakeSectionTitleViewTest, TitleSitsLowAndButtonFollowsIt) {
    auto cell = makeRow<FakeSectionTitleView>(320, 40);
    cell->textLabel()->setText(QStringLiteral("书架"));
    relayout(*cell);
    const QRectF title = cell->textLabel()->frame();
    EXPECT_DOUBLE_EQ(title.left(), 16);
    EXPECT_DOUBLE_EQ(title.center().y(), 40 - 12.0 / 2 - 8);
    platform::Button* button = cell->additionalBtn();
    EXPECT_EQ(cell->additionalBtn(), button) << "made once";
    button->setTitle(QStringLiteral("全部"));
    relayout(*cell);
    // Without right alignment the button starts exactly where the title ends, so its place moves
    // with the length of the title.
    EXPECT_DOUBLE_EQ(button->frame().left(), title.right());
    EXPECT_DOUBLE_EQ(button->frame().center().y(), title.center().y());
    cell->setBtnRightAlignment(true);
    relayout(*cell);
    EXPECT_DOUBLE_EQ(button->frame().right(), cell->contentView()->frame().width() - 16);
    EXPECT_EQ(button->titleColorForState(platform::Control::StateNormal), uitest::kPersonalColor);

    int taps = 0;
    // Added before reuse to show that it is lost. The button object itself stays the same, so
    // whoever binds the row again has to set its title and actions anew.
    button->addTarget(
        nullptr, [&](platform::Control*, platform::Event*) { ++taps; },
        platform::Control::TouchUpInside);
    cell->prepareForReuse();
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(taps, 0) << "reuse removes the actions";
    EXPECT_TRUE(button->titleForState(platform::Control::StateNormal).isEmpty());
    EXPECT_EQ(cell->additionalBtn(), button);
}

TEST(RXSectionHeaderTest, BandAtTheTopOrBottom) {
    RXSectionHeader header;
    header.setFrame(QRectF(0, 0, 320, 60));
    header.textLabel()->setText(QStringLiteral("字体"));
    relayout(header);
    EXPECT_EQ(header.contentView()->frame(), QRectF(0, 0, 320, 28));
    EXPECT_EQ(header.textLabel()->frame(), QRectF(16, 0, 320 - 32, 28));
    header.setBottomAlign(true);
    relayout(header);
    // At the bottom the band starts at 60 - 28 = 32. Its height stays 28, and the rest of the
    // header is left free above it.
    EXPECT_EQ(header.contentView()->frame(), QRectF(0, 32, 320, 28));
    EXPECT_FALSE(header.isUserInteractionEnabled());
}

TEST(AvatarListViewTest, MetricsByIdiomAndRounding) {
    const struct {
        const char* device;
        qreal height;
        qreal textLeft;
        qreal radius;
    } cases[] = {{"phone", 64, 72, 20}, {"tablet", 92, 108, 30}};
    for (const auto& c : cases) {
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        // The metrics are static and depend on the profile in force at the call, so they are read
        // after the override is made, and the view is sized from them under the same override.
        EXPECT_EQ(AvatarListView::height(), c.height);
        EXPECT_EQ(AvatarListView::textLeftSpace(), c.textLeft);
        AvatarListView view(QRectF(0, 0, 320, AvatarListView::height()));
        relayout(view);
        EXPECT_DOUBLE_EQ(view.titleLabel()->frame().left(), c.textLeft);
        EXPECT_DOUBLE_EQ(view.arrow()->frame().center().y(), c.height / 2);
        // The gap between avatar and title is measured from the laid out view, then required again
        // between title and arrow, so the title has equal space on both sides on either device.
        const qreal e = c.textLeft - view.avatarView()->frame().right();
        EXPECT_DOUBLE_EQ(view.titleLabel()->frame().right(), view.arrow()->frame().left() - e);
        view.setAvatarRounded(true);
        EXPECT_EQ(view.avatarView()->cornerRadius(), c.radius);
        EXPECT_EQ(view.avatarView()->borderWidth(), 0.5);
        // Turning rounding off must clear the radius and the 0.5 border together, or a square
        // avatar would keep the thin outline.
        view.setAvatarRounded(false);
        EXPECT_EQ(view.avatarView()->cornerRadius(), 0);
        EXPECT_EQ(view.avatarView()->borderWidth(), 0);
    }
}

} // namespace

} // namespace rxsimplelistcelltest
