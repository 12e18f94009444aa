// The shelf opens the Wi-Fi upload page in document mode over Wi-Fi only, and a book uploaded
// from a browser joins the shelf.

#include "tests/bookshelf/ShelfTestSupport.h"
#include "tests/library/WifiTestSupport.h"

#include "app/NKNavigationController.h"
#include "library/WifiUploadPageMaker.h"
#include "library/wifi/DocResourceServerVC.h"

#include "platform/net/Reachability.h"

namespace wifishelfopenertest {

namespace {

using Reach = platform::Reachability::Status;

// The app's page, serving on loopback.
class LoopbackPageMaker final : public WifiUploadPageMaker {
public:
    explicit LoopbackPageMaker(quint16 port)
        : port_(port) {}
    platform::ViewController* initWithStartServerIsFont(bool isFont,
                                                        WifiDocumentDelegate* delegate) override {
        auto* page = new DocResourceServerVC(isFont);
        page->setWifiDocDelegate(delegate);
        page->setServerAddress(QStringLiteral("127.0.0.1"), port_, false);
        made = page;
        return page;
    }
    QPointer<DocResourceServerVC> made;

private:
    quint16 port_;
};

TEST(WifiShelfOpener, TheShelfOpensTheDocumentPageOverWifiAndShelvesWhatArrives) {
    shelftest::logIn();
    const quint16 port = wifitest::freePort();
    auto maker = std::make_unique<LoopbackPageMaker>(port);
    LoopbackPageMaker* pages = maker.get();
    WifiUploadPageMaker::setShared(std::move(maker));
    {
        shelftest::ShownShelf shown;
        shown.load();
        const std::size_t before = shown.shelf->allItems().size();

        platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
        shown.shelf->onWiFiUploadPressed();
        shelftest::ShownShelf::settle(300);
        EXPECT_EQ(pages->made, nullptr);

        platform::Reachability::shared().setOverride(Reach::ReachableViaWiFi);
        shown.shelf->onWiFiUploadPressed();
        shelftest::ShownShelf::settle(500);
        ASSERT_NE(pages->made, nullptr);
        DocResourceServerVC* page = pages->made;
        EXPECT_FALSE(page->isFont());
        EXPECT_EQ(page->title(), QStringLiteral("上传 EPUB 或 PDF"));
        EXPECT_NE(qobject_cast<NKNavigationController*>(page->navigationController()), nullptr);
        EXPECT_TRUE(page->isRunning());

        EXPECT_EQ(
            wifitest::exchange(port, wifitest::upload("arrived.pdf", "%PDF-1.4\n%%EOF\n")).status,
            302);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return shown.shelf->allItems().size() == before + 1; }, 10000));
        page->close();
        shelftest::ShownShelf::settle(500);
    }
    WifiUploadPageMaker::setShared(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
}

// A browser reloads the list as soon as its deletion is answered, and the shelf deletes the
// document a moment later: the name is gone from the list at once and stays gone.
TEST(WifiShelfOpener, ADocumentDeletedFromTheBrowserLeavesTheListAtOnce) {
    shelftest::logIn();
    shelftest::putDocumentFile(QStringLiteral("kept.pdf"), "%PDF-1.4\n%%EOF\n");
    shelftest::putDocumentFile(QStringLiteral("gone.pdf"), "%PDF-1.4\n%%EOF\n");
    const quint16 port = wifitest::freePort();
    auto maker = std::make_unique<LoopbackPageMaker>(port);
    LoopbackPageMaker* pages = maker.get();
    WifiUploadPageMaker::setShared(std::move(maker));
    platform::Reachability::shared().setOverride(Reach::ReachableViaWiFi);
    {
        shelftest::ShownShelf shown;
        shown.load();
        const auto documentsOnShelf = [&] {
            return std::count_if(
                shown.shelf->allItems().begin(), shown.shelf->allItems().end(),
                [](const auto& item) { return item->book() && item->book()->doc(); });
        };
        ASSERT_TRUE(shown.findDocuments(2));
        ASSERT_TRUE(testsupport::waitUntil([&] { return documentsOnShelf() == 2; }));
        shown.shelf->onWiFiUploadPressed();
        shelftest::ShownShelf::settle(500);
        ASSERT_NE(pages->made, nullptr);
        const auto listed = [port] { return wifitest::get(port, "/files").body; };
        ASSERT_TRUE(listed().contains("gone.pdf"));

        EXPECT_EQ(wifitest::exchange(port, wifitest::deletion("/files/gone.pdf")).status, 200);
        EXPECT_FALSE(listed().contains("gone.pdf"));
        EXPECT_TRUE(listed().contains("kept.pdf"));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            shelftest::ShownShelf::settle(100);
            return documentsOnShelf() == 1;
        }));
        EXPECT_FALSE(listed().contains("gone.pdf"));
        EXPECT_TRUE(listed().contains("kept.pdf"));
        EXPECT_EQ(wifitest::get(port, "/files/gone.pdf").status, 404);
        pages->made->close();
        shelftest::ShownShelf::settle(500);
    }
    WifiUploadPageMaker::setShared(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
}

} // namespace

} // namespace wifishelfopenertest
