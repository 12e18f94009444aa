#pragma once
// The end-of-book page as the reading screen shows it: a store book, a trial or an imported
// document, the page at the root of a navigation controller in a window, a reader signed in on
// the store server on loopback when a test asks for one.

#include "src/app/NKNavigationController.h"
#include "src/app/ShellManagers.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/UserPinProvider.h"
#include "src/reader-tools/ReadBookEndVC.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace endpage {

inline const QString kReader = QStringLiteral("reader");
constexpr qint64 kStoreBookID = 4321;

enum class Kind { Store, Trial, Document };

inline std::shared_ptr<BookModel> makeBook(Kind kind, qint64 documentServerID = 0) {
    if (kind == Kind::Document) {
        auto document = std::make_shared<Document>(7);
        document->setServerID(documentServerID);
        return BookModel::initWithDocument(document);
    }
    auto book = std::make_shared<BookModel>();
    book->setBookID(kStoreBookID);
    book->setTitle(QStringLiteral("海边的书"));
    book->setIsEBook(true);
    book->setBookSource(kind == Kind::Trial ? BookModel::SourceTrial : BookModel::SourceBought);
    return book;
}

// The account: a pin, and whether that reader is logged in.
struct Reader : UserPinProvider {
    QString pin;
    bool loggedIn = true;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return loggedIn; }
};

// The synchronisations the page starts; `statistic` says whether an upload started.
struct Syncs : ShellManagers {
    bool statistic = false;
    int noteSyncs = 0;
    int statisticSyncs = 0;
    void syncEbookNotes(const BookModel&, bool fetchFirst) override {
        EXPECT_FALSE(fetchFirst);
        ++noteSyncs;
    }
    bool syncStatistic() override {
        ++statisticSyncs;
        return statistic;
    }
};

// The device in use for the test.
class Device {
public:
    explicit Device(const QString& name)
        : override_(name) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// The account and the reachable network, put back when the test ends.
struct Account {
    std::shared_ptr<Reader> reader = std::make_shared<Reader>();
    std::shared_ptr<Syncs> syncs = std::make_shared<Syncs>();
    explicit Account(const QString& pin = QString(), bool loggedIn = true) {
        reader->pin = pin;
        reader->loggedIn = loggedIn;
        UserPinProvider::install(reader);
        ShellManagers::install(syncs);
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    ~Account() {
        platform::Reachability::shared().setOverride(std::nullopt);
        ShellManagers::install(nullptr);
        UserPinProvider::install(nullptr);
    }
};

// The server root for the test, put back when it ends.
class ServerRoot {
public:
    explicit ServerRoot(const QByteArray& root)
        : had_(qEnvironmentVariableIsSet("ZOZURU_SERVER"))
        , previous_(qgetenv("ZOZURU_SERVER")) {
        qputenv("ZOZURU_SERVER", root);
    }
    ~ServerRoot() {
        if (had_) {
            qputenv("ZOZURU_SERVER", previous_);
        } else {
            qunsetenv("ZOZURU_SERVER");
        }
    }

private:
    bool had_;
    QByteArray previous_;
};

// Signs `user` in on the server through the shared HTTP client, whose cookies the community
// requests carry.
inline bool signIn(const testsupport::StoreServer& server, const QString& user) {
    platform::HttpRequest request(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
        platform::HttpMethod::Post);
    request.addFormField(QStringLiteral("user_name"), user);
    return platform::HttpClient::shared().sendAndWait(std::move(request)).statusCode == 200;
}

// The page in a window, as the phone's reading screen presents it.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<ReadBookEndVC> page;
    QPointer<NKNavigationController> navigation;
    explicit Shown(std::shared_ptr<BookModel> book) {
        page = new ReadBookEndVC(std::move(book));
        navigation = new NKNavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    ~Shown() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
    QString summary() const { return page->readEndHeaderView()->readingDataSummary()->text(); }
};

// The community requests the server saw to `path`.
inline int requestsTo(const testsupport::StoreServer& server, const QString& path) {
    int count = 0;
    for (const QVariant& entry : server.requestLog()) {
        if (entry.toMap().value(QStringLiteral("path")).toString().endsWith(path)) {
            ++count;
        }
    }
    return count;
}

} // namespace endpage
