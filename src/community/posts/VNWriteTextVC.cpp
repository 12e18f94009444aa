/*
 * Runs a text composer: a text view, a tool bar that follows the keyboard, mentions of users and
 * books, and the question whether to keep a draft on leaving. A book mention is a stretch of text
 * whose format carries a link in kMentionUrlProperty; mentionRuns finds these stretches for
 * editing, for the list of book ids and for the HTML. A user mention is ordinary text, backed by
 * the users collected in atUsers_. Notification handlers capture the bare object, so the observers
 * must be removed before it dies.
 */
#include "src/community/posts/VNWriteTextVC.h"

#include "src/app/ScreenFactory.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/VNWriteTextToolBar.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/ui/NaviBarItem.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PopoverPresentationController.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

constexpr qreal kToolBarHeight = VNWriteTextToolBar::kRowHeight;
constexpr qint64 kPromptClearDelayMs = 2000;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QColor grey(int level) {
    return QColor(level, level, level);
}

// The side inset of the text: 24 on a tablet, 16 on a phone.
qreal sideInset() {
    return isPad() ? 24 : 16;
}

// Used for the text view as well as for the plain and user mention formats, so inserted and typed
// text have the same size.
QFont composerFont() {
    return platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")),
                                  QEBConstants::timelineFontSize());
}

} // namespace

VNWriteTextVC::VNWriteTextVC(QObject* parent)
    : ModalVC(parent) {}

VNWriteTextVC::~VNWriteTextVC() {
    // The handlers hold a plain `this`, so none may stay registered once the object is gone.
    removeObservers();
}

// ---- Life cycle ----

void VNWriteTextVC::viewDidLoad() {
    ModalVC::viewDidLoad();
    observeNotifications();
    platform::NavigationController* navigation = navigationController();
    // Only the first screen of the stack gets the cancel button; a pushed composer has a screen to
    // go back to.
    if (navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front() == this) {
        navigationItem()->setLeftBarButtonItem(new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { dismiss(); }, text(kCancelTitle),
            QString()));
    }
    // The text comes before the tool bar, so the bar is added later and lies above it.
    setupTextInput();
    setupToolBar();
}

void VNWriteTextVC::observeNotifications() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Registers every handler with this object as its observer, which is what lets removeObservers
    // drop them all in one call.
    const auto observe = [this, &center](const char* name, auto handler) {
        center.addObserver(QString::fromLatin1(name), nullptr, handler, this);
    };
    observe(platform::Application::kDidEnterBackgroundNotification,
            [this](const platform::Notification&) { onDidAppEnterBackground(); });
    observe(platform::Application::kDidBecomeActiveNotification,
            [this](const platform::Notification&) {
                onDidAppEnterForeground();
                dismissPromoteIfNeeded();
            });
    // Showing and changing frame share one handler, since both carry the keyboard's end frame.
    const auto willShow = [this](const platform::Notification& n) { keyboardWillShow(n); };
    observe(platform::KeyboardEvents::kWillShowNotification, willShow);
    observe(platform::KeyboardEvents::kWillChangeFrameNotification, willShow);
    // On a tablet no hide handler is registered, so the bar there moves on the show and frame
    // change notifications only.
    if (!isPad()) {
        observe(platform::KeyboardEvents::kWillHideNotification,
                [this](const platform::Notification& n) { keyboardWillHide(n); });
    }
}

