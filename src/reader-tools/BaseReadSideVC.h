#pragma once
// The plain table screen every list of a reader side panel derives from: it places the close
// button (back to reading, a delete button in edit mode) and the edit button, closes the panel
// on a two-finger swipe toward the page, and keeps the user pin and book entity id the list
// shows. On a phone the segment screens of one panel share the two buttons of the panel's
// bottom bar; each screen attaches its close action while it shows and detaches it as it
// goes, so the buttons always act for the screen in view. On a tablet the buttons sit in the
// navigation bar, the close button on the side next to the page. Main thread only.

#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class BackToReadToolBar;
class SSRNavigationController;

namespace platform {
class Button;
class PanGestureRecognizer;
} // namespace platform

class BaseReadSideVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate {
    Q_OBJECT

public:
    static constexpr char kCloseImage[] = "Btn_Bar_Close";
    static constexpr char kCloseTitle[] = "返回";
    static constexpr char kDeleteTitle[] = "删除";
    static constexpr char kEditTitle[] = "编辑";
    static constexpr qreal kButtonWidth = 50;
    static constexpr qreal kPadButtonHeight = 44;
    static constexpr qreal kPhoneButtonHeight = 36;
    static constexpr qreal kButtonFontSize = 16;
    static constexpr qreal kHighlightedCloseAlpha = 0.25;
    static constexpr qreal kTableBottomInset = 60;
    // A two-finger swipe closes when it is wider than high and longer than this (|dx| + |dy|).
    static constexpr qreal kSwipeDistance = 80;
    static constexpr qreal kPadOffsetForSlide = 200;
    static constexpr qreal kPhoneOffsetForSlide = 0;

    // How much of the page a phone reading screen leaves visible beside the panel.
    static double offsetForSlide();

    explicit BaseReadSideVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                            QObject* parent = nullptr);
    ~BaseReadSideVC() override;

    platform::TableView* tableView();
    // The panel the screen is in, or nullptr.
    SSRNavigationController* ssNavigationController() const;
    // On a phone the panel's bottom bar; nullptr on a tablet or outside a panel.
    BackToReadToolBar* toolbar() const;

    // Made on first use; on a phone the ones of the panel's bar when another screen made them.
    platform::Button* backBtn();
    platform::Button* editBtn();

    void setupbarItems();
    void resetBackBtn();
    void makeBackBtnToDeleteBtn();

    // Closes the panel; subclasses act on their selection here while editing.
    virtual void onTapBackToRead(platform::Button* sender);
    void backToReadView();
    void handleTwoFingerPanGesture(platform::PanGestureRecognizer* recognizer);
    // Whether a two-finger swipe of (dx, dy) closes a panel open on the left (or elsewhere).
    static bool swipeClosesPanel(qreal dx, qreal dy, bool openOnLeft);

    QString userPin() const { return userPin_; }
    void setUserPin(const QString& userPin) { userPin_ = userPin; }
    qint64 ebookID() const { return ebookID_; }
    void setEbookID(qint64 ebookID) { ebookID_ = ebookID; }

    // No rows by default.
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    // Gives the table its data source and delegate, which makes it ask for rows: a subclass
    // registers its row classes before it calls this.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    static void lookLikeClose(platform::Button& button);
    void placeToolbar();

    platform::TableView::Style style_;
    QString userPin_;
    qint64 ebookID_ = 0;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::Button> backBtn_;
    QPointer<platform::Button> editBtn_;
};
