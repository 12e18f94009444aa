// The reply and forward composer as a post's comment and forward buttons open it: a reply
// with its placeholder naming the author and the share toggle on, with an @-mention and a 《book》
// mention typed; a forward with the quoted post above the tool bar.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "app/NKNavigationController.h"
#include "community/posts/RXTweetTextView.h"
#include "community/posts/ReplyCommentVC.h"
#include "data/BookModel.h"
#include "data/RXCommentInfo.h"
#include "data/RXTweetInfo.h"
#include "data/RXUser.h"

#include "platform/core/DeviceProfile.h"

namespace replycomposerentries {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Sets only an id and a nickname. The post's author gets 7 and the mentioned user 9, so the
// mention in the second reply panel is of somebody other than the author.
std::shared_ptr<RXUser> author(qint64 id, const char* nick) {
    auto user = RXUser::initWithUserID(id);
    user->setNickName(text(nick));
    return user;
}

// Builds a new post on each call, so the two reply panels and the forward share no post object.
// Its guid is the same "shot-post" that callers also pass to the composer, and the two must be
// kept alike.
std::shared_ptr<RXTweetInfo> answeredPost() {
    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("shot-post"));
    tweet->setType(RXTweetInfo::TypeUserTweet);
    tweet->setUser(author(7, "读书的猫"));
    const QString body = text("重读《红楼梦》，才知道当年只看懂了一半。宝黛之外，探春理家那几回最见"
                              "作者的功力。");
    // The same string serves as content and as plain text because the body holds no markup.
    tweet->setContent(body);
    tweet->setTweetContentPlainStr(body);
    return tweet;
}

// The composer presented over a root page, `prepare` run once it is on screen.
QImage composer(ReplyCommentVC* screen, const std::function<void(ReplyCommentVC&)>& prepare) {
    // Declared before the window and so destroyed after it, which keeps the frame still for the
    // window's whole life.
    screenshot::StillFrame still;
    platform::Window window;
    auto* root = new platform::ViewController();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    auto* navigation = new NKNavigationController(screen);
    // The style has to be set before the presentation below. On other devices the controller's
    // default style stays.
    if (platform::DeviceProfile::current().isPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
    }
    root->presentViewController(navigation, false);
    window.layoutIfNeeded();
    // Events run once before `prepare`, so it acts on a composer already presented, and once more
    // after it, so the picture includes what it changed.
    screenshot::StoreStage::processEventsFor(300);
    prepare(*screen);
    window.layoutIfNeeded();
    screenshot::StoreStage::processEventsFor(300);
    return screenshot::snapshot(window);
}

QImage reply() {
    std::vector<QImage> panels;
    panels.push_back(composer(new ReplyCommentVC(answeredPost(), QStringLiteral("shot-post"),
                                                 ReplyCommentVC::kRepostSharedComment, nullptr),
                              [](ReplyCommentVC&) {}));
    panels.push_back(composer(
        new ReplyCommentVC(answeredPost(), QStringLiteral("shot-post"),
                           ReplyCommentVC::kRepostSharedComment, nullptr),
        [](ReplyCommentVC& c) {
            // The text goes in first because setText replaces the whole content and would wipe out
            // a mention made earlier.
            c.textInput()->setText(text("同感，推荐再读一遍 "));
            c.didSelectUser(author(9, "书友甲"));
            auto book = std::make_shared<BookModel>();
            book->setBookID(5);
            book->setTitle(text("红楼梦"));
            // The size is read after the user was mentioned, so the empty range lies behind
            // whatever that call inserted. The typed text alone is 10 characters long, and a caret
            // kept at 10 would fall before a mention appended there.
            c.textInput()->setSelectedRange(platform::TextRange{c.textInput()->text().size(), 0});
            c.didSelectBook(book);
        }));
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

QImage forward() {
    return composer(new ReplyCommentVC(answeredPost(), QStringLiteral("shot-post"),
                                       ReplyCommentVC::kRepostForward, nullptr),
                    [](ReplyCommentVC&) {});
}

// The constant exists for its initialiser: registration happens during static initialisation,
// while `reply` and `forward` are merely handed over as functions to be called later.
const bool kRegistered = screenshot::addInBothEditions(
    {{"composer-reply",
      "The reply composer on a post: the placeholder naming its author with the share toggle "
      "on; the same with text, an @-mention and a 《book》 mention",
      reply},
     {"composer-forward",
      "The forward composer: its placeholder and the quoted post (author's avatar, name and "
      "text) above the tool bar, no share toggle",
      forward}});

} // namespace

} // namespace replycomposerentries