void VNWriteTextVC::removeObservers() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void VNWriteTextVC::setupTextInput() {
    const qreal x = sideInset();
    const QSizeF size = view()->bounds().size();
    // The bottom gap x / 4 is 4 on a phone and 6 on a tablet, the same gap that
    // adjustViewWithKeyboardRect leaves above the bar. A phone view of 375 by 667 gives a text of
    // 343 by 619.
    auto* input = new RXTweetTextView(
        QRectF(x, 0, size.width() - 2 * x, size.height() - kToolBarHeight - x / 4));
    input->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    input->setTextContainerInset(platform::EdgeInsets{8, 0, 8, 0});
    input->setFont(composerFont());
    input->setTextColor(grey(kTextGrey));
    input->setBackgroundColor(Qt::transparent);
    input->setClipsToBounds(true);
    input->setDelegate(this);
    input->setPlaceholder(textViewPlaceHolder());
    input->setTintColor(QEBConstants::themeMainColor());
    // The typing attributes: lines as tall as the timeline's.
    const QFont font = composerFont();
    // Adds what the font's own line lacks to reach the timeline's line height. With a timeline
    // height of 24, a size of 16 and a font line of 19, the spacing is 24 - 16 - 3 = 5, and 19 + 5
    // is 24 again.
    input->setLineSpacing(QEBConstants::timelineFontLineHeight() -
                          QEBConstants::timelineFontSize() -
                          (platform::fontLineHeight(font) - platform::fontSize(font)));
    view()->addSubview(input);
    textInput_ = input;
    // Must follow the assignment above, because it does nothing while textInput_ is null.
    resetTypingAttributes();
}

void VNWriteTextVC::setupToolBar() {
    const QSizeF size = view()->bounds().size();
    auto* bar = new VNWriteTextToolBar(
        QRectF(0, size.height() - kToolBarHeight, size.width(), kToolBarHeight));
    bar->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    bar->setBackgroundColor(grey(VNWriteTextToolBar::kBackgroundGrey));
    view()->addSubview(bar);
    toolBar_ = bar;
    bar->setupAtUserBtnWithTarget([this] { onTapAtUserBtn(); });
    bar->setupInsertBookBtnWithTarget([this] { onTapAtBookBtn(); });
    const QString prompt = sharePrompt();
    // A null prompt means no share button; an empty but non-null one still makes it.
    if (!prompt.isNull()) {
        bar->setupShareBtnWithTarget([this] { ontapShareBtn(); }, prompt);
        // Applies a choice made through setShareBtnSelected before the button existed.
        bar->shareBtn()->setSelected(shareBtnSelected_);
    }
}

void VNWriteTextVC::viewWillAppear(bool animated) {
    ModalVC::viewWillAppear(animated);
    // The keyboard is asked for in viewDidLayoutSubviews, not here, once the views have their
    // frames. The flag makes that happen once per appearance, so coming back from a picker brings
    // the keyboard up again.
    needBecomeFirstResponder_ = true;
    view()->setNeedsLayout();
}

void VNWriteTextVC::viewDidAppear(bool animated) {
    ModalVC::viewDidAppear(animated);
    dismissPromoteIfNeeded();
}

void VNWriteTextVC::viewWillDisappear(bool animated) {
    ModalVC::viewWillDisappear(animated);
    navigationItem()->setPrompt(QString());
    if (textInput_) {
        textInput_->resignFirstResponder();
    }
    platform::ProgressHud::dismiss();
}

void VNWriteTextVC::viewDidDisappear(bool animated) {
    ModalVC::viewDidDisappear(animated);
    // Popped or closed, not merely covered by a pushed picker.
    const platform::NavigationController* navigation = navigationController();
    // All three tests fail when a picker has merely been pushed on top, so the composer's state is
    // kept. After the leave prompt has called didCancelAddingSomething, this can call it a second
    // time for the same exit.
    if (isMovingFromParentViewController() || !parentViewController() ||
        (navigation && navigation->isBeingDismissed())) {
        didCancelAddingSomething();
    }
}

void VNWriteTextVC::viewDidLayoutSubviews() {
    ModalVC::viewDidLayoutSubviews();
    if (toolBar_) {
        const qreal height = view()->bounds().height();
        QRectF frame = toolBar_->frame();
        // Catches a bar that has ended up at or below the bottom edge, for example at y 667 in a
        // view 667 high, and moves it to 623. A bar raised above the keyboard fails the test and
        // stays where it is.
        if (frame.y() + 1 > height) {
            frame.moveTop(height - frame.height());
            toolBar_->setFrame(frame);
        }
    }
    if (needBecomeFirstResponder_) {
        // Cleared before asking for focus, so a layout pass caused by the keyboard does not ask
        // again.
        needBecomeFirstResponder_ = false;
        if (textInput_ && !textInput_->isFirstResponder()) {
            textInput_->becomeFirstResponder();
        }
    }
}

