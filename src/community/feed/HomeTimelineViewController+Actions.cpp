// The post actions of every timeline list: like and unlike from a post's toolbar, opening the
// reply composer to comment or forward, and sending what the composer hands back.

#include "src/community/feed/HomeTimelineViewController.h"

#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/TimelinePostSharer.h"
#include "src/community/posts/PublishTweetContentCheckUtil.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

// The hud is shared, so this message also takes the place of the busy hud that commentTweet puts
// up. The delayed dismissal is what clears it again.
void showActionError(const QString& text) {
    platform::ProgressHud::showErrorWithStatus(text);
    platform::ProgressHud::dismissWithDelay(HomeTimelineViewController::kHudSeconds);
}

void showActionText(const char* text) {
    platform::ProgressHud::showText(QString::fromUtf8(text));
    platform::ProgressHud::dismissWithDelay(HomeTimelineViewController::kHudSeconds);
}

// The login gate of the actions: a visitor is told `text` and asked to log in.
bool passesLoginGate(const char* text) {
    // A logged-in user passes without any side effect. On false the caller must stop: the message
    // and the login notification are already out, and the action is dropped, as nothing here
    // repeats it after a login.
    if (UserPinProvider::loggedIn()) {
        return true;
    }
    showActionError(QString::fromUtf8(text));
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    return false;
}

} // namespace

// ---- The toolbar ----

void HomeTimelineViewController::tweetButtomToolbarClickRecommendBtn(
    TweetButtomToolbarBtn*, const std::shared_ptr<RXTweetInfo>& tweet) {
    // The checks, including the login gate, are made in likeTweet. Unlike the other toolbar
    // handlers, this one leaves tweet_ alone.
    likeTweet(tweet);
}

void HomeTimelineViewController::tweetButtomToolbarClickCommentsBtn(
    TweetButtomToolbarBtn*, const std::shared_ptr<RXTweetInfo>& tweet) {
    // Remembered for later: when the composer hands its text back, commentTweet takes the post to
    // refresh from tweet_.
    tweet_ = tweet;
    if (passesLoginGate(kCommentLoginText)) {
        openComposer(tweet, kRepostComment);
    }
}

void HomeTimelineViewController::tweetButtomToolbarClickForwardBtn(
    TweetButtomToolbarBtn*, const std::shared_ptr<RXTweetInfo>& tweet) {
    tweet_ = tweet;
    if (passesLoginGate(kForwardLoginText)) {
        openComposer(tweet, kRepostForward);
    }
}

void HomeTimelineViewController::tweetButtomToolbarClickShareBtn(
    TweetButtomToolbarBtn* sender, const std::shared_ptr<RXTweetInfo>& tweet) {
    // Sharing asks for no login here; the post goes straight to the sharer.
    tweet_ = tweet;
    sharer()->tweetButtomToolbarClickShareBtn(sender, tweet);
}

void HomeTimelineViewController::likeTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    // 1.
    if (!tweet || !passesLoginGate(RightSlideViewController::kLoginFirstText)) {
        // The null test comes first, so a missing post never brings up the login message.
        return;
    }
    // 2.
    if (tweet->guid().isEmpty()) {
        // The guid is the request's only parameter, so a post without one cannot be named to the
        // server.
        showActionText(kNoGuidLikeText);
        return;
    }
    // 3.
    if (tweet->user() && tweet->user()->userID() == UserPinProvider::userID()) {
        // Compared by user id; a post that carries no user skips this test and goes on.
        showActionText(kOwnPostLikeText);
        return;
    }
    // 4.
    const bool unliking = tweet->isRecommendedByMyself();
    // 5. The square's cell while the square shows, else the friends cell.
    platform::TableView* table =
        plainTimeline_ && currentPageIndex() == kSquarePage ? tableViewOne() : tableViewTwo();
    // The cell may be destroyed while the request runs, and QPointer then turns null.
    QPointer<HomeTimelineCell> cell(visibleCellOf(table, tweet));
    // 6. A request of its own, which lives as long as it runs.
    auto like = RXRequest::initWithMethod(
        RXRequest::POST, QString::fromLatin1(unliking ? RightSlideViewController::kUnlikePath
                                                      : RightSlideViewController::kLikePath));
    like->setParameters({{QString::fromLatin1(RightSlideViewController::kGuidKey), tweet->guid()}});
    // 7.
    like->setCompletionBlock([tweet, cell, unliking](const QString&) {
        // The post changes only once the server has agreed. The block holds the tweet itself, so
        // the post is updated even if its row is gone.
        tweet->setIsRecommendedByMyself(!unliking);
        // A like takes 4 to 5 and an unlike 5 to 4; an unlike at 0 would give -1 and is held at 0.
        tweet->setRecommendNum(std::max<qint64>(tweet->recommendNum() + (unliking ? -1 : 1), 0));
        // Cells are reused, so by now this one may show another post, whose toolbar must not be
        // touched.
        if (cell && cell->tweet() == tweet) {
            cell->updateBottomToolbar();
        }
    });
    // 8. The post stays as it was.
    like->setFailBlock([unliking](const QString&, qint64) {
        showActionError(QString::fromUtf8(unliking ? RightSlideViewController::kUnlikeFailedText
                                                   : RightSlideViewController::kLikeFailedText));
    });
    like->start();
}

