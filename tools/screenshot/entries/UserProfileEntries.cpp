// Screenshot entries of a community user's home page against the store server next to this
// tool, signed in as the seeded 林秋读书 (every kind of link): one's own page (on a tablet
// without its header), another user's with the follow button for relations 0, 2 and 3, a user
// with a long bio, and an unknown user ("不存在此用户"); and the user headers: the role badges
// 1, 2, 3 and 1020, the VIP badge and the new-fans marker.

#include "src/app/NKNavigationController.h"
#include "src/community/people/DetailedUserHeadView.h"
#include "src/community/people/UserHeadView.h"
#include "src/community/people/UserProfileSlideVC.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <memory>

namespace userprofileentries {

namespace {

// An upper limit: the loop in profile ends as soon as the page's request is over. kAvatarsMs, in
// contrast, is waited out in full.
constexpr int kReplyTimeoutMs = 15000;
constexpr int kAvatarsMs = 500;
constexpr char kReader[] = "linqiu";
constexpr qint64 kReaderID = 2001;

// Filled by position as id, pin and follow type, so the order of the fields matters to the callers
// below.
struct Shown {
    qint64 id;
    const char* pin;
    qint64 followType; // -1: as the server answers
};

// Answers with a fixed pin and a fixed logged-in state, so the client takes the reader for signed
// in without going through a login.
struct SignedIn : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kReader); }
    bool isLoggedIn() const override { return true; }
};

void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Draws one user's page: signs in on the server and in the client, shows the page in a window,
// waits for its request to end, then applies the wanted relation and takes the picture.
QImage profile(const Shown& shown) {
    screenshot::StillFrame still;
    screenshot::LoopbackStoreServer server;
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"),
                    {{QStringLiteral("user_name"), QString::fromLatin1(kReader)}});
    }
    // Installed before the page is created, so that the page finds the signed-in reader from its
    // first question on.
    UserPinProvider::install(std::make_shared<SignedIn>());
    QImage image;
    {
        // The window lives in an inner block, so it is destroyed while the provider is still
        // installed and the server still exists.
        platform::Window window;
        auto user = RXUser::initWithUserID(shown.id);
        user->setUserPin(QString::fromLatin1(shown.pin));
        auto* page = new UserProfileSlideVC(user);
        window.setRootViewController(new NKNavigationController(page));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        const QDeadlineTimer deadline(kReplyTimeoutMs);
        // Both conditions are needed: a page whose view has not loaded may have no request yet,
        // and testing the request alone could end the wait before it began.
        while (!deadline.hasExpired() && (page->request() || !page->isViewLoaded())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Set after the reply, which would otherwise overwrite it. With -1 the value from the
        // server stays.
        if (shown.followType >= 0) {
            page->setFollowType(shown.followType);
        }
        processEventsFor(kAvatarsMs);
        // Taken away right before the snapshot, so that no progress or message overlay covers the
        // page.
        platform::ProgressHud::dismiss();
        image = screenshot::snapshot(window);
    }
    // The provider is shared by the whole program, so it is removed again; entries drawn later do
    // not inherit this reader.
    UserPinProvider::install(nullptr);
    return image;
}

// Uses the same pin that SignedIn reports, which is what makes this the reader's own page.
QImage own() {
    return profile({kReaderID, kReader, -1});
}
// The relation is forced to 0 here, so the button's look does not depend on what the server holds
// for this pair of users.
QImage otherNone() {
    return profile({2002, "chenmo", 0});
}
QImage otherFollowing() {
    return profile({2003, "suwan", 2});
}
QImage otherBoth() {
    return profile({2004, "xiaoyuan", 3});
}
QImage longBio() {
    return profile({2006, "changjian", -1});
}
QImage unknown() {
    return profile({987654, "nobody-here", -1});
}

// Headers stacked: the badges of roles 1, 2, 3 and 1020 on another user's header, the VIP badge
// and the new-fans marker on the plain header.
QImage headers() {
    screenshot::StillFrame still;
    platform::Window window;
    auto* root = new platform::ViewController();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    platform::View* stage = root->view();
    stage->setBackgroundColor(Qt::white);
    const qreal width = stage->bounds().width();
    const bool pad = platform::DeviceProfile::current().isPad();
    // The plain header takes this height whole, the detailed ones half of it plus the room for
    // their summary: on a phone 59 plus whatever heightForUserSummary gives for that user.
    const qreal height = pad ? 200 : 118;
    const struct {
        qint64 role;
        const char* name;
        const char* vname;
    } roles[] = {{1, "红V读者", "知名书评人"},
                 {2, "橙V读者", "出版社编辑"},
                 {3, "V会员", "阅读会员"},
                 {1020, "校园书友", "北京大学"}};
    qreal y = 0;
    for (const auto& role : roles) {
        auto user =
            RXUser::initWithUserInfoDict({{QStringLiteral("name"), QString::fromUtf8(role.name)},
                                          {QStringLiteral("role"), role.role},
                                          {QStringLiteral("vname"), QString::fromUtf8(role.vname)},
                                          {QStringLiteral("sex"), 1}});
        auto* header = new DetailedUserHeadView(
            QRectF(0, y, width,
                   height / 2 + DetailedUserHeadView::heightForUserSummary(user.get())),
            user);
        // The campus role gets relation 3 and the other three get 1, so one picture covers two
        // states of the follow button.
        header->setFollowType(role.role == 1020 ? 3 : 1);
        stage->addSubview(header);
        // The next header starts where this one ends. Heights can differ from user to user, so the
        // offset is taken from the frame and not from a fixed step.
        y = header->frame().bottom();
    }
    // The dictionary carries a name and nothing else, so the VIP badge and the count are switched
    // on by hand on the view below.
    auto vip = RXUser::initWithUserInfoDict({{QStringLiteral("name"), QStringLiteral("VIP")}});
    auto* plain = new UserHeadView(QRectF(0, y, width, height), vip);
    plain->vipImg()->setHidden(false);
    plain->updateUserIsVipIcon(true);
    plain->setNotificationCount(3);
    stage->addSubview(plain);
    // The views are given time to finish loading and drawing before the picture is taken.
    processEventsFor(kAvatarsMs);
    return screenshot::snapshot(window);
}

const bool kRegistered = screenshot::addInBothEditions({
    {"user-profile",
     "\"个人主页\" of the signed-in 林秋读书: four post rows with 收藏, read and "
     "wished books, 网站 邮箱 新浪 豆瓣 腾讯 (a tablet shows no header)",
     own},
    {"user-profile-other",
     "Another user's page (陈默): three post rows, \"私信\", the follow "
     "button of relation 0",
     otherNone},
    {"user-profile-following", "Another user's page followed by the reader (relation 2)",
     otherFollowing},
    {"user-profile-mutual", "Another user's page with a mutual follow (relation 3), campus badge",
     otherBoth},
    {"user-profile-long-bio", "A user with a role description and a 50-character bio", longBio},
    {"user-profile-unknown", "An unknown user: the error view \"不存在此用户\"", unknown},
    {"user-header-views",
     "User headers: role badges 1, 2, 3, 1020 with follow buttons; the "
     "VIP badge and the new-fans marker",
     headers},
});

} // namespace

} // namespace userprofileentries
