// The enterprise reading room against the store server next to the tool, signed in as a seeded
// member, on the device in use: "enterprise-reading-room" is a sheet of its states side by side
// (loading; loaded, where a tablet shows the statistics and the notices in one row; the error
// view of an organisation whose modules the room cannot show).

#include "app/AppManager.h"
#include "data/UserPinProvider.h"
#include "enterprise/store/ToBBookStoreViewController.h"
#include "store/BookStoreNaviController.h"
#include "store/StoreScreenFactory.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/StoreStage.h"

namespace enterprisereadingroomentry {

namespace {

const QColor kDivider(191, 191, 191);
constexpr char kMember[] = "starmember";
constexpr char kStarCompany[] = "1001";

struct Member : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kMember); }
    bool isLoggedIn() const override { return true; }
};

// The store tab in the team edition with the reading room at its root, on screen.
ToBBookStoreViewController* showRoom(screenshot::StoreStage& stage) {
    stage.window = std::make_unique<platform::Window>();
    auto* navigation = new BookStoreNaviController();
    stage.window->setRootViewController(navigation);
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    return qobject_cast<ToBBookStoreViewController*>(navigation->toBBookStore());
}

QImage readingRoom() {
    screenshot::StoreStage stage;
    if (!stage.server.isReady()) {
        return {};
    }
    StoreScreenFactory::installIntoApp();
    UserPinProvider::install(std::make_shared<Member>());
    // The sign-in hook's cookie lands in the app's cookie store.
    stage.server.post(QStringLiteral("/__test/sign-in"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(kMember)}});
    AppManager::sharedManager().setCurrentIsTeamVesion(true);
    std::vector<QImage> panels;

    ToBBookStoreViewController* room = showRoom(stage);
    panels.push_back(stage.snapshot());
    screenshot::StoreStage::processEventsUntil([&] {
        return room && !room->isLoadingModuleList() && !room->subModules().isEmpty() &&
               room->loadedSubModules().size() == room->subModules().size();
    });
    screenshot::StoreStage::waitForPictures();
    panels.push_back(stage.snapshot());

    stage.server.post(QStringLiteral("/__test/enterprise/modules"),
                      {{QStringLiteral("company_id"), QString::fromLatin1(kStarCompany)},
                       {QStringLiteral("modules"), QStringLiteral("[{\"moduleId\":4}]")}});
    room = showRoom(stage);
    screenshot::StoreStage::processEventsUntil([&] { return room && room->errorView(); });
    screenshot::StoreStage::waitForPictures();
    panels.push_back(stage.snapshot());
    stage.server.post(QStringLiteral("/__test/enterprise/modules"),
                      {{QStringLiteral("company_id"), QString::fromLatin1(kStarCompany)}});

    stage.window.reset();
    AppManager::sharedManager().setCurrentIsTeamVesion(false);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide(panels, kDivider);
}

const screenshot::Entry entry("enterprise-reading-room",
                              "the reading room: loading, loaded, and its error view", readingRoom);

} // namespace

} // namespace enterprisereadingroomentry
