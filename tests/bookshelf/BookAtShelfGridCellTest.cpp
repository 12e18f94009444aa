/*
 * Builds shelf cells outside a collection view, hands them items and reads the state of their
 * subviews. An item passes through updateView() for cover, title and misc line, then through
 * updateLoadingView(), which turns the book's file state into the overlay's look. Tests that
 * change a book call these again on the same cell, so they also check that the earlier look is
 * undone. Sizes depend on the device profile in force, so an override has to come before the cell
 * is made; the timed look depends on the shared test clock.
 */
#include "src/controller/bookshelf/BookAtShelfGridCell.h"

#include "tests/bookshelf/ShelfCellFixtures.h"

#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/CoverThumbGridCell.h"
#include "src/controller/bookshelf/DirBookCoverThumbView.h"
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"
#include "src/ui/BookCover.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace bookatshelfgridcelltest {

namespace {

using namespace shelftest;

// Prepares a cell for an item out of edit mode. The frame uses the item size of the profile in
// force at the call, so a test that needs a certain device sets its override first.
std::unique_ptr<BookAtShelfGridCell> shownCell(const std::shared_ptr<BookshelfItem>& item) {
    auto cell =
        std::make_unique<BookAtShelfGridCell>(QRectF(QPointF(), BookAtShelfGridCell::itemSize()));
    cell->setIsEditing(false);
    cell->updateView(item);
    // The overlay is not settled by updateView() alone, so both calls are made with the same item.
    cell->updateLoadingView(item);
    return cell;
}

TEST(BookAtShelfGridCellTest, SizesFollowTheDevice) {
    struct Case {
        const char* profile;
        QSizeF cover;
        QSizeF item;
        double scale;
    };
    // The large phone shares the small one's points and differs only in scale. The space under the
    // cover is 68 points on phones (204 - 136, 176 - 108) and 74 on the tablet (210 - 136).
    const std::vector<Case> cases{
        {"phone", {102, 136}, {102, 204}, 2},
        {"phone-small", {80, 108}, {80, 176}, 2},
        {"phone-large", {80, 108}, {80, 176}, 3},
        {"tablet", {102, 136}, {102, 210}, 2},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so each profile is put back before the next is set.
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        EXPECT_EQ(BookAtShelfGridCell::coverSize(), c.cover) << c.profile;
        EXPECT_EQ(BookAtShelfGridCell::itemSize(), c.item) << c.profile;
        // Cover points times screen scale: 102 x 136 at 2 gives 204 x 272 pixels, and 80 x 108 at
        // 3 gives 240 x 324.
        EXPECT_EQ(BookAtShelfGridCell::suggestedImageSize(), c.cover * c.scale) << c.profile;
        // Made without a frame: the cover's size comes from the device, not from the cell's own
        // bounds.
        BookAtShelfGridCell cell;
        EXPECT_EQ(cell.coverView()->frame(), QRectF(QPointF(0, 0), c.cover)) << c.profile;
        // The misc line stays inside the item.
        EXPECT_LE(cell.miscLbl()->frame().bottom(), c.item.height()) << c.profile;
    }
}

TEST(BookAtShelfGridCellTest, MiscLineShowsPercentOrFresh) {
    struct Case {
        QDateTime readAt;
        float percent;
        QString text;
        bool dot;
    };
    // The time decides first: no time, or one of 0 or 1 seconds, counts as never read and the
    // percent is ignored, so 0.3 shows no number. From 2 seconds on the percent shows with one
    // decimal, even when it is zero: 0.4567 becomes 45.7% and 1.0 becomes 100.0%.
    const std::vector<Case> cases{
        {secondsAfter1970(1700000000), 0.4567F, QStringLiteral("45.7%"), false},
        {secondsAfter1970(1700000000), 0.125F, QStringLiteral("12.5%"), false},
        {secondsAfter1970(2), 1.0F, QStringLiteral("100.0%"), false},
        {secondsAfter1970(1), 0.3F, QStringLiteral("全新"), true},
        {secondsAfter1970(0), 0.3F, QStringLiteral("全新"), true},
        {QDateTime(), 0, QStringLiteral("全新"), true},
    };
    // Fixes the item's width at 102, the number used in the width check below.
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    for (const Case& c : cases) {
        const auto item = storeBook(1, BookModel::SourceBought);
        item->book()->setProgress(progressAt(c.readAt, c.percent));
        BookAtShelfGridCell cell;
        cell.updateView(item);
        EXPECT_EQ(cell.miscLbl()->text(), c.text) << c.text.toStdString();
        EXPECT_EQ(cell.freshMarkView()->isHidden(), !c.dot) << c.text.toStdString();
        // The dot's room is taken from the left only. The text starts further in and is narrower
        // by the same amount, so its right edge stays at 102 minus the margin in both cases.
        const double indent = c.dot ? BookAtShelfGridCell::kMarkViewWidth : 0;
        EXPECT_EQ(cell.miscLbl()->frame().x(), BookAtShelfGridCell::kLbMargin + indent);
        EXPECT_EQ(cell.miscLbl()->frame().width(),
                  102 - 2 * BookAtShelfGridCell::kLbMargin - indent);
    }
}

TEST(BookAtShelfGridCellTest, LongTitleTakesTwoLinesThenTheToken) {
    for (const char* profile : {"phone", "phone-small", "tablet"}) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(profile));
        BookAtShelfGridCell cell;
        cell.updateView(storeBook(1, BookModel::SourceBought,
                                  QStringLiteral("一本很长很长的书名会换行的书还有更多的字")));
        // The line count and the cut text are results of layout, so it is forced before they are
        // read.
        cell.titleLbl()->layoutIfNeeded();
        EXPECT_EQ(cell.titleLbl()->numberOfVisibleLines(), 2) << profile;
        // The ellipsis shows that text was left over after the second line, not that the title
        // just fitted.
        EXPECT_TRUE(cell.titleLbl()->visibleText().endsWith(QStringLiteral("…"))) << profile;
    }
}

