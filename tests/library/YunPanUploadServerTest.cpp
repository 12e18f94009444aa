// The store server's cloud-disk calls as the app's clients send them: the sync names only the
// caller's own documents with their own digest and forgets them once bound, the bind takes only
// a file the server stored and the caller's own document, and an upload without the device
// parameters is refused and not kept.

#include "tests/data/DataTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/net/ZODOdevCommunityClient.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/MultipartUpload.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace yunpanuploadservertest {

namespace {

constexpr int kReplyWaitMs = 30000;

// One answer of a community call: the reply, or the failure's code.
struct Answer {
    // Both outcomes set done, but only a success sets ok. A call without any answer leaves all the
    // defaults, so it shows ok false with code 0, which differs from the code 1 of a refused bind.
    bool done = false;
    bool ok = false;
    QVariant reply;
    qint64 code = 0;
};

class YunPanUploadServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no call is made to a server that did not
        // start.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }

    // The app's session and account are that reader's from now on.
    void becomeReader(const QString& pin) {
        // May be called again within a test to change readers; documents registered earlier stay
        // with the reader who was signed in then. A failed assertion leaves only this helper, and
        // the test goes on.
        platform::HttpRequest request(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        request.addFormField(QStringLiteral("user_name"), pin);
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(request)).statusCode, 200);
        // The account and the database pin follow the server sign-in, so the app's side does not
        // name a reader whom the server has refused.
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        datatest::setCurrentUserPin(pin);
    }
    static Answer post(const QString& path, const QVariantMap& fields) {
        // Turns the asynchronous call into a plain return value. The callbacks share ownership of
        // the answer, so one that comes after the 30 second wait still writes to live memory and
        // not to a finished stack frame.
        auto answer = std::make_shared<Answer>();
        ZODOdevCommunityClient::defaultClient().POST(
            path, fields,
            [answer](const QVariant& reply) {
                answer->done = answer->ok = true;
                answer->reply = reply;
            },
            [answer](const NetError& error, const QVariant&) {
                answer->done = true;
                answer->code = error.code;
            });
        EXPECT_TRUE(testsupport::waitUntil([answer] { return answer->done; }, kReplyWaitMs));
        return *answer;
    }
    static qint64 registerDocument(const QString& sign) {
        const Answer answer = post(QStringLiteral("/documents"),
                                   {{QStringLiteral("name"), QStringLiteral("n.epub")},
                                    {QStringLiteral("sign"), sign},
                                    {QStringLiteral("entity_type"), QStringLiteral("epub")}});
        EXPECT_TRUE(answer.ok);
        // The id sits in the "document" object of the reply. A missing object or id becomes 0,
        // which the tests rule out with ASSERT_GT.
        return answer.reply.toMap()
            .value(QStringLiteral("document"))
            .toMap()
            .value(QStringLiteral("id"))
            .toLongLong();
    }
    static QVariantList sync(const QVariantList& documents) {
        // The list travels as JSON text inside a single form field, as the screen sends it. The
        // reply is the list of ids whose files the server still wants.
        const Answer answer =
            post(QStringLiteral("/user_document_files/sync"),
                 {{QStringLiteral("documents"),
                   QString::fromUtf8(platform::Json::serialize(documents).value)}});
        EXPECT_TRUE(answer.ok);
        return answer.reply.toList();
    }
    static QVariantMap entry(qint64 id, const QString& sign) {
        return {{QStringLiteral("id"), id}, {QStringLiteral("sign"), sign}};
    }
    // Uploads a small file with or without the device parameters; answers the reply object.
    QVariantMap upload(bool withDevice) {
        // The folder and its file are removed when this function returns, so the upload has to be
        // finished by then; the wait further down sees to that.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("x.epub")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("xyz");
        file.close();
        platform::MultipartUpload sent(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/upload/uploadBook.action")));
        sent.addFile(QStringLiteral("upload"), file.fileName(), QStringLiteral("x.epub"));
        if (withDevice) {
            // The parameters come from the app's own client, called with no fields of the
            // caller's, so the test sends the names the app sends and needs no list of its own.
            const QVariantMap device = ZODOdevCommunityClient::identifiedParameters({});
            for (auto it = device.cbegin(); it != device.cend(); ++it) {
                sent.addField(it.key(), it.value().toString());
            }
        }
        // Both endings set done, so a broken connection does not use up the whole wait. It leaves
        // the body empty, and the reply then has no "code" that could pass for an acceptance or a
        // refusal.
        struct Reply : platform::MultipartUploadDelegate {
            QByteArray body;
            bool done = false;
            void multipartUploadFinished(platform::MultipartUpload*,
                                         const platform::HttpResponse& response) override {
                body = response.body;
                done = true;
            }
            void multipartUploadFailed(platform::MultipartUpload*,
                                       const platform::TransportError&) override {
                done = true;
            }
        } reply;
        // Set before start() so that no result can arrive without a receiver.
        sent.setDelegate(&reply);
        sent.start();
        EXPECT_TRUE(testsupport::waitUntil([&reply] { return reply.done; }, kReplyWaitMs));
        return platform::Json::parse(reply.body).value.toMap();
    }
    static QVariantMap bindFields(const QString& url, qint64 id, const QString& sign) {
        // The size is 3 because upload() sends the three bytes "xyz". Address, id and digest are
        // left to the caller, so a case can spoil one of them and keep the others right.
        return {{QStringLiteral("code"), 0},
                {QStringLiteral("url"), url},
                {QStringLiteral("document_sign"), sign},
                {QStringLiteral("document_id"), id},
                {QStringLiteral("document_type"), QStringLiteral("epub")},
                {QStringLiteral("size"), QStringLiteral("3")}};
    }
    QStringList storedFiles() const {
        // A folder that does not exist gives an empty list, so this also works before the first
        // file has been stored.
        return QDir(server_.dataFolder() + QStringLiteral("/cloud-uploads")).entryList(QDir::Files);
    }

    testsupport::StoreServer server_;
};

