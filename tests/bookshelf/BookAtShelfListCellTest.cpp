/*
 * Builds bookshelf list rows from shelf items and checks the frames, texts, button states and
 * overlays they end up with, on phone and tablet profiles. A test prepares an item through the
 * shared fixtures, passes it to shownRow, and reads the finished subviews back from the cell. The
 * device profile has to be in place before the row is built, because the row height and the set of
 * subviews depend on it. Phone rows report download state through a button, tablet rows through an
 * overlay on the cover. The later tests attach a recording delegate and check which callback a
 * button press reaches.
 */
#include "src/controller/bookshelf/BookAtShelfListCell.h"

#include "tests/bookshelf/ShelfCellFixtures.h"

#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"
#include "src/ui/BookCover.h"
#include "src/ui/RoundCornerButton.h"
#include "src/util/DateUtil.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace bookatshelflistcelltest {

namespace {

using namespace shelftest;

constexpr double kPhoneWidth = 375;
constexpr double kTabletColumnWidth = 384;

// Runs a row through its whole display sequence: build, fill from the item, apply the loading
// state, lay out. Layout is forced at the end because callers read frames straight away. The
// height comes from itemSize(), which follows the current device profile, so any override must
// already be active when this is called.
std::unique_ptr<BookAtShelfListCell> shownRow(const std::shared_ptr<BookshelfItem>& item,
                                              double width) {
    auto cell = std::make_unique<BookAtShelfListCell>(
        QRectF(0, 0, width, BookAtShelfListCell::itemSize().height()));
    cell->updateView(item);
    cell->updateLoadingView(item);
    cell->layoutIfNeeded();
    return cell;
}

// The expected numbers follow from the cover. On the phone the title starts at 16 + 60 + 16 = 92
// and is 375 - 92 - 16 - 64 = 203 wide, the 64 leaving room for the state button. On the tablet it
// starts at 24 + 90 + 16 = 130 and is 384 - 130 - 24 = 230 wide, as there is no button to avoid.
TEST(BookAtShelfListCellTest, RowLayoutPerDevice) {
    struct Case {
        const char* profile;
        double width;
        QRectF cover;
        double rowHeight;
        QRectF title;
    };
    const std::vector<Case> cases{
        {"phone", kPhoneWidth, {16, 16, 60, 80}, 112, {92, 16, kPhoneWidth - 92 - 16 - 64, 14}},
        {"tablet",
         kTabletColumnWidth,
         {24, 16, 90, 120},
         152,
         {130, 16, kTabletColumnWidth - 130 - 24, 16}},
    };
    for (const Case& c : cases) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        // The height is the cover plus 16 above and below: 16 + 80 + 16 = 112 on the phone, 16 +
        // 120 + 16 = 152 on the tablet. The width is reported as 0, so a row takes its width from
        // the caller.
        EXPECT_EQ(BookAtShelfListCell::itemSize(), QSizeF(0, c.rowHeight)) << c.profile;
        const auto cell = shownRow(storeBook(1, BookModel::SourceBought), c.width);
        EXPECT_EQ(cell->coverView()->frame(), c.cover) << c.profile;
        EXPECT_EQ(cell->titleLb()->frame(), c.title) << c.profile;
        // The author line hangs from the title, while the two detail lines are measured up from
        // the cover's bottom edge. On the phone that puts the author at 16 + 14 + 6 = 36 and the
        // details at 96 - 28 = 68 and 96 - 12 = 84.
        EXPECT_EQ(cell->authorLb()->frame().y(), c.title.bottom() + 6) << c.profile;
        EXPECT_EQ(cell->detailALb()->frame().y(), c.cover.bottom() - 28) << c.profile;
        EXPECT_EQ(cell->detailBLb()->frame().y(), c.cover.bottom() - 12) << c.profile;
        EXPECT_EQ(cell->lineBottom()->frame(),
                  QRectF(c.cover.x(), c.rowHeight - 0.5, c.width - c.cover.x(), 0.5))
            << c.profile;
        // Each profile leaves out the other's subviews, and their accessors then return null: no
        // state button on the tablet, no vertical line or state overlay on the phone. Code shared
        // by both profiles has to check before using them.
        const bool pad = QString::fromLatin1(c.profile) == QStringLiteral("tablet");
        EXPECT_EQ(cell->stateBtn() == nullptr, pad) << c.profile;
        EXPECT_EQ(cell->lineVerticle() == nullptr, !pad) << c.profile;
        EXPECT_EQ(cell->bookStateView() == nullptr, !pad) << c.profile;
        if (!pad) {
            // The button spans x from 311 to 359, which leaves a 16 margin on the right, and is
            // centred vertically: 44 + 24 / 2 = 56, half of the 112 row height.
            EXPECT_EQ(cell->stateBtn()->frame(), QRectF(kPhoneWidth - 64, 44, 48, 24));
        }
    }
}