void VNWriteTextVC::dismissPromoteIfNeeded() {
    if (navigationItem()->prompt().isEmpty()) {
        return;
    }
    // The screen may be closed before the two seconds are over, so the delayed call holds it
    // weakly.
    const QPointer<VNWriteTextVC> self(this);
    platform::DispatchQueue::after(kPromptClearDelayMs, platform::DispatchQueue::main(), [self] {
        if (self) {
            self->navigationItem()->setPrompt(QString());
        }
    });
}

void VNWriteTextVC::onDidAppEnterBackground() {
    // The app may be ended while in the background without another chance to save, so the content
    // is saved now. The flag goes with it and is left alone when there was nothing to save.
    if (needSaveContent()) {
        saveContent();
        RXDBManager::sharedInstance().updateNextAppLanchedShoudNotifyUserDrafts(true);
    }
}

// ---- Views ----

platform::Button* VNWriteTextVC::shareBtn() const {
    // Null until setupToolBar has run, and also for a composer without a share prompt, so callers
    // have to check.
    return toolBar_ ? toolBar_->shareBtn() : nullptr;
}

platform::Button* VNWriteTextVC::atBookBtn() const {
    return toolBar_ ? toolBar_->atBookBtn() : nullptr;
}

platform::Button* VNWriteTextVC::atUserBtn() const {
    return toolBar_ ? toolBar_->atUserBtn() : nullptr;
}

void VNWriteTextVC::setTextHeader(platform::View* header) {
    if (header == textHeader_ || !textInput_) {
        return;
    }
    // The old header's height is read from its present frame, so a header should keep its height
    // while it is installed.
    const qreal previous = textHeader_ ? textHeader_->frame().height() : 0;
    const qreal height = header ? header->frame().height() : 0;
    if (textHeader_) {
        textHeader_->removeFromSuperview();
    }
    // The header sits in the text's top inset and scrolls with the text.
    if (header) {
        // The header's y is the negative scroll offset, so it lines up with the text even when the
        // text is already scrolled; textViewDidScroll keeps it so afterwards.
        header->setFrame(QRectF(QPointF(header->frame().x(), -textInput_->contentOffset().y()),
                                header->frame().size()));
        textInput_->addSubview(header);
    }
    platform::EdgeInsets inset = textInput_->textContainerInset();
    // Only the difference is added, which keeps the base inset of 8. A header of 40 makes the top
    // 48, exchanging it for one of 60 makes it 68, and removing that one brings back 8.
    inset.top += height - previous;
    textInput_->setTextContainerInset(inset);
    textHeader_ = header;
}

void VNWriteTextVC::setToolBarAccessoryView(platform::View* view, bool hidden) {
    if (!toolBar_ || hidden) {
        return;
    }
    if (toolBarAccessoryView_ && toolBarAccessoryView_ != view) {
        toolBarAccessoryView_->removeFromSuperview();
    }
    toolBarAccessoryView_ = view;
    if (!view || view->superview() == toolBar_) {
        return;
    }
    // The full height has to be read before the next line flattens the view to zero height, from
    // which the animation lets it grow.
    const qreal height = view->frame().height();
    view->setFrame(QRectF(view->frame().topLeft(), QSizeF(view->frame().width(), 0)));
    // Inserted at the back, so the buttons stay in front where the two overlap.
    toolBar_->insertSubview(view, 0);
    const QPointer<VNWriteTextToolBar> bar(toolBar_);
    const QPointer<platform::View> accessory(view);
    const qreal offset = accessoryVerticalOffset_;
    const auto place = [bar, accessory, height, offset] {
        if (!bar || !accessory) {
            return;
        }
        const QRectF frame = bar->frame();
        // The bar grows upwards with its bottom edge fixed. An accessory of 40 with no offset
        // makes it 84 high, the accessory at the top and the button row below it. An offset of 10
        // makes it 74, and the accessory then reaches 10 into the row.
        const qreal barHeight = height + kToolBarHeight - offset;
        bar->setFrame(QRectF(frame.x(), frame.bottom() - barHeight, frame.width(), barHeight));
        accessory->setFrame(QRectF(0, 0, frame.width(), height));
    };
    // The placing runs again when the animation ends, starting from the bar's frame at that time,
    // since the keyboard may have moved the bar meanwhile. A repeat changes nothing otherwise,
    // because the bottom edge is kept.
    platform::View::animate(kAccessoryAnimationSeconds, place, [place](bool) { place(); });
}

