// The cloud-disk upload screen against the store server on loopback and the real database:
// the four calls of a run in order with their fields, the rows and the database after it,
// bindings from the registration answer, and the run's ends: a failed registration, an upload
// that times out on the test clock (the run goes on), a failed bind, and a cancel during an
// upload.

#include "tests/data/DataTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/library/YunPanUploadDocVC.h"
#include "src/ui/NaviBarItem.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/Window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace yunpanuploaddocvctest {

namespace {

using platform::IndexPath;
using Status = YunPanUploadDocVC::UploadStatus;

// The server sign-in, the logged-in account and the docbind queries below use this one name; if
// they differed, the run would write its rows under another pin than the one the tests read.
constexpr char kReader[] = "reader";
// These four are matched exactly in calls() after it has cut a leading "/community", so they are
// written without that prefix. fault() hands them to the server in the same short form.
const QString kRegister = QStringLiteral("/documents");
const QString kSync = QStringLiteral("/user_document_files/sync");
const QString kUpload = QStringLiteral("/upload/uploadBook.action");
const QString kBind = QStringLiteral("/user_document_files/bind");
// Real time a reply of the server on loopback may take on a busy machine.
constexpr int kReplyWaitMs = 30000;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Pads n with zeros to 32 decimal digits, the length of an MD5 in hex: md5For(2) is 31 zeros and a
// 2. The fixed width makes text order equal number order, which the sort of the synced list relies
// on.
QString md5For(int n) {
    return QStringLiteral("%1").arg(n, 32, 10, QLatin1Char('0'));
}

QString documentPath(const QString& name) {
    return QDir(platform::Paths::documents()).filePath(name);
}

// The screen at the root of a navigation controller in a window.
struct ShownScreen {
    // The QPointer does not own the screen; it turns null if the screen is deleted, while the
    // window is owned here and goes with this struct.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<YunPanUploadDocVC> screen;
    // Tests add their documents before they build this: bookModels() is read right after the
    // constructor returns. Layout and one turn of the event loop let the work queued by showing
    // the window finish first.
    ShownScreen() {
        screen = new YunPanUploadDocVC();
        auto* navigation = new platform::NavigationController(screen, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    // The progress view is shared between screens, so a message left on it would still be there
    // for the next test. This body runs before the members are destroyed, so the events it handles
    // still find the window alive.
    ~ShownScreen() {
        platform::ProgressHud::dismiss();
        testsupport::processEvents();
    }
    platform::TableView* table() { return screen->tableView(); }
    QString rowText(int row, bool detail) {
        // Laying out first brings the cells up to date with the models. A row without a cell or
        // label answers an empty string, so a wrong row shows up as a failed comparison and not as
        // a crash.
        table()->layoutIfNeeded();
        platform::TableViewCell* cell = table()->cellForRow(IndexPath(0, row));
        platform::Label* label =
            cell ? (detail ? cell->detailTextLabel() : cell->textLabel()) : nullptr;
        return label ? label->text() : QString();
    }
    QStringList details() {
        QStringList texts;
        // Row 0 holds the advice or the "nothing to upload" text, so documents start at row 1 and
        // the first entry of the result is the first document. A table with row 0 alone gives an
        // empty list.
        for (int row = 1; row < table()->numberOfRows(0); ++row) {
            texts << rowText(row, true);
        }
        return texts;
    }
    // The title doubles as a sign of the run's state: "取消" while it is on and "一键上传" otherwise. An
    // item of another class gives an empty string, which equals neither.
    QString rightItemTitle() {
        auto* item = qobject_cast<NaviBarItem*>(screen->navigationItem()->rightBarButtonItem());
        return item ? item->customView()->currentTitle() : QString();
    }
    bool runEnded() {
        // Looks only at isUploading(), so startToUpload() has to come first. Each try handles
        // pending events, since the replies that move the run forward arrive through the event
        // loop. The result is false if the run is still on after 30 seconds.
        const bool ended = testsupport::waitUntil(
            [this] {
                testsupport::processEvents();
                return !screen->isUploading();
            },
            kReplyWaitMs);
        // A bind or sync left over may still answer.
        testsupport::waitUntil([] { return false; }, 200);
        return ended;
    }
};

class YunPanUploadDocVCTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body but still run TearDown. The server has
    // to be up before the sign-in, and the sign-in has to succeed before the local account is set,
    // so that both sides agree on who the reader is.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::HttpRequest request(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        request.addFormField(QStringLiteral("user_name"), QString::fromLatin1(kReader));
        const platform::HttpResponse signedIn =
            platform::HttpClient::shared().sendAndWait(std::move(request));
        ASSERT_EQ(signedIn.statusCode, 200) << qPrintable(signedIn.error.message);
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(QString::fromLatin1(kReader));
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        // The database helpers keep their own current pin apart from UserManager, so both are set
        // to the same reader.
        datatest::setCurrentUserPin(QString::fromLatin1(kReader));
        // QFile::open does not create missing folders, so addDocument() would fail without this
        // one.
        QDir().mkpath(platform::Paths::documents());
    }
    void TearDown() override {
        // Lets go of requests that a "hold" fault left waiting, also when a failed assertion ended
        // the test before its own release.
        server_.releaseHeld();
        platform::ProgressHud::dismiss();
    }

