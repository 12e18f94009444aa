// The end-of-book page over the reading screen, on the device in use (phone: presented;
// tablet: slid in): a store book with the reader's data and, once the store server answers,
// its lists; a trial with the buy button above the share button; an imported document with
// its header alone. Without ZOZURU_SERVER the entries start the built store server next to
// this tool for themselves, with a reader signed in and some reading data for the book.

#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "data/UserPinProvider.h"
#include "reader-tools/ReadBookEndVC.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/views/TableView.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <optional>

namespace {

enum class Kind { Store, Trial, Document, SharePanel };

const QString kReader = QStringLiteral("reader");
// The store server's first catalogue book.
constexpr qint64 kCatalogueBookID = 1;
constexpr char kCatalogueTitle[] = "论语";
constexpr char kCatalogueAuthor[] = "孔子";
constexpr int kStartTimeoutMs = 60000;
constexpr int kListsTimeoutMs = 8000;

struct SignedInReader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

// An environment variable set for the entry, then put back.
class Variable {
public:
    Variable(const char* name, const QByteArray& value)
        : name_(name)
        , previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        qputenv(name, value);
    }
    ~Variable() {
        if (previous_) {
            qputenv(name_, *previous_);
        } else {
            qunsetenv(name_);
        }
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

// The built store server on loopback with its test hooks, a reader signed in and the reader's
// data for the catalogue book; nothing when ZOZURU_SERVER already names a server or the server
// cannot be started.
class LoopbackStore {
public:
    LoopbackStore() {
        if (qEnvironmentVariableIsSet("ZOZURU_SERVER")) {
            return;
        }
        const QString program = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../store-server/store-server"));
        process_.start(program,
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls-port"),
                        QStringLiteral("0"), QStringLiteral("--data"), data_.path(),
                        QStringLiteral("--test-hooks")});
        QByteArray output;
        const QDeadlineTimer deadline(kStartTimeoutMs);
        while (!output.contains('\n') && process_.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            process_.waitForReadyRead(100);
            output += process_.readAllStandardOutput();
        }
        QByteArray https;
        QByteArray ca;
        for (const QByteArray& part : output.left(output.indexOf('\n')).trimmed().split(' ')) {
            if (part.startsWith("https=")) {
                https = part.mid(6);
            } else if (part.startsWith("ca=")) {
                ca = part.mid(3);
            }
        }
        if (https.isEmpty() || ca.isEmpty()) {
            QTextStream(stderr) << "reader end page: no store server, the lists stay empty\n";
            return;
        }
        server_.emplace("ZOZURU_SERVER", https);
        caCert_.emplace("ZOZURU_CA_CERT", ca);
        root_ = QString::fromLatin1(https);
        post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), kReader}});
        post(QStringLiteral("/__test/reading-data"),
             {{QStringLiteral("user_name"), kReader},
              {QStringLiteral("book_id"), QString::number(kCatalogueBookID)},
              {QStringLiteral("total_time_in_seconds"), QStringLiteral("5400")},
              {QStringLiteral("notes_count"), QStringLiteral("12")},
              {QStringLiteral("rating"), QStringLiteral("4")}});
    }
    ~LoopbackStore() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }
    LoopbackStore(const LoopbackStore&) = delete;
    LoopbackStore& operator=(const LoopbackStore&) = delete;

private:
    void post(const QString& path, const QList<QPair<QString, QString>>& fields) const {
        platform::HttpRequest request(QUrl(root_ + path), platform::HttpMethod::Post);
        for (const auto& [name, value] : fields) {
            request.addFormField(name, value);
        }
        platform::HttpClient::shared().sendAndWait(std::move(request));
    }

    QTemporaryDir data_;
    QProcess process_;
    std::optional<Variable> server_;
    std::optional<Variable> caCert_;
    QString root_;
};

std::shared_ptr<BookModel> catalogueBook(bool trial) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kCatalogueBookID);
    book->setTitle(QString::fromUtf8(kCatalogueTitle));
    book->setAuthor(QString::fromUtf8(kCatalogueAuthor));
    book->setIsEBook(true);
    book->setBookSource(trial ? BookModel::SourceTrial : BookModel::SourceBought);
    return book;
}

bool listsShown(ReadBookEndVC* page) {
    if (!page || !page->isViewLoaded()) {
        return false;
    }
    platform::TableView* table = page->tableView();
    for (int section = 0; section < table->numberOfSections(); ++section) {
        if (table->numberOfRows(section) > 1) {
            return true;
        }
    }
    return false;
}

QImage endPage(Kind kind) {
    screenshot::StillFrame still;
    const LoopbackStore store;
    UserPinProvider::install(std::make_shared<SignedInReader>());
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    QImage image;
    {
        readershots::ReaderScreenStage stage;
        generatedbook::Options options;
        options.chinese = true;
        ReadBookViewController* screen = stage.open(options);
        if (screen) {
            const std::shared_ptr<BookModel> book = kind == Kind::Document
                                                        ? screen->currentEbook()
                                                        : catalogueBook(kind == Kind::Trial);
            QPointer<ReadBookEndVC> page = new ReadBookEndVC(book);
            ReadBookEndVC::presentOver(*screen, page);
            readershots::settleUntil([page] { return page && !page->request(); }, 5000);
            if (kind == Kind::Store) {
                readershots::settleUntil([page] { return listsShown(page); }, kListsTimeoutMs);
            }
            if (kind == Kind::SharePanel && page) {
                page->onTapShareBtn();
            }
            stage.settlePages();
            image = stage.snapshot();
        }
    }
    platform::Reachability::shared().setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return image;
}

const screenshot::Entry kStore("reader-end-page-store",
                               "The end page of a store book: \"阅读结束\", an hour and a half "
                               "with 12 notes, the filled share button, and the lists once the "
                               "store server answers",
                               [] { return endPage(Kind::Store); });
const screenshot::Entry kTrial("reader-end-page-trial",
                               "The end page of a trial: \"试读结束\", the filled buy button "
                               "above the bordered share button",
                               [] { return endPage(Kind::Trial); });
const screenshot::Entry kSharePanel("reader-end-page-share",
                                    "The share panel of the end page: \"新浪微博\" and \"社区\" "
                                    "(the messaging client is not installed), in a bottom bar on "
                                    "a phone and a sheet on a tablet",
                                    [] { return endPage(Kind::SharePanel); });
const screenshot::Entry kDocument("reader-end-page-document",
                                  "The end page of an imported document: \"阅读结束\" as title "
                                  "and prompt, the local reading data, no buttons, no lists",
                                  [] { return endPage(Kind::Document); });

} // namespace
