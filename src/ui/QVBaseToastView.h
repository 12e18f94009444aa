#pragma once
// The UI kit's one entry point for option dialogs: class factories that answer a configured,
// laid-out dialog of one of the kinds (0 to 12), and the show, dismiss and button setters that
// reach the dialog behind any receiver. The closure factories take button items instead of a
// delegate; the delegate object that runs the items' closures lives as long as the dialog.
//
// A factory's dialog belongs to the caller until show() puts it in a window, which then holds
// it until the dialog removes itself after its dismissal. Main thread only.

#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "src/ui/QVBaseToastViewDelegate.h"

#include <QtCore/QVariantList>

#include <memory>
#include <mutex>
#include <optional>

class QVInstantToastView;
class QVOptionalToastView;

class QVBaseToastView : public platform::View {
    Q_OBJECT

public:
    ~QVBaseToastView() override;

    // ---- Option factories (the kind in brackets) ----
    // [0] a single-choice list with check marks.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         QVOptionalToastViewDataSource* dataSource,
                                                         QVOptionalToastViewDelegate* delegate,
                                                         const QString& cancelButtonTitle,
                                                         const QString& doneButtonTitle);
    // [1] a title with two buttons.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         QVOptionalToastViewDelegate* delegate,
                                                         const QString& cancelButtonTitle,
                                                         const QString& doneButtonTitle);
    // [2] a verification code next to a captcha picture.
    static QVOptionalToastView* toastViewOptionVerifyWithTitle(
        const QString& title, const QString& placehold, QVOptionalToastViewDelegate* delegate,
        const QString& cancelButtonTitle, const QString& doneButtonTitle);
    // [3] a title with a done button.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         QVOptionalToastViewDelegate* delegate,
                                                         const QString& doneButtonTitle);
    // [4] scrolling sections of a heading and a detail text.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         QVOptionalToastViewDataSource* dataSource,
                                                         QVOptionalToastViewDelegate* delegate,
                                                         const QString& doneButtonTitle);
    // [5] a title and a message with a done button.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         const QString& subTitle,
                                                         QVOptionalToastViewDelegate* delegate,
                                                         const QString& doneButtonTitle);
    // [6] a title and a message with two buttons.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         const QString& subTitle,
                                                         QVOptionalToastViewDelegate* delegate,
                                                         const QString& cancelButtonTitle,
                                                         const QString& doneButtonTitle);
    // [7] scrolling text rows.
    static QVOptionalToastView* toastViewOptionSubtitleListWithTitle(
        const QString& title, QVOptionalToastViewDataSource* dataSource,
        QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
        const QString& doneButtonTitle);
    // [8] a password.
    static QVOptionalToastView* toastViewOptionPasswordWithTitle(
        const QString& title, const QString& subTitle, const QString& placehold,
        QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
        const QString& doneButtonTitle);
    // [9] the legal name and identity number; the dialog styles `subTitle` itself.
    static QVOptionalToastView* toastViewOptionRealnameVerifyWithTitle(
        const QString& title, const platform::StyledText& subTitle, const QString& detailText,
        QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
        const QString& doneButtonTitle);
    // [10] a title, a message and the caller's view (the dialog takes it).
    static QVOptionalToastView*
    toastViewOptionCustomViewWithTitle(const QString& title, const QString& subTitle,
                                       platform::View* view, QVOptionalToastViewDelegate* delegate,
                                       const QString& cancelButtonTitle,
                                       const QString& doneButtonTitle);
    // [11] a table of item rows (dictionaries of "imageURL", "title", "subTitleA/B/C").
    static QVOptionalToastView*
    toastViewOptionItemsWithTitle(const QString& title, const QVariantList& items,
                                  const QString& detailText, QVOptionalToastViewDelegate* delegate,
                                  const QString& cancelButtonTitle, const QString& doneButtonTitle);
    // [12] a dark drop-down menu under `view` (not taken).
    static QVOptionalToastView*
    toastViewOptionMenuFromView(platform::View* view, QVOptionalToastViewDataSource* dataSource,
                                QVOptionalToastViewDelegate* delegate);

    // ---- Closure factories: button items in place of a delegate and titles ----
    // A missing item gives no button title, so the other button shows alone.
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         std::optional<QVToastButtonItem> doneItem);
    static QVOptionalToastView*
    toastViewOptionWithTitle(const QString& title, std::optional<QVToastButtonItem> cancelItem,
                             std::optional<QVToastButtonItem> doneItem);
    static QVOptionalToastView* toastViewOptionWithTitle(const QString& title,
                                                         const QString& subTitle,
                                                         std::optional<QVToastButtonItem> doneItem);
    static QVOptionalToastView*
    toastViewOptionWithTitle(const QString& title, const QString& subTitle,
                             std::optional<QVToastButtonItem> cancelItem,
                             std::optional<QVToastButtonItem> doneItem);
    static QVOptionalToastView* toastViewOptionCustomViewWithTitle(
        const QString& title, const QString& subTitle, platform::View* customView,
        std::optional<QVToastButtonItem> cancelItem, std::optional<QVToastButtonItem> doneItem);

    // ---- Instant factories: the shared instant toast, configured but not shown ----
    // Nothing for a null message (an empty one is a message). While the toast shows a loading
    // state it is answered unchanged.
    static QVInstantToastView* toastViewInstantWithIconType(qint32 iconType,
                                                            const QString& message);
    // `showTime`: the display time in seconds.
    static QVInstantToastView* toastViewInstantWithIconType(qint32 iconType, double showTime,
                                                            const QString& message);
    // `customFrame`: the toast's rectangle (not for a text toast, which spans the screen).
    static QVInstantToastView* toastViewInstantWithIconType(qint32 iconType,
                                                            const QRectF& customFrame,
                                                            const QString& message);
    static QVInstantToastView* toastViewInstantWithIconType(qint32 iconType, double showTime,
                                                            const QRectF& customFrame,
                                                            const QString& message);

    // ---- Instance operations; a receiver that is neither dialog nor toast does nothing ----
    virtual void show() {}
    virtual void dismiss(bool animated) { Q_UNUSED(animated); }
    // Whether button taps dismiss with animation (on by default).
    virtual void setDismissAnimation(bool animated) { Q_UNUSED(animated); }
    virtual void setCancelButtonTitle(const QString& title, unsigned state) {
        Q_UNUSED(title);
        Q_UNUSED(state);
    }
    virtual void setDoneButtonTitle(const QString& title, unsigned state) {
        Q_UNUSED(title);
        Q_UNUSED(state);
    }
    virtual void setCancelButtonEnabled(bool enabled) { Q_UNUSED(enabled); }
    virtual void setDoneButtonEnabled(bool enabled) { Q_UNUSED(enabled); }

    // The delegate object of a closure-made dialog, kept alive with the dialog.
    std::shared_ptr<QVBaseToastViewDelegate> delegateWrapper() const;
    void setDelegateWrapper(std::shared_ptr<QVBaseToastViewDelegate> wrapper);

protected:
    QVBaseToastView();

private:
    // Steps 2 and 3 of the instant factories; the showTime and customFrame where given.
    static QVInstantToastView* instantToast(qint32 iconType, const QString& message,
                                            std::optional<double> showTime,
                                            std::optional<QRectF> customFrame);
    static QVOptionalToastView* withWrapper(QVOptionalToastView* toast,
                                            std::shared_ptr<QVBaseToastViewDelegate> wrapper);

    mutable std::recursive_mutex lock_;
    std::shared_ptr<QVBaseToastViewDelegate> delegateWrapper_;
};
