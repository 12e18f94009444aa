/*
 * Keeps one current request and the empty-section footers of a screen. Failures arrive as
 * notifications, are matched against that request and end in the HUD or the error view, after
 * which the request is forgotten. Footers are built when the table first asks for them and kept in
 * a map by title, so sections with equal titles share one view. A footer can exist before a load,
 * but its label stays hidden until hasInitUpdate_ is set. No footer appears unless a subclass
 * names the table to observe and the section has a title.
 */
#include "src/net/WithRXRequestViewController.h"

#include "src/net/RequestScreenErrors.h"
#include "src/net/ServerReply.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Label.h"

namespace {

const QColor kBackground(252, 252, 252);
const QColor kZeroResultText(218, 218, 218);
// Leaves 1 point above and below the label in a footer of height 44: (44 - 42) / 2 = 1.
constexpr qreal kLabelHeight = 42;
constexpr qreal kTextSize = 14;
const QString kCellIdentifier = QStringLiteral("tableCell");

} // namespace

WithRXRequestViewController::WithRXRequestViewController(QObject* parent)
    : ViewController(parent) {}

// The observer's callback captures `this`, so it has to be removed before the object goes. The
// request is shared and may outlive the screen, so its delegate is cleared; it is not cancelled
// here.
WithRXRequestViewController::~WithRXRequestViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (request_) {
        request_->setDelegate({});
    }
}

void WithRXRequestViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // No sender is named, so onFailureNotification does the narrowing down to the current request.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ZODOdevAPIFailureNotification), nullptr,
        [this](const platform::Notification& notification) { onFailureNotification(notification); },
        this);
    view()->setBackgroundColor(kBackground);
    if (presentingViewController()) {
        setEdgesForExtendedLayout(EdgeBottom);
        setExtendedLayoutIncludesOpaqueBars(true);
    }
}

void WithRXRequestViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // A load still running is dropped, not paused: a subclass that needs the data has to request
    // it again when it reappears.
    cancelCurrentRequest();
}

void WithRXRequestViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    RequestScreenErrors::dropErrorView(errView_);
}

unsigned WithRXRequestViewController::supportedInterfaceOrientations() const {
    return MaskPortrait;
}

bool WithRXRequestViewController::shouldAutorotate() const {
    return false;
}

// ---- The current request ----

void WithRXRequestViewController::cancelCurrentRequest() {
    if (request_ && request_->isRunning()) {
        request_->cancel();
    }
    // A finished request is dropped too, so request() is null after this call whatever state it
    // was in, and a second call does nothing.
    request_.reset();
}

// ---- Errors ----

void WithRXRequestViewController::onFailureNotification(
    const platform::Notification& notification) {
    // isViewLoaded() is asked first because view() could otherwise create the view. A failure that
    // arrives while the screen is in no window is ignored and request_ stays set.
    if (!isViewLoaded() || view()->window() == nullptr) {
        return;
    }
    NetError error;
    if (RequestScreenErrors::isFailureOf(notification, request_, &error)) {
        onDidNetworkErr(request_, error);
    }
}

void WithRXRequestViewController::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                                  const NetError& error) {
    if (request) {
        // The callback leads to showErrViewWithDescription, where the choice between HUD and error
        // view is made.
        RequestScreenErrors::reportFailure(*request, error, this, [this](const QString& text) {
            showErrViewWithDescription(text);
        });
    }
    // Has to come last: `request` can be a reference to request_ itself, as it is when
    // onFailureNotification calls, and an earlier reset would empty the argument while it is in
    // use.
    request_.reset();
}

void WithRXRequestViewController::showErrViewWithDescription(const QString& text) {
    if (showNetworkErrView()) {
        RequestScreenErrors::showErrorView(errView_, view(), this, text);
        platform::ProgressHud::dismiss();
    } else {
        RequestScreenErrors::showHudError(text);
    }
}

void WithRXRequestViewController::hideErrView() {
    if (errView_) {
        errView_->setHidden(true);
    }
}

// ---- Zero-result footers ----

void WithRXRequestViewController::setHasInitUpdate(bool done) {
    if (done == hasInitUpdate_) {
        return;
    }
    hasInitUpdate_ = done;
    // Setting true only raises the flag; labels appear at the next viewForFooter or
    // showZeroRstView. Hiding leaves the map's entries in place, so the loop may walk it.
    if (!done) {
        for (const auto& entry : zeroRstViews_) {
            hideZeroRstView(entry.first);
        }
    }
}

void WithRXRequestViewController::onDidUpdateNewest(const QString& key, bool isZeroResult,
                                                    const QString& desc) {
    // Set for a non-empty result and for an unknown key as well, so that a footer the table asks
    // for later shows its label at once.
    hasInitUpdate_ = true;
    if (isZeroResult) {
        showZeroRstView(key, desc);
    } else {
        hideZeroRstView(key);
    }
}

