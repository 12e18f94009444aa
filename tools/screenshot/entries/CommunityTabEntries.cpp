// Screenshot entries of the community tab, against the store server next to this tool.
// `community-timeline`: the tab signed in as the seeded `zozuru` on the square (with its sort
// header), the friends page (recommended users over the posts of every kind) and the discover
// page, then a visitor's friends page and the friends page without a network.
// `community-search`: the search page's history with hot words and recent searches, the
// suggestions while typing, the results of a search, and a search that finds nothing.
// `community-user-posts`: one user's posts, and a user's empty review list.

#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/feed/RightSlideTweetsVC.h"
#include "src/community/feed/TimelineMainView.h"
#include "src/community/feed/TimelineToolBar.h"
#include "src/community/feed/TimelineVC.h"
#include "src/community/search/SearchResultViewController.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"

#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/SearchBar.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace communitytabentries {

namespace {

// Draws whole app pages offscreen and joins their pictures side by side, one function per entry.
// Each of these starts a loopback server, overrides reachability, installs a reader, builds its
// panels one after another and then takes the overrides off again. A panel shows one page in a
// navigation controller and pumps the event loop until the page's requests have settled, since
// replies arrive only while events are processed. Reachability, the pin provider and the stored
// search keywords are shared by the whole process, so each panel shows the state set just before
// it.
constexpr int kReplyTimeoutMs = 15000;
// Avatars and photos come from the server after the rows.
constexpr int kPicturesMs = 1500;

// Being signed in follows from the pin alone: an empty pin makes the same type serve as the
// visitor.
struct Reader : UserPinProvider {
    QString pin;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
};

// The server's session is opened before the provider is swapped, so pages built afterwards find
// both in place. An empty pin sends nothing to the server and only turns the app's side into a
// visitor. The provider is installed even when the server is not ready.
void signInAs(screenshot::LoopbackStoreServer& server, const QString& pin) {
    if (!pin.isEmpty() && server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), pin}});
    }
    auto reader = std::make_shared<Reader>();
    reader->pin = pin;
    UserPinProvider::install(reader);
}

// Keeps the event loop turning for the full time. The 20 caps a single pass in milliseconds, so
// the deadline is looked at again even while events keep coming.
void runFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

template <typename Done>
void runUntil(Done done) {
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    runFor(kPicturesMs);
}

// `page` at the root of a navigation controller in a window; `prepare` runs once it shows.
QImage panel(platform::ViewController* page, const std::function<void()>& prepare) {
    return screenshot::navigationPanel(page, prepare);
}

// The friends page's requests are waited for whichever page is wanted, and only then is the
// toolbar switched. For kFriendsPage the toolbar is left alone, so the page the tab opens with is
// the one drawn.
QImage timelinePanel(int page) {
    auto* root = new TimelineVC();
    return panel(root, [root, page] {
        runUntil([root] {
            // The page controller may not exist yet, so it is tested before its requests are read;
            // both requests must be gone for the wait to end.
            return root->mineVC() && !root->mineVC()->circleFriendsRequest() &&
                   !root->mineVC()->recommendUserRequest();
        });
        // Tested once more because the wait may have ended by timeout with no page controller
        // made.
        if (page != HomeTimelineViewController::kFriendsPage && root->mineVC()) {
            root->mineVC()->layoutContainerView()->timelineToolBar()->setSelectedIndex(page);
            // Gives the newly selected page 15000 / 10 = 1500 ms to load and draw.
            runFor(kReplyTimeoutMs / 10);
        }
    });
}