TEST(BookAtShelfGridCellTest, ARereadBookLosesTheDot) {
    const auto item = storeBook(1, BookModel::SourceBought);
    BookAtShelfGridCell cell;
    cell.updateView(item);
    // A new store book has no progress, so it starts with the dot. This makes sure there is
    // something to lose.
    ASSERT_FALSE(cell.freshMarkView()->isHidden());
    item->book()->setProgress(progressAt(secondsAfter1970(1700000000), 0.5F));
    // The same cell is filled again, so the mark, the text and the indent all have to be set anew
    // and not only added to.
    cell.updateView(item);
    EXPECT_TRUE(cell.freshMarkView()->isHidden());
    EXPECT_EQ(cell.miscLbl()->text(), QStringLiteral("50.0%"));
    EXPECT_EQ(cell.miscLbl()->frame().x(), BookAtShelfGridCell::kLbMargin);
}

TEST(BookAtShelfGridCellTest, FolderShowsFourThumbnailsAndItsCount) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone-small"));
    const auto dir = folder(7);
    const auto cell = shownCell(dir);
    EXPECT_EQ(cell->miscLbl()->text(), QStringLiteral("7本"));
    EXPECT_FALSE(cell->dirThumbView()->isHidden());
    // The view keeps all seven books, while its data source offers the grid only the first four
    // places.
    EXPECT_EQ(cell->dirThumbView()->bookItems().size(), 7U);
    platform::CollectionView* thumbs = cell->dirThumbView()->collectionView();
    EXPECT_EQ(thumbs->dataSource()->numberOfItems(thumbs, 0), 4);
    // Two centred columns of 31 x 42 with 6 points between and beside them, 14 below the top.
    EXPECT_EQ(thumbs->frame().y(), 14);
    auto* layout = thumbs->collectionViewLayout();
    auto* flowDelegate = cell->dirThumbView();
    // Across the 80 point cover: 6 + 31 + 6 + 31 + 6 = 80. Down it: two rows and a gap take 42 + 6
    // + 42 = 90 of the 94 points left under the top 14.
    EXPECT_EQ(flowDelegate->sizeForItem(thumbs, layout, platform::IndexPath(0, 0)), QSizeF(31, 42));
    EXPECT_EQ(flowDelegate->insetForSection(thumbs, layout, 0), platform::EdgeInsets(0, 6, 0, 6));
    EXPECT_TRUE(cell->freshMarkView()->isHidden());
    EXPECT_EQ(cell->coverView()->borderWidth(), 0);
    // Books without a cover address show their generated covers at the thumbnail's size.
    cell->layoutIfNeeded();
    // The grid makes its cells during layout, so it is laid out after the cell around it; before
    // that cellForItem() has no cell to give.
    thumbs->layoutIfNeeded();
    auto* first = dynamic_cast<CoverThumbGridCell*>(thumbs->cellForItem(platform::IndexPath(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->coverView()->frame().size(), QSizeF(31, 42));
    EXPECT_FALSE(first->coverView()->image().isNull());
    // The generated image is made for the thumbnail and not for the full cover, so it is no wider
    // than its 31 points.
    EXPECT_LE(first->coverView()->image().size().width(), 31);
    EXPECT_EQ(first->coverView()->borderWidth(), 0.5);
}

TEST(BookAtShelfGridCellTest, StandardPhoneThumbnailsAreSpacedWider) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    DirBookCoverThumbView thumbs(QRectF(0, 0, 102, 136));
    EXPECT_EQ(DirBookCoverThumbView::thumbSpacing(), 8);
    // The grid starts 16 points down and takes the rest of the cover, 136 - 16 = 120.
    EXPECT_EQ(thumbs.collectionView()->frame(), QRectF(0, 16, 102, 120));
    thumbs.resetBookItems({storeBook(1, BookModel::SourceBought)});
    platform::CollectionView* grid = thumbs.collectionView();
    EXPECT_EQ(grid->dataSource()->numberOfItems(grid, 0), 1);
    // Across the 102 point cover: 8 + 39 + 8 + 39 + 8 = 102. The size holds for a single book too,
    // so a lone thumbnail does not grow to fill the space.
    EXPECT_EQ(thumbs.sizeForItem(grid, grid->collectionViewLayout(), platform::IndexPath(0, 0)),
              QSizeF(39, 52));
}

