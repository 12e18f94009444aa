// Screenshot entries of the "me" tab and the profile editor: the tab of a visitor, of a
// logged-in reader in the personal and the team colours, the tablet menu with its selected
// row, and the editor with a locked sex and the summary's placeholder. No server runs here:
// a sample session stands in for a login, and the replies are handed to the screens.

#include "src/account/EditProfileViewController.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/account/UserProfileViewController.h"
#include "src/app/AppManager.h"
#include "src/community/people/RXUserPublicDao.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/subscription/PersonZestCardDAO.h"
#include "src/subscription/ZestReadCardModel.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "src/app/NKNavigationController.h"

#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>

namespace accountmescreensentry {

namespace {

// A reader logged in for the picture.
class SampleSession : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("reader"); }
    bool isLoggedIn() const override { return true; }
};

// Logs the sample reader in for the life of the object, with a profile and a team.
class SampleReader {
public:
    SampleReader() {
        auto profile = std::make_shared<RXUser>();
        profile->setUserPin(QStringLiteral("reader"));
        profile->setNickName(QStringLiteral("读书人"));
        profile->setSex(1);
        profile->setSummary(QStringLiteral("每天读一点"));
        profile->setFollowingCount(12);
        profile->setFollowerCount(34);
        UserManager::sharedUserManager().setRxUserInfo(profile);
        UserPinProvider::install(std::make_shared<SampleSession>());
        auto team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(true);
        team->setEndTime(QStringLiteral("团队版有效期至 2027-12-31"));
        AppManager::sharedManager().setTeamInfo(team);
    }
    ~SampleReader() {
        AppManager::sharedManager().setTeamInfo(nullptr);
        UserPinProvider::install(nullptr);
        UserManager::sharedUserManager().setRxUserInfo(nullptr);
    }
};

// Shows `navigation` as the window's root; on a tablet as the menu column of the split
// container, two fifths of the screen wide, beside an empty detail column.
void showInWindow(platform::Window& window, platform::ViewController* navigation) {
    if (!platform::DeviceProfile::current().isPad()) {
        window.setRootViewController(navigation);
    } else {
        auto* split = new platform::ViewController();
        window.setRootViewController(split);
        split->view()->setBackgroundColor(QColor(242, 242, 242));
        split->addChildViewController(navigation);
        const QRectF bounds = split->view()->bounds();
        const qreal menuWidth = (bounds.width() - 64) * 2 / 5;
        navigation->view()->setFrame(QRectF(0, 0, menuWidth, bounds.height()));
        split->view()->addSubview(navigation->view());
        navigation->didMoveToParentViewController(split);
        auto* line = new platform::View(QRectF(menuWidth, 0, 1, bounds.height()));
        line->setBackgroundColor(QColor(200, 200, 200));
        split->view()->addSubview(line);
    }
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
}

void settle() {
    QCoreApplication::processEvents();
    platform::ProgressHud::dismiss();
    QCoreApplication::processEvents();
}

// The balance and a card that ends in nine days, as the wallet and the card service would
// have answered.
void giveReplies(UserProfileViewController* screen) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QV_MSG_USER_CHANGE_BALANCE),
        platform::NotificationObject::fromValue(30.0));
    const QDate today = platform::Clock::current().now().toLocalTime().date();
    ZestReadCardModel card;
    card.useDura = today.addDays(-21).toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral("至") + today.addDays(9).toString(QStringLiteral("yyyy-MM-dd"));
    screen->didFinishDAO(
        screen->zestReadDAO(),
        QVariantMap{{QStringLiteral("cards"), QVariantList{QVariant::fromValue(card)}},
                    {QStringLiteral("currentTime"), today.toString(QStringLiteral("yyyy-MM-dd"))}});
}

QImage meTab(bool loggedIn) {
    screenshot::StillFrame still;
    std::unique_ptr<SampleReader> reader;
    if (loggedIn) {
        reader = std::make_unique<SampleReader>();
    }
    platform::Window window;
    auto* screen = new UserProfileViewController();
    showInWindow(window, new NKNavigationController(screen));
    settle();
    if (loggedIn) {
        giveReplies(screen);
        screen->tableView()->reloadData();
    }
    settle();
    return screenshot::snapshot(window);
}

QImage profileEditor() {
    screenshot::StillFrame still;
    SampleReader reader;
    UserManager::sharedUserManager().rxUserInfo()->setSummary(QString());
    platform::Window window;
    auto* editor = new EditProfileViewController();
    window.setRootViewController(new NKNavigationController(editor));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // Without a server the profile load fails: the form shows the stored profile.
    for (int turn = 0; turn < 50 && editor->rxUserDao().loadingData(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    editor->refreshProfileView();
    settle();
    return screenshot::snapshot(window);
}

// A row whose screen is not built yet: the shell's empty page under the screen's title.
QImage meRowPage() {
    screenshot::StillFrame still;
    SampleReader reader;
    platform::Window window;
    auto* screen = new UserProfileViewController();
    auto* navigation = new NKNavigationController(screen);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    settle();
    // The order row ("订单").
    screen->didSelectRowAtIndexPath(platform::IndexPath(3, 3), nullptr);
    settle();
    window.layoutIfNeeded();
    return screenshot::snapshot(window);
}

const screenshot::Entry kRowPage("me-tab-row-page",
                                 "A row of the me tab whose screen is not built yet (订单): the "
                                 "shell's empty page under the screen's title (on a tablet it "
                                 "goes to the detail column, not drawn here)",
                                 meRowPage);
const screenshot::Entry kLoggedOut("me-tab-logged-out",
                                   "The me tab of a visitor: the login row and the wallet",
                                   [] { return meTab(false); });
const screenshot::Entry kLoggedIn(
    "me-tab-logged-in",
    "The me tab of a logged-in team member, in the personal and the team colours side by side "
    "(on a tablet the home page row is selected)",
    [] {
        return screenshot::sideBySide({screenshot::inEdition(false, [] { return meTab(true); }),
                                       screenshot::inEdition(true, [] { return meTab(true); })},
                                      QColor(200, 200, 200));
    });
const screenshot::Entry kEditor("profile-editor",
                                "The profile editor: the chosen sex locked, the summary empty "
                                "with its placeholder",
                                profileEditor);

} // namespace

} // namespace accountmescreensentry
