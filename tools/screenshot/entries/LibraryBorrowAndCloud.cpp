// Screenshot entries of the borrowed books ("借阅", both segments with their loan texts, and an
// empty segment) and of the cloud disk ("云盘": the documents, an empty disk and a search that
// finds nothing), for the store server's seeded readers. The store server runs next to this
// tool; each screen is the root of a navigation controller on the window.

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/NKNavigationController.h"
#include "src/data/UserPinProvider.h"
#include "src/library/BorrowBooksVC.h"
#include "src/library/YunPanSearchDao.h"
#include "src/library/YunPanVC.h"
#include "src/ui/RXCenterSegmentControl.h"

#include "platform/net/Reachability.h"
#include "platform/views/SearchBar.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"
#include "tools/screenshot/entries/SignedInReader.h"

#include <QtCore/QDeadlineTimer>

namespace libraryborrowandcloudentry {

namespace {

constexpr int kReplyTimeoutMs = 15000;
// Covers come from the server after the list.
constexpr int kCoversMs = 1500;
constexpr char kPlainReader[] = "plainuser";
constexpr char kBoughtReader[] = "boughtreader";
constexpr char kPhoneReader[] = "phoneuser";
// A reader the server has nothing for.
constexpr char kNewReader[] = "screenshot-library-new";

void processEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void processEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kReplyTimeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

using screenshot::SignedInReader;

// The refresh bands scroll away on the app's clock, which stands still here: every table of
// the screen rests at its top.
void restTables(platform::View* root) {
    std::vector<platform::View*> views{root};
    for (platform::View* sub : root->subviews()) {
        views.push_back(sub);
    }
    for (platform::View* view : views) {
        if (auto* table = qobject_cast<platform::TableView*>(view)) {
            table->setContentOffset(QPointF(0, -table->contentInset().top));
        }
    }
}

// Draws `screen` as the root of a navigation controller for `pin`, once `ready` holds; `change`
// runs on the shown screen first.
template <class Screen>
QImage drawScreen(const char* pin, const std::function<void(Screen&)>& change,
                  const std::function<bool(Screen&)>& ready) {
    screenshot::LoopbackStoreServer server;
    screenshot::StillFrame still;
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    const auto reader = std::make_shared<SignedInReader>(server, pin);
    UserPinProvider::install(reader);
    QImage image;
    {
        platform::Window window;
        auto* screen = new Screen();
        screen->setEdgesForExtendedLayout(platform::ViewController::EdgeNone);
        window.setRootViewController(new NKNavigationController(screen));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        QCoreApplication::processEvents();
        if (change) {
            change(*screen);
        }
        processEventsUntil([&] { return ready(*screen); });
        processEventsFor(kCoversMs);
        restTables(screen->view());
        image = screenshot::snapshot(window);
    }
    UserPinProvider::install(nullptr);
    platform::Reachability::shared().setOverride(std::nullopt);
    return image;
}

QImage borrowed(const char* pin, qint64 segment) {
    return drawScreen<BorrowBooksVC>(
        pin,
        [segment](BorrowBooksVC& screen) {
            screen.segmentControl()->setSelectedIndex(segment);
            screen.onSegmentValueChanged(screen.segmentControl());
        },
        [segment](BorrowBooksVC& screen) {
            return segment == BorrowBooksVC::UserStoreBorrowSegment
                       ? screen.isStoreBorrowRequestEnd()
                       : screen.isBuyBorrowRequestEnd();
        });
}

QImage cloud(const char* pin, const QString& search) {
    return drawScreen<YunPanVC>(
        pin,
        [search](YunPanVC& screen) {
            if (search.isEmpty()) {
                return;
            }
            screen.searchBar()->setText(search);
            screen.searchBarSearchButtonClicked(screen.searchBar());
        },
        [search](YunPanVC& screen) {
            const YunPanDao* dao = search.isEmpty() ? screen.yunDAO() : screen.searchDAO();
            return !dao->loadingData() && !dao->refresh();
        });
}

const bool kRegistered = screenshot::addInBothEditions({
    {"library-borrowed-user",
     "\"借阅\", segment \"用户借阅\": books borrowed from other readers with the time left "
     "(hours, days)",
     [] { return borrowed(kBoughtReader, BorrowBooksVC::UserBuyBorrowSegment); }},
    {"library-borrowed-store",
     "\"借阅\", segment \"书城借阅\": books borrowed from the store, 10 hours left and one "
     "that runs out within the hour (\"马上到期\")",
     [] { return borrowed(kPlainReader, BorrowBooksVC::UserStoreBorrowSegment); }},
    {"library-borrowed-store-expired",
     "\"借阅\", segment \"书城借阅\": 20 days left and a loan that ran out (\"到期\")",
     [] { return borrowed(kBoughtReader, BorrowBooksVC::UserStoreBorrowSegment); }},
    {"library-borrowed-empty",
     "\"借阅\" with nothing borrowed from other readers: the empty state and \"去书城\"",
     [] { return borrowed(kPhoneReader, BorrowBooksVC::UserBuyBorrowSegment); }},
    {"library-cloud",
     "\"云盘\": the documents on the cloud disk (a bound EPUB, a PDF, an EPUB named in capitals) "
     "under the search bar, with \"上传\"",
     [] { return cloud(kPlainReader, QString()); }},
    {"library-cloud-empty", "\"云盘\" with nothing on the cloud disk: the empty state",
     [] { return cloud(kNewReader, QString()); }},
    {"library-cloud-no-result", "\"云盘\" after a search that finds nothing",
     [] { return cloud(kPlainReader, QStringLiteral("不存在的书")); }},
});

} // namespace

} // namespace libraryborrowandcloudentry