// The progress is a fraction shown as a percentage with one decimal, so 0.4567 becomes 45.7%.
// Negative note counts are shown as 0. The cases vary the read date separately from the progress,
// because the second detail line depends on the date: a valid date with 0% progress still shows
// when the book was last read.
TEST(BookAtShelfListCellTest, DetailLines) {
    struct Case {
        QDateTime readAt;
        float percent;
        qint64 notes;
        QString progressLine;
    };
    const QDateTime readAt = testsupport::testClock().now().addSecs(-3600 * 30);
    const std::vector<Case> cases{
        {readAt, 0.125F, 3, QStringLiteral("已读到 12.5%,笔记 3 条")},
        {readAt, 0.4567F, 0, QStringLiteral("已读到 45.7%,笔记 0 条")},
        {readAt, 1.0F, -1, QStringLiteral("已读到 100.0%,笔记 0 条")},
        {readAt, 0, -7, QStringLiteral("已读到 0.0%,笔记 0 条")},
        {QDateTime(), 0, 12, QStringLiteral("已读到 0.0%,笔记 12 条")},
    };
    for (const Case& c : cases) {
        const auto item = storeBook(1, BookModel::SourceBought);
        item->book()->setProgress(progressAt(c.readAt, c.percent));
        item->book()->setNoteCount(c.notes);
        const auto cell = shownRow(item, kPhoneWidth);
        EXPECT_EQ(cell->detailALb()->text(), c.progressLine);
        // An invalid QDateTime means the book has not been read and selects the fixed text. For a
        // valid date the expected text uses the same formatter as DateUtil's other callers, so
        // this checks the prefix and the chosen date, not the date format itself.
        const QString lastRead = c.readAt.isValid() ? QStringLiteral("上次阅读在 ") +
                                                          DateUtil::getFommatedDateString(c.readAt)
                                                    : QStringLiteral("全新");
        EXPECT_EQ(cell->detailBLb()->text(), lastRead) << c.progressLine.toStdString();
        EXPECT_EQ(cell->detailBLb()->textColor(), QColor(191, 191, 191));
    }
}

TEST(BookAtShelfListCellTest, DocumentRowShowsItsOwnTitleAndAuthor) {
    const auto item = document(42, QStringLiteral("我的文档.epub"), QStringLiteral("某人"));
    const auto cell = shownRow(item, kPhoneWidth);
    EXPECT_EQ(cell->titleLb()->text(), item->book()->doc()->bookNameNotNil());
    EXPECT_EQ(cell->authorLb()->text(), QStringLiteral("某人"));
    // The expected cover is drawn from the title at the phone cover size of 60 x 80. Comparing the
    // QImages compares their pixels, so a cover drawn with another title or size would fail here.
    EXPECT_TRUE(
        cell->coverView()->image().qimage() ==
        BookCover::imageWithBookNameAndSize(cell->titleLb()->text(), QSizeF(60, 80)).qimage());
    EXPECT_EQ(cell->detailBLb()->text(), QStringLiteral("全新"));
}

TEST(BookAtShelfListCellTest, StoreRowShowsTitleAuthorAndRibbon) {
    const auto item = storeBook(2, BookModel::SourceStoreBorrow, QStringLiteral("借来的书"));
    const auto cell = shownRow(item, kPhoneWidth);
    EXPECT_EQ(cell->titleLb()->text(), QStringLiteral("借来的书"));
    EXPECT_EQ(cell->authorLb()->text(), QStringLiteral("作者"));
    EXPECT_FALSE(cell->coverRibbonView()->isHidden());
    // A recycled row must not carry the borrowed book's ribbon over to its next item. Reuse
    // therefore both hides the ribbon and drops its image, and it also detaches the cover view's
    // delegate, so a late cover callback has no receiver.
    cell->prepareForReuse();
    EXPECT_TRUE(cell->coverRibbonView()->isHidden());
    EXPECT_TRUE(cell->coverRibbonView()->image().isNull());
    EXPECT_EQ(cell->coverView()->delegate(), nullptr);
}

struct PhoneCase {
    const char* name;
    qint32 source;
    FileSetup file;
    QString title;
    // Compared with the button's cType() after the update. It is checked apart from the title
    // because states with different titles can share a value, as waiting and running do.
    int colorType;
};