TEST_F(YunPanUploadServerTest, SyncAndBindKeepToTheCallersOwnDocuments) {
    becomeReader(QStringLiteral("other"));
    // Registered while "other" is signed in, so that the next reader has a real document of
    // someone else to ask for, and not just an unknown id.
    const qint64 othersDocument = registerDocument(QStringLiteral("s-other"));
    ASSERT_GT(othersDocument, 0);

    becomeReader(QStringLiteral("reader"));
    const qint64 mine = registerDocument(QStringLiteral("s-mine"));
    ASSERT_GT(mine, 0);
    // The same digest names the same document again.
    EXPECT_EQ(registerDocument(QStringLiteral("s-mine")), mine);
    // Of the three entries only the last passes: the first fails on its owner although its digest
    // is right, the second on its digest although the document is the caller's. The id therefore
    // comes back once.
    EXPECT_EQ(
        sync({entry(othersDocument, QStringLiteral("s-other")),
              entry(mine, QStringLiteral("wrong digest")), entry(mine, QStringLiteral("s-mine"))}),
        QVariantList({mine}));

    const QVariantMap stored = upload(true);
    ASSERT_EQ(stored.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    EXPECT_EQ(stored.value(QStringLiteral("size")).toLongLong(), 3);
    const QString url = stored.value(QStringLiteral("url")).toString();

    struct Case {
        const char* what;
        QVariantMap fields;
        bool ok;
    };
    // The valid bind stands last because the three before it use the same upload: each refusal
    // must leave the file and the document as they were for it to succeed. The third case changes
    // only the last character of the address.
    for (const Case& c :
         {Case{"another reader's document", bindFields(url, othersDocument, "s-other"), false},
          Case{"a digest of another file", bindFields(url, mine, "wrong digest"), false},
          Case{"a file the server does not hold",
               bindFields(url.left(url.size() - 1) + QStringLiteral("x"), mine, "s-mine"), false},
          Case{"the caller's own", bindFields(url, mine, "s-mine"), true}}) {
        const Answer answer = post(QStringLiteral("/user_document_files/bind"), c.fields);
        EXPECT_EQ(answer.ok, c.ok) << c.what;
        if (!c.ok) {
            // Tells a real refusal from a call that got no answer, which would also have ok false
            // but keep code 0.
            EXPECT_EQ(answer.code, 1) << c.what;
        }
    }
    // The same entry was returned before the bind, so the empty list shows that binding took the
    // document off the server's wanted files.
    EXPECT_EQ(sync({entry(mine, QStringLiteral("s-mine"))}), QVariantList());
}

TEST_F(YunPanUploadServerTest, AnUploadWithoutTheDeviceParametersIsNotKept) {
    becomeReader(QStringLiteral("reader"));
    // The refused upload goes first: the folder can only be checked for being empty before the
    // accepted one adds its file. The count of 1 at the end then belongs to the second upload
    // alone.
    const QVariantMap refused = upload(false);
    EXPECT_EQ(refused.value(QStringLiteral("code")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(refused.contains(QStringLiteral("url")));
    EXPECT_TRUE(storedFiles().isEmpty());
    const QVariantMap kept = upload(true);
    EXPECT_EQ(kept.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    EXPECT_EQ(storedFiles().size(), 1);
}

} // namespace

} // namespace yunpanuploadservertest
