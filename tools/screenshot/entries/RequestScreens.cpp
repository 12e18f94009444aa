// Screenshot entries of the request-owning list screen: a failed load shown in the error view
// with its reload button, and a list whose empty section shows its zero-result footer.

#include "src/net/WithRXRequestTableViewController.h"

#include "platform/views/NavigationController.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

namespace requestscreensentry {

namespace {

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

// An orders list: bought books in the first section, refunds (none) in the second.
class OrdersScreen : public WithRXRequestTableViewController {
public:
    // Selects which of the two states the list shows. The row counts and headings depend on it, so
    // it must be set before the table first asks for them.
    bool failed = false;

    bool showNetworkErrView() const override { return failed; }
    int numberOfSections(TableView*) override { return 2; }
    int numberOfRows(TableView*, int section) override {
        // The condition groups as (failed || section == 1), so a failed list has 0 and 0 rows and
        // a loaded one has 3 and 0.
        return failed || section == 1 ? 0 : int(orders().size());
    }
    // Does not look at `failed`: the second section returns its footer text in both states.
    QString titleForFooter(TableView*, int section) override {
        return section == 1 ? QStringLiteral("暂无退款记录") : QString();
    }
    QString titleForHeader(TableView*, int section) override {
        if (failed) {
            return QString();
        }
        return section == 0 ? QStringLiteral("已购") : QStringLiteral("退款");
    }
    // The row indexes orders() without regard to the section, which holds because only the first
    // section has rows, 0 to 2. Giving the second section rows would repeat the orders there.
    TableViewCell* cellForRow(TableView*, const IndexPath& path) override {
        auto* cell = new TableViewCell(TableViewCell::CellStyle::Subtitle);
        cell->textLabel()->setText(orders()[path.row()].first);
        cell->detailTextLabel()->setText(orders()[path.row()].second);
        return cell;
    }

private:
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between table callbacks.
    static const std::vector<std::pair<QString, QString>>& orders() {
        static const std::vector<std::pair<QString, QString>> rows{
            {QStringLiteral("论语"), QStringLiteral("2026-12-01  ¥ 0.00")},
            {QStringLiteral("Alice's Adventures in Wonderland"),
             QStringLiteral("2026-11-20  ¥ 3.00")},
            {QStringLiteral("西游记"), QStringLiteral("2026-11-02  ¥ 5.00")}};
        return rows;
    }
};

QImage ordersSheet(bool failed) {
    screenshot::StillFrame still;
    platform::Window window;
    auto* screen = new OrdersScreen();
    // Set ahead of the window's first layout, so the table never counts rows for the wrong state.
    screen->failed = failed;
    screen->setTitle(QStringLiteral("我的订单"));
    // The list starts under the bar, as the app's list screens do.
    screen->setEdgesForExtendedLayout(platform::ViewController::EdgeNone);
    window.setRootViewController(new platform::NavigationController(screen));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    if (failed) {
        // No request is started here; the outcome is reported to the screen directly, once layout
        // has run.
        screen->showErrViewWithDescription(QStringLiteral("亲,网络不给力,请稍后重试"));
    } else {
        // Plays the part of a finished load. The rows still come from orders(), not from these
        // arguments, and the reload makes the table ask for its counts and titles again.
        screen->onDidUpdateNewest(1, true, QString());
        screen->tableView()->reloadData();
    }
    return screenshot::snapshot(window);
}

// The lambda fixes the flag, since an entry's function takes no arguments, and nothing is drawn
// until that function is called.
const screenshot::Entry kError("request-screen-error",
                               "A request-owning list screen whose load failed: the error view "
                               "with its reload button",
                               [] { return ordersSheet(true); });
const screenshot::Entry kZeroResult("request-screen-zero-result",
                                    "A request-owning list screen after its load: an empty "
                                    "section shows its zero-result footer",
                                    [] { return ordersSheet(false); });

} // namespace

} // namespace requestscreensentry
