// The folder screen's opening and closing: the messages to the shelf in order, the class-wide
// flag that keeps two folders from animating at once, the screen's geometry, and renaming the
// folder in the header above the pane.

#include "tests/bookshelf/ShelfDirectoryVCTestSupport.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/TextField.h"

#include <gtest/gtest.h>

namespace shelfdirectoryvctest {

namespace {

using namespace dirtest;

const QString kName = QStringLiteral("散文");

// The keys fall from 30 to 10 and the highest comes first, so the rows hold books 1, 2 and 3. The
// folder's id is 7, which the tests use to read the stored name back.
std::shared_ptr<BookshelfDirItem> threeBooks(const QString& name = kName) {
    return storedFolder(7, name, {{1, 30}, {2, 20}, {3, 10}});
}

TEST(ShelfDirectoryVCTest, OpeningShowsTheGridInThePaneAndBuildsTheHeaderAfterFourTenths) {
    FolderStage stage(threeBooks());
    ShelfDirectoryVC* screen = stage.screen;
    EXPECT_EQ(screen->view()->frame(), QRectF(0, 0, 375, 667)) << "the whole phone screen";
    // The flag belongs to the class, so one left set by an earlier screen would make showInView
    // below do nothing.
    ASSERT_FALSE(ShelfDirectoryVC::isAnimating());

    screen->showInView(stage.root.view());
    EXPECT_EQ(stage.shelf.log, QStringList{QStringLiteral("willShow")});
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(ShelfDirectoryVC::isAnimating());
    ASSERT_NE(screen->folder(), nullptr);
    EXPECT_EQ(screen->folder()->superview(), screen->view());
    EXPECT_EQ(screen->collectionView()->superview(), screen->folder()->paneView());
    // The grid takes half the screen's height, 667 / 2 = 333.5, and the folder view is centred at
    // half of each side.
    EXPECT_EQ(screen->collectionView()->frame(), QRectF(0, 0, 375, 333.5));
    EXPECT_EQ(screen->folder()->position(), QPointF(187.5, 333.5));
    EXPECT_EQ(screen->nameTextView(), nullptr);

    // One millisecond short of the delay and then the last one, so the test fixes the exact moment
    // at which the flag drops and the header appears.
    advance(ShelfDirectoryVC::kHeaderDelayMs - 1);
    EXPECT_TRUE(ShelfDirectoryVC::isAnimating());
    advance(1);
    EXPECT_FALSE(ShelfDirectoryVC::isAnimating());
    EXPECT_TRUE(screen->folder()->isOpen());
    ASSERT_NE(screen->nameTextView(), nullptr);
    // The top is at 234.5 and the height 48, so the header ends at 282.5.
    EXPECT_EQ(screen->nameTextView()->frame(), QRectF(0, 333.5 + 1 - 100, 375, 48));
    EXPECT_EQ(screen->nameTextField()->text(), kName);
    // 48 points are left free on each side, which makes the field 279 wide.
    EXPECT_EQ(screen->nameTextField()->frame(), QRectF(48, 0, 375 - 96, 48));
    EXPECT_TRUE(screen->nameClearBtn()->isHidden()) << "only in edit mode";
    const auto subviews = screen->folder()->subviews();
    const auto header = std::find(subviews.begin(), subviews.end(), screen->nameTextView());
    ASSERT_NE(header, subviews.end());
    // Subviews run from back to front, so the entry after the header is the view directly over it.
    EXPECT_EQ(*(header + 1), screen->folder()->paneView()) << "just below the pane";
    advance(300);
    EXPECT_DOUBLE_EQ(screen->nameTextView()->alpha(), 1);
    EXPECT_EQ(stage.grid()->numberOfItems(0), 3);
}

TEST(ShelfDirectoryVCTest, OnATabletTheScreenLeavesTheTabBarOutAndTheHeaderIsTaller) {
    // The override must stand before the stage is built, because the screen already has its frame
    // before it is shown.
    platform::DeviceProfile::Override tablet(*platform::DeviceProfile::named("tablet"));
    FolderStage stage(threeBooks());
    // 64 points are left out on the left and 20 at the top; the far corner is at 768 by 1024.
    EXPECT_EQ(stage.screen->view()->frame(), QRectF(64, 20, 704, 1004));
    stage.open();
    ASSERT_NE(stage.screen->nameTextView(), nullptr);
    // The same sum as on the phone with 150 in place of 100: half of 1004 is 502, so the top is at
    // 353.
    EXPECT_EQ(stage.screen->nameTextView()->frame(), QRectF(0, 502 + 1 - 150, 704, 64));
}

TEST(ShelfDirectoryVCTest, ClosingCommitsTheNameTellsTheShelfAndTearsTheScreenDown) {
    FolderStage stage(threeBooks());
    stage.open();
    ShelfDirectoryVC* screen = stage.screen;
    QString storedAtWillDismiss;
    // The hook runs inside the willDismiss message, so it reads the database as the shelf would
    // find it at that moment.
    stage.shelf.onWillDismiss = [&] { storedAtWillDismiss = storedDirName(7); };
    // The text is only typed; neither return nor a loss of focus has committed it, so closing has
    // to do that itself.
    screen->nameTextField()->setText(QStringLiteral("小说"));
    stage.shelf.log.clear();

    screen->dismissAnimated(true);
    EXPECT_TRUE(screen->nameTextView()->isHidden());
    EXPECT_TRUE(ShelfDirectoryVC::isAnimating());
    EXPECT_EQ(stage.shelf.log, QStringList{QStringLiteral("willDismiss")});
    EXPECT_EQ(storedAtWillDismiss, QStringLiteral("小说")) << "the pending name goes first";
    // The screen counts as visible until the closing animation ends, though its header is hidden
    // at once.
    EXPECT_TRUE(screen->isVisible());

    advance(1000);
    EXPECT_EQ(stage.shelf.log,
              (QStringList{QStringLiteral("willDismiss"), QStringLiteral("didDismiss")}));
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(ShelfDirectoryVC::isAnimating());
    EXPECT_EQ(screen->view()->superview(), nullptr);
    EXPECT_EQ(screen->dirItem(), nullptr);

    // The stage still owns the screen, so the pointer is valid; a repeated close must not report
    // again.
    screen->dismissAnimated(true);
    EXPECT_EQ(stage.shelf.log.count(QStringLiteral("didDismiss")), 1) << "closed once";
}

TEST(ShelfDirectoryVCTest, ATapOnThePictureClosesTheFolderThroughTheSameSteps) {
    FolderStage stage(threeBooks());
    stage.open();
    stage.shelf.log.clear();
    // The tap goes to the window at a point near the top, well above the header at 234.5, so the
    // normal touch path has to find the view that closes the folder.
    platform::EventInjector(&stage.window).tap(QPointF(187, 20));
    advance(1000);
    EXPECT_EQ(stage.shelf.log,
              (QStringList{QStringLiteral("willDismiss"), QStringLiteral("didDismiss")}));
    EXPECT_FALSE(stage.screen->isVisible());
}

TEST(ShelfDirectoryVCTest, ClosingWithoutAnimationRemovesAtOnceAndOnlyAShownFolderReports) {
    {
        FolderStage stage(threeBooks());
        stage.open();
        stage.shelf.log.clear();
        stage.screen->dismissAnimated(false);
        // Without animation there is no willDismiss, and didDismiss arrives before the clock
        // moves.
        EXPECT_EQ(stage.shelf.log, QStringList{QStringLiteral("didDismiss")});
        EXPECT_EQ(stage.screen->view()->superview(), nullptr);
        EXPECT_FALSE(ShelfDirectoryVC::isAnimating());
    }
    // This folder was never shown, so closing it takes its view down but tells the shelf nothing,
    // even when animation is asked for.
    FolderStage never(storedFolder(8, QStringLiteral("b"), {{4, 5}}));
    never.screen->dismissAnimated(true);
    EXPECT_TRUE(never.shelf.log.isEmpty());
    EXPECT_EQ(never.screen->view()->superview(), nullptr);
}

TEST(ShelfDirectoryVCTest, NoFolderOpensWhileAnotherAnimatesOrWhenItIsOpenAlready) {
    FolderStage first(threeBooks());
    auto other = storedFolder(8, QStringLiteral("b"), {{4, 5}});
    // Each stage has its own shelf and window; what links the two screens is the class-wide flag.
    FolderStage second(other);
    first.screen->showInView(first.root.view());
    // A refused call is dropped, not queued: the second folder stays closed until showInView is
    // called again below.
    second.screen->showInView(second.root.view());
    EXPECT_FALSE(second.screen->isVisible()) << "the first one is opening";
    EXPECT_TRUE(second.shelf.log.isEmpty());

    // This is past the header delay, so the flag is down and the next refusal comes from the
    // folder being open already.
    advance(500);
    first.screen->showInView(first.root.view());
    EXPECT_EQ(first.shelf.log.count(QStringLiteral("willShow")), 1) << "open already";

    first.screen->dismissAnimated(true);
    second.screen->showInView(second.root.view());
    EXPECT_FALSE(second.screen->isVisible()) << "the first one is closing";
    advance(1000);
    second.screen->showInView(second.root.view());
    EXPECT_TRUE(second.screen->isVisible());
    advance(500);
}

TEST(ShelfDirectoryVCTest, AScreenGoneWhileItOpensLetsTheNextFolderOpen) {
    {
        FolderStage stage(threeBooks());
        stage.screen->showInView(stage.root.view());
        // The stage is destroyed at the end of this block, in the middle of the opening. If the
        // flag outlived the screen, every later folder would be refused, in the tests that follow
        // as well.
        ASSERT_TRUE(ShelfDirectoryVC::isAnimating());
    }
    EXPECT_FALSE(ShelfDirectoryVC::isAnimating());
}

TEST(ShelfDirectoryVCTest, EditModeTurnsTheHeaderBlackWithItsClearButton) {
    FolderStage stage(threeBooks());
    stage.open();
    ShelfDirectoryVC* screen = stage.screen;
    // On an open screen the change shows at once, header colour included; the clock is not
    // advanced before the checks.
    screen->setIsEditing(true);
    EXPECT_TRUE(screen->collectionView()->allowsMultipleSelection());
    EXPECT_EQ(screen->nameTextView()->backgroundColor(), QColor(0, 0, 0));
    EXPECT_FALSE(screen->nameClearBtn()->isHidden());

    screen->nameTextField()->setText(QStringLiteral("abc"));
    // The clear button acts on touch down, while the header's tap control further down acts on
    // touch up inside.
    screen->nameClearBtn()->sendActionsForControlEvents(platform::Control::TouchDown);
    EXPECT_EQ(screen->nameTextField()->text(), QString());

    screen->setIsEditing(false);
    EXPECT_FALSE(screen->collectionView()->allowsMultipleSelection());
    EXPECT_EQ(screen->nameTextView()->backgroundColor().alpha(), 0);
    EXPECT_TRUE(screen->nameClearBtn()->isHidden());
}

// ---- Renaming ----

struct RenameCase {
    const char* what;
    const char* start;
    const char* typed;
    // What both the database and the folder item must hold afterwards; a value equal to `start`
    // means that no rename is expected.
    const char* stored;
    const char* shown;
};

TEST(ShelfDirectoryVCTest, RenamingStoresATrimmedNewNameAndKeepsTheOldOneOtherwise) {
    // The spaces-only name begins with a full-width space, so trimming has to cover more than
    // ASCII blanks.
    const RenameCase cases[] = {
        {"a padded name is stored trimmed", "散文", "  小说 \n", "小说", "小说"},
        {"an empty name keeps the old one", "散文", "", "散文", "散文"},
        {"spaces only keep the old one", "散文", "　  ", "散文", "散文"},
        {"the same name writes nothing", "散文", " 散文 ", "散文", "散文"},
    };
    quint64 dirID = 10;
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Ids run from 11 to 14, and each folder's single book takes the folder's id, so the cases
        // share no shelf entries.
        ++dirID;
        FolderStage stage(storedFolder(dirID, QString::fromUtf8(c.start), {{qint64(dirID), 30}}));
        stage.open();
        // Recording starts after the opening, so the count covers this rename alone.
        shelfedit::PostRecorder renamed(RXDBManager::kDidRenameShelfDirectoryNameNotification);
        platform::TextField* field = stage.screen->nameTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(QString::fromUtf8(c.typed));
        // Return gives up the focus, and the name is committed on that way out.
        field->pressReturn();
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(storedDirName(dirID), QString::fromUtf8(c.stored));
        EXPECT_EQ(stage.screen->dirItem()->dirName(), QString::fromUtf8(c.stored));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        // Only the first case changes the name and posts once. In the last, \" 散文 \" trims to the
        // name already stored, so nothing is posted.
        const bool changed = QString::fromUtf8(c.start) != QString::fromUtf8(c.stored);
        EXPECT_EQ(renamed.count, changed ? 1 : 0);
        // The header needs this time to fade back from its black renaming look.
        advance(300);
        EXPECT_EQ(stage.screen->nameTextView()->backgroundColor().alpha(), 0);
        EXPECT_TRUE(stage.screen->nameClearBtn()->isHidden());
        EXPECT_EQ(stage.screen->nameTextView()->superview(), stage.screen->folder())
            << "back below the pane";
    }
}

TEST(ShelfDirectoryVCTest, AnUnnamedFolderShowsAnEmptyFieldWhenRenamingStarts) {
    FolderStage stage(threeBooks(QString::fromUtf8(ShelfDirectoryVC::kUnnamedDirName)));
    stage.open();
    platform::TextField* field = stage.screen->nameTextField();
    EXPECT_EQ(field->text(), QString::fromUtf8(ShelfDirectoryVC::kUnnamedDirName));

    // A tap on the header starts renaming and brings the header to the front.
    stage.screen->nameTapControl()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), QString());
    // For renaming, the header moves out of the folder view, where it lies beneath the pane, into
    // the screen's own view.
    EXPECT_EQ(stage.screen->nameTextView()->superview(), stage.screen->view());
    advance(300);
    EXPECT_EQ(stage.screen->nameTextView()->backgroundColor(), QColor(0, 0, 0));
    EXPECT_FALSE(stage.screen->nameClearBtn()->isHidden());

    // Leaving the field empty counts as no new name, so the label comes back and the stored name
    // stays as it was.
    field->resignFirstResponder();
    EXPECT_EQ(field->text(), QString::fromUtf8(ShelfDirectoryVC::kUnnamedDirName));
    EXPECT_EQ(storedDirName(7), QString::fromUtf8(ShelfDirectoryVC::kUnnamedDirName));
}

TEST(ShelfDirectoryVCTest, ANameTheDatabaseRefusesLeavesTheOldNameShown) {
    FolderStage stage(threeBooks());
    stage.open();
    // The trigger makes updates of bookshelf fail, while the name is read from shelfdir by
    // storedDirName. The test therefore relies on a rename updating bookshelf as well.
    ASSERT_TRUE(datatest::exec(QStringLiteral(
        "CREATE TRIGGER refuse_rename BEFORE UPDATE ON bookshelf BEGIN SELECT RAISE(ABORT, "
        "'refused'); END")));
    platform::TextField* field = stage.screen->nameTextField();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText(QStringLiteral("小说"));
    // Losing the focus commits just as return does, so this is where the database refuses.
    field->resignFirstResponder();
    // The field and the folder item must fall back together, or the screen would show a name that
    // was never stored.
    EXPECT_EQ(field->text(), kName);
    EXPECT_EQ(stage.screen->dirItem()->dirName(), kName);
}

} // namespace

} // namespace shelfdirectoryvctest
