#pragma once
// The screen every text composer is built on: a text view with a placeholder, a tool bar kept
// above the keyboard with the @-user button (and the share toggle for composers that ask for
// it), an optional header above the text, the @-mentioned users, and leaving through a prompt
// that offers to save. It sends nothing and limits nothing: subclasses answer the hooks below.
// Main thread only.

#include "src/app/ModalVC.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/SelectMentionPersonDelegate.h"
#include "src/community/posts/VNWriteTextToolBar.h"

#include "platform/views/TextView.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <memory>
#include <vector>

class RXUser;

namespace platform {
class Button;
class View;
struct Notification;
} // namespace platform

class VNWriteTextVC : public ModalVC,
                      public platform::TextViewDelegate,
                      public SelectMentionPersonDelegate {
    Q_OBJECT

public:
    using RXUsers = std::vector<std::shared_ptr<RXUser>>;

    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kDontSaveTitle[] = "不保存";
    static constexpr char kSaveDraftTitle[] = "保存草稿";
    static constexpr char kAtUserFormat[] = "@%1 ";
    static constexpr int kTextGrey = 51;
    static constexpr int kMentionGrey = 68;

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
    // The 《book》 button: the book picker comes with the composers that use it; nothing here.
    virtual void onTapAtBookBtn() {}
    void didSelectUser(const std::shared_ptr<RXUser>& user) override;

    // Enables or disables the toggle, the text, the tool bar, the header and the right bar item.
    void enabledSubViews(bool enabled);
    // Moves the tool bar and the text above a keyboard covering `keyboardRect` (window points;
    // a rectangle at y 0 is measured from the window's bottom).
    void adjustViewWithKeyboardRect(const QRectF& keyboardRect, double duration);

    // ---- Text view delegate ----
    void textViewDidChangeSelection(platform::TextView* textView) override;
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
    RXUsers atUsers_;
    bool shareBtnSelected_ = false;
    bool needBecomeFirstResponder_ = false;
    bool isTapSaveToDraft_ = false;
    bool saveDraftPromptShowing_ = false;
};