    // A local document with that file and digest; answers its document id.
    static qint64 addDocument(const QString& name, const QByteArray& bytes, const QString& md5,
                              const QString& bookName = {}) {
        // EXPECT is used throughout because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns an id. A failure here is recorded and the test
        // carries on.
        QFile file(documentPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out the buffered bytes; the shelf must find the file complete when it is
        // added on the next step.
        file.close();
        const qint64 id = RXDBManager::sharedInstance().addDocumentToShelf(
            QUrl::fromLocalFile(documentPath(name)));
        EXPECT_GT(id, 0);
        // Runs after the shelf has made the row, so the test's digest replaces whatever was stored
        // from the file. With no bookName the document stays unnamed and its registration sends
        // the file name.
        EXPECT_TRUE(datatest::exec(QStringLiteral("UPDATE document SET opf_md5=?, book_name=? "
                                                  "WHERE id=?"),
                                   {md5, bookName, id}));
        return id;
    }
    // The flag is kept per document and reader, hence both keys. It reads 0 for a document the run
    // left out.
    static qint64 uploadedFlag(qint64 documentID) {
        return datatest::number(
            QStringLiteral("SELECT uploaded FROM docbind WHERE doc_id=? AND user_pin=?"),
            {documentID, QString::fromLatin1(kReader)});
    }
    void fault(const QString& path, const testsupport::StoreServer::Fields& fields) {
        // The fault must be queued before the run starts. Each test queues one, and only the first
        // call on that path meets it: in the timeout test the first upload is held and the second
        // goes through.
        testsupport::StoreServer::Fields all{{QStringLiteral("path"), path}};
        all.append(fields);
        ASSERT_TRUE(server_.queueFault(all));
    }
    // The calls of the run, as the server logged them: (path, fields).
    QList<QPair<QString, QVariantMap>> calls() const {
        QList<QPair<QString, QVariantMap>> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            QString path = map.value(QStringLiteral("path")).toString();
            path.remove(QRegularExpression(QStringLiteral("^/community")));
            if (path == kRegister || path == kSync || path == kUpload || path == kBind) {
                found.append({path, map});
            }
        }
        return found;
    }
    QStringList callPaths() const {
        QStringList paths;
        for (const auto& [path, entry] : calls()) {
            paths << path;
        }
        return paths;
    }
    // nth counts from 0 among the calls of this path alone: the count goes up only when the path
    // matches, because && skips its right side otherwise. With fewer calls the result is an empty
    // map, whose values compare as empty.
    QVariantMap fieldsOf(const QString& path, int nth = 0) const {
        int seen = 0;
        for (const auto& [called, entry] : calls()) {
            if (called == path && seen++ == nth) {
                return entry.value(QStringLiteral("fields")).toMap();
            }
        }
        return {};
    }
    // Asks the server each time, so it can be polled. A count of 1 tells that the upload has
    // reached the server and is waiting there, the moment at which a test can time it out or
    // cancel it.
    int heldCount() const {
        return server_.hook("GET", QStringLiteral("/held"))
            .json.value(QStringLiteral("held"))
            .toInt();
    }

