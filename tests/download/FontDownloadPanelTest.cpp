// The panel that offers a PDF document's font packages: its look, the network questions, the
// progress, a failed package and its retry, the unpacking and the two ways it closes.

#include "download/FontDownload.h"
#include "download/FontDownloadPanelFactory.h"
#include "download/FontDownloadViewController.h"
#include "download/FontDownloadViewControllerDelegate.h"
#include "tests/download/FontPackageSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/ui/UiTestSupport.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressView.h"
#include "ui/QVOptionalToastView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace fontdownloadpaneltest {

namespace {

using Reach = platform::Reachability::Status;

// Counts the two ways a panel can end, so a test can tell that one happened once and the other not
// at all. `lastPanel` serves for comparing addresses; the panel deletes itself after closing, so
// it must not be followed.
class Answers : public FontDownloadViewControllerDelegate {
public:
    void fontDownloadDidFinish(platform::ViewController* panel) override {
        ++finishes;
        lastPanel = panel;
    }
    void fontDownloadCancel(platform::ViewController* panel) override {
        ++cancels;
        lastPanel = panel;
    }
    int finishes = 0;
    int cancels = 0;
    platform::ViewController* lastPanel = nullptr;
};

class FontDownloadPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = uitest::keyWindow();
        // Wi-Fi is the starting point for each test, so a tap on the download button begins
        // without a question. The setting is shared by the whole process, which is why TearDown
        // takes it back.
        platform::Reachability::shared().setOverride(Reach::ReachableViaWiFi);
    }
    void TearDown() override {
        platform::Reachability::shared().setOverride(std::nullopt);
        window_.reset();
    }

    // A shown panel for `fonts`, risen into place.
    QPointer<FontDownloadViewController> show(const QStringList& fonts) {
        // Nothing here owns the panel: it deletes itself once it has closed. Callers get a
        // QPointer, which turns null when that happens.
        auto* panel = new FontDownloadViewController(fonts);
        panel->setDelegate(&answers_);
        EXPECT_TRUE(panel->showDownloadView());
        // The rise takes 350 ms; after that the panel rests at its final place.
        uitest::advance(350);
        return panel;
    }

    // Triggers the button's actions directly and does not play a touch on the window, so the
    // position of the button plays no part.
    static void tap(platform::Button* button) {
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    }

    // Keeps the last match, so that when an earlier question has not left the window yet, the one
    // added later is returned. Null means that no question is shown.
    QVOptionalToastView* shownQuestion() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window_->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }

    std::unique_ptr<platform::Window> window_;
    Answers answers_;
};