void HomeTimelineViewController::openComposer(const std::shared_ptr<RXTweetInfo>& tweet,
                                              qint32 repostType) {
    // Passing `this` lets the composer hand its result back to this list. A null tweet gives an
    // empty guid.
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeReplyCommentVC(
        tweet, tweet ? tweet->guid() : QString(), repostType, this);
    if (!composer) {
        return;
    }
    // release() ends the unique_ptr's ownership, so from here the composer belongs with the
    // navigation controller.
    auto* navigation = new PortraitNavigationController(composer.release());
    if (platform::DeviceProfile::current().isPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        MainTab::presentViewController(navigation, false, [] {});
    } else {
        MainTab::presentViewController(navigation, true);
    }
}

// ---- Sending ----

QString HomeTimelineViewController::atUserIdsFor(const QString& content, const Users& atUsers) {
    // Gives the ids of the users whose nickname still stands in the text, in list order and joined
    // by commas. For "hi @Ann" with Ann (7), Bob (9) and Ann (7) again, the result is "7": Bob is
    // not in the text and the second Ann is already taken.
    QStringList ids;
    QSet<qint64> taken;
    if (content.isEmpty()) {
        return {};
    }
    for (const std::shared_ptr<RXUser>& user : atUsers) {
        // The empty nickname has to be ruled out first, because QString::contains finds an empty
        // string in any text.
        if (!user || user->nickName().isEmpty() || user->userID() <= 0 ||
            !content.contains(user->nickName()) || taken.contains(user->userID())) {
            continue;
        }
        taken.insert(user->userID());
        ids << QString::number(user->userID());
    }
    return ids.join(QLatin1Char(','));
}

