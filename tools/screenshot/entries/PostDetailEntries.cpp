// Screenshot entries of a post's detail page against the store server next to this tool: a
// say-something post with photos and comments, a review, a note, a comment entry, the
// no-comments footer under a long post, the error view of a deleted post and a reader's own
// note without the bar; and its menus: a comment's menu, the delete dialog and the share
// panel.

#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/community/feed/TimelinePostSharer.h"
#include "src/community/posts/DynamicDetailsVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/WebPageDrawn.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>
#include <memory>

namespace postdetailentries {

namespace {

constexpr int kReplyTimeoutMs = 20000;
constexpr int kPicturesMs = 800;
// The panel slides in on a tablet (animations are off, the slide ends at its next turn).
constexpr int kSlideMs = 300;
const char kReader[] = "zozuru";

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kReader); }
    bool isLoggedIn() const override { return true; }
};

void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

template <typename Done>
void waitFor(Done done) {
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (!deadline.hasExpired() && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The page `make` builds, shown over a first page and loaded; `act` then runs on it before
// the picture is taken.
QImage detail(const std::function<DynamicDetailsVC*()>& make,
              const std::function<void(DynamicDetailsVC&)>& act = {}) {
    screenshot::StillFrame still;
    screenshot::LoopbackStoreServer server;
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"),
                    {{QStringLiteral("user_name"), QString::fromLatin1(kReader)}});
    }
    UserPinProvider::install(std::make_shared<Reader>());
    // The body is a web page drawn by the engine in a widget over the screen's own: without
    // the screen's widget shown the engine draws nothing and the body stays blank.
    platform::Screen::mainScreen().show();
    QImage image;
    {
        platform::Window window;
        platform::ViewController* first =
            ScreenFactory::makeEmptyPage("first", QString()).release();
        window.setRootViewController(new NKNavigationController(first));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        DynamicDetailsVC* page = make();
        QPointer<DynamicDetailsVC> shown(page);
        // Opened as the lists open it: pushed on a phone, in the slide-in panel on a tablet.
        RXRightSlide::revealSlideVC(*first, page);
        processEventsFor(kSlideMs);
        window.layoutIfNeeded();
        waitFor([shown] {
            return !shown ||
                   (!shown->request() && !shown->commentsRequest() && !shown->recommendsRequest());
        });
        waitFor([shown] {
            return !shown || shown->tweetContentHeight() >= 0 || !shown->tweet() ||
                   shown->tweet()->isDeleted();
        });
        // The body is measured before the engine has drawn it: until its first frame arrives
        // the row shows only the page's grey.
        if (shown && shown->topDetialCell() && shown->tweetContentHeight() > 0) {
            window.layoutIfNeeded();
            screenshot::waitUntilTextDrawn(shown->topDetialCell()->commentContentWebView(),
                                           kReplyTimeoutMs);
        }
        processEventsFor(kPicturesMs);
        if (act && shown) {
            act(*shown);
            processEventsFor(kPicturesMs);
        }
        platform::ProgressHud::dismiss();
        image = screenshot::snapshot(window);
        for (platform::View* view : window.subviews()) {
            if (auto* dialog = qobject_cast<QVOptionalToastView*>(view)) {
                dialog->removeFromSuperview();
            }
        }
    }
    UserPinProvider::install(nullptr);
    return image;
}

DynamicDetailsVC* byGuid(const char* guid) {
    return new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QString::fromLatin1(guid), false);
}

QImage photoPost() {
    return detail([] { return byGuid("tw03"); });
}
QImage review() {
    return detail([] { return byGuid("tw07"); });
}
QImage note() {
    return detail([] { return byGuid("tw11"); });
}
QImage commentEntry() {
    return detail([] { return byGuid("tw22"); });
}
QImage noComments() {
    return detail([] { return byGuid("long-post"); });
}
QImage missing() {
    return detail([] { return byGuid("tw28"); });
}
QImage localNote() {
    return detail([] {
        auto item = std::make_shared<BookNoteItem>();
        item->setNoteContent(QStringLiteral("这一段写得真好，值得反复读。"));
        item->setDigest(QStringLiteral("学而时习之，不亦说乎？有朋自远方来，不亦乐乎？"));
        auto book = std::make_shared<BookModel>();
        book->setBookID(1);
        book->setTitle(QStringLiteral("论语"));
        return new DynamicDetailsVC(item, RXUser::initWithUserName(QStringLiteral("我")), book);
    });
}

QImage commentMenu() {
    return detail([] { return byGuid("busy-post"); },
                  [](DynamicDetailsVC& page) {
                      // A long press is on a row in view: on a tablet the menu points at it.
                      const platform::IndexPath row(DynamicDetailsVC::CommentSection, 0);
                      page.tableView()->scrollToRow(
                          row, platform::TableView::ScrollPosition::Middle, false);
                      page.tableView()->layoutIfNeeded();
                      page.showCommentPopoverMenu(row);
                  });
}
QImage deleteDialog() {
    return detail([] { return byGuid("tw33"); },
                  [](DynamicDetailsVC& page) { page.showDeleteConfirmAction(); });
}
QImage sharePanel() {
    return detail([] { return byGuid("tw03"); }, [](DynamicDetailsVC& page) { page.shareTweet(); });
}

const bool kRegistered = screenshot::addInBothEditions({
    {"post-detail",
     "\"回复详情\" of a say-something post with two photos, its likers row and its comments",
     photoPost},
    {"post-detail-review", "A review of 水浒传 with its stars, its likers and its comments",
     review},
    {"post-detail-note", "A shared note: the reader's text over the quoted passage", note},
    {"post-detail-comment-entry", "A comment entry over the post it quotes", commentEntry},
    {"post-detail-no-comments",
     "A long post without comments: \"这条动态还没有动静呦\" under its 3,000 characters",
     noComments},
    {"post-detail-missing", "A deleted post: the error view with \"返回\"", missing},
    {"post-detail-local-note", "The reader's own note as a post, without the like row or the bar",
     localNote},
    {"post-detail-menus", "The comment menu: \"复制\" and \"取消\" under another reader's comment",
     commentMenu},
    {"post-detail-menus-delete", "The author's delete dialog: \"确定删除这条动态？\"",
     deleteDialog},
    {"post-detail-menus-share", "The share panel: \"分享到\" with the microblog", sharePanel},
});

} // namespace

} // namespace postdetailentries