// Runs the deletions the panel asked for.
void letGo() {
    // Qt holds deferred deletions back until an event loop gets control again, so a test without
    // one has to send them itself. The null receiver means objects of any kind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Looks at direct children and keeps their order. Buttons are not labels, so their titles do not
// appear in the list.
QStringList labelTexts(const platform::View* view) {
    QStringList texts;
    for (platform::View* child : view->subviews()) {
        if (auto* label = qobject_cast<platform::Label*>(child)) {
            texts << label->text();
        }
    }
    return texts;
}

TEST_F(FontDownloadPanelTest, RisesFromTheBottomOverADimmedWindowAndSinksWhenCancelled) {
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        // In force until the end of the round, and set before the window is made so that the
        // window is built for this device.
        platform::DeviceProfile::Override profile{QString::fromLatin1(device)};
        window_ = uitest::keyWindow();
        const QRectF bounds = window_->bounds();
        auto* made = new FontDownloadViewController({QStringLiteral("EU-XYZ")});
        // Both pointers are needed: this one tells when the panel is gone, while `made` keeps the
        // address to compare with what the delegate was given.
        QPointer<FontDownloadViewController> panel(made);
        panel->setDelegate(&answers_);
        ASSERT_TRUE(panel->showDownloadView());
        EXPECT_EQ(panel->view()->superview(), window_.get());
        EXPECT_EQ(panel->view()->frame(), bounds);
        platform::View* dimming = panel->view()->subviews().front();
        EXPECT_EQ(dimming->frame(), QRectF(QPointF(), bounds.size()));
        EXPECT_EQ(dimming->backgroundColor(), QColor(Qt::black));
        EXPECT_DOUBLE_EQ(dimming->alpha(), 0.6);
        // Centres the 300 wide content: a window 320 wide would leave 10 on each side.
        const qreal left = (bounds.width() - 300) / 2;
        // The presentation frame is what is on screen during an animation. At the start the
        // content lies just below the bottom edge, with its top at the full window height.
        EXPECT_EQ(panel->contentView()->presentationFrame(),
                  QRectF(left, bounds.height(), 300, 200));
        // Half of the 350 ms. The top is merely required to lie between start and end, so the test
        // does not depend on the curve of the animation.
        uitest::advance(175);
        EXPECT_LT(panel->contentView()->presentationFrame().top(), bounds.height());
        EXPECT_GT(panel->contentView()->presentationFrame().top(), bounds.height() - 210);
        uitest::advance(175);
        // 210 above the bottom edge: the content is 200 high, which leaves a gap of 10 beneath it.
        EXPECT_EQ(panel->contentView()->presentationFrame(),
                  QRectF(left, bounds.height() - 210, 300, 200));

        // The card and its contents.
        platform::View* card = panel->contentView()->subviews().front();
        // The parts add up: the download button ends at 101 + 44 = 145, the card's height, and the
        // cancel button at 156 + 44 = 200, the height of the content, with 11 between the two.
        EXPECT_EQ(card->frame(), QRectF(0, 0, 300, 145));
        EXPECT_EQ(card->backgroundColor(), QColor(250, 246, 243));
        EXPECT_EQ(card->cornerRadius(), 3);
        // The empty text in the middle belongs to the byte label, which stays blank until
        // something has been received.
        EXPECT_EQ(labelTexts(card),
                  (QStringList{QStringLiteral("为了更好的阅读体验，需要下载字体。"), QString(),
                               QStringLiteral("0%")}));
        EXPECT_EQ(panel->progressView()->frame(), QRectF(20, 55, 260, 2));
        EXPECT_EQ(panel->progressView()->progressTintColor(), QColor(43, 183, 240));
        EXPECT_EQ(panel->progressView()->progress(), 0);
        EXPECT_EQ(panel->byteLabel()->frame(), QRectF(20, 70, 160, 20));
        // Ends at 200 + 80 = 280, the right edge of the progress bar at 20 + 260.
        EXPECT_EQ(panel->percentLabel()->frame(), QRectF(200, 70, 80, 20));
        EXPECT_EQ(panel->percentLabel()->textAlignment(), platform::TextAlignment::Right);
        EXPECT_EQ(platform::fontSize(panel->byteLabel()->font()), 11);
        EXPECT_EQ(platform::fontSize(panel->percentLabel()->font()), 12);
        platform::Button* download = panel->downloadButton();
        EXPECT_EQ(download->frame(), QRectF(0, 101, 300, 44));
        EXPECT_EQ(download->currentTitle(), QStringLiteral("下载"));
        EXPECT_EQ(download->titleColorForState(platform::Control::StateNormal),
                  QColor(21, 183, 243));
        const QColor highlighted =
            download->titleColorForState(platform::Control::StateHighlighted);
        // rgb() leaves the alpha out, so the colour is compared here and the opacity separately.
        // The tolerance is for rounding: half opacity stored in eight bits can be 128/255, about
        // 0.502.
        EXPECT_EQ(highlighted.rgb(), QColor(21, 183, 243).rgb());
        EXPECT_NEAR(highlighted.alphaF(), 0.5, 0.01);
        EXPECT_EQ(download->titleColorForState(platform::Control::StateDisabled),
                  QColor(124, 124, 124));
        platform::Button* cancel = panel->cancelButton();
        EXPECT_EQ(cancel->frame(), QRectF(0, 156, 300, 44));
        EXPECT_EQ(cancel->currentTitle(), QStringLiteral("取消"));
        EXPECT_EQ(cancel->backgroundColor(), QColor(250, 246, 243));
        EXPECT_EQ(platform::fontSize(cancel->titleLabel()->font()), 16);

        // `answers_` is shared by the phone and tablet rounds, so the check compares with the
        // count before this tap.
        const int cancels = answers_.cancels;
        tap(cancel);
        tap(cancel);
        EXPECT_EQ(answers_.cancels, cancels + 1) << "told once, however often tapped";
        EXPECT_EQ(answers_.lastPanel, made);
        uitest::advance(175);
        EXPECT_GT(panel->contentView()->presentationFrame().top(), bounds.height() - 210)
            << "on its way";
        EXPECT_LT(panel->contentView()->presentationFrame().top(), bounds.height());
        uitest::advance(175);
        // Off the window after the full 350 ms, but not deleted yet: that waits for the deferred
        // deletion sent below.
        EXPECT_EQ(panel->view()->superview(), nullptr);
        letGo();
        EXPECT_TRUE(panel.isNull()) << "closed, it lets itself go";
    }
    EXPECT_EQ(answers_.finishes, 0);
}

