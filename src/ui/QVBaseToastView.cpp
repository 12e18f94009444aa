/*
 * Assembles dialogs and short toasts so that callers need a single call. Each option factory
 * creates a dialog of one kind, fills in what that kind shows and lays it out last. The overloads
 * taking button items wrap those items in a delegate object, reuse the plain factories and then
 * store the wrapper in the dialog, which keeps it alive. Instant toasts take another path: they
 * all go through instantToast, which configures the toast obtained from shareToastView unless it
 * is already running.
 */
#include "src/ui/QVBaseToastView.h"

#include "src/ui/QVInstantToastView.h"
#include "src/ui/QVOptionalToastView.h"

namespace {

// The kinds of option dialog, by the number each factory gives the dialog's type.
enum Kind : qint64 {
    // The dialog receives these numbers through setToastType, so a value cannot be changed here
    // alone; code that reads the type has to agree with it.
    CheckList = 0,
    TwoButtons = 1,
    VerifyCode = 2,
    DoneOnly = 3,
    Sections = 4,
    MessageDone = 5,
    Message = 6,
    SubtitleList = 7,
    Password = 8,
    Realname = 9,
    CustomView = 10,
    Items = 11,
    Menu = 12,
};

// Steps 1 and 2 of every option factory: the dialog, its kind and its button titles.
QVOptionalToastView* make(Kind kind, const QString& title, QVOptionalToastViewDelegate* delegate,
                          const QString& cancelTitle = QString(),
                          const QString& doneTitle = QString()) {
    // The dialog is returned as a plain pointer and nothing here keeps it. Titles left out by a
    // factory arrive as null strings.
    auto* toast = new QVOptionalToastView(delegate);
    toast->setToastType(kind);
    toast->setTitle(title);
    toast->setCancelTitle(cancelTitle);
    toast->setDoneTitle(doneTitle);
    return toast;
}

// Step 3: the views of the kind.
QVOptionalToastView* laidOut(QVOptionalToastView* toast) {
    // Has to come after every setter of the factory, because the views are built from what the
    // dialog holds at this moment. Content set later would miss this layout.
    toast->setupUI();
    return toast;
}

// A missing item gives a null string, the same value make uses for a button title that was not
// passed.
QString titleOf(const std::optional<QVToastButtonItem>& item) {
    return item ? item->title : QString();
}

} // namespace

QVBaseToastView::QVBaseToastView() = default;
QVBaseToastView::~QVBaseToastView() = default;

