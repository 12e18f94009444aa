// The Wi-Fi upload page as a screen: its titles, status line, address and copy, the screen
// kept awake, and the maker the app installs.

#include "tests/library/WifiPageFixture.h"

#include "library/WifiUploadPageMaker.h"
#include "library/wifi/DocUploadProgressView.h"
#include "util/QEBConstants.h"

#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/Pasteboard.h"

namespace wifipagescreentest {

namespace {

using namespace wifitest;
using Reach = platform::Reachability::Status;

TEST_F(WifiPageTest, TitlesFollowTheMode) {
    EXPECT_EQ(open(false)->title(), QStringLiteral("上传 EPUB 或 PDF"));
    close();
    window_.reset();
    port_ = freePort();
    EXPECT_EQ(open(true)->title(), QStringLiteral("上传字体"));
}

TEST_F(WifiPageTest, TheStatusLineFollowsWifiAndTheServerKeepsRunning) {
    DocResourceServerVC* page = open();
    EXPECT_EQ(page->statusLB()->text(), QStringLiteral("在另一设备的网页浏览器中输入"));
    EXPECT_EQ(page->urlLbl()->textColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(page->urlBgView()->borderColor(), QEBConstants::themeMainColor());

    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    settle();
    EXPECT_EQ(page->statusLB()->text(), QStringLiteral("暂时无法上传"));
    EXPECT_EQ(page->urlLbl()->textColor(), QColor(191, 191, 191));
    EXPECT_EQ(page->urlBgView()->borderColor(), QColor(191, 191, 191));
    EXPECT_TRUE(page->isRunning());
    EXPECT_EQ(get(port_, "/files").status, 200);
}

TEST_F(WifiPageTest, TheAddressIsShownAndCopiedAsALink) {
    DocResourceServerVC* page = open();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port_);
    EXPECT_EQ(page->urlLbl()->text(), address);
    EXPECT_TRUE(page->canPerformAction(QStringLiteral("copy:"), nullptr));
    EXPECT_FALSE(page->canPerformAction(QStringLiteral("paste:"), nullptr));
    page->onWillCopyText();
    EXPECT_TRUE(platform::MenuController::sharedMenuController().isMenuVisible());
    page->performAction(QStringLiteral("copy:"), nullptr);
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(),
              QStringLiteral("http://") + address);
    platform::MenuController::sharedMenuController().setMenuVisible(false);
}

TEST_F(WifiPageTest, TheScreenStaysAwakeOnlyWhileThePageIsShown) {
    open();
    EXPECT_TRUE(platform::Application::shared().isIdleTimerDisabled());
    close();
    EXPECT_FALSE(platform::Application::shared().isIdleTimerDisabled());
}

TEST_F(WifiPageTest, TheBannerShowsTheFractionAndFadesOut) {
    DocResourceServerVC* page = open();
    DocUploadProgressView* banner = page->progressView();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(banner->frame().height(), 30);
    banner->showWithFileName(QStringLiteral("a.epub"), 0.5);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->progressLbl()->text(), QStringLiteral("50.00%"));
    banner->hide();
    settle(30);
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(WifiPageTest, TheInstalledMakerMakesThePageInItsModeForItsReceiver) {
    DocResourceServerVC::installIntoApp();
    std::unique_ptr<platform::ViewController> made(
        WifiUploadPageMaker::shared().initWithStartServerIsFont(true, &receiver_));
    auto* page = qobject_cast<DocResourceServerVC*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isFont());
    EXPECT_EQ(page->wifiDocDelegate(), static_cast<WifiDocumentDelegate*>(&receiver_));
    WifiUploadPageMaker::setShared(nullptr);
}

} // namespace

} // namespace wifipagescreentest
