#pragma once
// The base of list screens that load through community requests: a table screen that owns at
// most one current request and cancels it when the screen goes, shows the request's transport
// failures in the progress HUD or (when the subclass asks) in an error view with a reload
// button, and shows per-section zero-result footers under empty sections once the first load
// has happened. Portrait only. Main thread.

#include "src/net/RXRequest.h"
#include "src/ui/ErrorView.h"

#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>

namespace platform {
struct Notification;
}

class WithRXRequestTableViewController : public platform::ViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate,
                                         public RXRequestDelegate,
                                         public ErrorViewDelegate {
    Q_OBJECT

public:
    static constexpr qreal kZeroResultHeight = 44;

    explicit WithRXRequestTableViewController(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);
    ~WithRXRequestTableViewController() override;

    // The screen's view as a table; nullptr for a screen whose loadView made a plain view that
    // holds tables of its own.
    platform::TableView* tableView();

    // ---- The current request ----
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    // Only the current request's transport failures are shown.
    void setRequest(std::shared_ptr<RXRequest> request) { request_ = std::move(request); }
    // Cancels the current request when it runs, then stops the table's refresh animations and
    // the visible HUD; forgets the request in every case.
    void cancelCurrentRequest();
    // Cancels and forgets a running request (dismissing a visible HUD), forgets a finished one,
    // then stops the table's refresh animations.
    void cancelRequestAndStopAnimation();
    // What the subclass sends; nothing here.
    virtual QVariantMap requestParams() const { return {}; }

    // ---- Errors ----
    // False: failures show in the HUD; a subclass answers true for the error view.
    virtual bool showNetworkErrView() const { return false; }
    void showErrViewWithDescription(const QString& text);
    void hideErrView();
    ErrorView* errView() const { return errView_; }
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;

    // ---- Zero-result footers, by section ----
    bool showZeroResultsView() const { return showZeroResultsView_; }
    void setShowZeroResultsView(bool show) { showZeroResultsView_ = show; }
    bool hasInitUpdate() const { return hasInitUpdate_; }
    void setHasInitUpdate(bool done) { hasInitUpdate_ = done; }
    const std::map<int, QPointer<platform::View>>& zeroRstViews() const { return zeroRstViews_; }
    // The first load has happened; an empty result shows the section's footer (with `desc` when
    // not empty), a non-empty one hides it.
    void onDidUpdateNewest(int section, bool isZeroResult, const QString& desc);

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    // An empty section with a footer title gets the zero-result footer, every other section an
    // empty view that takes no touches.
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Puts a table inset that the keyboard left back to zero.
    void onKeyboardDidHide();

private:
    // Empty, titled and asked for by the table: the conditions of a zero-result footer.
    bool wantsZeroResultView(platform::TableView* tableView, int section);
    void onFailureNotification(const platform::Notification& notification);
    void stopTableAnimations();

    platform::TableView::Style style_;
    bool showZeroResultsView_ = true;
    bool hasInitUpdate_ = false;
    std::shared_ptr<RXRequest> request_;
    QPointer<ErrorView> errView_;
    std::map<int, QPointer<platform::View>> zeroRstViews_;
    std::map<int, QPointer<platform::View>> emptyFooters_;
};
