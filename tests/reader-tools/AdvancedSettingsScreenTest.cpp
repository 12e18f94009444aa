// The advanced reading settings screen: the font list and its marks, choosing and applying a
// font, deleting fonts, the download button and the download feedback, the page-turn mode,
// and the Wi-Fi upload page in font mode.

#include "tests/reader-tools/AdvancedSettingsSupport.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "ui/NaviBarItem.h"
#include "ui/QVOptionalToastView.h"

namespace advancedsettingsscreentest {

namespace {

using namespace advancedtest;

constexpr int kFonts = ReaderSettingsVC::FontSection;
constexpr int kAnimation = ReaderSettingsVC::AnimationSection;

// Counts the posts of a notification while it lives.
class PostCounter {
public:
    // The callback holds `this`, so a copied counter would leave the posts going to the first
    // object's count. Keep a counter where it was made.
    explicit PostCounter(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [this](const platform::Notification&) { ++count; })) {}
    int count = 0;

private:
    // Declared after count, so count is already 0 when the observer is added and still exists when
    // the token is released.
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// Looks through the window's direct subviews and keeps the last match. The answer is null when no
// question is up, which the network test uses to show that none was asked.
QVOptionalToastView* shownQuestion(platform::Window* window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window->subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            found = toast;
        }
    }
    return found;
}

// The HUD is one shared view; the screen uses it to say why a tap led to nothing.
QString hudStatus() {
    return platform::ProgressHud::sharedView()->status();
}

TEST_F(AdvancedSettingsTest, ListsTheSystemFontFirstThenTheStoredFontsAndTheTurnModes) {
    ReaderSettingsVC* screen = open();
    // Five is the system font plus the four built-in ones. A later test removes the built-in font
    // -1 and then counts four rows.
    ASSERT_GE(screen->fonts().size(), 5u);
    EXPECT_EQ(screen->fonts()[0].sid(), 0);
    EXPECT_EQ(screen->fonts()[0].name(), QStringLiteral("系统字体"));
    // Both sides of the valid range are tried, -1 and size(), and neither may give a font.
    EXPECT_FALSE(screen->fontAtIndex(-1).has_value());
    EXPECT_FALSE(screen->fontAtIndex(qint64(screen->fonts().size())).has_value());
    EXPECT_EQ(screen->title(), QStringLiteral("高级阅读设置"));
    EXPECT_EQ(ReaderSettingsVC::titleForSection(0), QStringLiteral("字体"));
    EXPECT_TRUE(ReaderSettingsVC::titleForSection(1).isEmpty());
    EXPECT_EQ(ReaderSettingsVC::titleForSection(2), QStringLiteral("翻页动画"));

    platform::TableView* table = screen->tableView();
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRows(0), int(screen->fonts().size()));
    EXPECT_EQ(table->numberOfRows(1), 1);
    const char* const modes[] = {"连续", "滑动", "仿真", "无"};
    for (int row = 0; row < 4; ++row) {
        const IndexPath path(kAnimation, row);
        // The turn modes are in the last section, so each row is scrolled into view before its
        // cell is asked for.
        table->scrollToRow(path, platform::TableView::ScrollPosition::Middle, false);
        ReaderDownloadCell* cell = rowOf(screen, path);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), QString::fromUtf8(modes[row]));
        // isLocked() tells whether a row carries the mark of the current choice. It does not mean
        // that the row refuses taps.
        EXPECT_EQ(cell->isLocked(), row == 1) << "the default mode is 1";
    }
    EXPECT_EQ(ReaderManager::sharedManager().fdDelegate(), screen) << "while it is on screen";
}

