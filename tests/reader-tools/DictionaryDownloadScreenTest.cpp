// The dictionary download screen over a page: its one row and the button's states ("下载",
// "等待", the percentages, "完成"), the network check of a tap, the listener it is while shown,
// and the sizes by device.

#include "tests/reader-tools/WordLookupSupport.h"

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "reader-tools/ReaderDownloadCell.h"

namespace lookuptest {
namespace {

using Key = ReaderManager::ReaderColorKey;

QString hudStatus() {
    return platform::ProgressHud::sharedView()->status();
}

class DictionaryDownloadScreenTest : public LookupTest {
protected:
    // The size test sets the current device for the whole process. Resetting it here puts it back
    // even when an ASSERT ends that test early, so the next test doesn't inherit the tablet's
    // sizes.
    void TearDown() override {
        platform::DeviceProfile::resetCurrent();
        LookupTest::TearDown();
    }

    // Settles after presenting, so a test reads the row and the manager's delegate once the
    // presentation has taken effect. The result can be null, which is why the tests assert on it
    // before going on.
    DictionaryDownLoadVC* open(bool start = false) {
        DictionaryDownLoadVC* screen = DictionaryDownLoadVC::presentFrom(page(), start, false);
        settle();
        return screen;
    }
    // Asks the screen for its row again on each call, so a test holds no cell pointer across a tap
    // or a progress change. Without a row the result is null, which expectState reports as a
    // failure.
    static DownloadBtn* button(DictionaryDownLoadVC* screen) {
        ReaderDownloadCell* cell = screen->cellNeedRefrsh();
        return cell ? cell->downloadBtn() : nullptr;
    }
    // The row's own label (the one that carries the styled text).
    static platform::Label* rowLabel(DictionaryDownLoadVC* screen) {
        // Unlike button(), this needs the row to exist, as the cell isn't checked. Subviews that
        // aren't labels, and labels without styled text, are passed over; with no match the result
        // is null.
        for (platform::View* view : screen->cellNeedRefrsh()->contentView()->subviews()) {
            auto* label = qobject_cast<platform::Label*>(view);
            if (label && label->hasAttributedText()) {
                return label;
            }
        }
        return nullptr;
    }
};

// The three things a tap depends on or a user sees, read together. In these tests cType 0 goes
// with the enabled "下载", and 2 with the other titles.
struct ButtonState {
    QString title;
    int cType;
    bool enabled;
};

ButtonState stateOf(DownloadBtn* button) {
    return {button->currentTitle(), button->cType(), button->isEnabled()};
}

// The ASSERT leaves this helper but not the calling test, so a missing button costs the three
// checks and the test runs on. Failures are reported at these lines; in a loop, SCOPED_TRACE tells
// which case they belong to.
void expectState(DownloadBtn* button, const char* title, int cType, bool enabled) {
    ASSERT_NE(button, nullptr);
    const ButtonState state = stateOf(button);
    EXPECT_EQ(state.title, QString::fromUtf8(title));
    EXPECT_EQ(state.cType, cType);
    EXPECT_EQ(state.enabled, enabled);
}

// What the row shows when the screen opens: "完成" when every dictionary is there (even while
// a run is still marked), "等待" during a run, "下载" otherwise.
TEST_F(DictionaryDownloadScreenTest, TheRowOpensInTheStateOfTheDictionaries) {
    struct Case {
        const char* name;
        bool allPresent;
        bool downloading;
        const char* title;
        int cType;
        bool enabled;
    };
    // The last case fixes the precedence: with the dictionaries present and the running flag set,
    // the row reads "完成" and not "等待". Both titles share cType 2 and a disabled button, so the
    // title alone tells them apart.
    const Case cases[] = {
        {"missing", false, false, "下载", 0, true},
        {"running", false, true, "等待", 2, false},
        {"present", true, false, "完成", 2, false},
        {"present while a run ends", true, true, "完成", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old instance is dropped and the folder emptied before any packages are placed, so
        // the manager made further down starts from this case's files. Otherwise the missing and
        // running cases could inherit what an earlier case or test left behind.
        WordDictionaryManager::resetSharedInstance();
        QDir(WordDictionaryManager::dictionaryFolder()).removeRecursively();
        if (c.allPresent) {
            ASSERT_TRUE(placeDictionaries());
        }
        // Sets the flag without starting a run. The screen sees a download in progress while
        // nothing is fetched, so the state can't change during the checks.
        WordDictionaryManager::sharedInstance().setIsDownloading(c.downloading);
        DictionaryDownLoadVC* screen = open();
        ASSERT_NE(screen, nullptr);
        expectState(button(screen), c.title, c.cType, c.enabled);
        // The screen is closed before the next case, which then opens a new one from the same page
        // with its own manager.
        page()->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(DictionaryDownloadScreenTest, TappingWithAllPresentDoesNothing) {
    ASSERT_TRUE(placeDictionaries());
    // With a network there, the network check can't be what holds a download back. That
    // isDownloading() stays false must then come from the complete set.
    setNetwork(true);
    DictionaryDownLoadVC* screen = open();
    ASSERT_NE(screen, nullptr);
    tap(button(screen));
    expectState(button(screen), "完成", 2, false);
    EXPECT_FALSE(WordDictionaryManager::sharedInstance().isDownloading());
}

TEST_F(DictionaryDownloadScreenTest, WithoutNetworkATapShowsTheErrorAndStartsNothing) {
    setNetwork(false);
    DictionaryDownLoadVC* screen = open();
    ASSERT_NE(screen, nullptr);
    tap(button(screen));
    // The button has to stay enabled at "下载" next to the message, so the user can tap again once
    // there is a network.
    EXPECT_EQ(hudStatus(), QString::fromUtf8(DictionaryDownLoadVC::kNoNetworkMessage));
    expectState(button(screen), "下载", 0, true);
    EXPECT_FALSE(WordDictionaryManager::sharedInstance().isDownloading());
}

// The progress of the whole set in whole percent; the button keeps the inactive colour.
TEST_F(DictionaryDownloadScreenTest, ProgressShowsWholePercentages) {
    struct Case {
        double progress;
        const char* title;
    };
    // The percentage is rounded to the nearest whole number, not cut off: 0.376 is 37.6 and shows
    // "38%". It follows that 0.999, which is 99.9, already shows "100%" before the run has ended.
    const Case cases[] = {{0, "0%"}, {0.42, "42%"}, {0.376, "38%"}, {0.999, "100%"}, {1, "100%"}};
    DictionaryDownLoadVC* screen = open();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The callback is called directly, without a run and with no request. The title therefore
        // has to come from the progress value alone, and the screen must accept a null request.
        screen->requestDictionaryProgress(nullptr, c.progress);
        EXPECT_EQ(button(screen)->currentTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(button(screen)->cType(), 2);
    }
}

// The end of a run: "完成" when nothing is missing any more, else "下载" again to retry.
TEST_F(DictionaryDownloadScreenTest, TheEndOfARunShowsDoneOrDownloadAgain) {
    DictionaryDownLoadVC* screen = open();
    ASSERT_NE(screen, nullptr);
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    // Moves the button to a percentage first. It would otherwise still read "下载" from opening, and
    // the check below would pass even if the finish callback did nothing.
    screen->requestDictionaryProgress(nullptr, 0.5);
    screen->dictionaryDownloadFinish(&manager, manager.succeeDictionarys(),
                                     manager.failDictionarys());
    expectState(button(screen), "下载", 0, true);

    ASSERT_TRUE(placeDictionaries());
    // The manager was already in use when the packages were placed, so it is told to look again.
    // The lists passed to the finish callback then match the folder.
    manager.refreshDownloadDictionarys();
    screen->requestDictionaryProgress(nullptr, 0.9);
    screen->dictionaryDownloadFinish(&manager, manager.succeeDictionarys(),
                                     manager.failDictionarys());
    expectState(button(screen), "完成", 2, false);
}

// Only the screen on display hears the run; closing it leaves the run alone.
TEST_F(DictionaryDownloadScreenTest, TheScreenListensOnlyWhileShown) {
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    DictionaryDownLoadVC* screen = open();
    ASSERT_NE(screen, nullptr);
    // Opening the screen is enough to make it the manager's delegate; no download has to be
    // started.
    EXPECT_EQ(manager.delegate(), screen);
    screen->dismiss();
    settle();
    // The manager outlives the screen, so a delegate left set would go on pointing at a screen
    // that has been closed.
    EXPECT_EQ(manager.delegate(), nullptr);
}

TEST_F(DictionaryDownloadScreenTest, ClosingAndReopeningDuringARunShowsWaiting) {
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    manager.setIsDownloading(true);
    DictionaryDownLoadVC* first = open();
    ASSERT_NE(first, nullptr);
    // The percentage belongs to the first screen alone. The second knows just that a run is going
    // on, so it opens with "等待" rather than "30%".
    first->requestDictionaryProgress(nullptr, 0.3);
    EXPECT_EQ(button(first)->currentTitle(), QStringLiteral("30%"));
    first->dismiss();
    settle();
    DictionaryDownLoadVC* second = open();
    ASSERT_NE(second, nullptr);
    expectState(button(second), "等待", 2, false);
}

// The row text: the names in the darker, larger run, the rest (with the size) lighter and
// smaller; the sizes and places by device.
TEST_F(DictionaryDownloadScreenTest, TheRowAndTheListBySize) {
    struct Case {
        const char* device;
        qreal rowHeight;
        qreal labelX;
        qreal leadFont;
        qreal tailFont;
        qreal bottomInset;
    };
    const Case cases[] = {
        {"phone", 44, 16, 14, 12, 32},
        {"tablet", 48, 24, 16, 14, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The device is chosen before the screen opens, so the row, its fonts and the insets are
        // built for it.
        ASSERT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(c.device)));
        DictionaryDownLoadVC* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title(), QStringLiteral("字典下载"));
        platform::TableView* table = screen->tableView();
        EXPECT_EQ(table->style(), platform::TableView::Style::Grouped);
        EXPECT_EQ(table->backgroundColor(),
                  ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyFill));
        EXPECT_DOUBLE_EQ(table->contentInset().bottom, c.bottomInset);
        EXPECT_DOUBLE_EQ(screen->cellNeedRefrsh()->frame().height(), c.rowHeight);
        // The header height is the same 52 on both devices, which is why it has no column in the
        // table.
        EXPECT_DOUBLE_EQ(*screen->heightForHeader(table, 0), 52);
        EXPECT_EQ(screen->navigationController()->navigationBar()->titleColor(),
                  ReaderManager::sharedManager().colorWithKey(Key::ReaderColorKeyText));

        platform::Label* label = rowLabel(screen);
        ASSERT_NE(label, nullptr);
        // At least 220 wide, and never cut: the tablet's larger runs need a little more.
        const QRectF frame = label->frame();
        EXPECT_EQ(frame.topLeft(), QPointF(c.labelX, 0));
        EXPECT_DOUBLE_EQ(frame.height(), c.rowHeight);
        EXPECT_GE(frame.width(), 220);
        const platform::StyledText text = label->attributedText();
        // Equal texts mean that the label shows its whole string, without an ellipsis. This is the
        // check that a frame of 220 or more is really wide enough.
        EXPECT_EQ(label->visibleText(), text.text);
        EXPECT_EQ(text.text, QStringLiteral("汉英·英汉·汉汉词典（7.68M）"));
        ASSERT_EQ(text.formats.size(), 2);
        EXPECT_EQ(text.formats[0].start, 0);
        // The lead run is the three pairs of characters and the two dots between them: 2 + 1 + 2 +
        // 1 + 2 = 8. The remaining 9 of the 17 characters, from "词典" to the closing bracket, form
        // the second run, so the two cover the text without a gap.
        EXPECT_EQ(text.formats[0].length, 8);
        EXPECT_DOUBLE_EQ(platform::fontSize(text.formats[0].format.font()), c.leadFont);
        EXPECT_EQ(text.formats[0].format.foreground().color(), QColor(51, 51, 51));
        EXPECT_EQ(text.formats[1].start, 8);
        EXPECT_EQ(text.formats[1].length, text.text.size() - 8);
        EXPECT_DOUBLE_EQ(platform::fontSize(text.formats[1].format.font()), c.tailFont);
        EXPECT_EQ(text.formats[1].format.foreground().color(), QColor(165, 165, 165));
        page()->dismissViewControllerAnimated(false);
        settle();
    }
}

} // namespace
} // namespace lookuptest