TEST(BookAtShelfGridCellTest, RibbonTellsTheSource) {
    struct Case {
        qint32 source;
        bool shown;
    };
    // Books that are only lent or sampled get a ribbon; bought, given and own documents do not.
    const std::vector<Case> cases{
        {BookModel::SourceTrial, true},       {BookModel::SourceSubscription, true},
        {BookModel::SourceStoreBorrow, true}, {BookModel::SourceBuyBorrow, true},
        {BookModel::SourceBought, false},     {BookModel::SourceGift, false},
        {BookModel::SourceDocument, false},
    };
    for (const Case& c : cases) {
        const auto item = storeBook(1, c.source);
        const auto cell = shownCell(item);
        EXPECT_EQ(cell->coverRibbonImgView()->isHidden(), !c.shown) << c.source;
        // Image and visibility are checked separately, as a hidden view could still hold the
        // ribbon of an earlier book.
        EXPECT_EQ(cell->coverRibbonImgView()->image().isNull(), !c.shown) << c.source;
        if (c.shown) {
            EXPECT_TRUE(cell->coverRibbonImgView()->image().qimage() ==
                        BookShelfCellLook::ribbonImageForSource(c.source).qimage())
                << c.source;
        }
        // Reuse must clear both, whether or not a ribbon was showing, or the next book could
        // briefly carry this one's.
        cell->prepareForReuse();
        EXPECT_TRUE(cell->coverRibbonImgView()->isHidden());
        EXPECT_TRUE(cell->coverRibbonImgView()->image().isNull());
    }
    // Without this a single picture for all sources would pass the checks above.
    EXPECT_FALSE(BookShelfCellLook::ribbonImageForSource(BookModel::SourceTrial).qimage() ==
                 BookShelfCellLook::ribbonImageForSource(BookModel::SourceStoreBorrow).qimage());
    // Folders have no book and no ribbon.
    EXPECT_TRUE(shownCell(folder(2))->coverRibbonImgView()->isHidden());
}

// One file situation and the overlay expected for it. The message is compared only where the
// overlay shows.
struct OverlayCase {
    const char* name;
    qint32 source;
    FileSetup file;
    bool hidden;
    ShelfFileState state;
    QString errorMsg;
};

// One string with a line break, shared by all the cases that end in the failed look.
const QString kNetError = QStringLiteral("网络出错啦\n点击重试");

