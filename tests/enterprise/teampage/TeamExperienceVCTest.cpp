// The team reading-experience page against a store server of its own: its six rows in order,
// each card loaded once whatever the table reloads, the top bar following the scroll, leaving
// by back on a phone and on a tablet's panel, and the head's figures, its fallbacks and its
// failures.

#include "src/enterprise/team/TeamExperienceVC.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/enterprise/team/TeamExperienceHeadView.h"
#include "src/enterprise/team/TeamExperienceTopBar.h"
#include "src/enterprise/team/TeamReadBookMovementsCell.h"
#include "src/enterprise/team/TeamReadTimeCell.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include "tests/enterprise/teampage/TeamPageTestSupport.h"

namespace teamexperiencevctest {

using namespace teampagetest;

class TeamPage : public TeamServerTest {
protected:
    // The HUD is shared by the whole application and would outlive the test, so it is dismissed
    // first. The window goes next, and the wait afterwards lets remaining events of the page run
    // out before the next test starts.
    void TearDown() override {
        platform::ProgressHud::dismiss();
        window_.reset();
        settle(2000);
    }

    // The page on screen: pushed on a phone, in a slide-in panel on a tablet.
    TeamExperienceVC* show() {
        // The window is visible and laid out before the page is revealed, so the page arrives in a
        // live hierarchy. The device profile has to be set before this call, since the reveal
        // depends on it.
        window_ = std::make_unique<platform::Window>();
        auto* root = new platform::ViewController();
        auto* navigation = new platform::NavigationController(root);
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        settle();
        navigation_ = navigation;
        root_ = root;
        auto* page = new TeamExperienceVC();
        // Stored in the QPointer before the reveal, so if the page is destroyed on the way this
        // reads as null. The caller then gets null, which its ASSERT_TRUE reports.
        page_ = page;
        RXRightSlide::revealSlideVC(*root, page);
        settle(1000);
        if (page_) {
            page_->tableView()->layoutIfNeeded();
        }
        return page_;
    }
    // The name label is empty until an accepted reply has been written to the head, so it serves
    // as the signal that the figures are in. A refused reply never makes this true.
    bool headFilled() const {
        return page_ && !page_->headView()->enterpriseNameLab()->text().isEmpty();
    }
    // Sets the offset directly, then lets events run so that whatever listens to the scroll has
    // reacted before a test looks. Negative values stand for pulling the table down past its top.
    void scrollTo(double y) {
        page_->tableView()->setContentOffset(QPointF(0, y));
        settle();
    }

