#pragma once
// The screen every text composer is built on: a text view with a placeholder, a tool bar kept
// above the keyboard with the 《book》 and @-user buttons (and the share toggle for composers that
// ask for it), an optional header above the text, the mentions, and leaving through a prompt
// that offers to save. It sends nothing and limits nothing: subclasses answer the hooks below.
// Main thread only.
//
// A 《book》 mention is a run of the text whose character format carries the book's link path
// (kMentionUrlProperty) and is followed by one plain space; an @-user mention is the plain text
// "@nick " with the user kept in atUsers().

#include "src/app/ModalVC.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/SelectMentionBookDelegate.h"
#include "src/community/posts/SelectMentionPersonDelegate.h"
#include "src/community/posts/VNWriteTextToolBar.h"

#include "platform/views/TextView.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QTextCharFormat>

#include <memory>
#include <vector>

class BookModel;
class RXUser;

namespace platform {
class Button;
class View;
struct Notification;
} // namespace platform

class VNWriteTextVC : public ModalVC,
                      public platform::TextViewDelegate,
                      public SelectMentionPersonDelegate,
                      public SelectMentionBookDelegate {
    Q_OBJECT

public:
    using RXUsers = std::vector<std::shared_ptr<RXUser>>;

    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kDontSaveTitle[] = "不保存";
    static constexpr char kSaveDraftTitle[] = "保存草稿";
    static constexpr char kAtUserFormat[] = "@%1 ";
    static constexpr int kTextGrey = 51;
    static constexpr int kMentionGrey = 68;
    static constexpr char kBookMentionFormat[] = "《%1》";
    static constexpr char kBookMentionLinkFormat[] = "/books/more/%1";
    // The character property holding a book mention's link path (the "Tweet mention url
    // attribution" of the text).
    static constexpr int kMentionUrlProperty = QTextFormat::UserProperty + 1;
    // A mention as sent: the link and the escaped title.
    static constexpr char kMentionHtmlFormat[] = "<a href='%1'>%2</a>";
    static constexpr double kAccessoryAnimationSeconds = 0.25;

    // A 《book》 mention in the text (a stretch of characters with one link): where it stands and
    // the book's link path.
    struct BookMention {
        qsizetype start = 0;
        qsizetype length = 0;
        QString link;
    };

    explicit VNWriteTextVC(QObject* parent = nullptr);
    ~VNWriteTextVC() override;

    // ---- What a composer class answers (the base: no toggle, no placeholder, "保存草稿") ----
    virtual QString sharePrompt() const { return {}; }
    virtual QString textViewPlaceHolder() const { return {}; }
    virtual QString saveContentPrompt() const { return {}; }
    // Whether leaving or going to the background would lose text.
    virtual bool needSaveContent() const { return false; }
    // Keeps the text. True: the composer closes now; false: it stays (the composer refused, or
    // it closes itself later).
    virtual bool saveContent() { return true; }
    virtual void didCancelAddingSomething() {}
    virtual void ontapShareBtn();
    // Stops observing, then closes the screen.
    virtual void reallyDismiss();
    // Saves when closing would lose text, and reminds of drafts at the next launch.
    virtual void onDidAppEnterBackground();
    virtual void onDidAppEnterForeground() {}

    // Leaving: closes at once with nothing to lose, else asks with the leave prompt.
    void dismiss() override;

    // ---- Views ----
    RXTweetTextView* textInput() const { return textInput_; }
    VNWriteTextToolBar* toolBar() const { return toolBar_; }
    platform::Button* shareBtn() const;
    platform::Button* atBookBtn() const;
    platform::Button* atUserBtn() const;
    platform::View* textHeader() const { return textHeader_; }
    // Places `header` above the first line of the text and moves the text down by its height.
    void setTextHeader(platform::View* header);
    platform::View* toolBarAccessoryView() const { return toolBarAccessoryView_; }
    // Shows `view` at the top of the tool bar (the bar grows by its height, animated) in place
    // of an earlier one; hiding is not offered.
    void setToolBarAccessoryView(platform::View* view, bool hidden);
    double toolBarAccessoryViewVerticalOffset() const { return accessoryVerticalOffset_; }
    void setToolBarAccessoryViewVerticalOffset(double offset) { accessoryVerticalOffset_ = offset; }

    // ---- State ----
    bool shareBtnSelected() const { return shareBtnSelected_; }
    // The toggle's state: its initial state when set before the tool bar is built.
    void setShareBtnSelected(bool selected);
    bool needBecomeFirstResponder() const { return needBecomeFirstResponder_; }
    void setNeedBecomeFirstResponder(bool need) { needBecomeFirstResponder_ = need; }
    bool isTapSaveToDraft() const { return isTapSaveToDraft_; }
    bool isSaveDraftPromptShowing() const { return saveDraftPromptShowing_; }

    // ---- Mentions ----
    // Every picked user in picking order, duplicates included.
    const RXUsers& atUsers() const { return atUsers_; }
    void setAtUsers(RXUsers users) { atUsers_ = std::move(users); }
    // The ids of the mentioned users whose nick name still occurs in the text, joined by ",".
    QString paramAtUsers() const;
    // Opens the @-user picker (recent mentions shown).
    void onTapAtUserBtn();
    // Opens the 《book》 picker.
    virtual void onTapAtBookBtn();
    void didSelectUser(const std::shared_ptr<RXUser>& user) override;
    // Inserts "《title》 " before the selection (the selection stays) and keeps the mention's link.
    void didSelectBook(const std::shared_ptr<BookModel>& book) override;
    // The 《book》 mentions of the text in text order.
    std::vector<BookMention> bookMentions() const;
    // The link path of a book mention: its e-book id, else its printed edition's.
    static QString bookMentionLink(const BookModel& book);
    // The distinct ids of the mentioned books (in order of first mention), joined by ",".
    QString paramMentionBooks() const;
    // `text` with the mention of `book` and its plain space inserted at range.location (nothing
    // is replaced); the mention alone for an empty text.
    platform::StyledText attributedString(const platform::StyledText& text, const BookModel& book,
                                          const platform::TextRange& range) const;
    // The text as sent: plain runs escaped (& < > " '), each mention as a link whose address
    // and title are escaped too.
    static QString convertAttributedStringToHTML(const platform::StyledText& text);
    // The stretches of `text` over which the mention link keeps one non-empty value, in order.
    static std::vector<BookMention> mentionRuns(const platform::StyledText& text);

    // The formats of the three kinds of run: typed text, an @-user mention, a 《book》 mention.
    QTextCharFormat plainTextAttributes() const;
    QTextCharFormat userMentionAttributes() const;
    QTextCharFormat bookMentionAttributes(const QString& link) const;
    // Typed text takes the plain-text format again.
    void resetTypingAttributes();
    // The text as it would read with the mention typed into made plain (empty until a mention
    // is typed into).
    const platform::StyledText& validAttriStr() const { return validAttriStr_; }

    // Enables or disables the toggle, the text, the tool bar, the header and the right bar item.
    void enabledSubViews(bool enabled);
    // Moves the tool bar and the text above a keyboard covering `keyboardRect` (window points;
    // a rectangle at y 0 is measured from the window's bottom).
    void adjustViewWithKeyboardRect(const QRectF& keyboardRect, double duration);

    // ---- Text view delegate ----
    void textViewDidChangeSelection(platform::TextView* textView) override;
    // Text typed inside a book mention carries no link (the mention's other characters keep
    // theirs); deleting inside one removes the whole mention.
    bool textViewShouldChangeTextInRange(platform::TextView* textView,
                                         const platform::TextRange& range,
                                         const QString& text) override;
    // Keeps the text header above the first line while the text scrolls.
    void textViewDidScroll(platform::TextView* textView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Stops every notification observation of the composer.
    void removeObservers();

private:
    void setupTextInput();
    void setupToolBar();
    void observeNotifications();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);
    enum class LeaveChoice { Cancel, DontSave, Save };
    void showLeavePrompt();
    void leavePromptChose(LeaveChoice choice);
    // Clears the navigation prompt 2 seconds from now.
    void dismissPromoteIfNeeded();

    QPointer<RXTweetTextView> textInput_;
    QPointer<VNWriteTextToolBar> toolBar_;
    QPointer<platform::View> textHeader_;
    QPointer<platform::View> toolBarAccessoryView_;
    double accessoryVerticalOffset_ = 0;
    platform::StyledText validAttriStr_;
    RXUsers atUsers_;
    bool shareBtnSelected_ = false;
    bool needBecomeFirstResponder_ = false;
    bool isTapSaveToDraft_ = false;
    bool saveDraftPromptShowing_ = false;
};
