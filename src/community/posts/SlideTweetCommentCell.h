#pragma once
// One comment under a post on its detail page: the commenter's avatar, name and relative time,
// and the comment's text with live links: @names, 《book titles》, the anchors the server sent
// (kept on the tag-free text) and plain web addresses. A tap on a link goes to the delegate:
// a user, a book, a store search or a link. The class also measures rows for the list.

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class RXCommentInfo;

class SlideTweetCommentCell : public CustomSeperatorLineCell,
                              public platform::RichTextLabelDelegate {
    Q_OBJECT

public:
    static constexpr char kFontFamily[] = "HelveticaNeue";
    static constexpr char kAnchorPattern[] = "<a[^>]*>|</a>";
    static constexpr char kNamePattern[] = "@[A-Za-z0-9_\\-\\x{4e00}-\\x{9fa5}]+";
    static constexpr char kTitlePattern[] = "《[^》]+》(?!</a>)";
    static constexpr char kUserPathFormat[] = "/users/n/%1";
    static constexpr char kSearchPathFormat[] = "/search/books.json/q=%1";
    static constexpr char kUsersPrefix[] = "/users";
    static constexpr char kBooksPrefix[] = "/books";
    static constexpr char kSearchPrefix[] = "/search/books.json/";
    static constexpr char kNameMarker[] = "n";
    static constexpr int kTimeGrey = 165;
    static constexpr int kTextGrey = 51;
    static constexpr double kBaseHeight = 250;
    static constexpr double kNameTopShift = 2;
    static constexpr double kTimeGap = 4;

    // `initWithWidth:reuseIdentifier:`.
    SlideTweetCommentCell(double width, const QString& identifier);
    ~SlideTweetCommentCell() override;

    TweetCellActionDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TweetCellActionDelegate* delegate) { delegate_.reset(delegate); }
    const std::shared_ptr<RXCommentInfo>& comment() const { return comment_; }
    // Shows `comment`; null or the comment already shown changes nothing. `allowToDel` is
    // taken and not used: deleting goes through the page's long-press menu.
    void resetCommentInfo(const std::shared_ptr<RXCommentInfo>& comment, bool allowToDel);
    // The row height of `comment` in a table `cellWidth` wide.
    static double requiredRowHeightInTableView(const std::shared_ptr<RXCommentInfo>& comment,
                                               double cellWidth);

    // The text the row shows: blanks for white space, trimmed, anchors taken out, then the
    // character references decoded (a comment's content is HTML: escaped text and anchors).
    static QString displayText(const QString& content);
    // The links of `content` on its `displayText`: @names, then titles, then the server's
    // anchors. All are found before the references are decoded, so escaped markup the writer
    // typed never becomes a link.
    struct Link {
        platform::TextRange range;
        QUrl url;
    };
    static std::vector<Link> detectedLinks(const QString& content);

    platform::RichTextLabel* basicContentView() const { return basicContentView_; }
    UserNameLinkBtn* userNameBtn() const { return userNameBtn_; }
    UserAvatarBtn* userAvatarBtn() const { return userAvatarBtn_; }
    platform::Label* timeLbl() const { return timeLbl_; }
    bool isDetectingUserNameAndBookName() const { return isDetectingUserNameAndBookName_; }

    // The avatar or the name was tapped.
    void onUserBtnPressed(platform::Control* sender);
    void attributedLabelDidSelectLinkWithURL(platform::RichTextLabel* label,
                                             const QUrl& url) override;
    // What a tapped link opens, by its relative address (also the page body's rules).
    static void openLink(TweetCellActionDelegate* delegate, const QUrl& url);

protected:
    void layoutSubviews() override;

private:
    // The label's look, its text with the link styling, and the links.
    static void setupTextLabel(platform::RichTextLabel& label);
    static void fillTextLabel(platform::RichTextLabel& label, const QString& content);

    platform::WeakDelegate<TweetCellActionDelegate> delegate_;
    std::shared_ptr<RXCommentInfo> comment_;
    QPointer<platform::RichTextLabel> basicContentView_;
    QPointer<UserNameLinkBtn> userNameBtn_;
    QPointer<UserAvatarBtn> userAvatarBtn_;
    QPointer<platform::Label> timeLbl_;
    bool isDetectingUserNameAndBookName_ = false;
};