TEST_F(FontDownloadPanelTest, WithoutANetworkOnlyTheHudSpeaks) {
    const QPointer<FontDownloadViewController> panel = show({QStringLiteral("EU-XYZ")});
    // Changed after the panel is up, so it is the tap that has to look at the network.
    platform::Reachability::shared().setOverride(Reach::NotReachable);
    tap(panel->downloadButton());
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QStringLiteral("您的网络未连接，请连通网络后再试。"));
    // The button stays usable, so the user can tap again once the network is back. No attempt was
    // started that would have to be ended first.
    EXPECT_TRUE(panel->downloadButton()->isEnabled());
    EXPECT_EQ(panel->fontDownload(), nullptr);
    EXPECT_EQ(shownQuestion(), nullptr);
}

TEST_F(FontDownloadPanelTest, OffWifiTheUserIsAskedFirst) {
    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    // "否" gives up on the fonts and opens the document.
    QPointer<FontDownloadViewController> panel = show({QStringLiteral("EU-XYZ")});
    tap(panel->downloadButton());
    // Disabled while the question is open, so a second tap cannot raise another one.
    EXPECT_FALSE(panel->downloadButton()->isEnabled());
    uitest::advance(300);
    QVOptionalToastView* question = shownQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("您的Wi-Fi未连接，是否继续下载？"));
    EXPECT_EQ(question->cancelButton()->currentTitle(), QStringLiteral("否"));
    EXPECT_EQ(question->doneButton()->currentTitle(), QStringLiteral("是"));
    EXPECT_EQ(panel->fontDownload(), nullptr);
    tap(question->cancelButton());
    // Refusing counts as a cancel for the delegate, just as if the cancel button had been tapped.
    EXPECT_EQ(answers_.cancels, 1);
    // More than the 350 ms that the panel takes to sink, so it is closed before the deletions are
    // run.
    uitest::advance(400);
    letGo();
    EXPECT_TRUE(panel.isNull());

    // "是" starts an attempt with the fonts.
    panel = show({QStringLiteral("EU-XYZ")});
    tap(panel->downloadButton());
    uitest::advance(300);
    question = shownQuestion();
    ASSERT_NE(question, nullptr);
    tap(question->doneButton());
    ASSERT_NE(panel->fontDownload(), nullptr);
    EXPECT_EQ(panel->fontDownload()->fonts(), QStringList{QStringLiteral("EU-XYZ")});
    // The panel listens to its own attempt; this is how sizes, bytes and failures reach it.
    EXPECT_EQ(panel->fontDownload()->delegate(), panel.data());
    EXPECT_FALSE(panel->downloadButton()->isEnabled());
    EXPECT_EQ(answers_.cancels, 1);
    // No store server runs in this test, so the attempt is ended here and not left to go on after
    // it.
    panel->fontDownload()->cancelDownload();
}