TEST(BookAtShelfGridCellTest, OverlayFollowsTheFile) {
    // In downloadState 1 is waiting, 2 running, 3 paused, 4 downloaded and 5 failed. With nothing
    // downloaded the source decides: bought and gift books wait for a tap, trial and borrowed ones
    // show as failed. Once unpacked, a lost download state no longer matters. The finished look
    // holds at 0.5 seconds after unpacking and is gone at 5. An open error or a needed update
    // comes before all that and asks for an update.
    const std::vector<OverlayCase> cases{
        {"bought, not downloaded",
         BookModel::SourceBought,
         {},
         false,
         ShelfFileStateNotDownloaded,
         {}},
        {"gift, not downloaded", BookModel::SourceGift, {}, false, ShelfFileStateNotDownloaded, {}},
        {"trial, not downloaded",
         BookModel::SourceTrial,
         {},
         false,
         ShelfFileStateFailed,
         kNetError},
        {"borrowed, not downloaded",
         BookModel::SourceStoreBorrow,
         {},
         false,
         ShelfFileStateFailed,
         kNetError},
        {"waiting",
         BookModel::SourceBought,
         {.downloadState = 1},
         false,
         ShelfFileStateWaiting,
         {}},
        {"running",
         BookModel::SourceBought,
         {.downloadState = 2, .progress = 40},
         false,
         ShelfFileStateDownloading,
         {}},
        {"paused", BookModel::SourceBought, {.downloadState = 3}, false, ShelfFileStatePaused, {}},
        {"failed",
         BookModel::SourceBought,
         {.downloadState = 5},
         false,
         ShelfFileStateFailed,
         kNetError},
        {"downloaded, not unpacked",
         BookModel::SourceBought,
         {.downloadState = 4},
         false,
         ShelfFileStateFinishing,
         {}},
        {"unpacked just now",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .unzippedAgo = 0.5},
         false,
         ShelfFileStateFinished,
         {}},
        {"unpacked earlier",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .unzippedAgo = 5},
         true,
         ShelfFileStateNone,
         {}},
        {"unpacked, state lost",
         BookModel::SourceBought,
         {.unzipped = true},
         true,
         ShelfFileStateNone,
         {}},
        {"open error",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .openError = 2},
         false,
         ShelfFileStateUpdateAvailable,
         {}},
        {"needs update, unpacked",
         BookModel::SourceBought,
         {.downloadState = 4, .unzipped = true, .needUpdate = true},
         false,
         ShelfFileStateUpdateAvailable,
         {}},
    };
    qint64 bookID = 10;
    for (const OverlayCase& c : cases) {
        // Each case gets an id of its own, starting at 11, so no two share a book.
        const auto item = storeBook(++bookID, c.source);
        applyFileSetup(*item->book(), c.file);
        const auto cell = shownCell(item);
        ShelfBookStateCoverView* overlay = cell->bookStateView();
        EXPECT_EQ(overlay->isHidden(), c.hidden) << c.name;
        EXPECT_EQ(overlay->decompressedState(), c.state) << c.name;
        if (!c.hidden) {
            EXPECT_EQ(overlay->errorMsg(), c.errorMsg) << c.name;
        }
    }
}

TEST(BookAtShelfGridCellTest, AnUpdateDownloadKeepsTheUpdateBit) {
    const auto item = storeBook(3, BookModel::SourceBought);
    applyFileSetup(*item->book(), {.downloadState = 2, .progress = 12, .needUpdate = true});
    const auto cell = shownCell(item);
    // The lowest bit is added to the running state, so the overlay can tell an update from a first
    // download while both show as downloading.
    EXPECT_EQ(cell->bookStateView()->fileState(), ShelfFileStateDownloading | 1);
    // The overlay carries the book's id, so its state can be matched to a book.
    EXPECT_EQ(cell->bookStateView()->identifier(), 3);
    // The same book without an update is a first download.
    item->book()->setNeedUpdate(false);
    // The bit is worked out from the book on each call and not kept from the last one, though book
    // and cell are the same.
    cell->updateLoadingView(item);
    EXPECT_EQ(cell->bookStateView()->fileState(), ShelfFileStateDownloading);
}