    // gtest builds a new fixture for each test, so every test has a server object of its own, and
    // log, faults and held requests do not carry over.
    testsupport::StoreServer server_;
};

TEST_F(YunPanUploadDocVCTest, ARunRegistersSyncsUploadsAndBindsEveryDocument) {
    // 300 * 1024 + 5 is 307205 bytes, the size the bind must later report for this file. Only the
    // second document gets a book name, so that both sources of the registered name are covered.
    const QByteArray epub(300 * 1024 + 5, 'e');
    const QByteArray pdf("%PDF-1.4 a small report");
    const qint64 notes = addDocument(QStringLiteral("Notes.epub"), epub, md5For(1));
    const qint64 report =
        addDocument(QStringLiteral("report.pdf"), pdf, md5For(2), QStringLiteral("季度报告"));
    ShownScreen shown;
    ASSERT_EQ(shown.screen->bookModels().size(), 2u);
    EXPECT_EQ(shown.rowText(0, false), text(YunPanUploadDocVC::kWifiAdviceText));
    EXPECT_EQ(shown.details(), QStringList({text("待上传"), text("待上传")}));
    EXPECT_EQ(shown.rightItemTitle(), text("一键上传"));
    EXPECT_EQ(shown.screen->currentUploadingIdx(), YunPanUploadDocVC::NSNotFound);

    // The title is read before any event is handled, so the button must change inside
    // startToUpload() itself and not with the first reply.
    shown.screen->startToUpload();
    EXPECT_EQ(shown.rightItemTitle(), text("取消"));
    ASSERT_TRUE(shown.runEnded());
    EXPECT_EQ(shown.rightItemTitle(), text("一键上传"));

    // All registrations come first, then one sync for the whole list, then upload and bind in
    // turn: the second file is not sent until the first is bound.
    EXPECT_EQ(callPaths(),
              QStringList({kRegister, kRegister, kSync, kUpload, kBind, kUpload, kBind}));
    // Registration: the book name, else the file name; the digest; the extension.
    QMap<QString, QVariantMap> registrations;
    // Keyed by digest because the test does not fix which document registers first. Two calls with
    // one digest would leave a single entry and fail the checks on the other.
    for (int nth = 0; nth < 2; ++nth) {
        const QVariantMap fields = fieldsOf(kRegister, nth);
        registrations.insert(fields.value(QStringLiteral("sign")).toString(), fields);
    }
    EXPECT_EQ(registrations.value(md5For(2)).value(QStringLiteral("name")).toString(),
              text("季度报告"));
    EXPECT_EQ(registrations.value(md5For(2)).value(QStringLiteral("entity_type")).toString(),
              QStringLiteral("pdf"));
    EXPECT_EQ(registrations.value(md5For(1)).value(QStringLiteral("name")).toString(),
              QStringLiteral("Notes.epub"));
    EXPECT_EQ(registrations.value(md5For(1)).value(QStringLiteral("entity_type")).toString(),
              QStringLiteral("epub"));

    qint64 reportServerID = 0;
    qint64 notesServerID = 0;
    // The registration answers put the server ids into the models' documents. Starting from 0 lets
    // the assertions below catch a document that was given none.
    for (const auto& model : shown.screen->bookModels()) {
        (model->doc()->documentID() == report ? reportServerID : notesServerID) =
            model->doc()->serverID();
    }
    ASSERT_GT(reportServerID, 0);
    ASSERT_GT(notesServerID, 0);
    // The sync names both, with their digests.
    QVariantList synced =
        platform::Json::parseArray(fieldsOf(kSync).value(QStringLiteral("documents")).toByteArray())
            .value;
    // The order inside the sync is left open, so it is sorted by digest before the comparison:
    // md5For(1), the notes, then md5For(2), the report.
    std::sort(synced.begin(), synced.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("sign")).toString() <
               b.toMap().value(QStringLiteral("sign")).toString();
    });
    EXPECT_EQ(synced, QVariantList({QVariantMap{{QStringLiteral("id"), notesServerID},
                                                {QStringLiteral("sign"), md5For(1)}},
                                    QVariantMap{{QStringLiteral("id"), reportServerID},
                                                {QStringLiteral("sign"), md5For(2)}}}));

    // Each upload carries the file under its own name and the device parameters; its bind
    // the stored address, the digest, the server id, the type and the size the upload gave.
    QStringList uploadedNames;
    for (const auto& [path, entry] : calls()) {
        if (path == kUpload) {
            uploadedNames << entry.value(QStringLiteral("fileName")).toString();
            const QVariantMap fields = entry.value(QStringLiteral("fields")).toMap();
            // Only the presence of each device parameter is checked, since the values depend on
            // the machine and the build.
            for (const char* name : {"screen", "client", "os", "uuid", "osVersion", "clientVersion",
                                     "appId", "brand", "model", "jsd"}) {
                EXPECT_TRUE(fields.contains(QString::fromLatin1(name))) << name;
            }
        }
    }
    EXPECT_EQ(uploadedNames.size(), 2);
    EXPECT_TRUE(uploadedNames.contains(QStringLiteral("Notes.epub")));
    EXPECT_TRUE(uploadedNames.contains(QStringLiteral("report.pdf")));
    for (int nth = 0; nth < 2; ++nth) {
        const QVariantMap bind = fieldsOf(kBind, nth);
        // The server id tells which file a bind belongs to, so either upload order passes. An id
        // that is not the notes' is held to the report's values and fails there if it is neither.
        const bool isNotes =
            bind.value(QStringLiteral("document_id")).toLongLong() == notesServerID;
        EXPECT_EQ(bind.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
        EXPECT_EQ(bind.value(QStringLiteral("document_sign")).toString(),
                  isNotes ? md5For(1) : md5For(2));
        EXPECT_EQ(bind.value(QStringLiteral("document_type")).toString(),
                  isNotes ? QStringLiteral("epub") : QStringLiteral("pdf"));
        EXPECT_EQ(bind.value(QStringLiteral("size")).toString(),
                  QString::number(isNotes ? epub.size() : pdf.size()));
        // The server keeps the very bytes of the file.
        const QString url = bind.value(QStringLiteral("url")).toString();
        // The stored file is named by the last part of the address: one ending in "/abc.epub" is
        // looked up as "abc.epub" in the server's folder.
        QFile stored(server_.dataFolder() + QStringLiteral("/cloud-uploads/") +
                     url.section(u'/', -1));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << url.toStdString();
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing all 307205 bytes.
        EXPECT_TRUE(stored.readAll() == (isNotes ? epub : pdf));
    }

    EXPECT_EQ(shown.details(), QStringList({text("已上传"), text("已上传")}));
    EXPECT_EQ(uploadedFlag(notes), 1);
    EXPECT_EQ(uploadedFlag(report), 1);
    // The next visit lists nothing, and a run then only syncs an empty list.
    ASSERT_TRUE(server_.clearRequestLog());
    // A second screen builds its list from the database, where both documents are now marked as
    // uploaded. The first screen still shows its two finished rows.
    ShownScreen again;
    EXPECT_TRUE(again.screen->bookModels().empty());
    EXPECT_EQ(again.rowText(0, false), text("本地没有需要上传的图书文件"));
    again.screen->startToUpload();
    ASSERT_TRUE(again.runEnded());
    EXPECT_EQ(callPaths(), QStringList({kSync}));
    EXPECT_EQ(fieldsOf(kSync).value(QStringLiteral("documents")).toString(), QStringLiteral("[]"));
}