TEST_F(AdvancedSettingsTest, SizesFollowTheIdiom) {
    for (const bool pad : {false, true}) {
        // Set before open(), so that the screen is built for that device. The footer height of 4
        // is the same on both; the row, header and bottom inset sizes differ.
        platform::DeviceProfile::Override device(pad ? QStringLiteral("tablet")
                                                     : QStringLiteral("phone"));
        ReaderSettingsVC* screen = open();
        platform::TableView* table = screen->tableView();
        EXPECT_EQ(table->rectForRow(IndexPath(kFonts, 0)).height(), pad ? 48 : 44);
        // The headers of sections with a title are taller: section 0 has 78 or 52, while section
        // 1, whose title is empty, has 48 or 32.
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), pad ? 78 : 52);
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), pad ? 48 : 32);
        EXPECT_EQ(table->rectForFooterInSection(2).height(), 4);
        EXPECT_EQ(table->contentInset().bottom, pad ? 48 : 32);
        EXPECT_EQ(table->separatorStyle(), platform::TableViewCell::SeparatorStyle::None);
        // A font row and a turn mode row are selected at the same time in one table, so single
        // selection would let one choice clear the other.
        EXPECT_TRUE(table->allowsMultipleSelection());
        EXPECT_EQ(table->backgroundColor(), ReaderManager::sharedManager().colorWithKey(3));
        // The headers let the table's colour through.
        ASSERT_NE(table->headerViewForSection(0), nullptr);
        EXPECT_EQ(table->headerViewForSection(0)->backgroundColor().alpha(), 0);
    }
}

TEST_F(AdvancedSettingsTest, TheSystemFontRowKeepsItsMarkAndCannotBeDeleted) {
    // A negative id means that no font file could be added, and the test is then skipped instead
    // of failed.
    const qint64 user = addUserFont(QStringLiteral("Mine.ttf"));
    if (user < 0) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    ReaderSettingsVC* screen = open();
    platform::TableView* table = screen->tableView();
    const IndexPath system(kFonts, 0);
    ASSERT_TRUE(rowOf(screen, system)->isLocked());

    // With multiple selection, a tap on a selected row would normally deselect it. The screen has
    // to undo that, or no font would be marked.
    tap(screen, system);
    EXPECT_TRUE(rowOf(screen, system)->isLocked()) << "tapping the chosen row again";
    EXPECT_TRUE(rowOf(screen, system)->isSelected());
    EXPECT_EQ(screen->selectedFontID(), 0);
    EXPECT_FALSE(table->dataSource()->canEditRow(table, system));

    // A user font that is not chosen may go; once chosen, it may not, and the system font may
    // still not.
    const IndexPath mine(kFonts, fontRow(screen, user));
    EXPECT_TRUE(table->dataSource()->canEditRow(table, mine));
    tap(screen, mine);
    // selectedFontID() is the choice pending on this screen, while ReaderManager holds the font
    // the reader uses. The two differ from this tap until the screen closes.
    EXPECT_EQ(screen->selectedFontID(), user);
    EXPECT_TRUE(rowOf(screen, mine)->isLocked());
    EXPECT_FALSE(rowOf(screen, system)->isLocked());
    EXPECT_FALSE(rowOf(screen, system)->isSelected());
    EXPECT_FALSE(table->dataSource()->canEditRow(table, mine));
    // The system font stays protected even when it is not chosen, so the rule is more than "the
    // chosen row cannot go".
    EXPECT_FALSE(table->dataSource()->canEditRow(table, system));
    EXPECT_EQ(ReaderManager::sharedManager().font().sid(), 0) << "not applied before closing";

    // Back to the system font with one tap.
    tap(screen, system);
    EXPECT_EQ(screen->selectedFontID(), 0);
    EXPECT_TRUE(rowOf(screen, system)->isLocked());
}

// Font 2 is listed but has no file yet, so its row carries the download button. A tap on the row
// must leave the choice at 0, and with no file there is nothing to delete.
TEST_F(AdvancedSettingsTest, AFontNotDownloadedCanBeNeitherChosenNorDeleted) {
    ReaderSettingsVC* screen = open();
    platform::TableView* table = screen->tableView();
    const IndexPath kai(kFonts, fontRow(screen, 2));
    ReaderDownloadCell* cell = rowOf(screen, kai);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->accessoryView(), cell->downloadBtn());
    EXPECT_EQ(cell->downloadBtn()->currentTitle(), QStringLiteral("下载"));
    tap(screen, kai);
    EXPECT_EQ(screen->selectedFontID(), 0);
    EXPECT_FALSE(rowOf(screen, kai)->isLocked());
    EXPECT_FALSE(table->dataSource()->canEditRow(table, kai));
}