TEST(BookAtShelfGridCellTest, HidingKeepsTheUpdateLook) {
    const auto item = storeBook(4, BookModel::SourceBought);
    applyFileSetup(*item->book(), {.downloadState = 4, .unzipped = true, .needUpdate = true});
    const auto cell = shownCell(item);
    // Hiding asks the item again: a book still waiting for its update keeps the overlay in spite
    // of the call.
    cell->hideLoadingView(item);
    EXPECT_FALSE(cell->bookStateView()->isHidden());
    EXPECT_EQ(cell->bookStateView()->fileState(), ShelfFileStateUpdateAvailable);
    item->book()->setNeedUpdate(false);
    // With the update no longer needed the same call hides the overlay and resets its state, so no
    // old look is left behind.
    cell->hideLoadingView(item);
    EXPECT_TRUE(cell->bookStateView()->isHidden());
    EXPECT_EQ(cell->bookStateView()->fileState(), ShelfFileStateNone);
}

TEST(BookAtShelfGridCellTest, FinishedLookClearsItselfAfterASecond) {
    const auto item = storeBook(5, BookModel::SourceBought);
    // Unpacked at this very moment, so the whole second of the finished look is still ahead.
    applyFileSetup(*item->book(), {.downloadState = 4, .unzipped = true, .unzippedAgo = 0});
    const auto cell = shownCell(item);
    EXPECT_EQ(cell->bookStateView()->decompressedState(), ShelfFileStateFinished);
    // Only the clock moves; the cell is not called, so the overlay has to clear itself. At 1000 ms
    // exactly the look is already gone.
    testsupport::testClock().advance(1000);
    EXPECT_EQ(cell->bookStateView()->decompressedState(), ShelfFileStateNone);
    // Refreshed later, the unpacked book shows nothing.
    cell->updateLoadingView(item);
    // Refreshed now, the unpacking lies a second back, so the finished look must not start over.
    EXPECT_TRUE(cell->bookStateView()->isHidden());
}

TEST(BookAtShelfGridCellTest, FolderWithABookToUpdateShowsTheUpdateLook) {
    // The book changed below is the second of three, so looking at the first alone would miss it.
    const auto dir = folder(3);
    (*dir->dirObj()->bookItems())[1]->book()->setNeedUpdate(true);
    const auto cell = shownCell(dir);
    EXPECT_EQ(cell->bookStateView()->fileState(), ShelfFileStateUpdateAvailable);
    EXPECT_FALSE(cell->bookStateView()->isHidden());
    // A folder without one shows no state (its overlay, made now, is empty).
    const auto plain = shownCell(folder(3));
    // Only the state is checked here, not whether the overlay is hidden.
    EXPECT_EQ(plain->bookStateView()->fileState(), ShelfFileStateNone);
}

TEST(BookAtShelfGridCellTest, UpdateButtonAsksOnlyInTheUpdateState) {
    // Declared before the cell, which is given its address, so it outlives the cell.
    RecordingCellDelegate delegate;
    const auto item = storeBook(6, BookModel::SourceBought);
    applyFileSetup(*item->book(), {.downloadState = 4, .unzipped = true, .needUpdate = true});
    const auto cell = shownCell(item);
    // Set after the update look was first shown, so the button must find the delegate although it
    // came later.
    cell->setCellDelegate(&delegate);
    // Showing the update look twice wires the button once.
    cell->updateLoadingView(item);
    platform::Button* button = cell->bookStateView()->updateBtn();
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // One report for one tap, although the look was shown twice; a second wiring would make it
    // two.
    ASSERT_EQ(delegate.updates.size(), 1U);
    EXPECT_EQ(delegate.updates.front(), item);

    item->book()->setNeedUpdate(false);
    applyFileSetup(*item->book(), {.downloadState = 2});
    cell->updateLoadingView(item);
    // The action is sent to the button itself, past any hit test, so the silence cannot come from
    // the button being out of reach.
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(delegate.updates.size(), 1U);
    // Taps on the button are reported as updates only, never as taps on the cell.
    EXPECT_TRUE(delegate.taps.empty());
}