void VNWriteTextVC::setShareBtnSelected(bool selected) {
    // Stored even without a button, because setupToolBar reads it when it makes one.
    shareBtnSelected_ = selected;
    if (platform::Button* button = shareBtn()) {
        button->setSelected(selected);
    }
}

void VNWriteTextVC::ontapShareBtn() {
    if (platform::Button* button = shareBtn()) {
        button->setSelected(!button->isSelected());
    }
}

void VNWriteTextVC::enabledSubViews(bool enabled) {
    if (platform::Button* button = shareBtn()) {
        button->setEnabled(enabled);
    }
    // Parts that do not exist are skipped. Of the navigation bar only the right item is switched,
    // so a cancel button on the left goes on working while the rest is disabled.
    for (platform::View* part :
         {static_cast<platform::View*>(textInput_.data()),
          static_cast<platform::View*>(toolBar_.data()), textHeader_.data()}) {
        if (part) {
            part->setUserInteractionEnabled(enabled);
        }
    }
    if (platform::BarButtonItem* item = navigationItem()->rightBarButtonItem()) {
        item->setEnabled(enabled);
    }
}

// ---- Keyboard ----

void VNWriteTextVC::keyboardWillShow(const platform::Notification& notification) {
    adjustViewWithKeyboardRect(
        notification.userInfo.value(platform::KeyboardEvents::kFrameEndUserInfoKey).toRectF(),
        notification.userInfo.value(platform::KeyboardEvents::kAnimationDurationUserInfoKey)
            .toDouble());
}

void VNWriteTextVC::keyboardWillHide(const platform::Notification& notification) {
    // An empty rectangle stands for a hidden keyboard; adjustViewWithKeyboardRect moves it to the
    // window's bottom edge.
    adjustViewWithKeyboardRect(
        QRectF(),
        notification.userInfo.value(platform::KeyboardEvents::kAnimationDurationUserInfoKey)
            .toDouble());
}

void VNWriteTextVC::adjustViewWithKeyboardRect(const QRectF& keyboardRect, double duration) {
    if (!isViewLoaded() || !toolBar_ || !textInput_) {
        return;
    }
    QRectF rect = keyboardRect;
    // A frame at y 0 says nothing about where the keyboard is, so it is put against the bottom of
    // the window. The empty rectangle of a hidden keyboard lands there with no height, which takes
    // the bar down to the bottom.
    if (rect.y() == 0) {
        const platform::View* window = view()->window();
        const qreal windowHeight = window
                                       ? window->bounds().height()
                                       : platform::DeviceProfile::current().screenSize().height();
        rect.moveTop(windowHeight - rect.height());
    }
    // The view may start below the top of the window, so the keyboard's frame is converted to the
    // view's coordinates first. The minimum keeps the bar inside the view when the keyboard lies
    // below it.
    const QRectF inView = view()->convertRectFromView(rect, nullptr);
    const qreal top = std::min(inView.top(), view()->bounds().bottom());
    const QPointer<VNWriteTextToolBar> bar(toolBar_);
    const QPointer<RXTweetTextView> input(textInput_);
    const qreal gap = isPad() ? 6 : 4;
    platform::View::animate(
        duration, 0, platform::AnimationOptions::CurveEaseOut, [bar, input, top, gap] {
            if (!bar || !input) {
                return;
            }
            // The bar's height is taken when the animation block runs, so a bar grown by an
            // accessory is moved as a whole. With the keyboard's top at 409, a bar of 44 goes to
            // 365, and on a phone the text ends at 361.
            const qreal barHeight = bar->frame().height();
            bar->setFrame(QRectF(QPointF(bar->frame().x(), top - barHeight), bar->frame().size()));
            QRectF frame = input->frame();
            frame.moveTop(0);
            frame.setHeight(top - barHeight - gap);
            input->setFrame(frame);
        });
}