TEST_F(FontDownloadPanelTest, ProgressShowsTheShareOfTheSizesKnownSoFar) {
    const QPointer<FontDownloadViewController> panel = show({QStringLiteral("EU-XYZ")});
    // The panel's callbacks are called by hand with a null download, so the figures are exact and
    // no transfer is involved.
    panel->fontDownloadSizeBy(nullptr, 1000);
    panel->fontDownloadReceiveBytes(nullptr, 400);
    EXPECT_FLOAT_EQ(panel->progressView()->progress(), 0.4f);
    EXPECT_EQ(panel->percentLabel()->text(), QStringLiteral("40.00%"));
    // Sizes are divided by 1024 and shown with two decimals: 400 / 1024 = 0.39 and 1000 / 1024 =
    // 0.98.
    EXPECT_EQ(panel->byteLabel()->text(), QStringLiteral("0.39KB/0.98KB"));
    // A second package's size arrives: the share falls back.
    panel->fontDownloadSizeBy(nullptr, 3000);
    panel->fontDownloadReceiveBytes(nullptr, 100);
    // Both callbacks bring amounts to add, not totals: 1000 + 3000 = 4000 and 400 + 100 = 500. The
    // share is then 500 / 4000 = 0.125, down from 0.4 although more has arrived.
    EXPECT_EQ(panel->fontSize(), 4000);
    EXPECT_EQ(panel->fontProgress(), 500);
    EXPECT_FLOAT_EQ(panel->progressView()->progress(), 0.125f);
    EXPECT_EQ(panel->percentLabel()->text(), QStringLiteral("12.50%"));
    EXPECT_EQ(panel->byteLabel()->text(), QStringLiteral("0.49KB/3.91KB"));
}

TEST_F(FontDownloadPanelTest, BytesBeforeAnySizeShowNoShare) {
    const QPointer<FontDownloadViewController> panel = show({QStringLiteral("EU-XYZ")});
    panel->fontDownloadReceiveBytes(nullptr, 2048);
    // With a total size of zero there is nothing to divide by, so the share stays at zero while
    // the byte label still counts: 2048 / 1024 = 2.00.
    EXPECT_EQ(panel->progressView()->progress(), 0);
    EXPECT_EQ(panel->percentLabel()->text(), QStringLiteral("0.00%"));
    EXPECT_EQ(panel->byteLabel()->text(), QStringLiteral("2.00KB/0.00KB"));
}

