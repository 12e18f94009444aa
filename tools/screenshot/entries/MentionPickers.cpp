// Screenshot entries of the composers' pickers, against the store server next to this tool,
// signed in as the seeded `zozuru`, in a home of their own. `mention-user-picker`: the recent
// mentions over the followings, search results, and a search that finds nobody.
// `mention-book-picker`: recent mentions over the books being read, store search results, and
// the missing-book state of a search that finds nothing.

#include "src/app/NKNavigationController.h"
#include "src/community/posts/InsertMentionBookViewController.h"
#include "src/community/posts/InsertMentionPersonViewController.h"
#include "src/data/BookModel.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/store/SearchResultDAO.h"

#include "platform/net/Reachability.h"
#include "platform/views/SearchBar.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <functional>

namespace mentionpickersentry {

namespace {

// The longest wait for one reply. When it runs out the wait just ends, and the panel is drawn with
// whatever has arrived.
constexpr int kReplyTimeoutMs = 15000;
// Avatars and covers come after the rows.
constexpr int kPicturesMs = 1500;
// One name for the server's sign-in, the app's current user and the owner of the stored books. If
// they differed, the progress rows written below would belong to someone other than the viewer.
const QString kViewer = QStringLiteral("zozuru");

struct Viewer : UserPinProvider {
    QString currentUserPin() const override { return kViewer; }
    bool isLoggedIn() const override { return true; }
};

// A home, a signed-in viewer and the server for one entry.
class PickerStage {
public:
    // The members are initialised before this body, so the old home is saved and the server has
    // been started by the time the home is replaced.
    PickerStage()
        : previousHome_(qgetenv("ZOZURU_HOME")) {
        qputenv("ZOZURU_HOME", home_.path().toLocal8Bit());
        // Dropped only after the variable points to the temporary home, so that the next use of
        // the database starts from there and not from the user's own data.
        RXDBManager::resetSharedInstance();
        // Without a server the sign-in is skipped and the entry still draws its panels.
        if (server_.isReady()) {
            server_.post(QStringLiteral("/__test/sign-in"),
                         {{QStringLiteral("user_name"), kViewer}});
        }
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        UserPinProvider::install(std::make_shared<Viewer>());
    }
    // Undoes the constructor's global changes. The body runs before the members are destroyed, so
    // the database is dropped before `home_` deletes the directory beneath it; the server then
    // stops before that directory goes.
    ~PickerStage() {
        UserPinProvider::install(nullptr);
        platform::Reachability::shared().setOverride(std::nullopt);
        RXDBManager::resetSharedInstance();
        // A variable that was unset and one that was empty look alike here, and both end up unset.
        if (previousHome_.isEmpty()) {
            qunsetenv("ZOZURU_HOME");
        } else {
            qputenv("ZOZURU_HOME", previousHome_);
        }
    }

private:
    QByteArray previousHome_;
    QTemporaryDir home_;
    screenshot::LoopbackStoreServer server_;
};

// Tests `done` before handling any events, so a condition that already holds returns at once. A
// timeout is not reported to the caller.
void processEventsUntil(const std::function<bool()>& done, int ms = kReplyTimeoutMs) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void processEventsFor(int ms) {
    // The condition never holds, so the loop runs for the full time.
    processEventsUntil([] { return false; }, ms);
}

// `picker` pushed over a plain page, `search` typed when not empty, drawn once its request
// has answered.
template <class Picker>
QImage pickerPanel(Picker* picker, const QString& search, const std::function<bool()>& idle) {
    // `Picker` can be any controller with `searchBar()` and `searchBarTextDidChange()`. `idle` has
    // to tell when no request is pending, and it is used for both the first load and the search.
    screenshot::StillFrame still;
    platform::Window window;
    auto* navigation = new NKNavigationController(new platform::ViewController(), &window);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    navigation->pushViewController(picker, false);
    window.layoutIfNeeded();
    // The first request has to be under way by now, because an idle picker ends this wait
    // immediately.
    processEventsUntil(idle);
    if (!search.isEmpty()) {
        picker->searchBar()->setText(search);
        // The picker is told of the new text directly, as if it had been typed.
        picker->searchBarTextDidChange(picker->searchBar(), search);
        // Right after the change the picker may still look idle. These 100 ms give the search time
        // to begin, so that the next wait does not end before it.
        processEventsFor(100);
        processEventsUntil(idle);
    }
    // Nothing here reports when pictures have loaded, so they get a fixed time instead of a
    // condition.
    processEventsFor(kPicturesMs);
    return screenshot::snapshot(window);
}

QImage userPanel(const QString& search) {
    auto* picker = new InsertMentionPersonViewController(true);
    QPointer<InsertMentionPersonViewController> shown(picker);
    // The QPointer turns null if the picker is destroyed; that counts as idle, so the wait ends
    // instead of touching a dead object.
    return pickerPanel(picker, search, [shown] { return !shown || !shown->request(); });
}

QImage userPicker() {
    // Comes first, so the users added below go into the temporary database. All three panels share
    // this stage and its data.
    PickerStage stage;
    for (const auto& [id, nick] : {std::pair{9001, "林秋读书"}, std::pair{9002, "陈默"}}) {
        std::shared_ptr<RXUser> user = RXUser::initWithUserID(id);
        user->setNickName(QString::fromUtf8(nick));
        RXDBManager::sharedInstance().addRecentMentionUser(user);
    }
    std::vector<QImage> panels;
    // An empty search leaves the search bar alone and shows the picker as it opens.
    panels.push_back(userPanel(QString()));
    panels.push_back(userPanel(QStringLiteral("读")));
    panels.push_back(userPanel(QStringLiteral("没有这个人")));
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

QImage bookPanel(const QString& search) {
    auto* picker = new InsertMentionBookViewController();
    QPointer<InsertMentionBookViewController> shown(picker);
    return pickerPanel(picker, search, [shown] {
        // Idle also covers a picker that has no search object yet, as before anything has been
        // typed.
        return !shown || !shown->searchResultDAO() || !shown->searchResultDAO()->loadingData();
    });
}

// Books the viewer has been reading, the last one read most recently.
void readBooks() {
    const std::pair<qint64, const char*> books[] = {{5, "西游记"}, {7, "三国演义"}, {3, "红楼梦"}};
    // Each book gets the next number: 1000 for 西游记, 1001 for 三国演义 and 1002 for 红楼梦, which makes
    // the last one the most recent.
    qint64 stamp = 1000;
    for (const auto& [id, title] : books) {
        auto book = std::make_shared<BookModel>();
        book->setBookID(id);
        book->setUserPin(kViewer);
        book->setTitle(QString::fromUtf8(title));
        book->setBookFormat(BookModel::FormatEPUB);
        RXDBManager::sharedInstance().saveBook(book, false);
        // The progress row is written directly, which lets this code choose `update_time` and with
        // it the reading order. Its book id and user pin repeat those of the book just saved.
        RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
            db.executeUpdate(
                QStringLiteral(
                    "INSERT INTO ebookprogress (book_id, user_pin, update_time) VALUES (?, ?, ?)"),
                {id, kViewer, double(stamp++)});
        });
    }
}

QImage bookPicker() {
    PickerStage stage;
    // Not one of the books that `readBooks()` stores, so the recent mention can be told apart from
    // the reading list.
    auto mentioned = std::make_shared<BookModel>();
    mentioned->setBookID(9);
    mentioned->setTitle(QString::fromUtf8("水浒传"));
    RXDBManager::sharedInstance().addRecentMentionZOZuru(mentioned);
    readBooks();
    std::vector<QImage> panels;
    panels.push_back(bookPanel(QString()));
    panels.push_back(bookPanel(QString::fromUtf8("西游")));
    panels.push_back(bookPanel(QString::fromUtf8("没有这本书")));
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

// The registration runs while this constant is initialised at program start; the value itself only
// gives the call a place to stand.
const bool kRegistered = screenshot::addInBothEditions({
    {"mention-user-picker",
     "The @-user picker: recent mentions over the followings, search results, and a search "
     "that finds nobody",
     userPicker},
    {"mention-book-picker",
     "The book-mention picker: recent mentions over the books being read, store search results, "
     "and the missing-book state",
     bookPicker},
});

} // namespace

} // namespace mentionpickersentry