// ---- Mentions ----

QString VNWriteTextVC::paramAtUsers() const {
    const QString shown = textInput_ ? textInput_->text() : QString();
    QStringList ids;
    for (const auto& user : atUsers_) {
        // A user picked earlier counts only while the nickname still occurs somewhere in the text,
        // so deleting a mention also drops its user. Users without a name or a positive id are
        // left out.
        if (!user || shown.isEmpty() || user->nickName().isEmpty() || user->userID() <= 0 ||
            !shown.contains(user->nickName())) {
            continue;
        }
        const QString id = QString::number(user->userID());
        // The same person may have been picked more than once: ids 7, 9 and 7 give "7,9".
        if (!ids.contains(id)) {
            ids << id;
        }
    }
    return ids.join(QLatin1Char(','));
}

void VNWriteTextVC::onTapAtUserBtn() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    std::unique_ptr<platform::ViewController> picker =
        ScreenFactory::shared().makeInsertMentionPersonViewController(true, this);
    if (picker) {
        navigation->pushViewController(picker.release(), true);
    }
}

void VNWriteTextVC::didSelectUser(const std::shared_ptr<RXUser>& user) {
    if (!user || !textInput_) {
        return;
    }
    // Recorded without a check for duplicates, as paramAtUsers sorts those out.
    atUsers_.push_back(user);
    const QString mention = QString::fromLatin1(kAtUserFormat).arg(user->nickName());
    platform::StyledText styled = textInput_->attributedText();
    if (styled.text.isEmpty()) {
        textInput_->setText(mention);
        resetTypingAttributes();
        return;
    }
    // After the selection, which stays.
    const platform::TextRange selected = textInput_->selectedRange();
    // The selection's end is clamped to the text, so a stale range cannot insert outside it.
    // Selected characters are not replaced.
    const auto end = static_cast<int>(std::clamp<qsizetype>(selected.end(), 0, styled.text.size()));
    styled.replaceCharacters(end, 0, mention, userMentionAttributes());
    textInput_->setAttributedText(styled);
    textInput_->setSelectedRange(platform::TextRange{end + mention.size(), 0});
    // The mention has its own grey; without the reset, the text typed after it could take that
    // format on.
    resetTypingAttributes();
}

QString VNWriteTextVC::bookMentionLink(const BookModel& book) {
    // A book whose bookID is below 1 is linked by its paper book id instead.
    const qint64 id = book.bookID() >= 1 ? book.bookID() : book.paperBookId();
    return QString::fromLatin1(kBookMentionLinkFormat).arg(id);
}

void VNWriteTextVC::onTapAtBookBtn() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    std::unique_ptr<platform::ViewController> picker =
        ScreenFactory::shared().makeInsertMentionBookViewController(true, this);
    if (picker) {
        navigation->pushViewController(picker.release(), true);
    }
}