    // The window holds the page hierarchy, and resetting it takes the page off screen. The other
    // three only observe and become null when their object is destroyed.
    std::unique_ptr<platform::Window> window_;
    QPointer<platform::NavigationController> navigation_;
    QPointer<platform::ViewController> root_;
    QPointer<TeamExperienceVC> page_;
};

TEST_F(TeamPage, ShowsSixCardsInOrderUnderTheirReuseIdentifiers) {
    struct Row {
        const char* identifier;
        const char* className;
    };
    // The position in this array is the row number, so a changed order of cards fails here even if
    // all six are still present.
    const Row rows[] = {
        {"iBTeamLoveToReadCell", "TeamLoveToReadCell"},
        {"iBTeamReadTimeCell", "TeamReadTimeCell"},
        {"iBTeamReadBookWormCell", "TeamReadBookWormCell"},
        {"iBTeamReadBookMovementsCell", "TeamReadBookMovementsCell"},
        {"iBTeamReadBookSenseCell", "TeamReadBookSenseCell"},
        {"iBTeamReadBookListCell", "TeamReadBookListCell"},
    };
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        // Lives for one round of the loop. The window is reset before the round ends, so the page
        // is closed while its own device profile still applies.
        Device profile(device);
        ASSERT_TRUE(show());
        platform::TableView* table = page_->tableView();
        ASSERT_EQ(page_->numberOfRows(table, 0), 6);
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            const auto index = platform::IndexPath::forRow(row, 0);
            TeamReadBookBaseCell* card = page_->card(row);
            ASSERT_TRUE(card);
            // The table must get the very card the page holds, not a fresh cell with the same
            // identifier. The state a card has loaded depends on this.
            EXPECT_EQ(page_->cellForRow(table, index), card);
            EXPECT_EQ(card->reuseIdentifier(), QString::fromLatin1(rows[row].identifier));
            EXPECT_EQ(card->style(), platform::TableViewCell::CellStyle::Subtitle);
            EXPECT_STREQ(card->metaObject()->className(), rows[row].className);
            // The cast goes to the delegate base because that is the type the card stores; with
            // several base classes its address may differ from that of the page.
            EXPECT_EQ(card->delegate(), static_cast<TeamReadBookBaseCellDelegate*>(page_));
            // Only the first row, which follows the head directly, goes without the line at its
            // top.
            EXPECT_EQ(card->drawHeadLine(), row != 0);
            EXPECT_EQ(card->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
            // A row without a height of its own gives -1 here, which shows up as a mismatch with
            // the card instead of reading an empty optional.
            EXPECT_EQ(page_->heightForRow(table, index).value_or(-1), card->getHeight());
        }
        // The head is the table's header at its own height, the bar over it.
        EXPECT_EQ(table->tableHeaderView(), page_->headView());
        EXPECT_EQ(page_->headView()->frame().height(), 385);
        EXPECT_EQ(page_->topBarView()->frame().height(), std::string(device) == "phone" ? 64 : 44);
        EXPECT_EQ(page_->topBarView()->titleLab()->text(), text("团队阅历"));
        window_.reset();
        settle(1000);
    }
}

TEST_F(TeamPage, EachCardLoadsOnceWhateverTheTableReloads) {
    ASSERT_TRUE(show());
    // The head's reply and those of the cards arrive independently, so each is waited for before
    // any request is counted.
    ASSERT_TRUE(waitFor([&] { return headFilled(); }));
    // The fetching cards take their heights once their replies are in, through the page.
    ASSERT_TRUE(waitFor([&] {
        return page_->loveToReadCell()->getHeight() > 0 &&
               page_->readBookListCell()->getHeight() > 0;
    }));
    platform::TableView* table = page_->tableView();
    for (const int row :
         {int(TeamExperienceVC::kLoveToReadRow), int(TeamExperienceVC::kReadBookListRow)}) {
        // The table has to ask for the row heights again after a reply. Without that the row would
        // keep the height it had before the card was filled.
        EXPECT_EQ(table->rectForRow(platform::IndexPath::forRow(row, 0)).height(),
                  page_->card(row)->getHeight());
    }
    // Figures a card shows now, set after its one load: a second load would put the samples back.
    auto* movements = qobject_cast<TeamReadBookMovementsCell*>(page_->readBookMovementsCell());
    auto* readTime = qobject_cast<TeamReadTimeCell*>(page_->readTimeCell());
    ASSERT_TRUE(movements && readTime);
    // These are the sizes of the sample data, 13 and 7 entries, and they show that the one load
    // has already happened before the figures are replaced below.
    EXPECT_EQ(movements->lineChart()->chartDataArr().size(), 13);
    EXPECT_EQ(readTime->lineChart()->chartDataArr().size(), 7);
    movements->resetData({{QStringLiteral("description"), QStringLiteral("later")}});
    readTime->resetData({{QStringLiteral("info"), QVariantMap{{QStringLiteral("day"), 3}}}});
    // Offsets of 0, 400 and 800 take cards off the screen and bring others on, on top of an
    // explicit refresh each time. Both are occasions on which a card could be asked to load again.
    for (int round = 0; round < 3; ++round) {
        page_->refreshTeamReadBookCell();
        scrollTo(400 * round);
        page_->tableView()->layoutIfNeeded();
    }
    settle(1000);
    // Both cards still show what was put in by hand, so neither loaded its samples again. The day
    // label keeps a trailing space after the number.
    EXPECT_EQ(movements->describeLab()->text(), QStringLiteral("later"));
    EXPECT_EQ(readTime->readTimeInfoView()->timeShowView()->dayShowLab()->text(),
              QStringLiteral("3 "));
    // Three refreshes later the server has still seen a single request for each of these
    // functions, which covers the cards that fetch as well as the head.
    EXPECT_EQ(calls(kHeadFunction).size(), 1);
    EXPECT_EQ(calls(kScaleFunction).size(), 1);
    EXPECT_EQ(calls(kColumnFunction).size(), 1);
    for (int row = 0; row < 6; ++row) {
        // Reloading must not detach a card from the page, since height changes reach the table
        // through this delegate.
        EXPECT_EQ(page_->card(row)->delegate(), static_cast<TeamReadBookBaseCellDelegate*>(page_));
    }
}