// Checks the text, builds the field map, sends it and, on failure, turns the same map into a
// draft. `guid` names the post to the server, while tweet_ is the object refreshed after success,
// so the toolbar handler must have set it beforehand.
void HomeTimelineViewController::commentTweet(const QString& guid, const QString& commentContent,
                                              qint64 replyCommentID, qint32 repostType,
                                              const QString& originalContent,
                                              const Users& atUsers) {
    // 1.
    const QString text =
        PublishTweetContentCheckUtil::concentratedStringBeforePublish(commentContent);
    // 2. Only a forward may go without words.
    if (repostType != kRepostForward && text.isEmpty()) {
        showActionError(QString::fromUtf8(kTooShortFormat).arg(kMinTextLength));
        return;
    }
    // 3.
    if (text.size() > kMaxTextLength) {
        // The first arg fills the limit and the second the excess: with a limit of 140, a text of
        // 150 reports 140 and 10. A text of exactly the limit passes. size() counts UTF-16 units,
        // so an emoji can count as two or more.
        showActionError(QString::fromUtf8(kTooLongFormat)
                            .arg(kMaxTextLength)
                            .arg(text.size() - kMaxTextLength));
        return;
    }
    // 4. One send at a time.
    if (commentRequest_ && commentRequest_->isRunning()) {
        // The failure block does not clear commentRequest_, so the test is whether the request
        // runs, not just whether one is kept.
        return;
    }
    // 5.
    QVariantMap fields{{QString::fromLatin1(kCommentGuidField), guid},
                       {QString::fromLatin1(kCommentContentField), text},
                       {QString::fromLatin1(kCommentRepostField), quint32(repostType)}};
    // An id below 1 means no comment is being answered. The field is then left out altogether, and
    // saveCommentToDraft relies on its absence.
    if (replyCommentID >= 1) {
        fields.insert(QString::fromLatin1(kCommentReplyToField), replyCommentID);
    }
    if (!originalContent.isEmpty()) {
        fields.insert(QString::fromLatin1(kCommentOrigContentField), originalContent);
    }
    // Mentions are looked up in the content as handed in, not in the text prepared for sending.
    const QString atUserIds = atUserIdsFor(commentContent, atUsers);
    if (!atUserIds.isEmpty()) {
        fields.insert(QString::fromLatin1(kAtUserIdsField), atUserIds);
    }
    // 6.
    auto sent = RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kCommentPath));
    sent->setParameters(fields);
    QPointer<HomeTimelineViewController> weak(this);
    // Taken now, because a tap on another post's toolbar can change tweet_ before the answer
    // comes.
    std::weak_ptr<RXTweetInfo> commented = tweet_;
    // Weak because the request keeps its own completion block; a strong pointer inside it would
    // form a cycle and keep the request alive.
    std::weak_ptr<RXRequest> asked = sent;
    // 7.
    sent->setCompletionBlock([weak, commented, asked](const QString&) {
        platform::ProgressHud::showSuccessWithStatus(QString::fromUtf8(kSentText));
        platform::ProgressHud::dismissWithDelay(kHudSeconds);
        if (const auto tweet = commented.lock()) {
            ShellManagers::shared().updateSingleTweetInfo(tweet);
        }
        // Cleared only if it is still this request, so a late answer cannot drop a newer one.
        if (weak && weak->commentRequest_ == asked.lock()) {
            weak->commentRequest_.reset();
        }
    });
    // 8. The draft is written whether or not the list is still there.
    sent->setFailBlock([fields, atUsers](const QString&, qint64) {
        showActionError(QString::fromUtf8(kSendFailedText));
        saveCommentToDraft(fields, atUsers);
    });
    // Kept before the start, so that the check in step 4 can see the running request.
    commentRequest_ = sent;
    // Stays up until the completion or the failure block replaces it with a message that dismisses
    // itself.
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    sent->start();
}

void HomeTimelineViewController::saveCommentToDraft(const QVariantMap& fields,
                                                    const Users& atUsers) {
    // Rebuilds the comment from the fields that were sent. The failure block calls this without
    // holding a controller, so it must stay static and use nothing of the list.
    auto draft = std::make_shared<TweetDraftInfo>();
    draft->setDraftType(TweetDraftInfo::TypeReply);
    draft->setRepostType(fields.value(QString::fromLatin1(kCommentRepostField)).toInt());
    draft->setContent(fields.value(QString::fromLatin1(kCommentContentField)).toString());
    draft->setToReplyTweetGUID(fields.value(QString::fromLatin1(kCommentGuidField)).toString());
    // What a resend needs to send the same: the comment answered, the quote and the mentions.
    const QString replyTo = QString::fromLatin1(kCommentReplyToField);
    if (fields.contains(replyTo)) {
        // The answered comment is rebuilt with its id alone, the one part of it that the request
        // carried.
        auto comment = std::make_shared<RXCommentInfo>();
        comment->setCommentID(qint32(fields.value(replyTo).toLongLong()));
        draft->setToReplyComment(comment);
    }
    // If the field was not sent, value() returns an invalid QVariant and the quote becomes an
    // empty string.
    draft->setOriginalContent(
        fields.value(QString::fromLatin1(kCommentOrigContentField)).toString());
    // The users are kept rather than the joined ids, since atUserIdsFor needs their nicknames to
    // match them against the text again.
    draft->setAtUsers(atUsers);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    QVBaseToastView::toastViewOptionWithTitle(QString::fromUtf8(kDraftSavedTitle), nullptr,
                                              QString::fromUtf8(kDraftSavedButton))
        ->show();
}

// ---- Sharing ----

TimelinePostSharer* HomeTimelineViewController::sharer() {
    // Made on first use and then reused for both the toolbar's share button and shareTweet.
    if (!sharer_) {
        sharer_ = new TimelinePostSharer(this);
    }
    return sharer_;
}

void HomeTimelineViewController::shareTweet(platform::View* sender) {
    // The local copy keeps the post alive during the call; with no current post nothing happens.
    if (const auto shared = tweet()) {
        sharer()->tweetButtomToolbarClickShareBtn(sender, shared);
    }
}
