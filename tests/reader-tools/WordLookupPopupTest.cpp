// The word lookup popup over a page: its three states (the entry, a message, the download
// offer), the word looked up in lower case while the web dictionaries get it as selected and
// percent-encoded, the buttons that open the download screen, and the popover it sits in.

#include "tests/reader-tools/WordLookupSupport.h"

#include "platform/core/UserDefaults.h"
#include "platform/views/PopoverPresentationController.h"
#include "reader-tools/WordDictWebHosts.h"

#include <cmath>

namespace lookuptest {
namespace {

// Equal red, green and blue. The tests use 51 for an entry's text, 165 for a message and 191 for
// the download button's border.
QColor grey(int level) {
    return QColor(level, level, level);
}

class WordLookupPopupTest : public LookupTest {};

// The offer state hides the text label and shows the button with its size label. The placed
// ec_xiaobai list does contain "whale", so a lookup started by mistake would have something to
// find.
TEST_F(WordLookupPopupTest, MissingDictionariesShowTheDownloadOfferAndLookNothingUp) {
    // Two of three present is still an offer.
    ASSERT_TRUE(placeDictionaries({QStringLiteral("ec_xiaobai"), QStringLiteral("cc")}));
    WordDictViewController* popup = showPopup(QStringLiteral("Whale"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isShowDownLoadBtn());
    EXPECT_EQ(popup->queryLbl()->text(), QStringLiteral("Whale"));
    EXPECT_FALSE(popup->downLoadBtn()->isHidden());
    EXPECT_FALSE(popup->downLoadSizeLbl()->isHidden());
    EXPECT_TRUE(popup->interpretation()->isHidden());
    EXPECT_EQ(popup->downLoadSizeLbl()->text(), QStringLiteral("7.68M"));
    // The size label starts 5 points after the button's right edge.
    EXPECT_DOUBLE_EQ(popup->downLoadSizeLbl()->frame().left(),
                     popup->downLoadBtn()->frame().right() + 5);
    EXPECT_DOUBLE_EQ(popup->downLoadBtn()->cornerRadius(), 4);
    EXPECT_DOUBLE_EQ(popup->downLoadBtn()->borderWidth(), 0.5);
    EXPECT_EQ(popup->downLoadBtn()->borderColor(), grey(191));
    // Absence cannot be waited for, so the test clock runs a full second in 50 ms steps, with
    // events processed at each step. A lookup gets that time to deliver, and the text must still
    // be empty.
    settle(1000);
    EXPECT_TRUE(popup->interpretation()->text().isEmpty());
}

// The fixture list holds the key "whale" in lower case, so finding the entry for "WHALE" shows
// that the lookup lowers the word while the heading keeps it as selected.
TEST_F(WordLookupPopupTest, ACapitalisedSelectionShowsTheLowerCaseEntryUnderTheWordAsSelected) {
    ASSERT_TRUE(placeDictionaries());
    WordDictViewController* popup = showPopup(QStringLiteral("WHALE"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isShowDownLoadBtn());
    // The text arrives through the event loop after the popup is shown. The checks below need it,
    // hence the assertion that stops the test.
    ASSERT_TRUE(
        testsupport::waitUntil([popup] { return !popup->interpretation()->text().isEmpty(); }));
    EXPECT_EQ(popup->queryLbl()->text(), QStringLiteral("WHALE"));
    EXPECT_EQ(popup->interpretation()->text(), QString::fromUtf8(kWhaleEntry));
    EXPECT_EQ(popup->interpretation()->textColor(), grey(51));
    EXPECT_FALSE(popup->interpretation()->isHidden());
    EXPECT_TRUE(popup->downLoadBtn()->isHidden());
    EXPECT_TRUE(popup->downLoadSizeLbl()->isHidden());
    // The label is as tall as its lines (the closing line feed leaves an empty fourth), and
    // the scroll area reaches its bottom.
    const QRectF label = popup->interpretation()->frame();
    EXPECT_EQ(popup->interpretation()->numberOfVisibleLines(), 4);
    EXPECT_DOUBLE_EQ(label.width(), popup->scrollView()->frame().width());
    // The content ends exactly at the label's bottom and is taller than the visible area, so the
    // entry can be scrolled to its last line.
    EXPECT_DOUBLE_EQ(popup->scrollView()->contentSize().height(), label.bottom());
    EXPECT_GT(popup->scrollView()->contentSize().height(), popup->scrollView()->frame().height());
}

// None of the fixture lists has this word, and the base fixture sets the network unreachable, so
// the offline message is expected, in the lighter message grey.
TEST_F(WordLookupPopupTest, AWordTheDictionariesLackGivesTheMessageOfTheNetworkState) {
    ASSERT_TRUE(placeDictionaries());
    WordDictViewController* popup = showPopup(QStringLiteral("Narwhal"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(
        testsupport::waitUntil([popup] { return !popup->interpretation()->text().isEmpty(); }));
    EXPECT_EQ(popup->interpretation()->text(),
              QString::fromUtf8(WordDictionaryManager::kOfflineMissMessage));
    EXPECT_EQ(popup->interpretation()->textColor(), grey(165));
    EXPECT_EQ(popup->queryLbl()->text(), QStringLiteral("Narwhal"));
}

// An empty text (what no lookup gives, but a completion may) shows the message of the network
// state, centred in the scroll area with the label's size kept.
TEST_F(WordLookupPopupTest, AnEmptyTextShowsTheNetworkMessageCentred) {
    struct Case {
        bool reachable;
        const char* message;
    };
    const Case cases[] = {
        {true, WordDictionaryManager::kOnlineMissMessage},
        {false, WordDictionaryManager::kOfflineMissMessage},
    };
    ASSERT_TRUE(placeDictionaries());
    WordDictViewController* popup = showPopup(QStringLiteral("whale"));
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reachable);
        // The network changes under a popup that is already open, so the message has to follow the
        // state at the time of the update, not at the time of showing.
        setNetwork(c.reachable);
        // A short text first gives the label a size of its own in each round, so the second case
        // does not start from the first one's message. The empty text that follows must leave this
        // size alone.
        popup->updateView(QStringLiteral("short"), WordDictionaryManager::kCodeEntry);
        const QSizeF size = popup->interpretation()->frame().size();
        popup->updateView(QString(), WordDictionaryManager::kCodeMessage);
        EXPECT_EQ(popup->interpretation()->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(popup->interpretation()->frame().size(), size);
        // The top is rounded down to a whole point: a label 17 high in an area 60 high would start
        // at floor(43 / 2) = 21.
        EXPECT_DOUBLE_EQ(popup->interpretation()->frame().top(),
                         std::floor((popup->scrollView()->frame().height() - size.height()) / 2));
        EXPECT_EQ(popup->interpretation()->textAlignment(), platform::TextAlignment::Center);
    }
}

// updateView is called directly here, with one popup for all the cases, because the colour left by
// one call is what the next one may keep.
TEST_F(WordLookupPopupTest, TheCodeSetsTheTextColourAndOtherCodesKeepIt) {
    ASSERT_TRUE(placeDictionaries());
    WordDictViewController* popup = showPopup(QStringLiteral("whale"));
    ASSERT_NE(popup, nullptr);
    struct Case {
        int code;
        QColor colour;
    };
    // The order matters. Code 2 sets 165 and the unrelated 7 must keep it; code 1 then sets 51 and
    // the unrelated 0 must keep that. Reordered, the kept colours would no longer match.
    const Case cases[] = {{2, grey(165)}, {7, grey(165)}, {1, grey(51)}, {0, grey(51)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        popup->updateView(QStringLiteral("text"), c.code);
        EXPECT_EQ(popup->interpretation()->textColor(), c.colour);
    }
}

// Each web dictionary gets the word as selected (not lower-cased), percent-encoded in UTF-8,
// right after its address; the popup asks to be shown again when the reader comes back.
TEST_F(WordLookupPopupTest, WebDictionariesGetTheWordAsSelectedPercentEncoded) {
    struct Case {
        const char* word;
        const char* encoded;
    };
    // A space becomes %20 and not a plus sign, each of the two Chinese characters becomes three
    // UTF-8 bytes, and characters with a meaning in an address (+, &, / and ?) are escaped, so the
    // word cannot break up the query or the path.
    const Case words[] = {
        {"Whale", "Whale"},
        {"Sperm Whale", "Sperm%20Whale"},
        {"鲸鱼", "%E9%B2%B8%E9%B1%BC"},
        {"C++ & co/2?", "C%2B%2B%20%26%20co%2F2%3F"},
    };
    // The word is fixed when the popup is shown, so each word needs a popup of its own. No
    // dictionaries are placed here: the web buttons have to work beside the download offer too.
    for (const Case& w : words) {
        const QString word = QString::fromUtf8(w.word);
        SCOPED_TRACE(word.toStdString());
        WordDictViewController* popup = showPopup(word);
        ASSERT_NE(popup, nullptr);
        const std::pair<platform::Button*, QString> buttons[] = {
            {popup->baidDuBtn(), QStringLiteral("https://baike.baidu.com/search/word?word=")},
            {popup->youDaoBtn(), QStringLiteral("https://m.youdao.com/dict?q=")},
            {popup->jinShanBtn(), QStringLiteral("https://www.iciba.com/")},
        };
        for (const auto& [button, base] : buttons) {
            // The flag and the recorded addresses are cleared before each tap, so that every
            // button has to set the flag and send its one address itself.
            WordDictionaryManager::sharedInstance().setIsShowPopoverViewAgian(false);
            page()->urls.clear();
            tap(button);
            ASSERT_EQ(page()->urls.size(), 1u);
            EXPECT_EQ(page()->urls.front(), base + QString::fromUtf8(w.encoded));
            EXPECT_TRUE(WordDictionaryManager::sharedInstance().isShowPopoverViewAgian());
        }
        // The popup is dismissed and the dismissal given time to finish before the same page
        // presents the next one.
        page()->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(WordLookupPopupTest, WebDictionaryHostsAreSettings) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The settings are stored before the popup is shown, so they are in place however early the
    // popup reads them.
    defaults.setObject(QStringLiteral("http://baike.test/"), WordDictWebHosts::kBaikeHostKey);
    defaults.setObject(QStringLiteral("http://youdao.test"), WordDictWebHosts::kYoudaoHostKey);
    defaults.setObject(QStringLiteral("http://iciba.test//"), WordDictWebHosts::kIcibaHostKey);
    WordDictViewController* popup = showPopup(QStringLiteral("whale"));
    ASSERT_NE(popup, nullptr);
    for (platform::Button* button : {popup->baidDuBtn(), popup->youDaoBtn(), popup->jinShanBtn()}) {
        tap(button);
    }
    // The page's list is not cleared between the taps, so it also shows that the addresses came in
    // the order of the buttons.
    EXPECT_EQ(page()->urls, (std::vector<QString>{
                                QStringLiteral("http://baike.test/search/word?word=whale"),
                                QStringLiteral("http://youdao.test/dict?q=whale"),
                                QStringLiteral("http://iciba.test/whale"),
                            }));
}

// Both buttons make the same delegate call and differ in its argument: false opens the screen,
// true also starts the run. The page leaves opensDownloadScreen false here, so it records the
// calls without presenting the screen, and the same popup can take both taps.
TEST_F(WordLookupPopupTest, SettingsOpensTheDownloadScreenAndDownloadAlsoStarts) {
    WordDictViewController* popup = showPopup(QStringLiteral("whale"));
    ASSERT_NE(popup, nullptr);
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    tap(popup->sheZhiBtn());
    EXPECT_EQ(page()->downloads, std::vector<bool>{false});
    EXPECT_TRUE(manager.isShowPopoverViewAgian());
    // Cleared so that the second check depends on the download button and not on the flag left by
    // the settings button.
    manager.setIsShowPopoverViewAgian(false);
    tap(popup->downLoadBtn());
    EXPECT_EQ(page()->downloads, (std::vector<bool>{false, true}));
    EXPECT_TRUE(manager.isShowPopoverViewAgian());
}

TEST_F(WordLookupPopupTest, WithoutADelegateTheButtonsDoNothing) {
    ReadingPage* reader = page();
    // Called directly because showPopup passes the page as the delegate. The page still presents
    // the popup, but the delegate argument is null.
    WordDictViewController* popup = WordDictViewController::showInPopover(
        reader, reader->view(), QRectF(100, 200, 60, 20), QStringLiteral("whale"), nullptr, false);
    ASSERT_NE(popup, nullptr);
    settle();
    for (platform::Button* button : {popup->baidDuBtn(), popup->youDaoBtn(), popup->jinShanBtn(),
                                     popup->sheZhiBtn(), popup->downLoadBtn()}) {
        tap(button);
    }
    // The manager is made anew for every case, so a false flag means that none of the five taps
    // set it. The page could have recorded calls, and its empty lists show that it was not reached
    // by another way.
    EXPECT_FALSE(WordDictionaryManager::sharedInstance().isShowPopoverViewAgian());
    EXPECT_TRUE(reader->urls.empty());
    EXPECT_TRUE(reader->downloads.empty());
}

// The popup remembers where it pointed and for which word, so the reading screen can show it
// again; it sits in a 300 x 130 popover with its arrow up or down.
TEST_F(WordLookupPopupTest, ThePopoverPointsAtTheSelectionAndTheManagerKeepsIt) {
    // Differs from showPopup's default rectangle in position and size, so the frame the manager
    // keeps can only match if it came from this selection.
    const QRectF selection(120, 300, 48, 22);
    WordDictViewController* popup = showPopup(QStringLiteral("Whale"), selection);
    ASSERT_NE(popup, nullptr);
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    // The manager keeps the word with its capital, since showing the popup again needs it as
    // selected.
    EXPECT_EQ(manager.queryWord(), QStringLiteral("Whale"));
    EXPECT_EQ(manager.frameToShow(), selection);
    EXPECT_EQ(popup->preferredContentSize(), QSizeF(300, 130));
    EXPECT_EQ(popup->view()->bounds().size(), QSizeF(300, 130));
    auto* popover =
        dynamic_cast<platform::PopoverPresentationController*>(popup->presentationController());
    ASSERT_NE(popover, nullptr);
    // The exact mask is compared, so allowing a left or right arrow in addition would fail as
    // well.
    EXPECT_EQ(popover->permittedArrowDirections(),
              unsigned(platform::PopoverPresentationController::ArrowUp |
                       platform::PopoverPresentationController::ArrowDown));
    // The permitted directions are a set; this is the one chosen when the popover was laid out,
    // and it has to be a single member of that set.
    const unsigned arrow = popover->arrowDirection();
    EXPECT_TRUE(arrow == platform::PopoverPresentationController::ArrowUp ||
                arrow == platform::PopoverPresentationController::ArrowDown);
    // Every view of the popup lies inside its area.
    const QRectF area = popup->view()->bounds();
    // The list's type is written out because the accessors return pointers to different view
    // classes. The interpretation label is left out: it lies in the scroll area's content and may
    // be taller than the popup.
    for (const platform::View* view : std::initializer_list<const platform::View*>{
             popup->queryLbl(), popup->scrollView(), popup->downLoadBtn(), popup->downLoadSizeLbl(),
             popup->jinShanRemarkLbl(), popup->baidDuBtn(), popup->youDaoBtn(), popup->jinShanBtn(),
             popup->sheZhiBtn()}) {
        EXPECT_TRUE(area.contains(view->frame()))
            << view->frame().left() << "," << view->frame().top();
    }
}

// The settings picture is drawn 20 points square in the middle of its button.
TEST_F(WordLookupPopupTest, TheSettingsPictureIsTwentyPointsCentred) {
    WordDictViewController* popup = showPopup(QStringLiteral("whale"));
    ASSERT_NE(popup, nullptr);
    platform::Button* button = popup->sheZhiBtn();
    // Stops here if there is no picture, since the size and inset checks mean nothing without one.
    ASSERT_FALSE(button->imageForState(platform::Control::StateNormal).isNull());
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal).size(), QSizeF(20, 20));
    const platform::EdgeInsets insets = button->contentEdgeInsets();
    // The width left beside the picture is split evenly: a button 44 wide would have insets of (44
    // - 20) / 2 = 12 on the left and the right.
    EXPECT_DOUBLE_EQ(insets.left, (button->frame().width() - 20) / 2);
    EXPECT_DOUBLE_EQ(insets.right, insets.left);
}

} // namespace
} // namespace lookuptest
