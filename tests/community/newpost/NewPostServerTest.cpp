// The store server's image upload and post endpoints as the composer meets them: what an upload
// must be to be kept, the kept picture served back, and the posts it refuses.

#include "tests/community/newpost/NewPostTestSupport.h"

#include "platform/net/HttpClient.h"

namespace newpostservertest {
namespace {

using namespace newposttest;

// Table-driven checks of two endpoints, sent to the running store server. The first test uploads
// files, then fetches each accepted picture from the address in the reply and compares the bytes.
// The second test uploads one picture of its own and uses that address to build the image lists it
// posts to /user_tweets.json. In both tables a row gives an input and the reply code it must get,
// and a nonzero code must come with a message. The fixture adds nothing to its base, which
// supplies the server, the sign-in and the upload helper.
class NewPostServerTest : public NewPostTest {};

TEST_F(NewPostServerTest, UploadsAreKeptOnlyWhenTheContentIsAPicture) {
    QByteArray truncated = pictureBytes(40, 30);
    // Forty bytes still begin like a JPEG but hold no picture data, so this row is refused only if
    // the server looks further than the leading bytes.
    truncated.truncate(40);
    QByteArray oversized = pictureBytes(40, 30);
    // Pads a whole JPEG with zero bytes to a total of 4000001. The picture at the front is intact,
    // so the expected 21 is told apart from the 22 of unreadable content.
    oversized.append(QByteArray(4000001 - oversized.size(), '\0'));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString fileName;
        QString part;
        bool withDevice;
        int code;
    };
    const Case cases[] = {
        {"jpeg", pictureBytes(40, 30), QStringLiteral("x.jpg"), QStringLiteral("upload"), true, 0},
        {"png named jpg", pictureBytes(20, 20, "PNG"), QStringLiteral("x.jpg"),
         QStringLiteral("upload"), true, 0},
        // The name and the type say JPEG; the content does not.
        {"text", QByteArray("<html>not a picture</html>"), QStringLiteral("x.jpg"),
         QStringLiteral("upload"), true, 22},
        {"broken jpeg", truncated, QStringLiteral("x.jpg"), QStringLiteral("upload"), true, 22},
        {"oversized", oversized, QStringLiteral("x.jpg"), QStringLiteral("upload"), true, 21},
        {"a path for a name", pictureBytes(40, 30), QStringLiteral("../../etc/passwd"),
         QStringLiteral("upload"), true, 0},
        {"no device fields", pictureBytes(40, 30), QStringLiteral("x.jpg"),
         QStringLiteral("upload"), false, 1},
        {"another part", pictureBytes(40, 30), QStringLiteral("x.jpg"), QStringLiteral("file"),
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UploadAnswer answer = upload(c.bytes, c.fileName, c.part, c.withDevice);
        // failed is set by a transport error alone. A refused upload is still an ordinary reply,
        // with its reason in code.
        ASSERT_FALSE(answer.failed);
        EXPECT_EQ(answer.reply.value(QStringLiteral("code")).toInt(), c.code);
        const QString address = answer.reply.value(QStringLiteral("url")).toString();
        if (c.code != 0) {
            EXPECT_TRUE(address.isEmpty());
            EXPECT_FALSE(answer.reply.value(QStringLiteral("message")).toString().isEmpty());
            continue;
        }
        // Under a name the server made, on the picture host, served back as sent.
        EXPECT_TRUE(address.startsWith(server().httpsUrl().toString() + QStringLiteral("/zqs/up/")))
            << address.toStdString();
        EXPECT_FALSE(address.contains(QStringLiteral("passwd")));
        platform::HttpRequest get;
        get.url = QUrl(address);
        QByteArray served;
        bool answered = false;
        // answered is kept apart from served, so an empty body ends the wait and then fails on the
        // comparison below instead of on the timeout.
        platform::HttpClient::shared().send(get, [&](const platform::HttpResponse& response) {
            served = response.body;
            answered = true;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 15000));
        // Comparing bytes, not pixels, means the server may not encode the picture again: the PNG
        // sent as x.jpg has to come back as the same PNG.
        EXPECT_EQ(served, c.bytes);
    }
}

TEST_F(NewPostServerTest, PostsNameOnlyTheServersOwnPicturesAndKeepTheLimits) {
    signIn(name(QStringLiteral("me")));
    const QString own = uploadedAddress();
    // Without an address the rows built from own would be refused for the wrong reason, so the
    // test stops here.
    ASSERT_FALSE(own.isEmpty());
    const QString origin = server().httpsUrl().toString();
    const auto list = [](const QStringList& urls) {
        return QString::fromUtf8(platform::Json::serialize(QVariant(urls)).value);
    };
    struct Case {
        const char* name;
        QString content;
        // nullopt leaves image_urls out of the request altogether, which is not the same as
        // sending an empty list.
        std::optional<QString> images;
        qint64 code;
    };
    // Refused rows differ from an accepted one in as little as possible. The foreign host keeps
    // the real file name, since section(u'/', -1) takes the part after the last slash. The four
    // pictures repeat an address that is accepted alone.
    const Case cases[] = {
        {"plain", QStringLiteral("hello"), std::nullopt, 0},
        {"3000", QString(3000, QLatin1Char('x')), std::nullopt, 0},
        {"3001", QString(3001, QLatin1Char('x')), std::nullopt, 1},
        {"blank", QStringLiteral(" \n "), std::nullopt, 1},
        {"own picture", QStringLiteral("photo"), list({own}), 0},
        {"foreign host", QStringLiteral("photo"),
         list({QStringLiteral("https://pictures.example/zqs/up/") + own.section(u'/', -1)}), 1},
        {"seeded picture", QStringLiteral("photo"),
         list({origin + QStringLiteral("/zqs/t1/abc-1.jpg")}), 1},
        {"unknown upload", QStringLiteral("photo"),
         list({origin + QStringLiteral("/zqs/up/0123456789abcdef0123456789abcdef.jpg")}), 1},
        {"four pictures", QStringLiteral("photo"), list({own, own, own, own}), 1},
        {"not a list", QStringLiteral("photo"), QStringLiteral("{\"a\": 1}"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap fields{{QStringLiteral("content"), c.content}};
        if (c.images) {
            fields.insert(QStringLiteral("image_urls"), *c.images);
        }
        const Answer answer = ask(RXRequest::POST, QStringLiteral("/user_tweets.json"), fields);
        EXPECT_EQ(answer.code, c.code);
        if (c.code != 0) {
            EXPECT_FALSE(answer.message.isEmpty());
            continue;
        }
        const QVariantMap entity = replyOf(answer).value(QStringLiteral("entity")).toMap();
        EXPECT_EQ(entity.value(QStringLiteral("render_type")).toString(), u"UserTweet");
        EXPECT_EQ(entity.value(QStringLiteral("images")).toList().size(), c.images ? 1 : 0);
    }
}

} // namespace
} // namespace newpostservertest
