// Screenshot entries of the drafts box and the community tab's compose menu, in both editions.
// `drafts-box`: the box holding a post, a review, a comment, a forward and a note (on a tablet
// under its title row, in grouped rows), then the empty box.
// `compose-menu`: the community tab signed in as the seeded `zozuru` with the menu open: over
// the dimmed tab under the bar on a phone, in a popover from the compose button on a tablet.

#include "src/app/NKNavigationController.h"
#include "src/community/feed/TimelineVC.h"
#include "src/community/posts/TweetDraftsVC.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXDBManager.h"
#include "src/data/TweetDraftInfo.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/Clock.h"
#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace draftsandcomposemenu {

constexpr int kReplyTimeoutMs = 15000;

struct Reader : UserPinProvider {
    QString pin;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
};

void runFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void storeDraft(qint64 type, const char* content, qint32 repostType = 0) {
    auto draft = std::make_shared<TweetDraftInfo>();
    draft->setDraftType(type);
    draft->setContent(QString::fromUtf8(content));
    draft->setRepostType(repostType);
    if (type == TweetDraftInfo::TypeNote) {
        auto note = std::make_shared<BookNoteItem>();
        note->setNoteContent(QString::fromUtf8(content));
        draft->setBooknote(note);
    }
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
}

QImage draftsBox() {
    RXDBManager& store = RXDBManager::sharedInstance();
    const RXDBManager::TweetDrafts kept = store.cachedTweetDrafts();
    store.deleteAllTweetDrafts();
    storeDraft(TweetDraftInfo::TypeNote, "人生若只如初见，何事秋风悲画扇。");
    storeDraft(TweetDraftInfo::TypeReview, "文字干净克制，结尾的留白尤其动人。");
    storeDraft(TweetDraftInfo::TypeReply, "同感，第三章最好看", 0);
    storeDraft(TweetDraftInfo::TypeReply, "推荐给大家 //@读书会: 好书", 3);
    storeDraft(TweetDraftInfo::TypePost,
               "周末读完了<a href='/books/more/1'>《红楼梦》</a>，@zozuru 一起聊聊？");
    std::vector<QImage> panels;
    panels.push_back(
        screenshot::navigationPanel<NKNavigationController>(new TweetDraftsVC(), [] {}));
    store.deleteAllTweetDrafts();
    panels.push_back(
        screenshot::navigationPanel<NKNavigationController>(new TweetDraftsVC(), [] {}));
    for (const auto& draft : kept) {
        store.saveTweetDraftToDisk(draft);
    }
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

QImage composeMenu() {
    screenshot::LoopbackStoreServer server;
    platform::Reachability& reach = platform::Reachability::shared();
    reach.setOverride(platform::Reachability::Status::ReachableViaWiFi);
    const QString pin = QStringLiteral("zozuru");
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), pin}});
    }
    auto reader = std::make_shared<Reader>();
    reader->pin = pin;
    UserPinProvider::install(reader);
    auto* root = new TimelineVC();
    const QImage image = screenshot::navigationPanel(root, [root] {
        const QDeadlineTimer deadline(kReplyTimeoutMs);
        while (!(root->mineVC() && !root->mineVC()->circleFriendsRequest()) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        root->onAddNewTweetPressed();
        runFor(500);
    });
    reach.setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return image;
}

const bool kRegistered = screenshot::addInBothEditions({
    {"drafts-box",
     "The drafts box newest first (a post with a book mention, a forward, a comment, a review, "
     "a note; a title row and grouped rows on a tablet), then the empty box",
     draftsBox},
    {"compose-menu",
     "The community tab's compose menu: \"写书评\" and \"随便说说\" over the dimmed tab on a "
     "phone, in a popover from the compose button on a tablet",
     composeMenu},
});

} // namespace draftsandcomposemenu