TEST_F(AdvancedSettingsTest, DownloadFeedbackNeverGoesBackAndEndsInOneOutcome) {
    std::vector<qint64> asked;
    // The recorder replaces the shared downloader, so a tap on the button ends as a font id in
    // `asked`. The test itself then plays the downloader's part and sends the reports.
    ReaderFontDownloading::setShared(std::make_unique<RecordingDownloader>(&asked));
    ReaderSettingsVC* screen = open();
    const int row = fontRow(screen, 1);
    const IndexPath path(kFonts, row);
    ReaderDownloadCell* cell = rowOf(screen, path);
    ASSERT_NE(cell, nullptr);

    platform::EventInjector touches(window());
    touches.tapView(cell->downloadBtn());
    settle(300);
    ASSERT_EQ(asked, std::vector<qint64>{1}) << "the button asks for its row's font";

    // The downloader reports to whoever the hub names.
    ReaderFontDownloadDelegate* delegate = ReaderManager::sharedManager().fdDelegate();
    ASSERT_EQ(delegate, screen);
    const ReaderFont font = *screen->fontAtIndex(row);
    // The button shows the highest progress so far, rounded to a whole percent. After 55, a report
    // of 40 still shows "55%", 55.4 rounds to 55, and 72.6 moves it on to "73%".
    const struct {
        double progress;
        const char* shown;
    } reports[] = {{0, "0%"}, {55, "55%"}, {40, "55%"}, {55.4, "55%"}, {72.6, "73%"}};
    for (const auto& report : reports) {
        delegate->readerFont(font, report.progress);
        EXPECT_EQ(cell->downloadBtn()->currentTitle(), QLatin1String(report.shown))
            << report.progress;
        // cType() is 2 for as long as reports come in, and goes back to 0 after the failure below.
        EXPECT_EQ(cell->downloadBtn()->cType(), 2);
    }
    delegate->readerFontDownloadFailed(font);
    EXPECT_EQ(cell->downloadBtn()->currentTitle(), QStringLiteral("下载"));
    EXPECT_EQ(cell->downloadBtn()->cType(), 0);
    // A failure also clears the highest value kept so far. Without that, 10 would be held back by
    // the earlier 72.6 and the button would not show the new attempt.
    delegate->readerFont(font, 10);
    EXPECT_EQ(cell->downloadBtn()->currentTitle(), QStringLiteral("10%")) << "a new attempt";

    delegate->readerFontDownloadFinished(font);
    // The cast gives null both for a row without an accessory and for one of another kind, so this
    // checks just that the download button has gone.
    EXPECT_EQ(qobject_cast<DownloadBtn*>(cell->accessoryView()), nullptr) << "the button is gone";
    // A font whose row is off the list changes nothing.
    ReaderFont stranger;
    stranger.setSid(99);
    // No check follows these calls. They only have to cope with a font that has no row to update.
    delegate->readerFont(stranger, 50);
    delegate->readerFontDownloadFailed(stranger);

    // Closing the screen stops the reports.
    screen->dismiss();
    // Closing finishes in the event loop, so the delegate is read only after settle(). A delegate
    // left behind would let a later report reach a closed screen.
    settle();
    EXPECT_EQ(ReaderManager::sharedManager().fdDelegate(), nullptr);
}

TEST_F(AdvancedSettingsTest, DownloadsAskForTheNetworkFirst) {
    std::vector<qint64> asked;
    ReaderFontDownloading::setShared(std::make_unique<RecordingDownloader>(&asked));
    ReaderSettingsVC* screen = open();
    ReaderDownloadCell* cell = rowOf(screen, IndexPath(kFonts, fontRow(screen, 3)));
    ASSERT_NE(cell, nullptr);

    // With no network the screen shows a message, asks nothing and requests nothing. On a mobile
    // connection it asks first, and only 是 leads to a request.
    platform::Reachability::shared().setOverride(Reach::NotReachable);
    screen->onTapDownload(cell);
    EXPECT_EQ(hudStatus(), QStringLiteral("您的网络未连接，请连通网络后再试。"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(shownQuestion(window()), nullptr);

    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    screen->onTapDownload(cell);
    settle(300);
    QVOptionalToastView* question = shownQuestion(window());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->cancelButton()->currentTitle(), QStringLiteral("否"));
    EXPECT_EQ(question->doneButton()->currentTitle(), QStringLiteral("是"));
    question->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_TRUE(asked.empty()) << "否 starts nothing";

    // The earlier 否 is not remembered, so the question must come up again. The pointer is looked
    // up anew because the first question has been closed.
    screen->onTapDownload(cell);
    settle(300);
    question = shownQuestion(window());
    ASSERT_NE(question, nullptr);
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_EQ(asked, std::vector<qint64>{3});
}

TEST_F(AdvancedSettingsTest, ChoosingAndClosingAppliesTheFont) {
    const qint64 user = addUserFont(QStringLiteral("Chosen.ttf"));
    if (user < 0) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    // The reading screen hides the status bar; the settings show it while they are open.
    platform::Application::shared().setStatusBarHidden(true);
    ReaderSettingsVC* screen = open();
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    tap(screen, IndexPath(kFonts, fontRow(screen, user)));
    // Counting starts after the tap, so the single post expected below belongs to closing the
    // screen.
    PostCounter styleChanges(ReaderManager::kReadStyleChangedNotification);
    // The back button closes the screen.
    auto* back = qobject_cast<NaviBarItem*>(screen->navigationItem()->leftBarButtonItem());
    ASSERT_NE(back, nullptr);
    back->customView()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    // Closing applies the pending choice in three places: the manager's font, the stored font id,
    // which must match it, and one style notification. A second post would make its observers do
    // the same work twice.
    EXPECT_EQ(ReaderManager::sharedManager().font().sid(), user);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(
                  QLatin1String(ReaderManager::kReaderFontIdKey)),
              user);
    EXPECT_EQ(styleChanges.count, 1);
    EXPECT_EQ(root()->presentedViewController(), nullptr);
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden()) << "hidden again on a phone";
    // The status bar state belongs to the shared application, so it is put back for the tests that
    // follow.
    platform::Application::shared().setStatusBarHidden(false);
}