TEST(BookAtShelfGridCellTest, CoversOfEveryKind) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    // No cover address: the generated cover of the title.
    const auto book = storeBook(1, BookModel::SourceBought, QStringLiteral("无封面"));
    auto cell = shownCell(book);
    // Made with the same title and the phone's cover size, so the pixels can be compared one to
    // one with what the cell shows.
    const platform::Image generated =
        BookCover::imageWithBookNameAndSize(QStringLiteral("无封面"), QSizeF(102, 136));
    EXPECT_TRUE(cell->coverView()->image().qimage() == generated.qimage());
    EXPECT_EQ(cell->coverView()->borderWidth(), 0.5);
    EXPECT_TRUE(cell->coverView()->clipsToBounds());

    // A cover that fails to load gets the same generated cover.
    const auto remote = storeBook(2, BookModel::SourceBought, QStringLiteral("无封面"));
    remote->book()->setCoverURL(QStringLiteral("http://127.0.0.1:9/cover.jpg"));
    cell = shownCell(remote);
    EXPECT_EQ(cell->coverView()->imgURL(), QUrl(QStringLiteral("http://127.0.0.1:9/cover.jpg")));
    // The failure is reported by hand, so the test does not wait for the network. The title equals
    // the first book's, so the same picture is expected.
    cell->onFailedLoadCover(cell->coverView());
    EXPECT_TRUE(cell->coverView()->image().qimage() == generated.qimage());

    // The add-book tile and a folder have no border and no misc text for the tile.
    auto add = std::make_shared<BookshelfItem>();
    // The tile has neither book nor folder behind it, so the cell has to get by on the type alone.
    add->setItemType(BookshelfItem::TypeAddBook);
    cell = shownCell(add);
    EXPECT_FALSE(cell->coverView()->image().isNull());
    EXPECT_EQ(cell->coverView()->borderWidth(), 0);
    EXPECT_TRUE(cell->miscLbl()->text().isEmpty());
    EXPECT_TRUE(cell->dirThumbView()->isHidden());
    cell = shownCell(folder(1));
    EXPECT_FALSE(cell->coverView()->image().isNull());
    EXPECT_EQ(cell->coverView()->borderWidth(), 0);
}

TEST(BookAtShelfGridCellTest, EditModeMarks) {
    const auto item = storeBook(1, BookModel::SourceBought);
    BookAtShelfGridCell cell(QRectF(QPointF(), BookAtShelfGridCell::itemSize()));
    cell.updateView(item);
    // The mark is made when editing first begins; a cell never edited has none, so callers have to
    // expect null.
    EXPECT_EQ(cell.selectedMark(), nullptr);
    cell.setSelected(true);
    // Out of edit mode the mask alone shows the selection, as there is no mark yet.
    EXPECT_FALSE(cell.highlightMaskView()->isHidden());
    cell.setSelected(false);
    EXPECT_TRUE(cell.highlightMaskView()->isHidden());

    cell.setIsEditing(true);
    ASSERT_NE(cell.selectedMark(), nullptr);
    // 28 is the mark's 24 points plus a gap of 4, which puts it 4 points in from the mask's right
    // and bottom edges.
    EXPECT_EQ(cell.selectedMark()->frame(),
              QRectF(cell.highlightMaskView()->bounds().width() - 28,
                     cell.highlightMaskView()->bounds().height() - 28, 24, 24));
    // Touches pass through the mark to the cell below, so a tap on it selects like a tap anywhere
    // else on the cover.
    EXPECT_FALSE(cell.selectedMark()->isUserInteractionEnabled());
    cell.setSelected(true);
    EXPECT_TRUE(cell.selectedMark()->isSelected());
    EXPECT_FALSE(cell.selectedMark()->imageForState(platform::Control::StateSelected).isNull());
    EXPECT_FALSE(cell.highlightMaskView()->isHidden());
    cell.setSelected(false);
    EXPECT_FALSE(cell.selectedMark()->isSelected());
    EXPECT_TRUE(cell.highlightMaskView()->isHidden());

    // A folder with three selected books shows the count and the mask, whatever setSelected says.
    cell.updateView(folder(5));
    // A folder is marked by how many of its books are selected, not by its own selection.
    cell.setDirSelectedItemsCount(3);
    EXPECT_TRUE(cell.selectedMark()->isSelected());
    EXPECT_EQ(cell.selectedMark()->titleForState(platform::Control::StateSelected),
              QStringLiteral("3"));
    // The count is drawn as a title over a background picture, so the tick used for single books
    // has to be gone or both would show.
    EXPECT_TRUE(cell.selectedMark()->imageForState(platform::Control::StateSelected).isNull());
    EXPECT_FALSE(
        cell.selectedMark()->backgroundImageForState(platform::Control::StateSelected).isNull());
    EXPECT_FALSE(cell.highlightMaskView()->isHidden());
    // The collection view may clear a cell's selection at any time; a folder's count has to
    // survive that.
    cell.setSelected(false);
    EXPECT_TRUE(cell.selectedMark()->isSelected());
    EXPECT_FALSE(cell.highlightMaskView()->isHidden());
    // Zero is the way to unmark a folder: mark and mask go together.
    cell.setDirSelectedItemsCount(0);
    EXPECT_FALSE(cell.selectedMark()->isSelected());
    EXPECT_TRUE(cell.highlightMaskView()->isHidden());

    // Out of edit mode the count is dropped.
    cell.setIsEditing(false);
    // Out of edit mode a count is not stored at all, so it cannot turn up when editing starts
    // again.
    cell.setDirSelectedItemsCount(4);
    EXPECT_EQ(cell.dirSelectedItemsCount(), 0U);
    cell.setSelected(true);
    // The mark still exists after editing, so it has to ignore selection while editing is off.
    EXPECT_FALSE(cell.selectedMark()->isSelected());
}

