/*
 * Composes a reply to a post or comment, or a forward of a post, and carries it to publishing or
 * into the drafts. The repost type steers the title, the quote, the share toggle and what may be
 * sent empty. replyComment validates the text, then either hands it to the delegate and closes,
 * or, with no delegate, posts it through commentTweet, whose callbacks end in onSent or
 * onSendFailed. A reopened draft takes the second path, and its guid links the composer to the
 * stored draft until the text is sent.
 */
#include "src/community/posts/ReplyCommentVC.h"

#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/posts/PublishTweetContentCheckUtil.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/net/RXRequest.h"
#include "src/ui/NaviBarItem.h"
#include "src/util/DateUtil.h"
#include "src/util/HTMLPlainText.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"

namespace {

using Timeline = HomeTimelineViewController;

QString replyText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString replyNickOf(const std::shared_ptr<RXUser>& user) {
    return user ? user->nickName() : QString();
}

} // namespace

ReplyCommentVC::ReplyCommentVC(std::shared_ptr<RXTweetInfo> tweet, const QString& guid,
                               qint32 repostType, ReplyCommentDelegate* delegate, QObject* parent)
    : VNWriteTextVC(parent)
    , repostType_(repostType)
    , tweet_(std::move(tweet))
    , tweetGuid_(guid) {
    setObjectName(QStringLiteral("ReplyCommentVC"));
    delegate_.reset(delegate);
    // The toggle mirrors the type from the start.
    setShareBtnSelected(repostType == kRepostSharedComment || repostType == kRepostSharedForward);
}

// Builds on the post constructor with a null post, so tweet_ stays empty and comment_ becomes the
// target. The comment's own guid, when it has one, wins over the `guid` passed in.
ReplyCommentVC::ReplyCommentVC(std::shared_ptr<RXCommentInfo> comment, const QString& guid,
                               qint32 repostType, ReplyCommentDelegate* delegate, QObject* parent)
    : ReplyCommentVC(std::shared_ptr<RXTweetInfo>(), guid, repostType, delegate, parent) {
    comment_ = std::move(comment);
    if (comment_ && !comment_->guid().isEmpty()) {
        tweetGuid_ = comment_->guid();
    }
}

// A stored comment takes precedence over a stored post. The delegate is null, so replyComment
// sends the text itself. Content has to be set before the view loads, because viewDidLoad copies
// it into the input.
std::unique_ptr<ReplyCommentVC> ReplyCommentVC::initWithDraft(const TweetDraftInfo& draft) {
    std::unique_ptr<ReplyCommentVC> composer =
        draft.toReplyComment()
            ? std::make_unique<ReplyCommentVC>(draft.toReplyComment(), draft.toReplyTweetGUID(),
                                               draft.repostType(), nullptr)
            : std::make_unique<ReplyCommentVC>(draft.toReplyTweet(), draft.toReplyTweetGUID(),
                                               draft.repostType(), nullptr);
    // A draft saved without a target guid falls back to the guid of its post; otherwise the
    // request would name no target.
    if (!composer->comment_ && draft.toReplyTweet() && composer->tweetGuid_.isEmpty()) {
        composer->tweetGuid_ = draft.toReplyTweet()->guid();
    }
    composer->setWithContent(draft.content());
    composer->setDraftGuid(draft.guid());
    composer->setAtUsers(draft.atUsers());
    composer->setDraftOriginalContent(draft.originalContent());
    return composer;
}

ReplyCommentVC::~ReplyCommentVC() = default;

bool ReplyCommentVC::isForwardType(qint32 repostType) {
    // One unsigned comparison covers both forward types: 2 and 3 give 0 and 1, while 0 and 1 wrap
    // around to huge values and fail.
    return static_cast<quint32>(repostType - kRepostSharedForward) <= 1;
}

QString ReplyCommentVC::sharePrompt() const {
    return replyText(kSharePrompt);
}

// ---- Life cycle ----

void ReplyCommentVC::viewDidLoad() {
    VNWriteTextVC::viewDidLoad();
    setTitle(replyText(isForwardType(repostType_) ? kForwardTitle : kReplyTitle));
    // The button's action holds a weak pointer, so a tap that arrives after the composer is gone
    // does nothing.
    const QPointer<ReplyCommentVC> self(this);
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this,
        [self](platform::Control*, platform::Event*) {
            if (self) {
                self->replyComment();
            }
        },
        replyText(kPublishTitle), QString()));
    if (textInput()) {
        textInput()->setText(withContent_);
        resetTypingAttributes();
    }
}

