// Screenshot entry of the team reading-experience page, against the store server next to the
// tool and signed in as a seeded member, on the device in use (pushed on a phone, in its
// slide-in panel on a tablet): "team-experience" shows the page at the top (the bar over the
// head, state 1) beside the page scrolled past the head (the opaque bar, state 2).

#include "app/RXRightSlide.h"
#include "data/UserPinProvider.h"
#include "enterprise/team/TeamExperienceHeadView.h"
#include "enterprise/team/TeamExperienceVC.h"
#include "platform/views/Label.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/StoreStage.h"
#include "ui/ListCellStyle.h"

#include <memory>

namespace teamexperienceentry {

constexpr char kMember[] = "starmember";
// Far enough to pass the head on every device.
constexpr double kScrolledY = 520;
// The cards' curves, bars and ring draw in over a second.
constexpr int kAnimationsMs = 1600;

struct Member : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kMember); }
    bool isLoggedIn() const override { return true; }
};

// The page on screen as the reading room shows it: pushed on a phone, a panel on a tablet.
TeamExperienceVC* show(screenshot::StoreStage& stage) {
    auto* page = new TeamExperienceVC();
    if (!ListCellStyle::isPad()) {
        stage.showPushed(page);
        return page;
    }
    platform::Screen::mainScreen().show();
    stage.window = std::make_unique<platform::Window>();
    auto* root = new platform::ViewController();
    stage.window->setRootViewController(new NKNavigationController(root));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    RXRightSlide::revealSlideVC(*root, page);
    return page;
}

QImage experience() {
    screenshot::StoreStage stage;
    if (!stage.server.isReady()) {
        return {};
    }
    UserPinProvider::install(std::make_shared<Member>());
    stage.server.post(QStringLiteral("/__test/sign-in"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(kMember)}});
    QPointer<TeamExperienceVC> page(show(stage));
    screenshot::StoreStage::processEventsUntil([&] {
        return !page || (!page->headView()->enterpriseNameLab()->text().isEmpty() &&
                         page->loveToReadCell()->getHeight() > 0 &&
                         page->readBookListCell()->getHeight() > 0);
    });
    screenshot::StoreStage::waitForPictures();
    screenshot::StoreStage::processEventsFor(kAnimationsMs);
    const QImage top = stage.snapshot();
    QImage scrolled;
    if (page) {
        page->tableView()->setContentOffset(QPointF(0, kScrolledY));
        screenshot::StoreStage::waitForPictures();
        screenshot::StoreStage::processEventsFor(kAnimationsMs);
        scrolled = stage.snapshot();
    }
    stage.window.reset();
    UserPinProvider::install(nullptr);
    return scrolled.isNull() ? top : screenshot::sideBySide({top, scrolled}, QColor(220, 220, 220));
}

const screenshot::Entry entry("team-experience",
                              "the team page at the top and scrolled past its head", experience);

} // namespace teamexperienceentry