TEST_F(TeamPage, TheTopBarFollowsTheScroll) {
    struct Case {
        const char* device;
        double y;
        qint32 state;
        double alpha; // < 0: as it was
    };
    // The alpha is y / 385, the head's height, and stops at 1. State 2 begins where the bar's
    // lower edge meets the end of the head: 385 - 64 = 321 on a phone, 385 - 44 = 341 on a tablet.
    // The order matters, as a negative offset keeps the alpha of the step before: -40 keeps 100 /
    // 385, and -10 after 600 keeps 1 although the state returns to 1.
    const Case cases[] = {
        {"phone", 100, 1, 100.0 / 385},
        {"phone", -40, 1, -1},
        {"phone", 320, 1, 320.0 / 385},
        {"phone", 321, 2, 321.0 / 385},
        {"phone", 600, 2, 1},
        {"phone", -10, 1, -1},
        {"phone", 0, 1, 0},
        {"tablet", 340, 1, 340.0 / 385},
        {"tablet", 341, 2, 341.0 / 385},
        {"tablet", 385, 2, 1},
    };
    for (const char* device : {"phone", "tablet"}) {
        Device profile(device);
        ASSERT_TRUE(show());
        TeamExperienceTopBar* bar = page_->topBarView();
        for (const Case& c : cases) {
            if (std::string(c.device) != device) {
                continue;
            }
            SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.y));
            // Read before scrolling, because the cases with a negative alpha expect exactly this
            // value afterwards.
            const double before = bar->bgView()->alpha();
            scrollTo(c.y);
            EXPECT_EQ(bar->stateType(), c.state);
            EXPECT_NEAR(bar->bgView()->alpha(), c.alpha < 0 ? before : c.alpha, 1e-9);
            // The rule under the bar and the dark title belong to state 2. In state 1 the title is
            // white and the rule hidden.
            EXPECT_EQ(bar->bottomLine()->isHidden(), c.state == 1);
            EXPECT_EQ(bar->titleLab()->textColor(),
                      c.state == 1 ? QColor(Qt::white) : QColor(51, 51, 51));
            EXPECT_TRUE(bar->shareBtn()->isHidden());
        }
        window_.reset();
        settle(1000);
    }
}

TEST_F(TeamPage, TheBarKeepsAStateItDoesNotKnowWithoutChangingIt) {
    TeamExperienceTopBar bar(QRectF(0, 0, 375, 64));
    // Starts from state 2, whose look differs from that of state 1, so an unknown value that fell
    // back to state 1 would be noticed.
    bar.setStateType(2);
    for (const qint32 state : {0, 3, -1}) {
        // The number is stored as given while rule and title colour stay as they were. Code
        // reading stateType() can therefore meet a value that does not describe the bar's look.
        bar.setStateType(state);
        EXPECT_EQ(bar.stateType(), state);
        EXPECT_FALSE(bar.bottomLine()->isHidden());
        EXPECT_EQ(bar.titleLab()->textColor(), QColor(51, 51, 51));
    }
    // A known state after unknown ones still takes effect, so the stored odd value does not block
    // later changes.
    bar.setStateType(1);
    EXPECT_TRUE(bar.bottomLine()->isHidden());
}