TEST(BookAtShelfListCellTest, PhoneStateButton) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    // Fields left out of a FileSetup keep their defaults, so each case names just what sets it
    // apart. The two running cases pin the rounding: 37.4 gives 37% and 37.6 gives 38%. Download
    // state 4 alone is not enough to offer reading; the file must also be unpacked. An open error
    // or a pending update then replaces the reading title with the update one.
    const std::vector<PhoneCase> cases{
        {"bought, not downloaded", BookModel::SourceBought, {}, QStringLiteral("下载"), 0},
        {"trial, not downloaded", BookModel::SourceTrial, {}, QStringLiteral("失败"), 2},
        {"waiting", BookModel::SourceBought, {.downloadState = 1}, QStringLiteral("等待"), 2},
        {"running",
         BookModel::SourceBought,
         {.downloadState = 2, .progress = 37.4F},
         QStringLiteral("37%"),
         2},
        {"running, rounded",
         BookModel::SourceBought,
         {.downloadState = 2, .progress = 37.6F},
         QStringLiteral("38%"),
         2},
        {"paused", BookModel::SourceBought, {.downloadState = 3}, QStringLiteral("继续"), 1},
        {"failed", BookModel::SourceBought, {.downloadState = 5}, QStringLiteral("失败"), 2},
        {"not unpacked",
         BookModel::SourceBought,
         {.downloadState = 4},
         QStringLiteral("完成中"),
         2},
        {"unpacked just now",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .unzippedAgo = 0.2},
         QStringLiteral("阅读"),
         0},
        {"unpacked",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .unzippedAgo = 3},
         QStringLiteral("阅读"),
         0},
        {"open error",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .openError = 1},
         QStringLiteral("更新"),
         0},
        {"needs update",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .needUpdate = true},
         QStringLiteral("更新"),
         0},
    };
    qint64 bookID = 20;
    for (const PhoneCase& c : cases) {
        // The counter is raised before use, so the first book gets id 21 and no two cases share an
        // id.
        const auto item = storeBook(++bookID, c.source);
        applyFileSetup(*item->book(), c.file);
        const auto cell = shownRow(item, kPhoneWidth);
        EXPECT_EQ(cell->stateBtn()->titleForState(platform::Control::StateNormal), c.title)
            << c.name;
        EXPECT_EQ(cell->stateBtn()->cType(), c.colorType) << c.name;
        EXPECT_FALSE(cell->stateBtn()->isHidden()) << c.name;
    }
}

// The overlay stays visible through every unfinished state and for a moment after unpacking. With
// unzippedAgo at 0 it still shows the finished state; at 9 it is hidden and its state is back to
// none. The phone button makes no such distinction and offers reading in both situations.
TEST(BookAtShelfListCellTest, TabletOverlay) {
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    struct Case {
        const char* name;
        FileSetup file;
        bool hidden;
        ShelfFileState state;
    };
    const std::vector<Case> cases{
        {"not downloaded", {}, false, ShelfFileStateNotDownloaded},
        {"running", {.downloadState = 2, .progress = 50}, false, ShelfFileStateDownloading},
        {"paused", {.downloadState = 3}, false, ShelfFileStatePaused},
        {"failed", {.downloadState = 5}, false, ShelfFileStateFailed},
        {"not unpacked", {.downloadState = 4}, false, ShelfFileStateFinishing},
        {"unpacked just now",
         {.downloadState = 4, .unzipped = true, .unzippedAgo = 0},
         false,
         ShelfFileStateFinished},
        {"unpacked",
         {.downloadState = 4, .unzipped = true, .unzippedAgo = 9},
         true,
         ShelfFileStateNone},
    };
    qint64 bookID = 40;
    for (const Case& c : cases) {
        const auto item = storeBook(++bookID, BookModel::SourceBought);
        applyFileSetup(*item->book(), c.file);
        const auto cell = shownRow(item, kTabletColumnWidth);
        ShelfBookStateCoverView* overlay = cell->bookStateView();
        EXPECT_EQ(overlay->isHidden(), c.hidden) << c.name;
        EXPECT_EQ(overlay->decompressedState(), c.state) << c.name;
        // The overlay has to cover the cover image exactly, and this holds for the hidden case
        // too, so showing it again needs no new frame.
        EXPECT_EQ(overlay->frame(), cell->coverView()->frame()) << c.name;
    }
}

