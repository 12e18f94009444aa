/*
 * Runs a table screen around one current request, its error display and its "no results" footers.
 * Failures arrive by notification, are matched against the current request and end in a HUD or an
 * error view, after which the request is dropped. Subclasses supply rows and footer titles and
 * call onDidUpdateNewest() once data has arrived. Views are held by guarded pointers, so a view
 * deleted elsewhere is simply made again when needed.
 */
#include "src/net/WithRXRequestTableViewController.h"

#include "src/net/RequestScreenErrors.h"
#include "src/net/ServerReply.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Label.h"

namespace {

const QColor kBackground(252, 252, 252);
const QColor kZeroResultText(153, 153, 153);
constexpr qreal kLabelInset = 20;
constexpr qreal kLabelHeight = 42;
constexpr qreal kTextSize = 14;
const QString kCellIdentifier = QStringLiteral("tableCell");

} // namespace

WithRXRequestTableViewController::WithRXRequestTableViewController(platform::TableView::Style style,
                                                                   QObject* parent)
    : ViewController(parent)
    , style_(style) {}

WithRXRequestTableViewController::~WithRXRequestTableViewController() {
    // The observer closures capture this object, so they must be gone before it is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (request_) {
        // The request can outlive the screen, because a started one may hold itself until its
        // reply.
        request_->setDelegate({});
    }
}

// Null when a subclass's loadView() installed another kind of view, so callers check the result.
platform::TableView* WithRXRequestTableViewController::tableView() {
    return qobject_cast<platform::TableView*>(view());
}

void WithRXRequestTableViewController::loadView() {
    auto* table = new platform::TableView(QRectF(), style_);
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
}

void WithRXRequestTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Both observers are registered before the early return below, so screens with a view of their
    // own receive failures as well.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(ZODOdevAPIFailureNotification), nullptr,
        [this](const platform::Notification& notification) { onFailureNotification(notification); },
        this);
    center.addObserver(
        QString::fromLatin1(platform::KeyboardEvents::kDidHideNotification), nullptr,
        [this](const platform::Notification&) { onKeyboardDidHide(); }, this);
    // A screen whose view holds tables of its own (loadView made another view) styles them.
    platform::TableView* table = tableView();
    if (!table) {
        view()->setBackgroundColor(kBackground);
        return;
    }
    table->setBackgroundColor(kBackground);
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
}

void WithRXRequestTableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    platform::TableView* table = tableView();
    const platform::IndexPath selected =
        table ? table->indexPathForSelectedRow() : platform::IndexPath();
    // Clears the row left selected when the user comes back; without a table the path is invalid
    // and nothing happens.
    if (selected.isValid()) {
        table->deselectRow(selected, animated);
    }
}

void WithRXRequestTableViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Leaving the screen abandons its call, so closures set on the request do not run for a screen
    // out of sight.
    cancelRequestAndStopAnimation();
}

void WithRXRequestTableViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    RequestScreenErrors::dropErrorView(errView_);
    if (request_) {
        request_->setDelegate({});
        // Dropping the pointer would not stop a running call that holds itself, hence the explicit
        // cancel.
        if (request_->isRunning()) {
            request_->cancel();
        }
    }
    request_.reset();
    // Forgets the footer views without deleting them; viewForFooter() builds new ones on demand.
    zeroRstViews_.clear();
}

unsigned WithRXRequestTableViewController::supportedInterfaceOrientations() const {
    return MaskPortrait;
}

bool WithRXRequestTableViewController::shouldAutorotate() const {
    return false;
}

// ---- The current request ----

void WithRXRequestTableViewController::cancelCurrentRequest() {
    // Animations stop here just when a call was really running; cancelRequestAndStopAnimation()
    // stops them in either case. In both, the HUD is left alone when no call was running.
    if (request_ && request_->isRunning()) {
        request_->cancel();
        stopTableAnimations();
        if (platform::ProgressHud::isVisible()) {
            platform::ProgressHud::dismiss();
        }
    }
    request_.reset();
}

void WithRXRequestTableViewController::cancelRequestAndStopAnimation() {
    if (request_ && request_->isRunning()) {
        request_->cancel();
        if (platform::ProgressHud::isVisible()) {
            platform::ProgressHud::dismiss();
        }
    }
    request_.reset();
    stopTableAnimations();
}

void WithRXRequestTableViewController::stopTableAnimations() {
    // Checks that the view is loaded before asking for the table, so that stopping animations can
    // be requested at any time.
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (!table) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        if (refresh->showsPullToRefresh()) {
            refresh->stopAnimating();
        }
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        if (more->showsInfiniteScrolling()) {
            more->stopAnimating();
        }
    }
}

// ---- Errors ----

void WithRXRequestTableViewController::onFailureNotification(
    const platform::Notification& notification) {
    // A screen that is not in a window ignores the failure and keeps its request pointer.
    if (!isViewLoaded() || view()->window() == nullptr) {
        return;
    }
    NetError error;
    // The notification reaches every observing screen, so the one whose current request failed has
    // to be picked out.
    if (RequestScreenErrors::isFailureOf(notification, request_, &error)) {
        onDidNetworkErr(request_, error);
    }
}

void WithRXRequestTableViewController::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                                       const NetError& error) {
    if (request) {
        // The closure may capture the screen because it is passed as the context: the queued call
        // is dropped if the screen is destroyed.
        RequestScreenErrors::reportFailure(*request, error, this, [this](const QString& text) {
            showErrViewWithDescription(text);
        });
        // A request that hides its errors also leaves the table's animations running, so its owner
        // has to stop them.
        if (request->showErrHUD()) {
            stopTableAnimations();
        }
    }
    // Must stay last: `request` can be a reference to this very member, as it is when called from
    // onFailureNotification(), and would become null here.
    request_.reset();
}