TEST_F(AdvancedSettingsTest, ReportsItsPageViewWhileOnScreen) {
    auto& pages = platform::AnalyticsClient::pageViews();
    // The records are kept in a shared client and may hold views of this screen from earlier
    // tests. Clearing them first allows an exact comparison: one begin, then one end, under the
    // same page name.
    pages.clearRecords();
    ReaderSettingsVC* screen = open();
    screen->dismiss();
    settle();
    using Kind = platform::AnalyticsClient::Record::Kind;
    std::vector<std::pair<Kind, QString>> seen;
    for (const auto& record : pages.records()) {
        seen.emplace_back(record.kind, record.name);
    }
    const QString page = QStringLiteral("阅读_更多设置页面_iOS");
    EXPECT_EQ(seen, (std::vector<std::pair<Kind, QString>>{{Kind::PageBegin, page},
                                                           {Kind::PageEnd, page}}));
}

TEST_F(AdvancedSettingsTest, ClosingWithTheReadersOwnFontChangesNothing) {
    const qint64 user = addUserFont(QStringLiteral("Same.ttf"));
    if (user < 0) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    // Set before open(), because the screen takes its marked font from the manager when it opens.
    ReaderManager::sharedManager().setFont(*RXDBManager::sharedInstance().fontWithFontID(user));
    ReaderSettingsVC* screen = open();
    EXPECT_EQ(screen->selectedFontID(), user) << "the stored font is marked";
    EXPECT_TRUE(rowOf(screen, IndexPath(kFonts, fontRow(screen, user)))->isLocked());
    // Away and back again before closing.
    tap(screen, IndexPath(kFonts, 0));
    tap(screen, IndexPath(kFonts, fontRow(screen, user)));
    // Created after setFont() above, so that a post from that call is not counted.
    PostCounter styleChanges(ReaderManager::kReadStyleChangedNotification);
    screen->dismiss();
    settle();
    EXPECT_EQ(styleChanges.count, 0);
    EXPECT_EQ(ReaderManager::sharedManager().font().sid(), user);
}

// Unlike a font, a turn mode does not wait for the screen to close. Each real change posts once:
// the count is 1 after mode 2, still 1 after tapping mode 2 again, and 2 after going back to mode
// 1.
TEST_F(AdvancedSettingsTest, ATurnModeAppliesAtOnce) {
    ReaderSettingsVC* screen = open();
    PostCounter turns(ReaderManager::kTurnPageAnimationStyleChangedNotification);
    tap(screen, IndexPath(kAnimation, 2));
    EXPECT_EQ(ReaderManager::sharedManager().tpAnimationType(), 2);
    EXPECT_EQ(turns.count, 1);
    EXPECT_TRUE(rowOf(screen, IndexPath(kAnimation, 2))->isLocked());
    EXPECT_FALSE(rowOf(screen, IndexPath(kAnimation, 1))->isLocked());
    tap(screen, IndexPath(kAnimation, 2));
    EXPECT_EQ(turns.count, 1) << "the chosen mode again";
    EXPECT_TRUE(rowOf(screen, IndexPath(kAnimation, 2))->isLocked());
    tap(screen, IndexPath(kAnimation, 1));
    EXPECT_EQ(ReaderManager::sharedManager().tpAnimationType(), 1);
    EXPECT_EQ(turns.count, 2);
}

