#pragma once
// The base of screens that load through community requests and hold a table among other
// views: a plain screen that owns at most one current request and cancels it when the screen
// goes, shows the request's transport failures in the progress HUD or (when the subclass asks)
// in an error view with a reload button, and keeps zero-result footers, keyed by footer title,
// for the empty sections of the table it observes. Portrait only. Main thread.

#include "src/net/RXRequest.h"
#include "src/ui/ErrorView.h"

#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>

namespace platform {
class Image;
class Label;
struct Notification;
} // namespace platform

class WithRXRequestViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public RXRequestDelegate,
                                    public ErrorViewDelegate {
    Q_OBJECT

public:
    static constexpr qreal kZeroResultHeight = 44;
    static constexpr int kZeroResultLabelTag = 999;

    explicit WithRXRequestViewController(QObject* parent = nullptr);
    ~WithRXRequestViewController() override;

    // ---- The current request ----
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    // Only the current request's transport failures are shown.
    void setRequest(std::shared_ptr<RXRequest> request) { request_ = std::move(request); }
    // Cancels the current request when it runs; forgets it in every case.
    void cancelCurrentRequest();
    // What the subclass sends; nothing here.
    virtual QVariantMap requestParams() const { return {}; }

    // ---- Errors ----
    // False: failures show in the HUD; a subclass answers true for the error view.
    virtual bool showNetworkErrView() const { return false; }
    void showErrViewWithDescription(const QString& text);
    void hideErrView();
    ErrorView* errView() const { return errView_; }
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;

    // ---- Zero-result footers, by footer title ----
    // The table whose empty sections get zero-result footers; none here.
    virtual platform::TableView* tableViewToObserve() const { return nullptr; }
    bool showZeroResultsView() const { return showZeroResultsView_; }
    void setShowZeroResultsView(bool show) { showZeroResultsView_ = show; }
    bool hasInitUpdate() const { return hasInitUpdate_; }
    // Going back to false hides every zero-result view.
    void setHasInitUpdate(bool done);
    const std::map<QString, QPointer<platform::View>>& zeroRstViews() const {
        return zeroRstViews_;
    }
    // The first load has happened; an empty result shows the key's view with `desc`, a
    // non-empty one hides it.
    void onDidUpdateNewest(const QString& key, bool isZeroResult, const QString& desc);
    void showZeroRstView(const QString& key, const QString& desc);
    // The image is not shown.
    void showZeroRstView(const QString& key, const QString& desc, const platform::Image& img);
    void hideZeroRstView(const QString& key);
    // Slide-in panels close themselves; nothing here.
    virtual void closeSingleTwVC() {}

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

private:
    // Observed, empty and titled: the conditions of a zero-result footer; the title then.
    QString zeroResultTitle(platform::TableView* tableView, int section);
    platform::Label* labelOf(const QString& key) const;
    void onFailureNotification(const platform::Notification& notification);

    bool showZeroResultsView_ = true;
    bool hasInitUpdate_ = false;
    QPointer<ErrorView> errView_;
    std::shared_ptr<RXRequest> request_;
    std::map<QString, QPointer<platform::View>> zeroRstViews_;
};