void WithRXRequestTableViewController::showErrViewWithDescription(const QString& text) {
    if (showNetworkErrView()) {
        RequestScreenErrors::showErrorView(errView_, view(), this, text);
    } else {
        RequestScreenErrors::showHudError(text);
    }
}

void WithRXRequestTableViewController::hideErrView() {
    if (errView_) {
        // Hidden rather than removed, so the next error reuses the same view.
        errView_->setHidden(true);
    }
}

// ---- Zero-result footers ----

void WithRXRequestTableViewController::onDidUpdateNewest(int section, bool isZeroResult,
                                                         const QString& desc) {
    // From now on, labels built by viewForFooter() start out visible.
    hasInitUpdate_ = true;
    // Looked up with find() because indexing would add an empty entry for a section whose footer
    // was not built yet.
    const auto found = zeroRstViews_.find(section);
    platform::View* zeroView = found == zeroRstViews_.end() ? nullptr : found->second.data();
    if (!zeroView) {
        return;
    }
    // The view's visibility is the table's to manage; its label says whether it shows.
    const auto subviews = zeroView->subviews();
    // Relies on viewForFooter() adding the label as the last subview; adding another after it
    // would break this lookup.
    auto* label = subviews.empty() ? nullptr : qobject_cast<platform::Label*>(subviews.back());
    if (!label) {
        return;
    }
    label->setHidden(!isZeroResult);
    // An empty description keeps the text the label already has.
    if (isZeroResult && !desc.isEmpty()) {
        label->setText(desc);
    }
}

bool WithRXRequestTableViewController::wantsZeroResultView(platform::TableView* tableView,
                                                           int section) {
    // Other tables that use this object as their delegate get no such footer, and neither does a
    // section with rows.
    return showZeroResultsView_ && tableView == this->tableView() &&
           numberOfRows(tableView, section) <= 0;
}

platform::View* WithRXRequestTableViewController::viewForFooter(platform::TableView* tableView,
                                                                int section) {
    const qreal width = tableView->bounds().width();
    if (!wantsZeroResultView(tableView, section)) {
        // One invisible, zero-height view is kept for each section and reused for as long as it
        // exists.
        QPointer<platform::View>& empty = emptyFooters_[section];
        if (!empty) {
            empty = new platform::View(QRectF(0, 0, width, 0));
            empty->setBackgroundColor(Qt::transparent);
            empty->setUserInteractionEnabled(false);
        }
        return empty;
    }
    QPointer<platform::View>& zeroView = zeroRstViews_[section];
    if (!zeroView) {
        zeroView = new platform::View(QRectF(0, 0, width, kZeroResultHeight));
        zeroView->setAutoresizingMask(platform::View::FlexibleWidth);
        zeroView->setBackgroundColor(Qt::transparent);
        // Centred vertically and inset at both sides: a table 320 wide gives a label 280 wide
        // starting at 20.
        auto* label =
            new platform::Label(QRectF(kLabelInset, (kZeroResultHeight - kLabelHeight) / 2,
                                       width - 2 * kLabelInset, kLabelHeight));
        label->setAutoresizingMask(platform::View::FlexibleWidth);
        label->setNumberOfLines(2);
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        label->setShadowColor(QColor(255, 255, 255, 102));
        label->setShadowOffset(QSizeF(0, 1));
        label->setFont(platform::systemFont(kTextSize));
        label->setTextColor(kZeroResultText);
        // Until the first update an empty section just means that nothing has loaded yet, so the
        // text stays hidden.
        label->setHidden(!hasInitUpdate_);
        zeroView->addSubview(label);
    }
    const auto subviews = zeroView->subviews();
    if (auto* label =
            subviews.empty() ? nullptr : qobject_cast<platform::Label*>(subviews.back())) {
        // Fills in the default title without overwriting a description set by onDidUpdateNewest().
        if (label->text().isEmpty()) {
            label->setText(titleForFooter(tableView, section));
        }
    }
    return zeroView;
}

std::optional<qreal>
WithRXRequestTableViewController::heightForFooter(platform::TableView* tableView, int section) {
    // The title decides the height: with an empty one the footer collapses to 0, even if
    // onDidUpdateNewest() gave the label a description.
    if (wantsZeroResultView(tableView, section) && !titleForFooter(tableView, section).isEmpty()) {
        return kZeroResultHeight;
    }
    return 0.0;
}

// ---- The table's questions ----

int WithRXRequestTableViewController::numberOfRows(platform::TableView*, int) {
    // With this default each section counts as empty, so a subclass that shows rows must override
    // it.
    return 0;
}

platform::TableViewCell*
WithRXRequestTableViewController::cellForRow(platform::TableView* tableView,
                                             const platform::IndexPath&) {
    // Reuses a cell that scrolled away when there is one; the cell is returned without content for
    // subclasses to replace.
    platform::TableViewCell* cell = tableView->dequeueReusableCell(kCellIdentifier);
    return cell ? cell
                : new platform::TableViewCell(platform::TableViewCell::CellStyle::Default,
                                              kCellIdentifier);
}

// ---- Keyboard ----

void WithRXRequestTableViewController::onKeyboardDidHide() {
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (!table) {
        return;
    }
    const platform::EdgeInsets inset = table->contentInset();
    // Puts back the zero insets a screen may have changed to make room for the keyboard. Top or
    // bottom triggers the reset, which then clears all four sides.
    if (inset.top != 0 || inset.bottom != 0) {
        table->setContentInset(platform::EdgeInsets());
    }
}