// The order of the panels matters: three as the signed-in reader, then one as a visitor, then one
// offline. The server is declared first and so lives until the last panel is drawn.
QImage timeline() {
    screenshot::LoopbackStoreServer server;
    platform::Reachability& reach = platform::Reachability::shared();
    reach.setOverride(platform::Reachability::Status::ReachableViaWiFi);
    signInAs(server, QStringLiteral("zozuru"));
    std::vector<QImage> panels;
    for (int page :
         {HomeTimelineViewController::kSquarePage, HomeTimelineViewController::kFriendsPage,
          HomeTimelineViewController::kDiscoverPage}) {
        panels.push_back(timelinePanel(page));
    }
    // Holds for both remaining panels, so the one without a network is a visitor's too.
    signInAs(server, QString());
    panels.push_back(timelinePanel(HomeTimelineViewController::kFriendsPage));
    reach.setOverride(platform::Reachability::Status::NotReachable);
    panels.push_back(timelinePanel(HomeTimelineViewController::kFriendsPage));
    reach.setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

// Also true before a search has begun. The history panel, whose step does nothing, therefore
// passes this wait at once and spends only the time for pictures.
bool searchIdle(const SearchResultViewController* page) {
    return !page->usersRequest() && !page->tweetsRequest() && !page->usersRealtimeRequest() &&
           !page->tweetsRealtimeRequest();
}

// The step runs only after the history header has titles, or after the timeout, so that it acts on
// a page that has finished opening. It is captured by value because panel receives it inside a
// closure.
QImage searchPanel(const std::function<void(SearchResultViewController*)>& step) {
    auto* page = new SearchResultViewController();
    return panel(page, [page, step] {
        runUntil([page] { return !page->searchHistoryHeaderView()->titleArray().isEmpty(); });
        step(page);
        runUntil([page] { return searchIdle(page); });
    });
}

QImage search() {
    screenshot::LoopbackStoreServer server;
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    signInAs(server, QStringLiteral("zozuru"));
    RXDBManager& db = RXDBManager::sharedInstance();
    // The stored keywords belong to whoever runs the tool. They are read before the deletion and
    // written back after the last panel.
    const QStringList kept = db.cachedAllTimelineSearchKeywords();
    db.deleteAllTimelineSearchKeywords();
    for (const char* word : {"诗经", "读书会", "红楼梦"}) {
        db.addAllTimelineSearchKeywords(QString::fromUtf8(word));
    }
    std::vector<QImage> panels;
    panels.push_back(searchPanel([](SearchResultViewController*) {}));
    panels.push_back(searchPanel([](SearchResultViewController* page) {
        page->searchBar()->setText(QString::fromUtf8("读"));
        // The change handler is called directly with the text the bar now holds, which starts the
        // suggestions without any key events.
        page->searchBarTextDidChange(page->searchBar(), QString::fromUtf8("读"));
    }));
    panels.push_back(searchPanel([](SearchResultViewController* page) {
        page->searchResultWithKeyWord(QString::fromUtf8("读"));
    }));
    panels.push_back(searchPanel([](SearchResultViewController* page) {
        page->searchResultWithKeyWord(QStringLiteral("zzqqxx"));
    }));
    db.deleteAllTimelineSearchKeywords();
    // Added back from last to first, so a kept list of a, b, c is stored as c, b, a and its first
    // word is the latest addition. This suits a list that is read back newest first.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        db.addAllTimelineSearchKeywords(*it);
    }
    platform::Reachability::shared().setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

// The owner is set before the page is shown, because the page's request may start as soon as it
// appears.
QImage postsPanel(const char* path, const char* title, qint64 ownerID) {
    auto* page = new RightSlideTweetsVC({}, QString::fromLatin1(path), QString::fromLatin1(path));
    page->setTitle(QString::fromUtf8(title));
    page->setTweetOwner(RXUser::initWithUserID(ownerID));
    return panel(page, [page] {
        // Two stages: first a request must exist and have stopped running, then the page must have
        // let go of it. Waiting only for a missing request would end at once if none had started
        // yet. Each stage adds its own time for pictures.
        runUntil([page] { return page->request() && !page->request()->isRunning(); });
        runUntil([page] { return !page->request(); });
    });
}

QImage userPosts() {
    screenshot::LoopbackStoreServer server;
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    signInAs(server, QStringLiteral("zozuru"));
    std::vector<QImage> panels;
    panels.push_back(postsPanel(RightSlideTweetsVC::kUserTweetsPath,
                                RightSlideTweetsVC::kUserTweetsTitle, 2001));
    panels.push_back(
        postsPanel(RightSlideTweetsVC::kReviewsPath, RightSlideTweetsVC::kReviewsTitle, 2004));
    platform::Reachability::shared().setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

// Runs during static initialisation. The table holds just names, descriptions and function
// pointers, so no server starts and no page is built until an entry is called.
const bool kRegistered = screenshot::addInBothEditions({
    {"community-timeline",
     "The community tab as zozuru: the square with its sort header, the friends page with "
     "recommended users and posts of every kind, the discover page; a visitor's friends page "
     "and the friends page without a network",
     timeline},
    {"community-search",
     "The community search: history with hot words and recent searches, suggestions for "
     "\"读\", the results of \"读\", and a search that finds nothing",
     search},
    {"community-user-posts", "One user's posts (林秋读书), and a user's empty review list",
     userPosts},
});

} // namespace

} // namespace communitytabentries
