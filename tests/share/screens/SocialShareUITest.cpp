// The share panel: the destinations it offers with and without the messaging platform on a
// phone and a tablet, the web-page message it sends (title, cut description, thumbnail, link,
// scene), the composer it opens, the choice it reports once, and the in-app web page sharing
// through it.

#include "tests/share/screens/ScreensTestSupport.h"

#include "src/app/QEBWebViewController.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/share/QEBSocialShareUI.h"
#include "src/share/ShareWithImgVC.h"
#include "src/share/SharingScreenFactory.h"
#include "src/share/ZOZuruDelegate.h"
#include "src/ui/UIMenuBar.h"
#include "src/ui/UIMenuBarItem.h"

#include "platform/components/BlockActionSheet.h"
#include "platform/components/ShareSheet.h"
#include "platform/views/Label.h"

namespace socialshareuitest {

namespace {

using screenstest::settle;
using screenstest::utf8;
using Panel = QEBSocialShareUI;

// Exercises the share panel, which is built from a list of destination codes and the screen that
// shares. Tests hand it closures for the text, the picture and the report of the choice, then
// choose through the phone's menu bar, the tablet's sheet or a direct call. The outcome is read
// from the messaging client's list of sent messages, from the composer presented, or from the
// codes collected. That client is shared by the whole process, so each test sets whether messaging
// is installed before a panel is made.
const QList<int> kWebPageDestinations{Panel::kDestinationSina, Panel::kDestinationWXChat,
                                      Panel::kDestinationWXCircle};

class SocialShareUITest : public ::testing::Test {
protected:
    // Only the sharing screens are installed for every test; the web page test adds the app
    // delegate's part itself.
    void SetUp() override { SharingScreenFactory::installIntoApp(); }
};

QStringList menuTitles(const Panel& panel) {
    QStringList titles;
    // Without a menu bar, as on a tablet or after a choice, the list is empty, so a comparison
    // fails instead of following a null pointer.
    if (UIMenuBar* bar = panel.shareMenuBar()) {
        for (const auto& item : bar->items()) {
            titles << item->title();
        }
    }
    return titles;
}

QStringList sheetTitles(const Panel& panel) {
    QStringList titles;
    auto* sheet = qobject_cast<platform::ShareSheet*>(panel.shareSheet());
    // The sheet is tested in the loop condition, so a panel without one gives an empty list.
    for (int i = 0; sheet && i < sheet->numberOfItems(); ++i) {
        auto* label = qobject_cast<platform::Label*>(sheet->itemButtonAtIndex(i)->viewWithTag(2));
        // An item without a label still adds an empty string, which keeps the titles in step with
        // the items.
        titles << (label ? label->text() : QString());
    }
    return titles;
}

TEST_F(SocialShareUITest, ItOffersTheDestinationsGivenThatCanBeReached) {
    const QStringList all{utf8("新浪微博"), utf8("微信好友"), utf8("微信朋友圈")};
    // In the case with five codes, 8 gives "社区", 2 gives "微信朋友圈" and 4 gives "新浪微博", while 16 and
    // 0 are dropped, leaving three titles. In the last case both codes need the messaging
    // platform, so nothing is left to offer.
    const struct {
        const char* device;
        bool messaging;
        QList<int> dests;
        QStringList titles;
    } cases[] = {
        {"phone", false, kWebPageDestinations, {utf8("新浪微博")}},
        {"phone", true, kWebPageDestinations, all},
        {"tablet", false, kWebPageDestinations, {utf8("新浪微博")}},
        {"tablet", true, kWebPageDestinations, all},
        // In the order given; codes that stand for nothing give no item.
        {"phone", true, {8, 2, 16, 0, 4}, {utf8("社区"), utf8("微信朋友圈"), utf8("新浪微博")}},
        {"phone", false, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, messaging %2, %3 items")
                         .arg(QLatin1String(c.device))
                         .arg(c.messaging)
                         .arg(c.titles.size())
                         .toStdString());
        screenstest::Device device(c.device);
        // Must come before the panel is built, since its titles are read straight after
        // construction, before it is shown.
        screenstest::setMessagingInstalled(c.messaging);
        screenstest::Stage stage;
        Panel panel(c.dests, stage.screen);
        EXPECT_EQ(panel.itemTitles(), c.titles);
        panel.show();
        settle();
        if (platform::DeviceProfile::current().isPad()) {
            EXPECT_EQ(panel.shareMenuBar(), nullptr);
            EXPECT_EQ(sheetTitles(panel), c.titles);
            qobject_cast<platform::ShareSheet*>(panel.shareSheet())->dismiss(false);
        } else {
            // Holds for the case with no titles too: the phone's menu comes up even when it has
            // nothing to offer.
            ASSERT_NE(panel.shareMenuBar(), nullptr);
            UIMenuBar* bar = panel.shareMenuBar();
            EXPECT_EQ(bar->title(), utf8("分享到"));
            EXPECT_EQ(bar->frame().width(), stage.screen->view()->bounds().width());
            EXPECT_EQ(menuTitles(panel), c.titles);
            for (const auto& item : bar->items()) {
                EXPECT_FALSE(item->imageView()->image().isNull()) << item->title().toStdString();
            }
            bar->dismiss();
        }
        // Lets the dismissal finish while the panel and the stage still exist; both are destroyed
        // at the end of this pass.
        settle(500);
    }
}

TEST_F(SocialShareUITest, TheMessagingPlatformGetsTheWebPageWithItsDescriptionCut) {
    const QString two100(200, u'd');
    // The limit counts the characters kept and not the mark added: 201 characters become 200 and
    // "…", which is again 201 long, while exactly 200 pass unchanged. An empty message and no
    // closure at all must give the same empty description.
    const struct {
        const char* name;
        int destination;
        std::optional<QString> message; // none: no closure
        bool picture;
        QString description;
        qint32 scene;
    } cases[] = {
        {"201 characters", Panel::kDestinationWXChat, two100 + u'e', true, two100 + utf8("…"),
         platform::MessagingPlatformClient::kSceneSession},
        {"200 characters", Panel::kDestinationWXCircle, two100, true, two100,
         platform::MessagingPlatformClient::kSceneTimeline},
        {"an empty message", Panel::kDestinationWXChat, QString(), false, QString(),
         platform::MessagingPlatformClient::kSceneSession},
        {"no message", Panel::kDestinationWXCircle, std::nullopt, false, QString(),
         platform::MessagingPlatformClient::kSceneTimeline},
    };
    screenstest::Device device("phone");
    screenstest::setMessagingInstalled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new stage and panel, because a panel gives up its closures with its
        // first choice.
        screenstest::Stage stage;
        Panel panel({Panel::kDestinationWXChat, Panel::kDestinationWXCircle}, stage.screen);
        panel.setLinkToShare(QStringLiteral("https://example.org/page"));
        panel.setMessageTitle(QStringLiteral("Page"));
        if (c.message) {
            // The text is copied into the closure, so it does not depend on the optional it came
            // from.
            panel.setWxMessage([text = *c.message] { return text; });
        }
        if (c.picture) {
            panel.setImageToShare(
                [] { return platform::Image::filled(Qt::blue, QSizeF(400, 300), 2); });
        }
        QList<int> chosen;
        panel.setDidChooseShareDestinationBlock([&chosen](int code) { chosen << code; });
        // The sent list is not cleared between cases, so each one is measured against the count it
        // started with.
        const std::size_t before = screenstest::sentMessages().size();
        panel.show();
        settle();
        // Menu items are found by title, so the destination code is first turned into the title it
        // stands for.
        const QString title =
            c.destination == Panel::kDestinationWXChat ? utf8("微信好友") : utf8("微信朋友圈");
        for (const auto& item : panel.shareMenuBar()->items()) {
            if (item->title() == title) {
                item->ontap();
            }
        }
        settle(500);
        // Stops the test here if nothing was sent, since taking the last element of an empty list
        // would be undefined.
        ASSERT_EQ(screenstest::sentMessages().size(), before + 1);
        const auto& sent = screenstest::sentMessages().back();
        EXPECT_FALSE(sent.bText);
        EXPECT_EQ(sent.title, QStringLiteral("Page"));
        EXPECT_EQ(sent.description, c.description);
        EXPECT_EQ(sent.webpageUrl, QStringLiteral("https://example.org/page"));
        EXPECT_EQ(sent.scene, c.scene);
        // A web page message carries its picture only as a thumbnail. The picture sent after a
        // publish is the other way round, with image data and no address.
        EXPECT_TRUE(sent.imageData.isEmpty());
        EXPECT_EQ(sent.thumbData.isEmpty(), !c.picture);
        EXPECT_LE(sent.thumbData.size(), 32000);
        // Comparing the whole list checks both the code and that it was reported exactly once.
        EXPECT_EQ(chosen, QList<int>{c.destination});
        // The menu went with the choice.
        EXPECT_EQ(panel.shareMenuBar(), nullptr);
    }
}

TEST_F(SocialShareUITest, APanelServesOneChoice) {
    screenstest::Device device("phone");
    screenstest::setMessagingInstalled(true);
    screenstest::Stage stage;
    Panel panel(kWebPageDestinations, stage.screen);
    // One counter serves all three closures, so it shows how many were called in total, whichever
    // they were.
    int asked = 0;
    panel.setWxMessage([&asked] {
        ++asked;
        return QStringLiteral("m");
    });
    panel.setImageToShare([&asked] {
        ++asked;
        // A null picture is enough here, since the test only counts whether it was asked for.
        return platform::Image();
    });
    panel.setWeiboContent([&asked] {
        ++asked;
        return QStringLiteral("w");
    });
    QList<int> chosen;
    panel.setDidChooseShareDestinationBlock([&chosen](int code) { chosen << code; });
    // Nothing is asked before a choice needs it.
    panel.show();
    settle();
    EXPECT_EQ(asked, 0);
    panel.shareToWXChat();
    // The two calls are the message and the picture; the microblog's text is not needed for this
    // destination.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(chosen, QList<int>{Panel::kDestinationWXChat});
    // The closures are gone: a second choice sends an empty message and reports nothing.
    EXPECT_FALSE(panel.wxMessage());
    EXPECT_FALSE(panel.imageToShare());
    EXPECT_FALSE(panel.weiboContent());
    EXPECT_FALSE(panel.didChooseShareDestinationBlock());
    panel.shareToWXCircle();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(chosen, QList<int>{Panel::kDestinationWXChat});
    // The first message was described as "m", so an empty description on the last one also shows
    // that a second message did go out.
    EXPECT_TRUE(screenstest::sentMessages().back().description.isEmpty());
}

TEST_F(SocialShareUITest, TheCommunityOnlyReportsItsCode) {
    screenstest::Device device("phone");
    screenstest::setMessagingInstalled(true);
    screenstest::Stage stage;
    Panel panel({Panel::kDestinationCommunity}, stage.screen);
    int asked = 0;
    // Set only to show that it is not called: this destination needs no text.
    panel.setWeiboContent([&asked] {
        ++asked;
        return QString();
    });
    QList<int> chosen;
    panel.setDidChooseShareDestinationBlock([&chosen](int code) { chosen << code; });
    panel.show();
    settle();
    // Asserted because the next line takes the first item, which must exist.
    ASSERT_EQ(menuTitles(panel), QStringList{utf8("社区")});
    panel.shareMenuBar()->items().front()->ontap();
    settle(500);
    EXPECT_EQ(chosen, QList<int>{Panel::kDestinationCommunity});
    EXPECT_EQ(asked, 0);
    // This holds only if no message is left over from an earlier test, as the list belongs to the
    // shared client.
    EXPECT_TRUE(screenstest::sentMessages().empty());
    EXPECT_EQ(stage.presented(), nullptr);
}

TEST_F(SocialShareUITest, TheMicroblogOpensTheComposerBeforeTheChoiceIsReported) {
    const struct {
        const char* name;
        QString link;
        bool picture;
    } cases[] = {
        {"with a link and a picture", QStringLiteral("https://example.org/p?q=1"), true},
        {"an empty link", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screenstest::Device device("tablet");
        // Without the messaging platform the microblog is the only destination left of the three,
        // so index 0 below is certain to be it.
        screenstest::setMessagingInstalled(false);
        screenstest::Stage stage;
        Panel panel(kWebPageDestinations, stage.screen);
        panel.setLinkToShare(c.link);
        panel.setWeiboContent([] { return QStringLiteral("status <b>text</b>"); });
        if (c.picture) {
            panel.setImageToShare(
                [] { return platform::Image::filled(Qt::red, QSizeF(40, 30), 2); });
        }
        // Set from inside the closure, because the order of the two events can no longer be told
        // once both have happened.
        bool composerUpWhenChosen = false;
        panel.setDidChooseShareDestinationBlock([&](int code) {
            EXPECT_EQ(code, Panel::kDestinationSina);
            composerUpWhenChosen = stage.presentedRoot<ShareWithImgVC>() != nullptr;
        });
        panel.show();
        settle();
        ASSERT_EQ(sheetTitles(panel), QStringList{utf8("新浪微博")});
        qobject_cast<platform::ShareSheet*>(panel.shareSheet())->selectItemAtIndex(0);
        settle(1000);
        EXPECT_TRUE(composerUpWhenChosen);
        ShareWithImgVC* composer = stage.presentedRoot<ShareWithImgVC>();
        ASSERT_NE(composer, nullptr);
        // On a tablet the composer is a form sheet; over the phone's tab root the review prompt's
        // test expects the custom style instead.
        EXPECT_EQ(stage.presented()->modalPresentationStyle(),
                  platform::ViewController::ModalPresentationStyle::FormSheet);
        // The composer keeps the text as it was given, markup included, while its text view shows
        // it converted: "status <b>text</b>" reads "status text".
        EXPECT_EQ(composer->saying(), QStringLiteral("status <b>text</b>"));
        EXPECT_EQ(composer->textView()->text(), QStringLiteral("status text"));
        EXPECT_EQ(composer->toShareImg().isNull(), !c.picture);
        // An empty link must arrive as an empty URL.
        EXPECT_EQ(composer->linkURL(), c.link.isEmpty() ? QUrl() : QUrl(c.link));
        EXPECT_EQ(composer->shareChannel(), ShareWithImgVC::kSinaChannel);
        EXPECT_FALSE(composer->isCanNotEditor());
        EXPECT_TRUE(screenstest::sentMessages().empty());
    }
}

// ---- The in-app web page ----

TEST_F(SocialShareUITest, TheWebPageSharesThroughThePanelForNoPoints) {
    screenstest::Device device("phone");
    screenstest::setMessagingInstalled(true);
    ZOZuruDelegate::installIntoApp();
    screenstest::Stage stage;
    // A data address carries the page within itself, so loading it needs no server.
    const QString address =
        QStringLiteral("data:text/html,<html><head><title>Pg</title></head><body>x</body></html>");
    auto* page = new QEBWebViewController(address, QString());
    page->setShowOptionsMenu(true);
    stage.navigation->pushViewController(page, false);
    // The title appearing is the sign that the page has loaded. The panel takes its title and link
    // from the page, so going on without it would make the checks below meaningless.
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->title() == u"Pg"; }, 30000));

    // Cleared first so that the 3 expected later can only come from this share.
    AcountScoreManager::sharedInstance().setShareTpye(0);
    page->showSharePanel();
    settle();
    // A guarded pointer, so that the end of the test can see that this panel was deleted when the
    // next one took its place.
    QPointer<Panel> panel = page->shareUI();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->dests(), kWebPageDestinations);
    EXPECT_EQ(panel->sourceVC(), page);
    // The panel holds the link as percent-encoded text, so the page's address has to be written
    // out in the same form to compare equal.
    EXPECT_EQ(panel->linkToShare(), page->currentURL().toString(QUrl::FullyEncoded));
    EXPECT_EQ(panel->messageTitle(), QStringLiteral("Pg"));
    EXPECT_EQ(menuTitles(*panel),
              (QStringList{utf8("新浪微博"), utf8("微信好友"), utf8("微信朋友圈")}));
    panel->shareToSina();
    settle(1000);
    EXPECT_EQ(AcountScoreManager::sharedInstance().shareTpye(), 3u);
    // Looked up from the page and not from the stage, since the page is the screen the composer is
    // presented on here.
    auto* navigation =
        qobject_cast<platform::NavigationController*>(page->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* composer = qobject_cast<ShareWithImgVC*>(navigation->viewControllers().front());
    ASSERT_NE(composer, nullptr);
    // The space after the title belongs to the expected text.
    EXPECT_EQ(composer->saying(), utf8("分享网页:Pg "));
    EXPECT_EQ(composer->linkURL(), page->currentURL());
    // The composer is taken down before the page is asked for a second panel.
    navigation->dismissViewControllerAnimated(false);
    settle(500);

    // Each share is a panel of its own; the last one is kept.
    page->showSharePanel();
    settle();
    EXPECT_NE(page->shareUI(), nullptr);
    EXPECT_EQ(panel, nullptr);
    // Closes the second menu before the stage is torn down.
    page->shareUI()->shareMenuBar()->dismiss();
    settle(500);
}

} // namespace

} // namespace socialshareuitest