QTextCharFormat VNWriteTextVC::plainTextAttributes() const {
    QTextCharFormat format;
    format.setFont(composerFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    format.setForeground(grey(kTextGrey));
    return format;
}

QTextCharFormat VNWriteTextVC::userMentionAttributes() const {
    QTextCharFormat format;
    format.setFont(composerFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    format.setForeground(grey(kMentionGrey));
    return format;
}

QTextCharFormat VNWriteTextVC::bookMentionAttributes(const QString& link) const {
    // Follows the size the text view really uses, and falls back to the timeline size before there
    // is one.
    const qreal size =
        textInput_ ? platform::fontSize(textInput_->font()) : QEBConstants::timelineFontSize();
    QTextCharFormat format;
    format.setFont(platform::boldSystemFont(size), QTextCharFormat::FontPropertiesSpecifiedOnly);
    format.setForeground(grey(kTextGrey));
    // This property is what makes the stretch a mention: mentionRuns looks at nothing else, so a
    // format without it is plain text to the rest of the class.
    format.setProperty(kMentionUrlProperty, link);
    return format;
}

// The plain format has no link property, so what is typed next does not become part of a mention.
void VNWriteTextVC::resetTypingAttributes() {
    if (textInput_) {
        textInput_->setTypingAttributes(plainTextAttributes());
    }
}

platform::StyledText VNWriteTextVC::attributedString(const platform::StyledText& text,
                                                     const BookModel& book,
                                                     const platform::TextRange& range) const {
    const QString mention = QString::fromUtf8(kBookMentionFormat).arg(book.title());
    platform::StyledText made(mention);
    made.addFormat(0, static_cast<int>(mention.size()),
                   bookMentionAttributes(bookMentionLink(book)));
    // One space after the mention, in the typing attributes and never linked.
    QTextCharFormat space = textInput_ ? textInput_->typingAttributes() : plainTextAttributes();
    space.clearProperty(kMentionUrlProperty);
    made.replaceCharacters(static_cast<int>(mention.size()), 0, QStringLiteral(" "), space);
    if (text.text.isEmpty()) {
        return made;
    }
    platform::StyledText result = text;
    // Only the range's start is used, so selected text is kept and pushed along. The clamp covers
    // a position outside the text.
    const auto at = static_cast<int>(std::clamp<qsizetype>(range.location, 0, text.text.size()));
    // The mention's runs go in at their place, the text's after it move along.
    result.replaceCharacters(at, 0, made.text);
    // Runs in `made` count from the mention's own start, so each is shifted by the place of
    // insertion. With the mention put at 5 and 4 characters long, the run of its space moves from
    // 4 to 9.
    for (const QTextLayout::FormatRange& run : made.formats) {
        result.setFormat(at + run.start, run.length, run.format);
    }
    return result;
}

void VNWriteTextVC::didSelectBook(const std::shared_ptr<BookModel>& book) {
    if (!book || !textInput_) {
        return;
    }
    const QString mention = QString::fromUtf8(kBookMentionFormat).arg(book->title());
    // The extra 1 is the space that attributedString puts after the mention; the two must change
    // together, or the selection would land in the wrong place.
    const qsizetype inserted = mention.size() + 1;
    if (!textInput_->text().isEmpty()) {
        // Before the selection, which stays selected.
        const platform::TextRange selected = textInput_->selectedRange();
        textInput_->setAttributedText(
            attributedString(textInput_->attributedText(), *book, selected));
        if (!selected.isEmpty()) {
            // A mention of 6 characters put in front of a selection at 10 moves it to 17, so the
            // same words stay selected.
            textInput_->setSelectedRange(
                platform::TextRange{selected.location + inserted, selected.length});
        } else {
            textInput_->setSelectedRange(platform::TextRange{selected.location + inserted, 0});
        }
    } else {
        textInput_->setAttributedText(
            attributedString(platform::StyledText(), *book, platform::TextRange{}));
    }
    resetTypingAttributes();
    textInput_->setNeedsDisplay();
}

std::vector<VNWriteTextVC::BookMention>
VNWriteTextVC::mentionRuns(const platform::StyledText& text) {
    // Relies on the formats coming in text order, since each run is compared with the last stretch
    // only. Runs of 0 to 3 and 3 to 5 with one link make a single stretch of 5. Two mentions of
    // the same book stay apart through the unlinked space between them, and become one if it is
    // deleted.
    std::vector<BookMention> runs;
    for (const QTextLayout::FormatRange& run : text.formats) {
        const QString link = run.format.property(kMentionUrlProperty).toString();
        if (link.isEmpty()) {
            continue;
        }
        // Neighbouring runs with the same link are one stretch, whatever else differs.
        if (!runs.empty() && runs.back().start + runs.back().length == run.start &&
            runs.back().link == link) {
            runs.back().length += run.length;
            continue;
        }
        runs.push_back(BookMention{run.start, run.length, link});
    }
    return runs;
}

std::vector<VNWriteTextVC::BookMention> VNWriteTextVC::bookMentions() const {
    return textInput_ ? mentionRuns(textInput_->attributedText()) : std::vector<BookMention>{};
}

QString VNWriteTextVC::paramMentionBooks() const {
    QStringList ids;
    for (const BookMention& mention : bookMentions()) {
        // The id is whatever follows the link's last slash. Text that is not a number converts to
        // 0 and is dropped by the test below.
        const qint64 id = mention.link.section(QLatin1Char('/'), -1).toLongLong();
        const QString idText = QString::number(id);
        if (id != 0 && !ids.contains(idText)) {
            ids << idText;
        }
    }
    return ids.join(QLatin1Char(','));
}

namespace {

// & < > " as Qt escapes them, and the single quote that delimits a mention's address.
QString escapedHtml(const QString& plain) {
    // The quote is replaced after Qt's escaping; the other way round, the ampersand of &#39; would
    // be escaped once more.
    return plain.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

} // namespace

QString VNWriteTextVC::convertAttributedStringToHTML(const platform::StyledText& text) {
    QString html;
    // `at` marks the end of what has been written. For a mention at 5 of length 4, characters 0 to
    // 5 go out escaped, then the mention, and the rest follows from 9.
    qsizetype at = 0;
    for (const BookMention& mention : mentionRuns(text)) {
        html += escapedHtml(text.text.mid(at, mention.start - at));
        // Both values go into one arg call, which fills the places in a single pass, so a %1
        // inside a title is not taken for a place.
        html += QString::fromLatin1(kMentionHtmlFormat)
                    .arg(escapedHtml(mention.link),
                         escapedHtml(text.text.mid(mention.start, mention.length)));
        at = mention.start + mention.length;
    }
    html += escapedHtml(text.text.mid(at));
    return html;
}

bool VNWriteTextVC::textViewShouldChangeTextInRange(platform::TextView* textView,
                                                    const platform::TextRange& range,
                                                    const QString& replacement) {
    // Edits of any other text view are let through untouched.
    if (textView != textInput_) {
        return true;
    }
    const platform::StyledText styled = textView->attributedText();
    const qsizetype length = styled.text.size();
    if (length == 0) {
        return true;
    }
    const qsizetype p = range.location;
    if (p == 0 || p >= length) {
        // Typing at the start would otherwise take the link of a mention that starts the text.
        if (!styled.formatAt(0).property(kMentionUrlProperty).toString().isEmpty()) {
            resetTypingAttributes();
        }
        return true;
    }
    // The mention that strictly holds the edit's start, searched from the end of the text.
    const std::vector<BookMention> mentions = mentionRuns(styled);
    // Both ends are excluded. For a mention from 4 to 9, an edit at 5 to 8 is inside, while typing
    // at 4 or 9 is next to it. Backspace behind the mention deletes the character at 8, so it
    // counts as inside.
    const auto inside = std::find_if(mentions.rbegin(), mentions.rend(), [p](const BookMention& m) {
        return m.start < p && p < m.start + m.length;
    });
    if (inside == mentions.rend()) {
        return true;
    }
    if (!replacement.isEmpty()) {
        // Typing inside a mention: the typed characters carry no link; the text as it would
        // read with the mention made plain is kept aside.
        validAttriStr_ = styled;
        // The format is changed before the characters are replaced, because the mention's start
        // and length hold only for the text before the edit.
        validAttriStr_.setFormat(static_cast<int>(inside->start), static_cast<int>(inside->length),
                                 userMentionAttributes());
        validAttriStr_.replaceCharacters(static_cast<int>(p), static_cast<int>(range.length),
                                         replacement, userMentionAttributes());
        resetTypingAttributes();
        // The text view makes this edit itself, with the typing attributes that were just reset.
        return true;
    }
    // Deleting inside a mention takes the whole mention with it.
    const qsizetype start = inside->start;
    // A deletion that reaches beyond the mention takes that part too: for a mention from 4 to 9,
    // deleting 7 to 12 removes 4 to 12. The result is kept within the text.
    const qsizetype end = std::min(length, std::max(inside->start + inside->length, range.end()));
    platform::StyledText shortened = styled;
    shortened.replaceCharacters(static_cast<int>(start), static_cast<int>(end - start), QString());
    textView->setAttributedText(shortened);
    textView->setSelectedRange(platform::TextRange{start, 0});
    // The deletion has already been made by hand, so the text view must not apply its own range to
    // the shortened text.
    return false;
}

void VNWriteTextVC::textViewDidChangeSelection(platform::TextView* textView) {
    textView->scrollRangeToVisible(textView->selectedRange());
    // validAttriStr_ is filled once someone has typed inside a mention. From then on, selecting a
    // stretch resets the typing attributes, so that text typed over it does not take up a link.
    if (!validAttriStr_.text.isEmpty() && textView == textInput_ &&
        !textView->selectedRange().isEmpty()) {
        resetTypingAttributes();
    }
}

void VNWriteTextVC::textViewDidScroll(platform::TextView* textView) {
    // Moves the header by the same amount as the text, which makes it scroll along although it is
    // placed by its frame.
    if (textHeader_ && textView == textInput_) {
        textHeader_->setFrame(
            QRectF(QPointF(textHeader_->frame().x(), -textView->contentOffset().y()),
                   textHeader_->frame().size()));
    }
}

// ---- Leaving ----

void VNWriteTextVC::dismiss() {
    // With nothing worth saving the screen closes at once, without the question.
    if (!needSaveContent()) {
        reallyDismiss();
        return;
    }
    showLeavePrompt();
}

void VNWriteTextVC::reallyDismiss() {
    // The observers go before the closing starts, so a switch to the background during it does not
    // save the content again.
    removeObservers();
    ModalVC::dismiss();
}

void VNWriteTextVC::showLeavePrompt() {
    // Stays true while the question is open; leavePromptChose clears it for each of the three
    // answers.
    saveDraftPromptShowing_ = true;
    if (textInput_) {
        textInput_->resignFirstResponder();
    }
    // A null prompt falls back to the general title for saving a draft.
    const QString savePrompt =
        saveContentPrompt().isNull() ? text(kSaveDraftTitle) : saveContentPrompt();
    auto* sheet = new platform::AlertController(QString(), QString(),
                                                platform::AlertController::Style::ActionSheet);
    const QPointer<VNWriteTextVC> self(this);
    // Makes one handler per choice. The handler holds the screen weakly, as the sheet could
    // outlast it.
    const auto choose = [self](LeaveChoice choice) {
        return [self, choice](platform::AlertAction*) {
            if (self) {
                self->leavePromptChose(choice);
            }
        };
    };
    sheet->addAction(new platform::AlertAction(
        text(kCancelTitle), platform::AlertAction::Style::Cancel, choose(LeaveChoice::Cancel)));
    sheet->addAction(new platform::AlertAction(text(kDontSaveTitle),
                                               platform::AlertAction::Style::Destructive,
                                               choose(LeaveChoice::DontSave)));
    sheet->addAction(new platform::AlertAction(savePrompt, platform::AlertAction::Style::Default,
                                               choose(LeaveChoice::Save)));
    // A sheet shown as a popover needs something to point at, and the left bar button is where the
    // question came from.
    if (sheet->isPopoverSheet()) {
        sheet->popoverPresentationController()->setBarButtonItem(
            navigationItem()->leftBarButtonItem());
    }
    presentViewController(sheet, true);
}

void VNWriteTextVC::leavePromptChose(LeaveChoice choice) {
    saveDraftPromptShowing_ = false;
    switch (choice) {
    // The composer stays open with its text and its observers.
    case LeaveChoice::Cancel:
        return;
    case LeaveChoice::DontSave:
        didCancelAddingSomething();
        removeObservers();
        ModalVC::dismiss();
        return;
    case LeaveChoice::Save:
        didCancelAddingSomething();
        // Set before saveContent runs, so the save can tell that the user asked for it, unlike the
        // one made on going to the background.
        isTapSaveToDraft_ = true;
        // If saving fails, the composer stays open with its observers in place, and the text is
        // not lost.
        if (saveContent()) {
            removeObservers();
            ModalVC::dismiss();
        }
        return;
    }
}