QVOptionalToastView* QVBaseToastView::toastViewOptionWithTitle(
    const QString& title, QVOptionalToastViewDataSource* dataSource,
    QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    // The data source is what sets this overload apart from the TwoButtons one; it is set between
    // make and laidOut so that the layout can already ask it for rows.
    auto* toast = make(CheckList, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setDataSource(dataSource);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionWithTitle(
    const QString& title, QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    // Nothing beyond the titles is needed for this kind, so the dialog goes straight from make to
    // layout.
    return laidOut(make(TwoButtons, title, delegate, cancelButtonTitle, doneButtonTitle));
}

QVOptionalToastView* QVBaseToastView::toastViewOptionVerifyWithTitle(
    const QString& title, const QString& placehold, QVOptionalToastViewDelegate* delegate,
    const QString& cancelButtonTitle, const QString& doneButtonTitle) {
    auto* toast = make(VerifyCode, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setPlaceHolder(placehold);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionWithTitle(
    const QString& title, QVOptionalToastViewDelegate* delegate, const QString& doneButtonTitle) {
    // The null string stands in the cancel position. Leaving it out would turn the done title into
    // the cancel title, since both are strings.
    return laidOut(make(DoneOnly, title, delegate, QString(), doneButtonTitle));
}

QVOptionalToastView* QVBaseToastView::toastViewOptionWithTitle(
    const QString& title, QVOptionalToastViewDataSource* dataSource,
    QVOptionalToastViewDelegate* delegate, const QString& doneButtonTitle) {
    // Takes a data source like CheckList but has no cancel title; the argument types and their
    // number alone select this overload.
    auto* toast = make(Sections, title, delegate, QString(), doneButtonTitle);
    toast->setDataSource(dataSource);
    return laidOut(toast);
}

QVOptionalToastView*
QVBaseToastView::toastViewOptionWithTitle(const QString& title, const QString& subTitle,
                                          QVOptionalToastViewDelegate* delegate,
                                          const QString& doneButtonTitle) {
    // Differs from Message in two ways: the kind number and the null cancel title. Both carry
    // their text in the subtitle.
    auto* toast = make(MessageDone, title, delegate, QString(), doneButtonTitle);
    toast->setSubTitle(subTitle);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionWithTitle(
    const QString& title, const QString& subTitle, QVOptionalToastViewDelegate* delegate,
    const QString& cancelButtonTitle, const QString& doneButtonTitle) {
    auto* toast = make(Message, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setSubTitle(subTitle);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionSubtitleListWithTitle(
    const QString& title, QVOptionalToastViewDataSource* dataSource,
    QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    auto* toast = make(SubtitleList, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setDataSource(dataSource);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionPasswordWithTitle(
    const QString& title, const QString& subTitle, const QString& placehold,
    QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    auto* toast = make(Password, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setSubTitle(subTitle);
    toast->setPlaceHolder(placehold);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionRealnameVerifyWithTitle(
    const QString& title, const platform::StyledText& subTitle, const QString& detailText,
    QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    // The subtitle is styled text here and therefore goes through its own setter instead of
    // setSubTitle.
    auto* toast = make(Realname, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setSubAttributedTitle(subTitle);
    toast->setDetailText(detailText);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionCustomViewWithTitle(
    const QString& title, const QString& subTitle, platform::View* view,
    QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    auto* toast = make(CustomView, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setSubTitle(subTitle);
    // The caller's view must be in place before the layout runs, as with the other content.
    toast->setCustomView(view);
    return laidOut(toast);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionItemsWithTitle(
    const QString& title, const QVariantList& items, const QString& detailText,
    QVOptionalToastViewDelegate* delegate, const QString& cancelButtonTitle,
    const QString& doneButtonTitle) {
    auto* toast = make(Items, title, delegate, cancelButtonTitle, doneButtonTitle);
    toast->setItemsArray(items);
    toast->setDetailText(detailText);
    return laidOut(toast);
}

QVOptionalToastView*
QVBaseToastView::toastViewOptionMenuFromView(platform::View* view,
                                             QVOptionalToastViewDataSource* dataSource,
                                             QVOptionalToastViewDelegate* delegate) {
    // A menu has no title and no button titles. The view it is opened from travels through
    // setCustomView, the setter the CustomView kind uses for its content, so the kind number tells
    // the two uses apart.
    auto* toast = make(Menu, QString(), delegate);
    toast->setDataSource(dataSource);
    toast->setCustomView(view);
    return laidOut(toast);
}

QVOptionalToastView*
QVBaseToastView::withWrapper(QVOptionalToastView* toast,
                             std::shared_ptr<QVBaseToastViewDelegate> wrapper) {
    // The dialog was given only the wrapper's raw address as its delegate. Storing the shared
    // pointer in the dialog gives the wrapper an owner once the calling factory returns; without
    // it that address would dangle.
    toast->setDelegateWrapper(std::move(wrapper));
    return toast;
}

QVOptionalToastView*
QVBaseToastView::toastViewOptionWithTitle(const QString& title,
                                          std::optional<QVToastButtonItem> doneItem) {
    // The wrapper's constructor takes the done item first and the cancel item second, the reverse
    // of the factories' parameter order. Both have the same type, so swapping them would still
    // compile.
    auto wrapper = std::make_shared<QVBaseToastViewDelegate>(doneItem, std::nullopt);
    // A delegate followed by one string picks the DoneOnly factory. The local shared pointer keeps
    // the wrapper alive while that factory lays the dialog out.
    return withWrapper(toastViewOptionWithTitle(title, wrapper.get(), titleOf(doneItem)), wrapper);
}

QVOptionalToastView*
QVBaseToastView::toastViewOptionWithTitle(const QString& title,
                                          std::optional<QVToastButtonItem> cancelItem,
                                          std::optional<QVToastButtonItem> doneItem) {
    auto wrapper = std::make_shared<QVBaseToastViewDelegate>(doneItem, cancelItem);
    // Two strings after the delegate pick the TwoButtons factory, here in the order cancel, then
    // done.
    return withWrapper(
        toastViewOptionWithTitle(title, wrapper.get(), titleOf(cancelItem), titleOf(doneItem)),
        wrapper);
}

QVOptionalToastView*
QVBaseToastView::toastViewOptionWithTitle(const QString& title, const QString& subTitle,
                                          std::optional<QVToastButtonItem> doneItem) {
    auto wrapper = std::make_shared<QVBaseToastViewDelegate>(doneItem, std::nullopt);
    // The string before the delegate is the subtitle, which selects the MessageDone factory.
    return withWrapper(toastViewOptionWithTitle(title, subTitle, wrapper.get(), titleOf(doneItem)),
                       wrapper);
}

QVOptionalToastView*
QVBaseToastView::toastViewOptionWithTitle(const QString& title, const QString& subTitle,
                                          std::optional<QVToastButtonItem> cancelItem,
                                          std::optional<QVToastButtonItem> doneItem) {
    auto wrapper = std::make_shared<QVBaseToastViewDelegate>(doneItem, cancelItem);
    // With a subtitle and two button titles the call resolves to the Message factory.
    return withWrapper(toastViewOptionWithTitle(title, subTitle, wrapper.get(), titleOf(cancelItem),
                                                titleOf(doneItem)),
                       wrapper);
}

QVOptionalToastView* QVBaseToastView::toastViewOptionCustomViewWithTitle(
    const QString& title, const QString& subTitle, platform::View* customView,
    std::optional<QVToastButtonItem> cancelItem, std::optional<QVToastButtonItem> doneItem) {
    auto wrapper = std::make_shared<QVBaseToastViewDelegate>(doneItem, cancelItem);
    return withWrapper(toastViewOptionCustomViewWithTitle(title, subTitle, customView,
                                                          wrapper.get(), titleOf(cancelItem),
                                                          titleOf(doneItem)),
                       wrapper);
}

QVInstantToastView* QVBaseToastView::instantToast(qint32 iconType, const QString& message,
                                                  std::optional<double> showTime,
                                                  std::optional<QRectF> customFrame) {
    // Only a null string is refused; an empty but non-null message still goes through. Callers
    // must therefore be ready for a null result.
    if (message.isNull()) {
        return nullptr;
    }
    QVInstantToastView* toast = QVInstantToastView::shareToastView();
    // A new message never replaces a running toast.
    if (toast->isLoading()) {
        // The caller gets the running toast with its old message, icon and timing, so a returned
        // pointer does not mean that the new message was taken.
        return toast;
    }
    toast->setToastType(iconType);
    toast->setMessage(message);
    toast->restoreDefaultSettings();
    // The optional values are applied after the defaults are restored, so that a time or frame
    // given by the caller is written last. In the opposite order the reset could undo them.
    if (showTime) {
        toast->setInterval(*showTime);
    }
    if (customFrame) {
        toast->setCustomFrame(*customFrame);
    }
    toast->setupUI();
    return toast;
}

QVInstantToastView* QVBaseToastView::toastViewInstantWithIconType(qint32 iconType,
                                                                  const QString& message) {
    // Both optionals stay empty, so the toast runs with its restored default time and frame.
    return instantToast(iconType, message, std::nullopt, std::nullopt);
}

QVInstantToastView* QVBaseToastView::toastViewInstantWithIconType(qint32 iconType, double showTime,
                                                                  const QString& message) {
    return instantToast(iconType, message, showTime, std::nullopt);
}

QVInstantToastView* QVBaseToastView::toastViewInstantWithIconType(qint32 iconType,
                                                                  const QRectF& customFrame,
                                                                  const QString& message) {
    return instantToast(iconType, message, std::nullopt, customFrame);
}

QVInstantToastView* QVBaseToastView::toastViewInstantWithIconType(qint32 iconType, double showTime,
                                                                  const QRectF& customFrame,
                                                                  const QString& message) {
    return instantToast(iconType, message, showTime, customFrame);
}

std::shared_ptr<QVBaseToastViewDelegate> QVBaseToastView::delegateWrapper() const {
    // The shared pointer is copied under the lock, and the copy keeps the wrapper alive for the
    // caller even if another thread replaces it right afterwards.
    const std::lock_guard guard(lock_);
    return delegateWrapper_;
}

void QVBaseToastView::setDelegateWrapper(std::shared_ptr<QVBaseToastViewDelegate> wrapper) {
    // Guards against a reader copying the pointer half-way through the assignment. For a dialog
    // built from button items, replacing the wrapper also gives up the dialog's hold on the object
    // its delegate points to.
    const std::lock_guard guard(lock_);
    delegateWrapper_ = std::move(wrapper);
}
