#pragma once
// The Wi-Fi upload page as the shelf or the reader's settings open it: presented in the app's
// navigation container over a page in a key window, serving on 127.0.0.1 and a free port, with
// a receiver that records what the page hands it and the upload notifications recorded.

#include "app/NKNavigationController.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/ReaderFont.h"
#include "library/WifiDocumentDelegate.h"
#include "library/wifi/DocResourceServerVC.h"
#include "library/wifi/WifiHTTPServer.h"
#include "tests/library/WifiTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/net/Reachability.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace wifitest {

// Takes what the page hands over as the shelf and the reader's settings would: fonts are
// moved to the fonts folder.
class Receiver : public QObject, public WifiDocumentDelegate {
public:
    void didAddDocument(qint64 documentId) override { added.push_back(documentId); }
    void willDeleteDocument(const Document& document) override {
        deletedDocuments << document.filePath();
    }
    bool didAddFont(const QString& path, const QString& name) override {
        ReaderFont font;
        font.setPath(name);
        QDir().mkpath(QFileInfo(font.fullPath()).absolutePath());
        fontNames << name;
        return QFile::rename(path, font.fullPath());
    }
    void willDeleteFont(const ReaderFont& font) override { deletedFonts << font.path(); }

    std::vector<qint64> added;
    QStringList deletedDocuments;
    QStringList fontNames;
    QStringList deletedFonts;
};

struct Posted {
    QString name;
    QVariantMap userInfo;
};

class WifiPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        port_ = freePort();
        for (const char* name :
             {WifiHTTPServer::kUploadingStarted, WifiHTTPServer::kUploadingProgress,
              WifiHTTPServer::kUploadingFinished}) {
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr, [this](const platform::Notification& n) {
                    posted_.push_back({n.name, n.userInfo});
                }));
        }
    }

    void TearDown() override {
        window_.reset();
        testsupport::processEvents();
        platform::Reachability::shared().setOverride(std::nullopt);
    }

    DocResourceServerVC* open(bool isFont = false) {
        root_ = new platform::ViewController;
        window_ = std::make_unique<platform::Window>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        auto* page = new DocResourceServerVC(isFont);
        page->setWifiDocDelegate(&receiver_);
        page->setServerAddress(QStringLiteral("127.0.0.1"), port_, false);
        navigation_ = new NKNavigationController(page);
        root_->presentViewController(navigation_, false);
        settle();
        return page;
    }

    // Dismisses the page; the test keeps its container for a later reopen().
    void close() {
        root_->dismissViewControllerAnimated(false);
        if (navigation_) {
            navigation_->setParent(&keeper_);
        }
        settle();
    }

    void reopen() {
        root_->presentViewController(navigation_, false);
        settle();
    }

    static void settle(int steps = 10) {
        for (int i = 0; i < steps; ++i) {
            testsupport::testClock().advance(50);
            testsupport::processEvents();
        }
    }

    // Waits (in real time, for the server's threads) until `done`, running posted calls.
    static bool until(const std::function<bool()>& done) {
        return testsupport::waitUntil(done, 10000);
    }

    // A file in Documents registered as a document; its id.
    static qint64 addDocument(const QString& name, const QByteArray& content) {
        const QString path = platform::Paths::documents() + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        return RXDBManager::sharedInstance().addDocumentToShelf(QUrl::fromLocalFile(path));
    }

    static QByteArray documentBytes(const QString& name) {
        QFile file(platform::Paths::documents() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static int tempFilesLeft() {
        return int(QDir(platform::Paths::temporary() + QStringLiteral("/WifiUpload"))
                       .entryList(QDir::Files)
                       .size());
    }

    QStringList postedNames() const {
        QStringList names;
        for (const Posted& p : posted_) {
            names << p.name;
        }
        return names;
    }

    quint16 port_ = 0;
    Receiver receiver_;
    QObject keeper_;
    QPointer<platform::ViewController> root_;
    QPointer<NKNavigationController> navigation_;
    std::unique_ptr<platform::Window> window_;
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens_;
    std::vector<Posted> posted_;
};

} // namespace wifitest
