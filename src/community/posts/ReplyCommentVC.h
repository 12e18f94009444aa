#pragma once
// The composer of everything that answers a post: a comment on it, a reply to one of its
// comments, or a forward of it (with the post quoted above the tool bar). With a delegate (the
// post lists, the post detail) it checks the text, hands it over and closes at once; without
// one (reopened from the drafts box) it posts the text to "/entity_comments" itself and stays
// open until the server answers. Main thread only.

#include "src/community/posts/CheckBoxView.h"
#include "src/community/posts/CommentInfoView.h"
#include "src/community/posts/ReplyCommentDelegate.h"
#include "src/community/posts/VNWriteTextVC.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class RXCommentInfo;
class RXTweetInfo;
class TweetDraftInfo;

class ReplyCommentVC : public VNWriteTextVC {
    Q_OBJECT

public:
    static constexpr char kReplyTitle[] = "回复";
    static constexpr char kForwardTitle[] = "转发";
    static constexpr char kPublishTitle[] = "发布";
    static constexpr char kSharePrompt[] = "同时分享到社区";
    static constexpr char kReplyPlaceholderFormat[] = "回复｜%1";
    static constexpr char kForwardPlaceholder[] = "说说转发心得...";
    static constexpr char kEmptyForwardText[] = "转发动态";
    static constexpr char kTooShortFormat[] = "请至少输入%1个字";
    static constexpr char kTooLongFormat[] = "最多只能输入3000字，已超出%1字";
    static constexpr char kPublishingText[] = "正在发布...";
    static constexpr char kForwardFailedText[] = "转发动态失败";
    static constexpr char kCommentFailedText[] = "添加评论失败";
    static constexpr char kDraftSavedFormat[] = "草稿已于 %1 保存";
    // Where a forwarded text's forward chain starts; a quote longer than kQuoteKeep is cut at
    // the first one from that index on.
    static constexpr char kChainSeparator[] = "//@";
    static constexpr int kQuoteKeep = 200;
    static constexpr int kMinLength = 1;
    static constexpr int kMaxLength = 3000;
    // Repost types: 0 comment or reply, 1 the same shared to the community, 2 forward shared,
    // 3 forward.
    static constexpr qint32 kRepostComment = 0;
    static constexpr qint32 kRepostSharedComment = 1;
    static constexpr qint32 kRepostSharedForward = 2;
    static constexpr qint32 kRepostForward = 3;

    // `initWithTopTweet:guid:andDefaultRepostType:delegate:`: answering or forwarding `tweet`.
    ReplyCommentVC(std::shared_ptr<RXTweetInfo> tweet, const QString& guid, qint32 repostType,
                   ReplyCommentDelegate* delegate, QObject* parent = nullptr);
    // `initWithComment:guid:andDefaultRepostType:delegate:`: answering `comment`; the post's
    // guid is the comment's own when it has one.
    ReplyCommentVC(std::shared_ptr<RXCommentInfo> comment, const QString& guid, qint32 repostType,
                   ReplyCommentDelegate* delegate, QObject* parent = nullptr);
    // A reply or forward draft reopened: its text, key, post, comment, mentioned users and
    // quoted text; the composer sends it itself.
    static std::unique_ptr<ReplyCommentVC> initWithDraft(const TweetDraftInfo& draft);
    ~ReplyCommentVC() override;

    // Forward types (2, 3) against comment types (0, 1).
    static bool isForwardType(qint32 repostType);

    qint32 repostType() const { return repostType_; }
    ReplyCommentDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ReplyCommentDelegate* delegate) { delegate_.reset(delegate); }
    CommentInfoView* commentInfoView() const { return commentInfoView_; }
    // Declared for a check box the composer does not show; always null.
    CheckBoxView* checkBoxView() const { return checkBoxView_; }
    const std::shared_ptr<RXTweetInfo>& tweet() const { return tweet_; }
    const std::shared_ptr<RXCommentInfo>& comment() const { return comment_; }
    const QString& tweetGuid() const { return tweetGuid_; }
    const QString& draftGuid() const { return draftGuid_; }
    void setDraftGuid(const QString& guid) { draftGuid_ = guid; }
    const QString& withContent() const { return withContent_; }
    // The text the composer opens with (shown when its view loads).
    void setWithContent(const QString& content) { withContent_ = content; }
    // The quote a reopened draft sends when neither its post nor its comment gives one.
    const QString& draftOriginalContent() const { return draftOriginalContent_; }
    void setDraftOriginalContent(const QString& text) { draftOriginalContent_ = text; }

    // "发布": checks the text, then hands it over or sends it.
    void replyComment();
    // The quoted text handed along with a forward (null for a plain comment), cut before a
    // forward chain that starts at index kQuoteKeep or later.
    QString getProperOriginalContent() const;
    // The self-send: POST "/entity_comments" with the text, the comment answered (when ≥ 1),
    // the type, the quote and the mentioned users.
    void commentTweet(const QString& guid, const QString& commentContent, qint64 replyCommentID,
                      qint32 repostType, const QString& originalContent);

    // ---- Composer hooks ----
    QString sharePrompt() const override;
    bool needSaveContent() const override;
    bool saveContent() override;
    void ontapShareBtn() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The text as it would be sent: mentions as links, escaped, trimmed.
    QString preparedText() const;
    void showQuote();
    void onSent();
    void onSendFailed();

    qint32 repostType_ = kRepostComment;
    platform::WeakDelegate<ReplyCommentDelegate> delegate_;
    QPointer<CommentInfoView> commentInfoView_;
    QPointer<CheckBoxView> checkBoxView_;
    std::shared_ptr<RXTweetInfo> tweet_;
    QString draftGuid_;
    QString withContent_;
    std::shared_ptr<RXCommentInfo> comment_;
    QString tweetGuid_;
    QString draftOriginalContent_;
};