// Passing true starts the bottom line at the row's left edge and hides the vertical line. Passing
// false starts the bottom line at the cover's x of 24 and shows the vertical line along the right
// edge, at 384 - 0.5 = 383.5, over the full row height of 152. Both calls are made on one cell, so
// the second must undo the first.
TEST(BookAtShelfListCellTest, TabletColumnsShareTheirLines) {
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    const auto cell = shownRow(storeBook(1, BookModel::SourceBought), kTabletColumnWidth);
    cell->adjustLayoutOnLeftSide(true);
    EXPECT_EQ(cell->lineBottom()->frame().x(), 0);
    EXPECT_TRUE(cell->lineVerticle()->isHidden());
    cell->adjustLayoutOnLeftSide(false);
    EXPECT_EQ(cell->lineBottom()->frame().x(), 24);
    EXPECT_FALSE(cell->lineVerticle()->isHidden());
    EXPECT_EQ(cell->lineVerticle()->frame(), QRectF(kTabletColumnWidth - 0.5, 0, 0.5, 152));
}

// One press must reach exactly one of the two callbacks: an update request or an ordinary tap. An
// open error or a pending update on a finished download makes it an update; the other cases report
// a tap.
TEST(BookAtShelfListCellTest, StateButtonTapOrUpdate) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    struct Case {
        const char* name;
        FileSetup file;
        bool update;
    };
    const std::vector<Case> cases{
        {"downloaded", {.downloadState = 4, .unzipped = true}, false},
        {"not downloaded", {}, false},
        {"open error", {.downloadState = 4, .unzipped = true, .openError = 2}, true},
        {"finished, needs update",
         {.downloadState = 4, .unzipped = true, .needUpdate = true},
         true},
        // Its newer file is not downloaded yet, so the tap is the screen's.
        {"unpacked, needs update, no download state",
         {.unzipped = true, .needUpdate = true},
         false},
    };
    qint64 bookID = 60;
    for (const Case& c : cases) {
        // Declared before the cell so that it is destroyed after it, since the cell is handed its
        // address.
        RecordingCellDelegate delegate;
        const auto item = storeBook(++bookID, BookModel::SourceBought);
        applyFileSetup(*item->book(), c.file);
        const auto cell = shownRow(item, kPhoneWidth);
        cell->setCellDelegate(&delegate);
        cell->stateBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        EXPECT_EQ(delegate.updates.size(), c.update ? 1U : 0U) << c.name;
        EXPECT_EQ(delegate.taps.size(), c.update ? 0U : 1U) << c.name;
    }
}

// A screen that starts the new download when asked, as the shelf does.
class DownloadingDelegate : public RecordingCellDelegate {
public:
    void didClickUpdateBtnInShelfCellWithItem(const std::shared_ptr<BookshelfItem>& item) override {
        // The request is recorded first, then the item is changed while the row is still inside
        // its own callback. A row that refreshes after the delegate returns will therefore see the
        // new state.
        RecordingCellDelegate::didClickUpdateBtnInShelfCellWithItem(item);
        item->book()->setOpenErrorCode(0);
        item->book()->setDownloadState(DownloadAssistant::StateWaiting);
    }
};

TEST(BookAtShelfListCellTest, UpdateRequestRefreshesTheRowAtOnce) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    DownloadingDelegate delegate;
    const auto item = storeBook(70, BookModel::SourceBought);
    // The file is downloaded but not unpacked, which without the error would read as finishing.
    // The open error takes precedence and gives the update title checked below.
    applyFileSetup(*item->book(), {.downloadState = 4, .openError = 1});
    const auto cell = shownRow(item, kPhoneWidth);
    ASSERT_EQ(cell->stateBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral("更新"));
    cell->setCellDelegate(&delegate);
    // The test does not update the view itself after this call, so the waiting title can come only
    // from the row refreshing itself once the delegate has changed the item.
    cell->onClickUpdateBookBtn();
    ASSERT_EQ(delegate.updates.size(), 1U);
    EXPECT_EQ(cell->stateBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral("等待"));
}

// Editing, a count of selected items and selection are applied one after another to the same row.
// Afterwards both flags must hold, and the two backgrounds must keep their own greys, 229 for the
// selected one and 252 for the normal one.
TEST(BookAtShelfListCellTest, EditingAddsNoMark) {
    const auto cell = shownRow(storeBook(1, BookModel::SourceBought), kPhoneWidth);
    cell->setIsEditing(true);
    EXPECT_TRUE(cell->isEditing());
    cell->setDirSelectedItemsCount(3);
    cell->setSelected(true);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), QColor(229, 229, 229));
    EXPECT_EQ(cell->backgroundView()->backgroundColor(), QColor(252, 252, 252));
}

} // namespace

} // namespace bookatshelflistcelltest