TEST_F(YunPanUploadDocVCTest, TheRegistrationAnswerSetsTheBinding) {
    // Sets what the server will answer when this digest is registered, so it must come before the
    // run. The test shows the mapping: need_bind -1 gives bind 2, need_bind 1 with a book gives
    // bind 1, and c.epub, which is not set up, gives 0.
    ASSERT_TRUE(
        server_
            .hook("POST", QStringLiteral("/cloud-documents/binding"),
                  {{QStringLiteral("sign"), md5For(1)}, {QStringLiteral("need_bind"), "-1"}})
            .ok());
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/cloud-documents/binding"),
                          {{QStringLiteral("sign"), md5For(2)},
                           {QStringLiteral("need_bind"), "1"},
                           {QStringLiteral("book_id"), "1"}})
                    .ok());
    const qint64 refused = addDocument(QStringLiteral("a.epub"), "aaaa", md5For(1));
    const qint64 bound = addDocument(QStringLiteral("b.epub"), "bbbb", md5For(2));
    const qint64 plain = addDocument(QStringLiteral("c.epub"), "cccc", md5For(3));
    ShownScreen shown;
    shown.screen->startToUpload();
    ASSERT_TRUE(shown.runEnded());

    for (const auto& model : shown.screen->bookModels()) {
        const Document& doc = *model->doc();
        if (doc.documentID() == refused) {
            EXPECT_EQ(doc.bind(), 2);
        } else if (doc.documentID() == bound) {
            EXPECT_EQ(doc.bind(), 1);
            EXPECT_EQ(doc.bookID(), 1);
            EXPECT_FALSE(doc.bindBookTitle().isEmpty());
            EXPECT_FALSE(doc.bindBookAuthor().isEmpty());
            // Only the end is compared, because the front of the address depends on where the
            // server listens.
            EXPECT_TRUE(doc.bindBookCoverURL().endsWith(QStringLiteral("/catalogue/cover?id=1")));
        } else {
            // Reaching this branch with another id means that the list holds a document the test
            // did not add.
            EXPECT_EQ(doc.documentID(), plain);
            EXPECT_EQ(doc.bind(), 0);
        }
    }
    // A column name cannot be bound as an SQL value, so it is put into the text; the callers pass
    // only fixed literals. The values themselves are bound.
    const auto stored = [](qint64 id, const char* column) {
        return datatest::number(
            QStringLiteral("SELECT %1 FROM docbind WHERE doc_id=? AND user_pin=?").arg(column),
            {id, QString::fromLatin1(kReader)});
    };
    EXPECT_EQ(stored(refused, "bind"), 2);
    EXPECT_EQ(stored(plain, "bind"), 0);
    EXPECT_EQ(stored(bound, "book_id"), 1);
    EXPECT_GT(stored(bound, "server_id"), 0);
}

