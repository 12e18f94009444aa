// Screenshot entries of the community user lists and small user cells. `user-lists`: six
// panels side by side, against the store server next to this tool, signed in as the seeded
// `zozuru`: the following list, the fans list, one's own empty fans list, another user's empty
// following list, the recommended users and user-search results. `user-cells`: the user rows
// (one's own, follow, following, mutual, a nameless user without summary), the avatar cells
// (a user, the more-users cell, followed and not followed) and the like-button row.

#include "src/community/people/RXFansUserListVC.h"
#include "src/community/people/RXFollowingUsersListVC.h"
#include "src/community/people/RXUserCell.h"
#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/community/people/UserButtonAttentionCell.h"
#include "src/community/people/UserButtonCell.h"
#include "src/community/people/UserRecommendsVC.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace communityuserlistsentry {

namespace {

// Draws user lists fed by a loopback server and, separately, single cells filled by hand. The list
// entry prepares two accounts on the server, installs the viewer as the app's reader and passes
// one list controller after another to a helper that shows it, waits for its users and takes the
// picture. The cell entry needs no server: it lays out cells from top to bottom in one window.
// Both install a process-wide pin provider and remove it before returning, so pictures have to be
// taken in between.
constexpr int kReplyTimeoutMs = 15000;
// Avatars come from the server after the rows.
constexpr int kAvatarsMs = 1500;
// Used both for the server's sign-in and for the installed provider, which must name the same user
// for the viewer's own lists to match the session.
const QString kViewer = QStringLiteral("zozuru");

// Has no signed-out state, as every picture here is seen by the same signed-in viewer.
struct Viewer : UserPinProvider {
    QString currentUserPin() const override { return kViewer; }
    bool isLoggedIn() const override { return true; }
};

// Avatars are delivered through the event loop, so a plain sleep would leave them missing; the
// loop is kept turning until the time is up.
void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// `list` shown in a window until its first page (or its given users) is in.
QImage listPanel(RXUsersListVC* list) {
    screenshot::StillFrame still;
    platform::Window window;
    window.setRootViewController(new platform::NavigationController(list, &window));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    // Goes on while the list still loads on appearing and time remains. After the first update it
    // ends in one of two ways: the request has finished, which is how a list with no users gets
    // out, or users are present, which covers a list that holds no request. A list that does not
    // load on appearing is not waited for at all.
    while (list->loadingWhenDidAppear() && !deadline.hasExpired() &&
           !(list->hasInitUpdate() && list->request() && !list->request()->isRunning()) &&
           !(list->hasInitUpdate() && !list->allUsers().empty())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    processEventsFor(kAvatarsMs);
    platform::TableView* table = list->tableView();
    // Puts the table at its resting position, where the first row starts just below the top inset:
    // with an inset of 64 the offset is -64. An offset of 0 would leave the first 64 points of
    // content under the inset.
    table->setContentOffset(QPointF(0, -table->contentInset().top));
    return screenshot::snapshot(window);
}

QImage userLists() {
    screenshot::LoopbackStoreServer server;
    // Stays 0 when the server is not ready, and becomes 0 when the reply carries no number under
    // user_id; the panels are drawn all the same.
    qint64 lonelyID = 0;
    if (server.isReady()) {
        // A user of no follows, made first so that the viewer's session is the last one.
        const QByteArray lonely =
            server.post(QStringLiteral("/__test/sign-in"),
                        {{QStringLiteral("user_name"), QStringLiteral("screenshot-lonely")}});
        lonelyID =
            QJsonDocument::fromJson(lonely).object().value(QStringLiteral("user_id")).toInteger();
        server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), kViewer}});
    }
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    UserPinProvider::install(std::make_shared<Viewer>());
    std::vector<QImage> panels;
    auto* following = new RXFollowingUsersListVC();
    following->setIsMyFollowing(true);
    panels.push_back(listPanel(following));
    auto* fans = new RXFansUserListVC();
    fans->setIsMyFans(true);
    panels.push_back(listPanel(fans));
    auto* emptyFans = new RXFansUserListVC();
    emptyFans->setIsMyFans(true);
    // Marked as the viewer's own list but asking for the lonely user's fans, which gives the
    // wording of one's own list with no rows in it.
    emptyFans->setExtraParams({{QStringLiteral("user_id"), lonelyID}});
    panels.push_back(listPanel(emptyFans));
    // The own-list flag is left unset here, unlike in the first panel, so that the list counts as
    // somebody else's.
    auto* emptyFollowing = new RXFollowingUsersListVC();
    emptyFollowing->setExtraParams({{QStringLiteral("user_id"), lonelyID}});
    panels.push_back(listPanel(emptyFollowing));
    panels.push_back(listPanel(new UserRecommendsVC()));
    // The base list is used directly: the path and the nick_name parameter make it a search, and
    // the title is set by hand.
    auto* search = new RXUsersListVC({}, QStringLiteral("/users/search"), QString());
    search->setExtraParams({{QStringLiteral("nick_name"), QStringLiteral("读")}});
    search->setTitle(QStringLiteral("相关用户"));
    panels.push_back(listPanel(search));
    // Both settings outlive this function unless undone, and would reach entries drawn later in
    // the same run.
    UserPinProvider::install(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

// The two flags choose the relation a row shows: following false and followed true gives the
// follow button, true and false gives following, true and true gives mutual. Nick and summary are
// read as UTF-8 because they hold Chinese text, while the pin must be plain Latin-1.
std::shared_ptr<RXUser> person(qint64 id, const char* pin, const char* nick, qint64 role,
                               const char* summary, bool following, bool followed) {
    std::shared_ptr<RXUser> user = RXUser::initWithUserID(id);
    user->setUserPin(QString::fromLatin1(pin));
    user->setNickName(QString::fromUtf8(nick));
    user->setRoleType(role);
    user->setSummary(QString::fromUtf8(summary));
    user->setIsFollowing(following);
    user->setIsFollowed(followed);
    return user;
}

// The provider is installed before any cell is made, since cells may ask who the reader is while
// they are being filled.
QImage userCells() {
    screenshot::StillFrame still;
    UserPinProvider::install(std::make_shared<Viewer>());
    platform::Window window;
    auto* page = new platform::ViewController();
    window.setRootViewController(page);
    window.makeKeyAndVisible();
    platform::View* root = page->view();
    root->setBackgroundColor(Qt::white);
    const qreal width = root->bounds().width();
    const qreal rowHeight = RXUserCell::cellHeight();
    // The first pin equals kViewer, making that row the viewer's own. The array keeps its users
    // alive to the end, and the avatar cells below take theirs from it by index.
    const std::shared_ptr<RXUser> rows[] = {
        person(1, "zozuru", "Zozuru读者", 0, "这是我自己", true, true),
        person(2001, "linqiu", "林秋读书", 1, "知名书评人", false, true),
        person(2002, "chenmo", "陈默", 2, "出版社编辑", true, false),
        person(2003, "suwan", "苏晚", 3, "阅读会员，读书是一种生活方式", true, true),
        person(2005, "nameless", "", 0, "", false, false),
    };
    // Running top edge of the next row. With rows 60 high the five users start at 0, 60, 120, 180
    // and 240, and y ends at 300, where the avatar cells follow after a margin.
    qreal y = 0;
    for (const std::shared_ptr<RXUser>& user : rows) {
        auto* cell = new RXUserCell(width, QStringLiteral("userOneRowCell"));
        cell->setFrame(QRectF(0, y, width, rowHeight));
        cell->resetUser(user);
        root->addSubview(cell);
        y += rowHeight;
    }
    // One width serves all four avatar cells, so their left edges are evenly spaced: with margin
    // m, width w and gap g they lie at m, m + (w + g), m + 2(w + g) and m + 3(w + g).
    const qreal cellWidth = UserButtonAttentionCell::defaultCellWidth();
    qreal x = QEBConstants::singleCellHorizontalMargin();
    y += QEBConstants::cellMargin();
    auto* plain = new UserButtonCell(QRectF(x, y, cellWidth, UserButtonCell::defaultCellHeight()));
    plain->setUser(rows[1]);
    root->addSubview(plain);
    x += cellWidth + QEBConstants::cellMargin();
    // Deliberately given no user: without one, the cell takes its more-users form.
    auto* more = new UserButtonCell(QRectF(x, y, cellWidth, UserButtonCell::defaultCellHeight()));
    root->addSubview(more);
    // First a followed user, then one not followed. x still marks the more-users cell on entry, so
    // it is advanced before each cell is placed.
    for (const std::shared_ptr<RXUser>& user : {rows[2], rows[1]}) {
        x += cellWidth + QEBConstants::cellMargin();
        auto* attention = new UserButtonAttentionCell(
            QRectF(x, y, cellWidth, UserButtonAttentionCell::defaultCellHeight()));
        attention->setUser(user);
        root->addSubview(attention);
    }
    y += UserButtonAttentionCell::defaultCellHeight() + QEBConstants::cellMargin();
    auto* like = new TimeLineDynamicLikeBtnCell(width, QStringLiteral("LikeBtnCell"));
    like->setFrame(QRectF(0, y, width, rowHeight));
    root->addSubview(like);
    // Taken while the viewer is still installed, as layout and painting may ask for the reader as
    // well.
    const QImage image = screenshot::snapshot(window);
    UserPinProvider::install(nullptr);
    return image;
}

// Initialised after kViewer, because constants of one file are set up in the order they are
// written; the functions listed here find it ready when called.
const bool kRegistered = screenshot::addInBothEditions({
    {"user-lists",
     "The user lists: following and fans of zozuru, an empty own fans list, another user's "
     "empty following list, the recommended users and user-search results",
     userLists},
    {"user-cells",
     "User rows (own with the arrow, follow, following, mutual, nameless), avatar cells (a "
     "user, \"全部\", followed and not) and the like-button row",
     userCells},
});

} // namespace

} // namespace communityuserlistsentry