TEST_F(TeamPage, BackPopsThePageOnAPhoneAndShowsTheBarAgain) {
    ASSERT_TRUE(show());
    // The root and the page. The navigation bar is hidden while the page is on top, as the page
    // brings a bar of its own.
    ASSERT_EQ(navigation_->viewControllers().size(), 2u);
    EXPECT_TRUE(navigation_->isNavigationBarHidden());
    EXPECT_EQ(platform::Application::shared().statusBarStyle(),
              platform::Application::StatusBarStyle::LightContent);
    // The page may be destroyed by the pop, so from here on only the navigation controller and the
    // application are asked. Both the navigation bar and the status bar style must be given back,
    // or the root would keep the page's look.
    page_->back(page_->topBarView()->backBtn());
    settle(1000);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    EXPECT_EQ(platform::Application::shared().statusBarStyle(),
              platform::Application::StatusBarStyle::Default);
}

TEST_F(TeamPage, BackHidesTheTabletsPanel) {
    Device tablet("tablet");
    ASSERT_TRUE(show());
    // On a tablet the page sits inside a slide container and is not pushed, which is why the
    // navigation stack holds only the root, even after going back.
    ASSERT_TRUE(RXRightSlideChild::slideParentVC(*page_));
    EXPECT_EQ(RXRightSlide::currentRevealVC(*root_), page_.data());
    EXPECT_EQ(page_->view()->bounds().width(), QEBConstants::slidePageWidth());
    page_->back(page_->topBarView()->backBtn());
    settle(2000);
    // Either outcome is accepted: the page has been destroyed, or it still exists but is no longer
    // in a window.
    EXPECT_TRUE(!page_ || !page_->view()->window());
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(TeamPage, TheHeadShowsTheOrganisationsFigures) {
    // Set before the page is shown, because the page asks for its figures as it opens. The numbers
    // are given as text here and must still come out formatted in the labels.
    setFigures(kStar, {{QStringLiteral("days"), QStringLiteral("365")},
                       {QStringLiteral("person_count"), QStringLiteral("12")},
                       {QStringLiteral("book_count"), QStringLiteral("1288")}});
    ASSERT_TRUE(show());
    ASSERT_TRUE(waitFor([&] { return headFilled(); }));
    TeamExperienceHeadView* head = page_->headView();
    EXPECT_EQ(head->enterpriseNameLab()->text(), text("星河科技"));
    EXPECT_EQ(head->enterpriseDescribeLab()->text(), text("入驻天数：365天  ｜  12人"));
    EXPECT_EQ(head->teamReadCountLab()->text(), text("1288本"));
    EXPECT_EQ(head->teamReadTitleLab()->text(), text("团队累积阅读"));
    EXPECT_FALSE(head->teamReadDescribeLab()->text().isEmpty());
    // The organisation's drawn logo replaces the placeholder.
    const platform::Image placeholder =
        platform::Image::named(text(TeamExperienceHeadView::kLogoPlaceholderImageName));
    // Waited for separately, since the name can be in place before the image has arrived.
    EXPECT_TRUE(waitFor([&] { return !(head->enterpriseIconView()->image() == placeholder); }));
}

TEST_F(TeamPage, TheHeadFillsFromAnyReplyOfItsShape) {
    struct Case {
        const char* label;
        QVariantMap reply;
        const char* name;
        const char* describe;
        const char* count;
        const char* countDescribe;
    };
    // The book count has a fraction to show that it is cut, not rounded: 45.6 reads as 45. No logo
    // is given, so the placeholder must remain in each case.
    const QVariantMap full{{QStringLiteral("shortName"), text("小组")},
                           {QStringLiteral("days"), 365},
                           {QStringLiteral("personCount"), 12},
                           {QStringLiteral("bookCount"), 45.6},
                           {QStringLiteral("bookCountDesc"), text("很多")}};
    // A code of 0 is accepted as number or text. With that code, an info that is empty or no
    // dictionary still fills the labels, using zeros and empty text. Another code, or none at all,
    // leaves the labels untouched, so they stay empty and do not show 0.
    const Case cases[] = {
        {"full",
         {{QStringLiteral("code"), 0}, {QStringLiteral("info"), full}},
         "小组",
         "入驻天数：365天  ｜  12人",
         "45本",
         "很多"},
        {"code as text",
         {{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("info"), full}},
         "小组",
         "入驻天数：365天  ｜  12人",
         "45本",
         "很多"},
        {"empty info",
         {{QStringLiteral("code"), 0}, {QStringLiteral("info"), QVariantMap()}},
         "",
         "入驻天数：0天  ｜  0人",
         "0本",
         ""},
        {"info not a dictionary",
         {{QStringLiteral("code"), 0}, {QStringLiteral("info"), QStringLiteral("x")}},
         "",
         "入驻天数：0天  ｜  0人",
         "0本",
         ""},
        {"server code",
         {{QStringLiteral("code"), 20}, {QStringLiteral("info"), full}},
         "",
         "",
         "",
         ""},
        {"no code", {{QStringLiteral("info"), full}}, "", "", "", ""},
    };
    const platform::Image placeholder =
        platform::Image::named(text(TeamExperienceHeadView::kLogoPlaceholderImageName));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new head for each case, so that text from an earlier reply cannot pass for the result
        // of this one.
        TeamExperienceHeadView head(QRectF(0, 0, 375, TeamExperienceHeadView::getHeight()));
        head.resetData(c.reply);
        EXPECT_EQ(head.enterpriseNameLab()->text(), text(c.name));
        EXPECT_EQ(head.enterpriseDescribeLab()->text(), text(c.describe));
        EXPECT_EQ(head.teamReadCountLab()->text(), text(c.count));
        EXPECT_EQ(head.teamReadDescribeLab()->text(), text(c.countDescribe));
        // No logo (or one that is no web address) keeps the placeholder.
        EXPECT_TRUE(head.enterpriseIconView()->image() == placeholder);
    }
}