TEST_F(YunPanUploadDocVCTest, AFailedRegistrationEndsTheRunAfterTheSync) {
    addDocument(QStringLiteral("one.epub"), "1111", md5For(1));
    addDocument(QStringLiteral("two.epub"), "2222", md5For(2));
    // Only the first registration gets code -1. The run then skips the second document's
    // registration, and since neither document has a server id the sync goes out with an empty
    // list and no upload follows.
    fault(kRegister, {{QStringLiteral("kind"), QStringLiteral("code")},
                      {QStringLiteral("code"), QStringLiteral("-1")}});
    ShownScreen shown;
    shown.screen->startToUpload();
    ASSERT_TRUE(shown.runEnded());

    EXPECT_EQ(callPaths(), QStringList({kRegister, kSync}));
    EXPECT_EQ(fieldsOf(kSync).value(QStringLiteral("documents")).toString(), QStringLiteral("[]"));
    // The sync's answer orders the rows by state: the untouched one before the failed one.
    EXPECT_EQ(shown.details(), QStringList({text("待上传"), text("上传失败")}));
    EXPECT_EQ(shown.rightItemTitle(), text("一键上传"));
    // The index is back at its idle value, so a later run can start from the beginning.
    EXPECT_EQ(shown.screen->currentGenerateServerIDIdx(), YunPanUploadDocVC::NSNotFound);
}

