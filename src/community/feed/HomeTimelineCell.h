#pragma once
// The base row of every community entry, in the list form (cell type 0: author line and post
// toolbar) and as the head of a post's detail page (cell type 1: author line and the body as a
// page). It turns plain post text into HTML with links for web addresses, @names and
// 《book titles》, puts the grey kind prefix before each body and reports taps on the author
// to its delegate. The kind-specific cells derive from it and fill the space under the author.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class RXTweetInfo;
class TweetBookView;
class TweetButtomToolbar;
class UserAvatarBtn;
class UserNameLinkBtn;

namespace platform {
class Label;
class WebView;
} // namespace platform

class HomeTimelineCell : public CustomSeperatorLineCell, public platform::RichTextLabelDelegate {
    Q_OBJECT

public:
    enum CellType : qint32 { CellTypeList = 0, CellTypeDetailHead = 1 };
    static constexpr char kIdentifier[] = "homeTimelineCell";
    // The grey kind prefixes; each ends in the full-width bar.
    static constexpr char kPrefixUnderline[] = "做了划线｜";
    static constexpr char kPrefixTweet[] = "发表了说说｜";
    static constexpr char kPrefixShare[] = "分享了书籍｜";
    static constexpr char kPrefixReview[] = "写了书评｜";
    static constexpr char kPrefixNote[] = "写了笔记｜";
    static constexpr char kPrefixReply[] = "回复｜";
    static constexpr char kPrefixBar[] = "｜";
    // Grey levels out of 255.
    static constexpr int kTimeGrey = 165;
    static constexpr int kBodyGrey = 51;
    static constexpr int kTruncationGrey = 179;
    static constexpr int kPrefixGrey = 165;
    static constexpr int kPrefixedTextGrey = 115;
    static constexpr int kDetailBackgroundGrey = 242;
    static constexpr double kBaseCellHeight = 250;
    // The address the detail form's page is given under: a scheme the web engine cannot load,
    // so the body's relative links (users, books, searches) come to the page's delegate.
    static constexpr char kBodyBaseURL[] = "zozuru-post:/";

    HomeTimelineCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimelineCell() override;

    TweetCellActionDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TweetCellActionDelegate* delegate) { delegate_.reset(delegate); }
    const std::shared_ptr<RXTweetInfo>& tweet() const { return tweet_; }
    // Shows `tweet` (a null entry is ignored); subclasses call this first, then updateCell().
    virtual void setTweet(const std::shared_ptr<RXTweetInfo>& tweet);
    // Fills the kind-specific views; nothing here.
    virtual void updateCell();
    // Hands the entry to the toolbar (list form).
    void updateBottomToolbar();
    // The standard look of a body label.
    static void setupKryAttrLbl(platform::RichTextLabel& label);
    // Puts a body text into `label`: line breaks become blanks and a known kind prefix is drawn
    // grey before the text in a lighter grey.
    virtual void resetText(const QString& text, platform::RichTextLabel& label);
    // Renders the entry's body into the web view (detail form).
    void setWebViewProperties();
    // The page the web view gets for the shown entry; empty when nothing is loaded.
    QString webViewHTML() const;

    // Text-to-HTML steps.
    static QString convertURLsWithHyperLink(const QString& text);
    static QString convertMentionNamesWithHyperLink(const QString& text);
    static QString convertBooknameWithHyperLink(const QString& text);
    static QString convertNewlineToHtml(const QString& text, const QString& typeStr);

    // The row height of an entry; every kind-specific cell answers its own.
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth,
                                     qint32 cellType);

    UserAvatarBtn* userAvatarBtn() const;
    UserNameLinkBtn* userNameLinkBtn() const;
    platform::Label* timeLbl() const;
    // Detail form only.
    platform::WebView* commentContentWebView() const;
    // List form only.
    TweetButtomToolbar* bottomToolbar() const;
    qint32 cellType() const { return cellType_; }
    double mainWidth() const { return mainWidth_; }
    void setMainWidth(double width) { mainWidth_ = width; }
    double webViewHeight() const { return webViewHeight_; }
    void setWebViewHeight(double height) { webViewHeight_ = height; }
    // Reports a book card's book to the delegate.
    void onBookLinkBtnPressed(TweetBookView* sender);

protected:
    // The author line's avatar and name: the entry's author to the delegate.
    virtual void onUserBtnPressed(platform::Control* sender);
    // The page head's large book card at `top`, across the main width; its taps report its
    // book to the delegate.
    TweetBookView* addLargeBookCard(double left, double top);
    double cellWidth() const { return cellWidth_; }

private:
    platform::WeakDelegate<TweetCellActionDelegate> delegate_;
    std::shared_ptr<RXTweetInfo> tweet_;
    QPointer<UserAvatarBtn> userAvatarBtn_;
    QPointer<UserNameLinkBtn> userNameLinkBtn_;
    QPointer<platform::Label> timeLbl_;
    QPointer<platform::WebView> commentContentWebView_;
    QPointer<TweetButtomToolbar> bottomToolbar_;
    qint32 cellType_ = CellTypeList;
    double cellWidth_ = 0;
    double mainWidth_ = 0;
    double webViewHeight_ = 0;
};