TEST_F(AdvancedSettingsTest, DeletingAUserFontIsDecidedByItsIdNotItsRow) {
    // Without font -1 the first user font sits where a built-in font used to be.
    RXDBManager::sharedInstance().initialDownloadableFonts();
    ASSERT_TRUE(RXDBManager::sharedInstance().deleteFont(-1));
    const qint64 user = addUserFont(QStringLiteral("Early.ttf"));
    if (user < 0) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    ReaderSettingsVC* screen = open();
    const int row = fontRow(screen, user);
    // Rows 0 to 3 hold the system font and the three built-in fonts left, so the user font lands
    // on row 4. A rule based on row numbers would take it for a built-in font and keep its row.
    ASSERT_EQ(row, 4);
    // The path is read before the deletion, because the list no longer has this entry afterwards.
    const QString file = screen->fonts()[size_t(row)].fullPath();
    platform::TableView* table = screen->tableView();
    table->dataSource()->commitEditingStyle(table, platform::TableViewCell::EditingStyle::Delete,
                                            IndexPath(kFonts, row));
    settle();
    EXPECT_EQ(fontRow(screen, user), -1);
    EXPECT_EQ(table->numberOfRows(kFonts), 4);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The font must be gone from the list, from the disk and from the store. If the store kept it,
    // it would come back the next time the list is loaded.
    EXPECT_TRUE(RXDBManager::sharedInstance().allUserUploadedFonts().empty());
}

TEST_F(AdvancedSettingsTest, DeletingABuiltInFontShowsItsDownloadButtonAgain) {
    // The file must be in place before the screen opens, so that font 3 is listed as downloaded
    // and can be deleted.
    placeBuiltInFile(3);
    ReaderSettingsVC* screen = open();
    const int row = fontRow(screen, 3);
    const IndexPath path(kFonts, row);
    platform::TableView* table = screen->tableView();
    ASSERT_EQ(qobject_cast<DownloadBtn*>(rowOf(screen, path)->accessoryView()), nullptr)
        << "downloaded";
    ASSERT_TRUE(table->dataSource()->canEditRow(table, path));
    table->dataSource()->commitEditingStyle(table, platform::TableViewCell::EditingStyle::Delete,
                                            path);
    settle();
    // Deleting a built-in font removes its file but not its entry. It can be downloaded again, so
    // the row stays where it was and offers the button.
    EXPECT_EQ(fontRow(screen, 3), row) << "the row stays";
    EXPECT_FALSE(screen->fontAtIndex(row)->hasDownloaded());
    // The cell is fetched again, since the update may have given the row a different one.
    ReaderDownloadCell* cell = rowOf(screen, path);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->accessoryView(), cell->downloadBtn());
    EXPECT_EQ(cell->downloadBtn()->currentTitle(), QStringLiteral("下载"));
}

TEST_F(AdvancedSettingsTest, DeletingTheCurrentUserFontOnTheWifiPageFallsBackToTheSystemFont) {
    const qint64 user = addUserFont(QStringLiteral("Gone.ttf"));
    if (user < 0) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    // Kept as a local copy, because the store's entry is deleted below while the path is still
    // needed for the check on the disk.
    const ReaderFont font = *RXDBManager::sharedInstance().fontWithFontID(user);
    ReaderManager::sharedManager().setFont(font);
    ReaderSettingsVC* screen = open();
    ASSERT_EQ(screen->selectedFontID(), user);

    // The list refuses to delete the chosen font, but this call accepts it. The reader must
    // therefore be moved to font 0 at once, or it would go on using a font whose file is gone.
    screen->willDeleteFont(font);
    settle(300);
    EXPECT_EQ(ReaderManager::sharedManager().font().sid(), 0);
    EXPECT_EQ(screen->selectedFontID(), 0);
    EXPECT_EQ(fontRow(screen, user), -1);
    EXPECT_FALSE(QFileInfo::exists(font.fullPath()));
    EXPECT_TRUE(RXDBManager::sharedInstance().allUserUploadedFonts().empty());
    const IndexPath system(kFonts, 0);
    EXPECT_TRUE(rowOf(screen, system)->isLocked());
    // The mark on the cell and the table's selection are separate states. Both have to move to the
    // system font's row, or the next tap would start from the wrong state.
    const auto selected = screen->tableView()->indexPathsForSelectedRows();
    EXPECT_NE(std::find(selected.begin(), selected.end(), system), selected.end());
}