// An EPUB that did not unpack has no content digest: the run leaves it out, but its row fails
// with the reason instead of waiting for ever, and a later run tries it again.
TEST_F(YunPanUploadDocVCTest, ADocumentWithoutADigestFailsWithItsReasonAndIsTriedAgain) {
    const qint64 broken = addDocument(QStringLiteral("broken.epub"), "not a zip", QString());
    addDocument(QStringLiteral("fine.epub"), "fine", md5For(1));
    ShownScreen shown;
    ASSERT_EQ(shown.screen->bookModels().size(), 2u);
    shown.screen->startToUpload();
    ASSERT_TRUE(shown.runEnded());
    EXPECT_EQ(callPaths(), QStringList({kRegister, kSync, kUpload, kBind}));
    EXPECT_EQ(fieldsOf(kRegister).value(QStringLiteral("sign")).toString(), md5For(1));
    // The failed row stands last although broken.epub was added first, because the rows are put in
    // order of state.
    EXPECT_EQ(shown.details(),
              QStringList({text("已上传"), text(YunPanUploadDocVC::kUnreadableFailedText)}));
    EXPECT_EQ(uploadedFlag(broken), 0);

    // The book unpacks later (opened from the shelf): the next run takes it.
    ASSERT_TRUE(datatest::exec(QStringLiteral("UPDATE document SET opf_md5=? WHERE id=?"),
                               {md5For(2), broken}));
    ASSERT_TRUE(server_.clearRequestLog());
    shown.screen->startToUpload();
    ASSERT_TRUE(shown.runEnded());
    // One registration and one upload only: fine.epub was bound in the first run and is not sent
    // again.
    EXPECT_EQ(callPaths(), QStringList({kRegister, kSync, kUpload, kBind}));
    EXPECT_EQ(fieldsOf(kRegister).value(QStringLiteral("sign")).toString(), md5For(2));
    EXPECT_EQ(shown.details(), QStringList({text("已上传"), text("已上传")}));
    EXPECT_EQ(uploadedFlag(broken), 1);
}

TEST_F(YunPanUploadDocVCTest, ATimedOutUploadShowsItsErrorAndTheRunGoesOn) {
    addDocument(QStringLiteral("slow.epub"), QByteArray(4096, 's'), md5For(1));
    addDocument(QStringLiteral("quick.epub"), QByteArray(4096, 'q'), md5For(2));
    fault(kUpload, {{QStringLiteral("kind"), QStringLiteral("hold")}});
    ShownScreen shown;
    shown.screen->startToUpload();
    // The clock may move only once the server holds the upload; moved earlier, it would pass
    // before there was an upload to time out.
    ASSERT_TRUE(testsupport::waitUntil([this] { return heldCount() == 1; }, kReplyWaitMs));
    testsupport::processEvents();
    // The body went out whole: its progress shows on the first row.
    EXPECT_EQ(shown.details().first(), QStringLiteral("100%"));

    // Sixty seconds on the test clock run out the upload's time limit at once, without a real
    // wait.
    testsupport::testClock().advance(60'000);
    testsupport::processEvents();
    // Read before runEnded(), because the run goes on to the second file and the shared progress
    // view may change by then.
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("上传超时，请重试"));
    ASSERT_TRUE(shown.runEnded());
    EXPECT_EQ(shown.details(), QStringList({text("上传失败"), text("已上传")}));
    // Two uploads were started but one is listed: the held one is not in the log until it is
    // released, so this check has to come before releaseHeld(). The upload and bind seen here are
    // those of quick.epub.
    EXPECT_EQ(callPaths(), QStringList({kRegister, kRegister, kSync, kUpload, kBind}));
    server_.releaseHeld();
}

