#pragma once
// The option dialog: a full-window view that dims what lies below and shows, centred, a white
// rounded box with a title, the content of its kind and one or two buttons; or, for the menu
// kind, a dark drop-down box under an anchor view. Made by the factories of QVBaseToastView.
//
// Delegate calls pass a guard: the delegate must still exist (a QObject delegate is watched)
// and still be of the dynamic type it had when the dialog was made. The delegate and the data
// source are not owned. Main thread only.

#include "platform/core/Notification.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/TextField.h"
#include "platform/views/TextView.h"
#include "platform/views/WeakDelegate.h"
#include "src/ui/CustomTextField.h"
#include "src/ui/QVBaseToastView.h"

#include <QtCore/QPointer>

#include <typeindex>

namespace platform {
class GestureRecognizer;
class Window;
} // namespace platform

class QVOptionalToastView : public QVBaseToastView,
                            public platform::TextFieldDelegate,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
    Q_OBJECT

public:
    // The box's width and the host's dimming.
    static constexpr qreal kBoxWidth = 272;
    static constexpr float kDimAlpha = 0.65f;
    // Tags of the check-mark list's row parts, of menu rows and of kind 9's name field.
    static constexpr int kListRowTag = 10990;
    static constexpr int kListCheckTag = 11990;
    static constexpr int kListTextTag = 11991;
    static constexpr int kListLineTag = 11992;
    static constexpr int kMenuRowTag = 10000;
    static constexpr int kNameFieldTag = 20000;
    static constexpr int kMaxMenuRows = 8;

    explicit QVOptionalToastView(QVOptionalToastViewDelegate* delegate);
    ~QVOptionalToastView() override;

    // ---- Properties (stored only; setupUI() reads them once) ----
    // The kind, 0 to 12 (named apart from the graphics item's own type()).
    qint64 toastType() const { return type_; }
    void setToastType(qint64 type) { type_ = type; }
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString placeHolder() const { return placeHolder_; }
    void setPlaceHolder(const QString& placeHolder) { placeHolder_ = placeHolder; }
    QVOptionalToastViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDataSource(QVOptionalToastViewDataSource* dataSource) { dataSource_.reset(dataSource); }
    QVOptionalToastViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QVOptionalToastViewDelegate* delegate) { delegate_.reset(delegate); }
    // A null text is no title: that button is left out of the row.
    QString cancelTitle() const { return cancelTitle_; }
    void setCancelTitle(const QString& title) { cancelTitle_ = title; }
    QString doneTitle() const { return doneTitle_; }
    void setDoneTitle(const QString& title) { doneTitle_ = title; }
    QString subTitle() const { return subTitle_; }
    void setSubTitle(const QString& subTitle) { subTitle_ = subTitle; }
    platform::StyledText subAttributedTitle() const { return subAttributedTitle_; }
    void setSubAttributedTitle(const platform::StyledText& text) { subAttributedTitle_ = text; }
    QString detailText() const { return detailText_; }
    void setDetailText(const QString& text) { detailText_ = text; }
    // Kind 10: the caller's content view (the dialog takes it); kind 12: the anchor view.
    platform::View* customView() const { return customView_; }
    void setCustomView(platform::View* view) { customView_ = view; }
    QVariantList itemsArray() const { return itemsArray_; }
    void setItemsArray(const QVariantList& items) { itemsArray_ = items; }

    // Lays the dialog out for its kind; the factories call it once.
    void setupUI();

    // ---- Show and dismiss ----
    void show() override { showOptionToast(); }
    void dismiss(bool animated) override { dismissOptionToast(animated); }
    void setDismissAnimation(bool animated) override { useDismissAnimation(animated); }
    void setCancelButtonTitle(const QString& title, unsigned state) override {
        setCancelBtnTitle(title, state);
    }
    void setDoneButtonTitle(const QString& title, unsigned state) override {
        setDoneBtnTitle(title, state);
    }
    void setCancelButtonEnabled(bool enabled) override { setCancelBtnEnabled(enabled); }
    void setDoneButtonEnabled(bool enabled) override { setDoneBtnEnabled(enabled); }

    // Puts the dialog in its host window and animates it in; nothing without a window.
    void showOptionToast();
    // Ignored after a button tap of a non-input kind, which dismisses already.
    void dismissOptionToast(bool animated);
    void useDismissAnimation(bool animated) { useDismissAnimation_ = animated; }
    void setCancelBtnTitle(const QString& title, unsigned state);
    void setDoneBtnTitle(const QString& title, unsigned state);
    void setCancelBtnEnabled(bool enabled);
    void setDoneBtnEnabled(bool enabled);

    // The buttons' actions and the background tap.
    void cancel();
    void done();
    void clickedBackground(platform::GestureRecognizer* recognizer);
    // The two halves of every dismissal.
    void dismissToastAnimation(bool animated);
    void postDismissCleanup();
    // The host of the non-input kinds: the key window, else the first window.
    platform::Window* customWindow() const;
    // The height of `text` in `font` within `width`, at most 1000, wrapped at words.
    static qreal heightForString(const QString& text, const QFont& font, qreal width);
    // A status-bar change closes an open menu at once.
    void statusBarFrameChange();

    // ---- Input kinds (2, 8, 9): for the dialog's owner ----
    void updateVerifyToastTip(const QString& tip);
    void updateVerifyToastCodeImg(const platform::Image& image);
    void resignVerifyToastTextField();
    void shakeVerifyToastTextField();
    void updatePasswordToastTip(const QString& tip);
    void updatePasswordToastSubtitle(const QString& subtitle, const QColor& color);
    void resignPasswordToastTextField();
    void shakePasswordToastTextField();
    void updateRealnameVerifyToastNameTip(const QString& tip);
    void updateRealnameVerifyToastIDNumTip(const QString& tip);
    void updateRealnameVerifyToastSubtitle(const platform::StyledText& subtitle);
    void resignRealnameVerifyToastTextField();

    // ---- Input kinds: internal steps ----
    void didTapConfirmButtonWithText(const QString& text);
    void changeCaptcha();
    void forgetPassword();
    void shakeTextField(platform::TextField* field);
    void swipDown(platform::GestureRecognizer* recognizer);
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);
    void moveToCenter();
    bool textFieldShouldChangeCharactersInRange(platform::TextField* textField,
                                                const platform::TextRange& range,
                                                const QString& replacement) override;
    bool textFieldShouldClear(platform::TextField* textField) override;
    bool textFieldShouldReturn(platform::TextField* textField) override;

    // ---- List kinds (0, 4, 7, 11, 12) ----
    void setupListUI();
    // Moves the check mark to `row` and scrolls to it; tells nobody.
    void selectRow(qint64 row, bool animated);
    void checkBox(platform::Control* row);
    void menuButtonAction(platform::Button* row);
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

    // ---- The dialog's views, for its owner and tests ----
    platform::ImageView* contentView() const { return contentView_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Button* cancelButton() const { return cacelButton_; }
    platform::Button* doneButton() const { return doneButton_; }
    platform::ScrollView* list() const { return list_; }
    CustomTextField* inputField() const { return inputField_; }
    platform::Button* canTapButton() const { return canTapBtn_; }
    platform::Label* tipLabel() const { return tipLabel_; }
    platform::TextView* subTitleLabel() const { return subTitleLabel_; }
    platform::Label* nameTipLabel() const { return nameTipLabel_; }
    platform::TableView* itemTableView() const { return itemTableView_; }
    // The separator above the buttons (the last one laid out), and kind 4/7's scroll view.
    platform::ImageView* separatorLine() const { return separatorLine_; }
    platform::ScrollView* rowsView() const { return rowsView_; }
    platform::ImageView* arrowView() const { return arrowView_; }
    qint64 selectedRow() const { return selectRow_; }
    QPointF menuShowInPoint() const { return menuShowInPoint_; }
    qreal arrowX() const { return arrowX_; }
    bool isInputKind() const { return type_ == 2 || type_ == 8 || type_ == 9; }

protected:
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event* event) override;