TEST_F(TeamPage, OnlyATransportFailureOfTheHeadIsShown) {
    struct Case {
        const char* fault;
        bool hud;
    };
    // Only the dropped connection brings up the error HUD. With the other two faults the head
    // stays empty and nothing is announced.
    for (const Case& c : {Case{"drop", true}, Case{"20", false}, Case{"3", false}}) {
        SCOPED_TRACE(c.fault);
        // The HUD belongs to the application and not to the page, so one left from the round
        // before would be taken for a new one.
        platform::ProgressHud::dismiss();
        settle(1000);
        fault(kHeadFunction, text(c.fault));
        ASSERT_TRUE(show());
        // The error HUD goes away by itself after a while on the clock: it is watched for
        // at every step, from the start, rather than looked for once.
        bool seen = false;
        // The result of the wait is not checked, because for the silent faults running the full
        // 3000 without a HUD is the expected outcome.
        waitFor(
            [&] {
                seen = seen || platform::ProgressHud::isVisible();
                return seen;
            },
            3000);
        EXPECT_EQ(seen, c.hud);
        // Shows that the request did go out, so a missing HUD cannot be explained by a head that
        // never asked.
        EXPECT_GE(calls(kHeadFunction).size(), 1);
        EXPECT_TRUE(page_->headView()->enterpriseNameLab()->text().isEmpty());
        EXPECT_TRUE(page_->headView()->teamReadCountLab()->text().isEmpty());
        window_.reset();
        settle(1000);
        // Empties the log between rounds, so the request count of the next fault does not include
        // requests from this one.
        server().clearRequestLog();
    }
}

} // namespace teamexperiencevctest