void WithRXRequestViewController::showZeroRstView(const QString& key, const QString& desc) {
    hasInitUpdate_ = true;
    const auto found = zeroRstViews_.find(key);
    platform::View* zeroView = found == zeroRstViews_.end() ? nullptr : found->second.data();
    platform::Label* label = labelOf(key);
    // Until the table has asked for this footer there is nothing to show; viewForFooter will then
    // build it with the title as its text.
    if (!zeroView || !label) {
        return;
    }
    zeroView->setHidden(false);
    label->setHidden(false);
    const qreal margin = QEBConstants::cellHorizontalMargin();
    const QRectF bounds = zeroView->bounds();
    // Worked out again from the current bounds, because the footer stretches with the table while
    // its label was given no resizing mask.
    label->setFrame(QRectF(margin, (bounds.height() - kLabelHeight) / 2,
                           bounds.width() - 2 * margin, kLabelHeight));
    // An empty `desc` keeps the label's present text: the title, or the description set last.
    if (!desc.isEmpty()) {
        label->setText(desc);
    }
}

void WithRXRequestViewController::showZeroRstView(const QString& key, const QString& desc,
                                                  const platform::Image&) {
    showZeroRstView(key, desc);
}

void WithRXRequestViewController::hideZeroRstView(const QString& key) {
    const auto found = zeroRstViews_.find(key);
    if (found != zeroRstViews_.end() && found->second) {
        found->second->setHidden(true);
    }
    // The table shows its footer views again as they scroll in; the label stays hidden.
    if (platform::Label* label = labelOf(key)) {
        label->setHidden(true);
    }
}

// Null when the key has no footer, when the footer has been destroyed (the QPointer is then null),
// or when no label carries the tag.
platform::Label* WithRXRequestViewController::labelOf(const QString& key) const {
    const auto found = zeroRstViews_.find(key);
    if (found == zeroRstViews_.end() || !found->second) {
        return nullptr;
    }
    return qobject_cast<platform::Label*>(found->second->viewWithTag(kZeroResultLabelTag));
}

// Decides for both viewForFooter and heightForFooter, so a section gets the height of 44 just when
// it gets a view. The null test matters because tableViewToObserve() may be null too and would
// compare equal.
QString WithRXRequestViewController::zeroResultTitle(platform::TableView* tableView, int section) {
    if (!showZeroResultsView_ || tableView == nullptr || tableView != tableViewToObserve() ||
        numberOfRows(tableView, section) > 0) {
        return QString();
    }
    return titleForFooter(tableView, section);
}

platform::View* WithRXRequestViewController::viewForFooter(platform::TableView* tableView,
                                                           int section) {
    const QString title = zeroResultTitle(tableView, section);
    if (title.isEmpty()) {
        return nullptr;
    }
    // A new title inserts a null entry, and a destroyed footer leaves one behind; both lead to a
    // fresh view, stored through this reference.
    QPointer<platform::View>& zeroView = zeroRstViews_[title];
    if (!zeroView) {
        const qreal width = tableView->bounds().width();
        const qreal margin = QEBConstants::cellHorizontalMargin();
        zeroView = new platform::View(QRectF(0, 0, width, kZeroResultHeight));
        zeroView->setAutoresizingMask(platform::View::FlexibleWidth);
        zeroView->setBackgroundColor(Qt::transparent);
        auto* label = new platform::Label(QRectF(margin, (kZeroResultHeight - kLabelHeight) / 2,
                                                 width - 2 * margin, kLabelHeight));
        label->setTag(kZeroResultLabelTag);
        label->setNumberOfLines(2);
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        label->setFont(platform::systemFont(kTextSize));
        label->setTextColor(kZeroResultText);
        label->setText(title);
        zeroView->addSubview(label);
    }
    // The table shows and hides its footer views; the label says whether a load has happened.
    if (platform::Label* label = labelOf(title)) {
        // Set again at each request from the table, since a footer built before the first load is
        // reused after it.
        label->setHidden(!hasInitUpdate_);
    }
    return zeroView;
}

std::optional<qreal> WithRXRequestViewController::heightForFooter(platform::TableView* tableView,
                                                                  int section) {
    return zeroResultTitle(tableView, section).isEmpty() ? 0.0 : kZeroResultHeight;
}

// ---- The table's questions ----

int WithRXRequestViewController::numberOfRows(platform::TableView*, int) {
    // Every section counts as empty until a subclass overrides this.
    return 0;
}

platform::TableViewCell* WithRXRequestViewController::cellForRow(platform::TableView* tableView,
                                                                 const platform::IndexPath&) {
    platform::TableViewCell* cell = tableView->dequeueReusableCell(kCellIdentifier);
    return cell ? cell
                : new platform::TableViewCell(platform::TableViewCell::CellStyle::Default,
                                              kCellIdentifier);
}