void ReplyCommentVC::viewWillAppear(bool animated) {
    VNWriteTextVC::viewWillAppear(animated);
    RXTweetTextView* input = textInput();
    // Runs on each appearance, so the quote is built only if there is none yet. A forward without
    // a post gets neither quote nor reply placeholder: it falls through to the return below.
    if (tweet_ && isForwardType(repostType_)) {
        if (!commentInfoView_) {
            showQuote();
        }
        if (input) {
            input->setPlaceholder(replyText(kForwardPlaceholder));
        }
        return;
    }
    if ((!tweet_ && !comment_) || isForwardType(repostType_)) {
        return;
    }
    if (platform::Button* toggle = shareBtn()) {
        toggle->setHidden(false);
    }
    if (input) {
        // When answering a comment, the placeholder names the comment's writer, not the post's. An
        // unknown user gives an empty nick.
        const QString nick = comment_ ? replyNickOf(comment_->user()) : replyNickOf(tweet_->user());
        input->setPlaceholder(replyText(kReplyPlaceholderFormat).arg(nick));
    }
}

// Fills the quote bar from the post, picking text and picture by its type. The caller must have
// checked that tweet_ is set, as it is dereferenced without a test. Types not listed leave the
// text empty.
void ReplyCommentVC::showQuote() {
    const QSizeF box = CommentInfoView::commentInfoImageBoxSize();
    QString info;
    QString image;
    const std::shared_ptr<BookModel>& book = tweet_->book();
    const QString cover = book ? book->coverURL() : QString();
    switch (tweet_->type()) {
    case RXTweetInfo::TypeUserTweet:
        // The plain text of the post rather than its markup.
        info = !tweet_->tweetContentPlainStr().isEmpty() ? tweet_->tweetContentPlainStr()
                                                         : tweet_->content().toString();
        if (!tweet_->photoUrls().isEmpty()) {
            image = tweet_->photoURL_atIdx(0, box);
        }
        break;
    case RXTweetInfo::TypeBookShare:
    case RXTweetInfo::TypeBookReview:
        info = tweet_->bodyContentText();
        image = cover;
        break;
    case RXTweetInfo::TypeNote:
    case RXTweetInfo::TypeUnderline: {
        // A note quotes what its writer wrote, an underline the passage it marks; without the note
        // item the text stays empty but the cover is still used.
        const std::shared_ptr<BookNoteItem> note = tweet_->noteItem();
        if (note) {
            info = tweet_->type() == RXTweetInfo::TypeNote ? note->noteContent() : note->digest();
        }
        image = cover;
        break;
    }
    case RXTweetInfo::TypeEntityComment:
        // A comment is HTML as its composer sent it: the quote shows its text.
        info = HTMLPlainText::plainTextFromHTML(tweet_->commentContent());
        break;
    default:
        break;
    }
    // Posts with no photo or cover, and entity comments, show the author's avatar instead.
    if (image.isEmpty() && tweet_->user()) {
        image = tweet_->user()->avatarURL().toString();
    }
    auto* quote = new CommentInfoView(QRectF(0, view()->bounds().height(), view()->bounds().width(),
                                             CommentInfoView::commentInfoViewHight()));
    quote->setInfoWithimageUrl(image, replyNickOf(tweet_->user()), info);
    commentInfoView_ = quote;
    setToolBarAccessoryView(quote, false);
    if (platform::Button* toggle = shareBtn()) {
        toggle->setHidden(true);
    }
}

// ---- The share toggle ----

void ReplyCommentVC::ontapShareBtn() {
    VNWriteTextVC::ontapShareBtn();
    // Swaps 0 with 1 and 3 with 2, so two taps restore the type and a reply never turns into a
    // forward. `default` covers 2, the shared forward.
    switch (repostType_) {
    case kRepostComment:
        repostType_ = kRepostSharedComment;
        break;
    case kRepostSharedComment:
        repostType_ = kRepostComment;
        break;
    case kRepostForward:
        repostType_ = kRepostSharedForward;
        break;
    default:
        repostType_ = kRepostForward;
        break;
    }
}

