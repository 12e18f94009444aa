/*
 * Drives the real search page inside an offscreen picture and times what a reader would wait for.
 * The known title is first added to the server and the page allowed to appear; then each longer
 * prefix is fed to the page's search bar callback, the event loop is pumped until loading ends,
 * and the result is painted. The submitted search goes the same way. Any wait that runs out of
 * time ends the run with false and prints nothing.
 */
#include "bench/StoreSearchBench.h"

#include "bench/event_loop.h"

#include "store/SearchInBookStoreVC.h"
#include "store/SearchResultDAO.h"
#include "util/QEBConstants.h"

#include "tests/support/StoreServer.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationController.h"
#include "platform/views/SearchBar.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace storebench {

namespace {

using benchsupport::percentile;

constexpr int kTimeoutMs = 30000;
// The title typed; the catalogue holds it once among the generated books.
constexpr char kTitle[] = "深空之城的最后一位守望者";

// Tests `done` before the deadline and before any event runs, so a condition that already holds
// returns at once. Each turn gives events at most 1 ms, which keeps the delay in noticing the end
// of a load small against the times measured.
bool runUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The search page alone in a window, drawn at the profile's scale.
struct SearchScreen {
    SearchScreen() {
        window = std::make_unique<platform::Window>();
        page = new SearchInBookStoreVC();
        window->setRootViewController(new platform::NavigationController(page, window.get()));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        const qreal scale = platform::DeviceProfile::current().scale();
        // Sized in device pixels, while draw() scales the painter to match: at scale 2 a 375 x 667
        // window needs a 750 x 1334 picture.
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    }
    void draw() {
        window->layoutIfNeeded();
        QPainter painter(&picture);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        window->render(painter);
    }
    bool idle() const { return !page->searchResultDAO().loadingData(); }

    std::unique_ptr<platform::Window> window;
    QPointer<SearchInBookStoreVC> page;
    QImage picture;
};

// The slowest search the server timed, from its request log; -1 when it does not say.
double serverQueryMs(const testsupport::StoreServer& server) {
    // Starts below any real time, so -1 survives when no search entry carries one of the three
    // keys; with entries of 3.5 and 7.2 the answer is 7.2.
    double slowest = -1;
    for (const QVariant& entry : server.requestLog()) {
        const QVariantMap call = entry.toMap();
        if (call.value(QStringLiteral("functionId")).toString() !=
            QLatin1String(SearchResultDAO::kSearchFunctionId)) {
            continue;
        }
        for (const char* key : {"queryMs", "query_ms", "elapsedMs"}) {
            const QVariant value = call.value(QString::fromLatin1(key));
            if (value.isValid()) {
                slowest = std::max(slowest, value.toDouble());
            }
        }
    }
    return slowest;
}

} // namespace

bool runStoreSearchBench(const testsupport::StoreServer& server, const char* profile) {
    server.hook("POST", QStringLiteral("/catalogue/books"),
                {{QStringLiteral("title"), QString::fromUtf8(kTitle)},
                 {QStringLiteral("author"), QStringLiteral("bench")}});
    QEBConstants::forgetDeviceType();
    SearchScreen screen;
    // The first appearance and first paint are finished here so that their cost does not land on
    // the first keystroke.
    if (!runUntil([&] { return !screen.page->isFirstAppear(); })) {
        return false;
    }
    screen.draw();
    // Drops the requests made while the page appeared, so serverQueryMs() sees just the typed and
    // submitted searches.
    server.clearRequestLog();

    const QString title = QString::fromUtf8(kTitle);
    std::vector<double> keystrokes;
    // The title is 12 characters of one UTF-16 unit each, so left() never cuts a character and the
    // percentiles rest on 12 samples.
    for (int length = 1; length <= title.size(); ++length) {
        const QString typed = title.left(length);
        screen.page->searchBar()->setText(typed);
        QElapsedTimer timer;
        timer.start();
        screen.page->searchBarTextDidChange(screen.page->searchBar(), typed);
        if (!runUntil([&] { return screen.idle(); })) {
            return false;
        }
        screen.draw();
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    QElapsedTimer submit;
    submit.start();
    screen.page->searchBarSearchButtonClicked(screen.page->searchBar());
    // Loading must be over and the result table showing, as the suggestions for the full title
    // have already left the page idle.
    if (!runUntil(
            [&] { return screen.idle() && !screen.page->searchResultTableView()->isHidden(); })) {
        return false;
    }
    screen.draw();
    const double submitMs = double(submit.nsecsElapsed()) / 1e6;
    // Comes after submitMs is taken, so clearing the progress display is not part of the figure.
    platform::ProgressHud::dismiss();

    std::printf("search profile=%s keystroke_p50_ms=%.1f keystroke_p95_ms=%.1f submit_ms=%.1f "
                "server_query_ms=%.1f\n",
                profile, percentile(keystrokes, 0.5), percentile(keystrokes, 0.95), submitMs,
                serverQueryMs(server));
    std::fflush(stdout);
    return true;
}

} // namespace storebench