TEST_F(FontDownloadPanelTest, AFailedPackageIsRetriedAloneWhileTheOtherIsUnpackedAtOnce) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const QString known = fontpackagetest::knownPackage();
    const QString unknown = QStringLiteral("NoSuchFont");
    const QPointer<FontDownloadViewController> panel = show({known, unknown});
    platform::Button* download = panel->downloadButton();
    tap(download);
    EXPECT_FALSE(download->isEnabled());
    // The button is enabled again only after the whole attempt has ended, so by now the good
    // package has been dealt with too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return download->isEnabled(); }));

    EXPECT_EQ(download->currentTitle(), QStringLiteral("重试"));
    EXPECT_EQ(panel->byteLabel()->text(), QStringLiteral("下载失败，请重试!"));
    EXPECT_EQ(panel->percentLabel()->text(), QString());
    EXPECT_EQ(panel->progressView()->progress(), 0);
    // Both sums start again from zero; otherwise the retry would add its sizes and bytes to those
    // of the failed attempt.
    EXPECT_EQ(panel->fontSize(), 0);
    EXPECT_EQ(panel->fontProgress(), 0);
    // The list shrinks to what failed, and the next tap takes its fonts from it.
    EXPECT_EQ(panel->fonts(), QStringList{unknown});
    EXPECT_EQ(answers_.finishes + answers_.cancels, 0) << "the panel stays";
    // Once unpacked, the package file itself is deleted, so its absence together with unpacked
    // files shows that the good font was finished despite the other's failure.
    EXPECT_FALSE(QFileInfo::exists(FontDownload::packagePath(known)));
    EXPECT_FALSE(fontpackagetest::unpackedFiles().isEmpty());

    // Drops the requests of the first attempt, so the list read below holds those of the retry
    // alone.
    ASSERT_TRUE(server.clearRequestLog());
    tap(download);
    EXPECT_EQ(download->currentTitle(), QStringLiteral("下载"));
    EXPECT_FALSE(download->isEnabled());
    EXPECT_EQ(panel->fontDownload()->fonts(), QStringList{unknown});
    ASSERT_TRUE(testsupport::waitUntil([&] { return download->isEnabled(); }));
    EXPECT_EQ(download->currentTitle(), QStringLiteral("重试"));
    QStringList paths;
    for (const QVariant& entry : server.requestLog()) {
        paths << entry.toMap().value(QStringLiteral("path")).toString();
    }
    // A single request: the font that had already arrived is not fetched again. The name of the
    // font becomes the file name, with .jps added.
    EXPECT_EQ(paths, QStringList{QStringLiteral("/fontstore/font/NoSuchFont.jps")});
}

TEST_F(FontDownloadPanelTest, ArrivedPackagesAreUnpackedThenTheDocumentOpens) {
    const testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const QString known = fontpackagetest::knownPackage();
    auto* made = new FontDownloadViewController({known});
    QPointer<FontDownloadViewController> panel(made);
    panel->setDelegate(&answers_);
    ASSERT_TRUE(panel->showDownloadView());
    uitest::advance(350);
    tap(panel->downloadButton());
    // Caught between the last byte and the end of the unpacking, the stretch in which the panel
    // must not be closed by a tap.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->isUnpacking(); }));
    EXPECT_EQ(panel->byteLabel()->text(), QStringLiteral("正在解压字体，请稍候..."));
    // While unpacking the cancel button does nothing.
    tap(panel->cancelButton());
    EXPECT_EQ(answers_.cancels, 0);
    EXPECT_EQ(panel->view()->superview(), window_.get());

    ASSERT_TRUE(testsupport::waitUntil([&] { return answers_.finishes > 0; }));
    EXPECT_EQ(answers_.finishes, 1);
    EXPECT_EQ(answers_.cancels, 0);
    EXPECT_EQ(answers_.lastPanel, made);
    EXPECT_TRUE(panel->isUnpacking()) << "it stays set";
    EXPECT_FALSE(fontpackagetest::unpackedFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(FontDownload::packagePath(known)));
    // Finishing closes the panel the same way as a cancel does: it sinks for 350 ms, leaves the
    // window and then deletes itself.
    uitest::advance(350);
    letGo();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(FontDownloadPanelTest, TheFactoryShowsThePanelOverTheWindowWhenThereIsOne) {
    const std::unique_ptr<FontDownloadPanelFactory> factory =
        FontDownloadViewController::panelFactory();
    platform::ViewController* shown =
        factory->showDownloadView({QStringLiteral("EU-XYZ")}, &answers_);
    // The factory returns the general controller type, so the cast also checks which kind of panel
    // it made.
    auto* panel = qobject_cast<FontDownloadViewController*>(shown);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->delegate(), &answers_);
    EXPECT_EQ(panel->fonts(), QStringList{QStringLiteral("EU-XYZ")});
    EXPECT_EQ(panel->view()->superview(), window_.get());

    // Without a key window there is nothing to show the panel on, and callers of the factory must
    // be ready for a null result.
    window_.reset();
    EXPECT_EQ(factory->showDownloadView({QStringLiteral("EU-XYZ")}, &answers_), nullptr);
}

} // namespace

} // namespace fontdownloadpaneltest