TEST(BookAtShelfGridCellTest, OnlyCoverAndTitleTakeTouches) {
    BookAtShelfGridCell cell(QRectF(QPointF(), BookAtShelfGridCell::itemSize()));
    cell.updateView(storeBook(1, BookModel::SourceBought));
    // The border between the parts that take touches and those that do not. One point either side
    // of it is tried, so a shift in layout moves the test points along.
    const double miscTop = cell.miscLbl()->frame().top();
    EXPECT_NE(cell.hitTest(QPointF(20, 20), nullptr), nullptr);
    EXPECT_NE(cell.hitTest(QPointF(20, miscTop - 1), nullptr), nullptr);
    // Null means that the touch falls through the cell to whatever lies behind it.
    EXPECT_EQ(cell.hitTest(QPointF(20, miscTop + 1), nullptr), nullptr);
    EXPECT_EQ(cell.hitTest(QPointF(20, cell.bounds().height() - 1), nullptr), nullptr);
}

TEST(BookAtShelfGridCellTest, ReuseClearsTheOverlay) {
    const auto item = storeBook(8, BookModel::SourceTrial);
    // A failed download fills the overlay's state and its message, so the checks after reuse have
    // something to find cleared.
    applyFileSetup(*item->book(), {.downloadState = 5});
    const auto cell = shownCell(item);
    // Editing has to be on before the count is set, or the count would be dropped at once and
    // reuse would have nothing to clear.
    cell->setIsEditing(true);
    cell->setDirSelectedItemsCount(2);
    cell->prepareForReuse();
    EXPECT_TRUE(cell->bookStateView()->isHidden());
    EXPECT_EQ(cell->bookStateView()->fileState(), ShelfFileStateNone);
    EXPECT_TRUE(cell->bookStateView()->errorMsg().isEmpty());
    EXPECT_EQ(cell->dirSelectedItemsCount(), 0U);
    // With no delegate left, a cover that finishes or fails late cannot report to a cell already
    // serving another book.
    EXPECT_EQ(cell->coverView()->delegate(), nullptr);
}

TEST(BookAtShelfGridCellTest, DragImageIsTheCellAtScreenScale) {
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    const auto cell = shownCell(storeBook(1, BookModel::SourceBought));
    const platform::Image image = cell->WQ_rasterizedImage();
    // The size is in points: 102 x 204 at scale 2 means 204 x 408 pixels.
    EXPECT_EQ(image.size(), BookAtShelfGridCell::itemSize());
    EXPECT_EQ(image.scale(), 2);
    // The alpha channel lets the parts the cell does not paint stay see-through while it is
    // dragged.
    EXPECT_TRUE(image.qimage().hasAlphaChannel());
}

} // namespace

} // namespace bookatshelfgridcelltest