TEST_F(AdvancedSettingsTest, DeletingAnotherFontOnTheWifiPageKeepsTheReadersFont) {
    const qint64 kept = addUserFont(QStringLiteral("Kept.ttf"));
    const qint64 other = addUserFont(QStringLiteral("Other.ttf"));
    if (kept < 0 || other < 0) {
        ZOZURU_SKIP_WITHOUT_FONT("no font file found through fontconfig");
    }
    ReaderManager::sharedManager().setFont(*RXDBManager::sharedInstance().fontWithFontID(kept));
    ReaderSettingsVC* screen = open();
    screen->willDeleteFont(*RXDBManager::sharedInstance().fontWithFontID(other));
    EXPECT_EQ(ReaderManager::sharedManager().font().sid(), kept);
    EXPECT_EQ(screen->selectedFontID(), kept);
    // Rows can move up after a deletion, so both fonts are looked up by id, with -1 meaning not in
    // the list.
    EXPECT_EQ(fontRow(screen, other), -1);
    EXPECT_NE(fontRow(screen, kept), -1);
}

// A page standing for the Wi-Fi upload page, made by an installed maker.
class PageMaker : public WifiUploadPageMaker {
public:
    // Notes both arguments and returns a plain page, so the test can see how the screen asked for
    // it without starting a server.
    platform::ViewController* initWithStartServerIsFont(bool isFont,
                                                        WifiDocumentDelegate* delegate) override {
        fontMode = isFont;
        receiver = delegate;
        page = new platform::ViewController;
        return page;
    }
    bool fontMode = false;
    WifiDocumentDelegate* receiver = nullptr;
    // Follows the page without owning it. It is null until the page is asked for, and null again
    // once the page has been destroyed.
    QPointer<platform::ViewController> page;
};

TEST_F(AdvancedSettingsTest, TheWifiRowOpensTheUploadPageInFontModeOnlyOverWifi) {
    auto maker = std::make_unique<PageMaker>();
    // setShared() takes over the maker, so a plain pointer is kept to read what it noted. It is
    // valid only while this maker stays installed.
    PageMaker* made = maker.get();
    WifiUploadPageMaker::setShared(std::move(maker));
    ReaderSettingsVC* screen = open();

    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    tap(screen, IndexPath(ReaderSettingsVC::WifiSection, 0));
    EXPECT_EQ(hudStatus(), QStringLiteral("您没有连接Wi-Fi网络，无法开启传书服务。"));
    // A null page shows that the maker was not asked at all, so nothing was built and then thrown
    // away.
    EXPECT_EQ(made->page, nullptr);
    // A font row and a turn mode row may be selected. A third selected row would be the Wi-Fi row
    // left highlighted after the refusal.
    EXPECT_TRUE(screen->tableView()->indexPathsForSelectedRows().size() <= 2u)
        << "the Wi-Fi row does not stay selected";

    platform::Reachability::shared().setOverride(Reach::ReachableViaWiFi);
    tap(screen, IndexPath(ReaderSettingsVC::WifiSection, 0));
    settle();
    ASSERT_NE(made->page, nullptr);
    EXPECT_TRUE(made->fontMode);
    EXPECT_EQ(made->receiver, static_cast<WifiDocumentDelegate*>(screen));
    // The page is not presented by itself: it sits in a navigation controller of its own, and that
    // controller is what the screen's navigation controller presents.
    auto* navigation = qobject_cast<NKNavigationController*>(made->page->navigationController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(screen->navigationController()->presentedViewController(), navigation);
}

// This test installs no maker, so there is no page to show. The tap must end quietly, without
// presenting an empty navigation controller.
TEST_F(AdvancedSettingsTest, WithoutAnUploadPageTheWifiRowPresentsNothing) {
    ReaderSettingsVC* screen = open();
    tap(screen, IndexPath(ReaderSettingsVC::WifiSection, 0));
    settle();
    EXPECT_EQ(screen->navigationController()->presentedViewController(), nullptr);
}

} // namespace

} // namespace advancedsettingsscreentest