TEST_F(YunPanUploadDocVCTest, AFailedBindEndsTheRunAndAMissingSizeSends1024) {
    addDocument(QStringLiteral("one.epub"), "1111", md5For(1));
    addDocument(QStringLiteral("two.epub"), "2222", md5For(2));
    // The gateway names a file it does not hold, and no size: the bind is refused.
    fault(kUpload, {{QStringLiteral("kind"), QStringLiteral("body")},
                    {QStringLiteral("body"),
                     QStringLiteral(R"({"code":0,"url":"https://elsewhere/none"})")}});
    ShownScreen shown;
    shown.screen->startToUpload();
    ASSERT_TRUE(shown.runEnded());

    // Unlike a timed-out upload, a refused bind stops the whole run: both documents are
    // registered, but the second is not uploaded and its row stays "待上传".
    EXPECT_EQ(callPaths(), QStringList({kRegister, kRegister, kSync, kUpload, kBind}));
    const QVariantMap bind = fieldsOf(kBind);
    // The file has 4 bytes, so 1024 can only be the value used when the upload's answer names no
    // size.
    EXPECT_EQ(bind.value(QStringLiteral("size")).toString(), QStringLiteral("1024"));
    EXPECT_EQ(bind.value(QStringLiteral("url")).toString(),
              QStringLiteral("https://elsewhere/none"));
    EXPECT_EQ(shown.details(), QStringList({text("上传失败"), text("待上传")}));
    EXPECT_EQ(shown.rightItemTitle(), text("一键上传"));
}

TEST_F(YunPanUploadDocVCTest, CancelStopsTheRunningUpload) {
    addDocument(QStringLiteral("one.epub"), QByteArray(2048, '1'), md5For(1));
    fault(kUpload, {{QStringLiteral("kind"), QStringLiteral("hold")}});
    ShownScreen shown;
    shown.screen->startToUpload();
    ASSERT_TRUE(testsupport::waitUntil([this] { return heldCount() == 1; }, kReplyWaitMs));
    // The QPointer lets the test look at the upload after the cancel, when the screen has let go
    // of it and it may have been deleted.
    QPointer<platform::MultipartUpload> upload = shown.screen->uploadRequest();
    ASSERT_TRUE(upload);

    const QStringList before = shown.details();
    shown.screen->cancelUpload();
    // No events are handled in between, so cancelUpload() itself must end the run, restore the
    // button and drop the request.
    EXPECT_FALSE(shown.screen->isUploading());
    EXPECT_EQ(shown.rightItemTitle(), text("一键上传"));
    EXPECT_EQ(shown.screen->uploadRequest(), nullptr);
    server_.releaseHeld();
    // The condition is never true, so this waits the full 300 ms for a late answer from the
    // released request. The clock then passes the 60 second limit, where a timer left over from
    // the upload would turn the row to failed.
    testsupport::waitUntil([] { return false; }, 300);
    testsupport::testClock().advance(60'000);
    testsupport::processEvents();
    // No bind follows, and the row keeps its last text.
    EXPECT_EQ(callPaths(), QStringList({kRegister, kSync, kUpload}));
    EXPECT_EQ(shown.details(), before);
    // Passes if the upload object is gone or if it still exists but has stopped.
    EXPECT_FALSE(upload && upload->isRunning());
}

// Needs no server or screen, as uploadStatusText() is called on the class with plain values. The
// progress counts only while uploading: a failed row at 0.3 shows no percentage.
TEST(YunPanUploadDocVCRows, StateTexts) {
    struct Case {
        qint64 status;
        float progress;
        const char* expected;
    };
    // While uploading, 0 shows "上传中" and not "0%". Other values are rounded: 0.45 gives "45%", and
    // 0.996 is 99.6 and gives "100%", where cutting off the fraction would give "99%".
    for (const Case& c :
         {Case{Status::kUploadUntouched, 0, "待上传"}, Case{Status::kUploadNeeded, 0, "待上传"},
          Case{Status::kUploading, 0, "上传中"}, Case{Status::kUploading, 0.45f, "45%"},
          Case{Status::kUploading, 0.996f, "100%"}, Case{Status::kUploaded, 1, "已上传"},
          Case{Status::kUploadFailed, 0.3f, "上传失败"}}) {
        EXPECT_EQ(YunPanUploadDocVC::uploadStatusText(c.status, c.progress), text(c.expected))
            << c.status << " " << c.progress;
    }
}

} // namespace

} // namespace yunpanuploaddocvctest