// ---- Publishing ----

QString ReplyCommentVC::preparedText() const {
    RXTweetTextView* input = textInput();
    if (!input) {
        return {};
    }
    // Yields the converted HTML, not the plain text, so the length limit in replyComment counts
    // that string. Drafts store the plain text instead.
    return PublishTweetContentCheckUtil::concentratedStringBeforePublish(
        convertAttributedStringToHTML(input->attributedText()));
}

// The quote comes from the comment answered, else from a post that is itself a comment, else from
// the reopened draft. A plain comment quotes nothing, whatever its target.
QString ReplyCommentVC::getProperOriginalContent() const {
    if (repostType_ == kRepostComment) {
        return {};
    }
    QString quoted;
    if (comment_) {
        quoted = comment_->content();
    } else if (tweet_ && tweet_->isCommentTweet()) {
        quoted = tweet_->commentContent();
    } else {
        quoted = draftOriginalContent_;
    }
    if (quoted.size() > kQuoteKeep) {
        // The cut falls on the first separator at or after kQuoteKeep, so no link of the chain is
        // split. If kQuoteKeep were 100, a 180 long quote with separators at 40 and 130 would keep
        // its first 130 characters; with none from 100 on it stays whole.
        const qsizetype chain = quoted.indexOf(QLatin1String(kChainSeparator), kQuoteKeep);
        if (chain >= 0) {
            quoted.truncate(chain);
        }
    }
    return quoted;
}

void ReplyCommentVC::replyComment() {
    QString prepared = preparedText();
    if (prepared.isEmpty()) {
        // Only the plain forward may be empty, and it then gets a default text. A shared forward
        // needs text, as comments do.
        if (repostType_ != kRepostForward) {
            platform::ProgressHud::showErrorWithStatus(replyText(kTooShortFormat).arg(kMinLength));
            return;
        }
        prepared = replyText(kEmptyForwardText);
    }
    if (prepared.size() > kMaxLength) {
        platform::ProgressHud::showErrorWithStatus(
            replyText(kTooLongFormat).arg(prepared.size() - kMaxLength));
        return;
    }
    // −1 stands for no comment; commentTweet leaves the field out for ids below 1.
    const qint64 replyTo = comment_ ? comment_->commentID() : -1;
    // The whole `||` expression is the condition of `?:`, so a reply to an ordinary post starts
    // with an empty quote here.
    const QString quoted =
        comment_ || (tweet_ && tweet_->isCommentTweet()) ? getProperOriginalContent() : QString();
    // With a delegate the owner does the sending: the composer closes at once and does not wait
    // for the outcome.
    if (ReplyCommentDelegate* receiver = delegate()) {
        if (!draftGuid_.isEmpty()) {
            RXDBManager::sharedInstance().deleteTweetDraft(draftGuid_);
        }
        receiver->commentTweet(tweetGuid_, prepared, replyTo, repostType_, quoted, atUsers());
        reallyDismiss();
        return;
    }
    // Reopened from the drafts box: no post or comment may say what it quoted.
    commentTweet(tweetGuid_, prepared, replyTo, repostType_,
                 quoted.isEmpty() ? getProperOriginalContent() : quoted);
}