private:
    // The delegate when the guard lets a call through, else nullptr.
    QVOptionalToastViewDelegate* guardedDelegate() const;
    template <class Call>
    void tellDelegate(Call call) {
        if (auto* delegate = guardedDelegate()) {
            call(*delegate);
        }
    }

    // Layouts per kind.
    void setupTitleOnly();    // 1, 3
    void setupMessage();      // 5, 6
    void setupCustomView();   // 10
    void setupVerifyCode();   // 2
    void setupPassword();     // 8
    void setupRealname();     // 9
    void setupCheckList();    // 0
    void setupSections();     // 4
    void setupSubtitleList(); // 7
    void setupItems();        // 11
    void setupMenu();         // 12
    void finishSetup();
    // The title label at (16, y, 240, measured height) in `font`.
    void placeTitle(const QFont& font, qreal y);
    platform::ImageView* addSeparator(const QRectF& frame);
    // The one- or two-button row at `y` from the kind's slots.
    void placeButtonRow(qreal y, qreal left, qreal right, qreal slot, qreal whole,
                        qreal wholeWidth);
    void placeBothButtons(qreal y, qreal left, qreal right, qreal width);
    void useLargeDoneButton();
    void setBoxHeight(qreal height);
    void boxCentreAt(const QPointF& centre, bool animated, double duration, unsigned options);
    CustomTextField* makeInputField(const QRectF& frame, qreal inset, const QColor& textColor,
                                    platform::TextField::ReturnKeyType returnKey);
    platform::Label* makeTipLabel(const QRectF& frame, bool left);
    platform::TextField* nameField() const;
    void observeKeyboard();
    void checkMark(qint64 row, bool checked);
    void moveMenuOut(const platform::TouchSet& touches);

    qint64 type_ = 0;
    QString title_;
    QString placeHolder_;
    platform::WeakDelegate<QVOptionalToastViewDataSource> dataSource_;
    platform::WeakDelegate<QVOptionalToastViewDelegate> delegate_;
    QString cancelTitle_;
    QString doneTitle_;
    QString subTitle_;
    platform::StyledText subAttributedTitle_;
    QString detailText_;
    QPointer<platform::View> customView_;
    QVariantList itemsArray_;

    QPointer<platform::ImageView> contentView_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Button> cacelButton_;
    QPointer<platform::Button> doneButton_;
    QPointer<platform::ScrollView> list_;
    QPointer<CustomTextField> inputField_;
    QPointer<platform::Button> canTapBtn_;
    QPointer<platform::Label> tipLabel_;
    QPointer<platform::TextView> subTitleLabel_;
    QPointer<platform::Label> nameTipLabel_;
    QPointer<platform::TableView> itemTableView_;
    QPointer<platform::ImageView> separatorLine_;
    QPointer<platform::ScrollView> rowsView_;
    QPointer<platform::ImageView> arrowView_;
    std::optional<std::type_index> originalDelegateClass_;
    bool clickedCancelOrDoneBtn_ = false;
    qint64 selectRow_ = 0;
    bool useDismissAnimation_ = true;
    bool observingKeyboard_ = false;
    QPointF menuShowInPoint_;
    qreal arrowX_ = 0;
};
