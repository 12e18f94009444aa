// Screenshot entries of the everybody-reads page opened from the shelf's menu ("大家最近都在读";
// pushed on a phone, a panel on a tablet): the store server's seeded readers and their books,
// and an empty list with "未知错误！". The store server runs next to this tool.

#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserAreReadingVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "src/app/RXRightSlide.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/ShelfStage.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>

namespace shelfpeoplereadingentry {

namespace {

constexpr int kReplyTimeoutMs = 15000;
// Covers come from the server after the list.
constexpr int kCoversMs = 1500;

void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Pushed on a phone; on a tablet the root of its panel's navigation.
UserAreReadingVC* shownPage(platform::NavigationController* navigation) {
    if (!navigation) {
        return nullptr;
    }
    platform::ViewController* shown = RXRightSlide::currentRevealVC(*navigation);
    if (auto* panel = qobject_cast<platform::NavigationController*>(shown)) {
        shown = panel->topViewController();
    }
    auto* page = qobject_cast<UserAreReadingVC*>(shown);
    return page ? page : qobject_cast<UserAreReadingVC*>(navigation->topViewController());
}

// Forgets every reading on the server the entry uses.
void forgetReadings() {
    platform::HttpRequest request(
        QUrl(qEnvironmentVariable("ZOZURU_SERVER") + QStringLiteral("/__test/recent-books")),
        platform::HttpMethod::Delete);
    platform::HttpClient::shared().sendAndWait(std::move(request));
}

// The page opened from the shelf's menu, once its list has come.
void openPage(LocalBooksVC& shelf) {
    shelf.onPeopleReadingPressed();
    QCoreApplication::processEvents();
    platform::NavigationController* navigation = shelf.topTabBarNaviVC();
    UserAreReadingVC* page = nullptr;
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        page = shownPage(navigation);
        if (page && page->isViewLoaded() && !page->request()) {
            break;
        }
    }
    if (!page) {
        return;
    }
    // The error of an empty list shows only for a moment; the covers of a full one come later.
    if (!page->ebooks().empty()) {
        processEventsFor(kCoversMs);
    }
    // The refresh band scrolls away on the app's clock, which stands still here.
    platform::TableView* table = page->tableView();
    table->setContentOffset(QPointF(0, -table->contentInset().top));
}

QImage peopleReading(bool empty) {
    screenshot::LoopbackStoreServer server;
    if (server.isReady()) {
        server.post(QStringLiteral("/__test/sign-in"),
                    {{QStringLiteral("user_name"), QString::fromLatin1(shelfstage::kFullPin)}});
        if (empty) {
            forgetReadings();
        }
    }
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    const QImage image =
        shelfstage::shelfPage(shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode, openPage);
    platform::Reachability::shared().setOverride(std::nullopt);
    return image;
}

const bool kRegistered = [] {
    struct Shot {
        const char* name;
        const char* description;
        bool empty;
    };
    for (const Shot& shot :
         {Shot{"shelf-people-reading",
               "\"大家最近都在读\" from the shelf's menu: the server's readers, each row with the "
               "book, the reader's name and the download button",
               false},
          Shot{"shelf-people-reading-empty",
               "\"大家最近都在读\" with nobody reading: an empty list and \"未知错误！\"", true}}) {
        const bool empty = shot.empty;
        screenshot::ScreenshotRegistry::shared().add(
            QString::fromUtf8(shot.name), QString::fromUtf8(shot.description), [empty] {
                return screenshot::inEdition(false, [empty] { return peopleReading(empty); });
            });
        screenshot::ScreenshotRegistry::shared().add(
            QString::fromUtf8(shot.name) + QStringLiteral("-enterprise"),
            QString::fromUtf8(shot.description) + QStringLiteral(" (enterprise edition)"), [empty] {
                return screenshot::inEdition(true, [empty] { return peopleReading(empty); });
            });
    }
    return true;
}();

} // namespace

} // namespace shelfpeoplereadingentry