void ReplyCommentVC::commentTweet(const QString& guid, const QString& commentContent,
                                  qint64 replyCommentID, qint32 repostType,
                                  const QString& originalContent) {
    const QString trimmed =
        PublishTweetContentCheckUtil::concentratedStringBeforePublish(commentContent);
    if (trimmed.isEmpty() && repostType != kRepostForward) {
        platform::ProgressHud::showErrorWithStatus(
            replyText(Timeline::kTooShortFormat).arg(Timeline::kMinTextLength));
        return;
    }
    if (trimmed.size() > kMaxLength) {
        platform::ProgressHud::showErrorWithStatus(
            replyText(Timeline::kTooLongFormat).arg(kMaxLength).arg(trimmed.size() - kMaxLength));
        return;
    }
    // Keeps a second tap from posting the same text twice while the first request is under way.
    if (request() && request()->isRunning()) {
        return;
    }
    platform::ProgressHud::showWithStatus(replyText(kPublishingText));
    // Input stays disabled until onSent or onSendFailed turns it back on, so each way a started
    // request can end has to reach one of them.
    enabledSubViews(false);
    platform::ProgressHud::showWithStatus(replyText(kPublishingText),
                                          platform::ProgressHud::MaskType::Clear);

    QVariantMap fields{{QString::fromLatin1(Timeline::kCommentGuidField), guid},
                       {QString::fromLatin1(Timeline::kCommentContentField), trimmed},
                       {QString::fromLatin1(Timeline::kCommentRepostField), quint32(repostType)}};
    if (replyCommentID >= 1) {
        fields.insert(QString::fromLatin1(Timeline::kCommentReplyToField), replyCommentID);
    }
    if (!originalContent.isEmpty()) {
        fields.insert(QString::fromLatin1(Timeline::kCommentOrigContentField), originalContent);
    }
    const QString atUserIds = paramAtUsers();
    if (!atUserIds.isEmpty()) {
        fields.insert(QString::fromLatin1(Timeline::kAtUserIdsField), atUserIds);
    }
    auto sent =
        RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(Timeline::kCommentPath));
    sent->setParameters(fields);
    // The request can outlive the composer, so its callbacks hold a weak pointer and do nothing
    // once the composer is destroyed.
    const QPointer<ReplyCommentVC> self(this);
    sent->setCompletionBlock([self](const QString& reply) {
        if (!self) {
            return;
        }
        // A reply that is not the server's JSON object did not take the text.
        if (platform::Json::parseObject(reply.toUtf8()).ok()) {
            self->onSent();
        } else {
            self->onSendFailed();
        }
    });
    sent->setFailBlock([self](const QString&, qint64) {
        if (self) {
            self->onSendFailed();
        }
    });
    // Stored before the start, so the running check above can see it, and a callback firing during
    // start() would clear it for good rather than have it set again afterwards.
    setRequest(sent);
    sent->start();
}

void ReplyCommentVC::onSent() {
    setRequest(nullptr);
    platform::ProgressHud::dismiss();
    enabledSubViews(true);
    // The draft is deleted only after the server has accepted the text; a failed send leaves it in
    // place.
    if (!draftGuid_.isEmpty()) {
        RXDBManager::sharedInstance().deleteTweetDraft(draftGuid_);
    }
    reallyDismiss();
}

// The composer stays open with its text, so the user can publish again.
void ReplyCommentVC::onSendFailed() {
    setRequest(nullptr);
    // The progress display goes first; dismissing after the error was shown would take the error
    // away too.
    platform::ProgressHud::dismiss();
    enabledSubViews(true);
    platform::ProgressHud::showErrorWithStatus(
        replyText(repostType_ > kRepostSharedComment ? kForwardFailedText : kCommentFailedText));
}

// ---- Drafts ----

bool ReplyCommentVC::needSaveContent() const {
    const QString trimmed = PublishTweetContentCheckUtil::concentratedStringBeforePublish(
        textInput() ? textInput()->text() : QString());
    // Blank text is not worth a draft, and neither is text equal to what the composer opened with
    // or first saved.
    return !trimmed.isEmpty() && trimmed != withContent_;
}

bool ReplyCommentVC::saveContent() {
    const QString trimmed = PublishTweetContentCheckUtil::concentratedStringBeforePublish(
        textInput() ? textInput()->text() : QString());
    auto draft = std::make_shared<TweetDraftInfo>();
    // A reopened draft is saved under its old guid. A new one lends its guid to the composer, so
    // later saves use the same guid and a successful send deletes that draft.
    if (!draftGuid_.isEmpty()) {
        draft->setGuid(draftGuid_);
    } else {
        draftGuid_ = draft->guid();
        withContent_ = trimmed;
    }
    draft->setContent(trimmed);
    draft->setRepostType(repostType_);
    draft->setDraftType(TweetDraftInfo::TypeReply);
    // Both targets are stored although one may be null; initWithDraft looks at the comment first
    // when it rebuilds the composer.
    draft->setToReplyTweet(tweet_);
    draft->setToReplyComment(comment_);
    draft->setToReplyTweetGUID(tweetGuid_);
    draft->setAtUsers(atUsers());
    // A resend quotes what this text would have quoted.
    draft->setOriginalContent(getProperOriginalContent());
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    navigationItem()->setPrompt(
        replyText(kDraftSavedFormat).arg(DateUtil::getStringPresetation(draft->savedDt(), true)));
    return true;
}
