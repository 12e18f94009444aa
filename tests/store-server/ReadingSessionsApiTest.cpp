// The reading-session upload, the usage logs and the install registration of the store
// server: what each keeps, and the bad input that keeps nothing.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Rsa.h"

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// Turns a value into the JSON text that a form field carries, e.g. an empty list into "[]".
QString json(const QVariant& value) {
    return QString::fromUtf8(platform::Json::serialize(value).value);
}

// Builds a consistent session on book 31: session(10, 5) runs from 10 to 15 with length 5, each
// number sent as decimal text. Tests make bad input by changing one entry of such a map, so the
// rest must stay valid.
QVariantMap session(qint64 start, qint64 length, const char* idKey = "book_id") {
    return {{latin(idKey), latin("31")},
            {latin("start_time"), QString::number(start)},
            {latin("end_time"), QString::number(start + length)},
            {latin("length"), QString::number(length)}};
}

// Uploads go through the community endpoint as a reader would send them, and the effect is read
// back through a server hook. A test can thus tell what was stored apart from what was answered,
// which matters when the answer is cut off.
class ReadingSessionsApiTest : public StoreServerTest {
protected:
    // The user name sits in the query and the cookie is passed separately, so a test can name a
    // user without being signed in as that user.
    static Answer upload(const QString& user, const QByteArray& cookie, const Fields& fields) {
        return post(QByteArrayLiteral("/community/reading_data.json?qv_user_name=") + user.toUtf8(),
                    encodeForm(deviceFields() + fields), cookie);
    }
    // Adds up the user's rows, whatever book or document they are for. No rows gives 0, which is
    // how tests see that a batch kept nothing.
    static qint64 total(const QString& user) {
        const auto reply =
            server().hook("GET", latin("/reading-sessions"), {{latin("user_name"), user}});
        qint64 seconds = 0;
        for (const QVariant& row : reply.json.value(latin("totals")).toList()) {
            seconds += row.toMap().value(latin("total_seconds")).toLongLong();
        }
        return seconds;
    }
};

TEST_F(ReadingSessionsApiTest, ASessionCountsOnceAndOnlyALongerCopyReplacesIt) {
    const QByteArray cookie = signIn(latin("sessiononce"));
    // The steps build on each other and must run in this order. The session starting at 1000
    // counts 30, stays 30 when repeated, becomes 50 and not 80 with the longer copy, and stays 50
    // after a shorter one. A new start at 2000 is another session: 50 + 5 = 55.
    const struct {
        qint64 start, length, total;
    } steps[] = {{1000, 30, 30}, {1000, 30, 30}, {1000, 50, 50}, {1000, 20, 50}, {2000, 5, 55}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.length);
        const Answer answer =
            upload(latin("sessiononce"), cookie,
                   {{latin("data"), json(QVariantList{session(step.start, step.length)})}});
        ASSERT_EQ(answer.code(), latin("0")) << answer.body.toStdString();
        EXPECT_EQ(total(latin("sessiononce")), step.total);
    }
    // The request names a real user but has no cookie, and an empty list leaves nothing else to
    // object to, so code 3 can only concern the missing sign-in.
    EXPECT_EQ(upload(latin("sessiononce"), {}, {{latin("data"), json(QVariantList{})}}).code(),
              latin("3"))
        << "a visitor uploads nothing";
}

TEST_F(ReadingSessionsApiTest, AMalformedBatchKeepsNothing) {
    const QByteArray cookie = signIn(latin("sessionbad"));
    // Each variant starts from the valid session(10, 5) and breaks one rule: exactly one id, an
    // end not before the start (here 9 against 10), a numeric length, and no negative page.
    QVariantMap both = session(10, 5);
    both.insert(latin("document_id"), latin("4"));
    QVariantMap neither = session(10, 5);
    neither.remove(latin("book_id"));
    QVariantMap backwards = session(10, 5);
    backwards.insert(latin("end_time"), latin("9"));
    QVariantMap wordy = session(10, 5);
    wordy.insert(latin("length"), latin("five"));
    QVariantMap badPage = session(10, 5);
    badPage.insert(latin("start_pdf_page"), latin("-1"));
    // One more than the limit of 500. The sessions start 10 apart and last 5, from 100 up to 5100,
    // so they are distinct and don't overlap; only their number is wrong.
    QVariantList tooMany;
    for (int i = 0; i < 501; ++i) {
        tooMany.append(session(100 + i * 10, 5));
    }
    // Where a valid session(1, 1) comes before the bad entry, storing entries one by one would
    // leave a second behind. The percent and company rows send a sound session list, so a fault in
    // another field must also discard the sessions.
    const struct {
        const char* name;
        Fields fields;
    } cases[] = {
        {"both ids", {{latin("data"), json(QVariantList{session(1, 1), both})}}},
        {"no id", {{latin("data"), json(QVariantList{session(1, 1), neither})}}},
        {"end before start", {{latin("data"), json(QVariantList{backwards})}}},
        {"length not a number", {{latin("data"), json(QVariantList{wordy})}}},
        {"negative page", {{latin("data"), json(QVariantList{badPage})}}},
        {"not a list", {{latin("data"), latin("{}")}}},
        {"an entry not an object", {{latin("data"), latin("[1]")}}},
        {"no data", {}},
        {"over 500 sessions", {{latin("data"), json(tooMany)}}},
        {"percent above 1",
         {{latin("data"), json(QVariantList{session(1, 1)})},
          {latin("book_percent"),
           json(QVariantList{QVariantMap{{latin("book_id"), 31}, {latin("percent"), 1.5}}})}}},
        {"company not a number",
         {{latin("data"), json(QVariantList{session(1, 1)})}, {latin("company_id"), latin("x")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upload(latin("sessionbad"), cookie, c.fields).code(), latin("1"));
        // The cases share one user, so the total must still be 0 after each of them; anything kept
        // by an earlier case would show up here.
        EXPECT_EQ(total(latin("sessionbad")), 0);
    }
}

TEST_F(ReadingSessionsApiTest, ALostReplyKeepsTheBatchAndBreaksTheAnswer) {
    const QByteArray cookie = signIn(latin("sessionlost"));
    // Sent twice below with the same start and length, first to lose its answer and then as the
    // resend.
    const Fields batch{{latin("data"), json(QVariantList{session(500, 40)})}};
    // The fault has to be set before the upload it should hit. With "lost" the server stores the
    // batch and then breaks the answer, so the client can't tell it from a failure.
    ASSERT_TRUE(server()
                    .hook("POST", latin("/reading-sessions/faults"),
                          {{latin("batch"), latin("1")}, {latin("kind"), latin("lost")}})
                    .ok());
    const Answer lost = upload(latin("sessionlost"), cookie, batch);
    EXPECT_FALSE(lost.isJson) << "no whole answer arrives";
    EXPECT_EQ(total(latin("sessionlost")), 40);
    // With "drop" the answer breaks as well, but nothing is stored. The session at 900 is a new
    // one, so keeping it would raise the total to 50.
    ASSERT_TRUE(server()
                    .hook("POST", latin("/reading-sessions/faults"),
                          {{latin("batch"), latin("1")}, {latin("kind"), latin("drop")}})
                    .ok());
    EXPECT_FALSE(upload(latin("sessionlost"), cookie,
                        {{latin("data"), json(QVariantList{session(900, 10)})}})
                     .isJson);
    EXPECT_EQ(total(latin("sessionlost")), 40) << "a dropped batch keeps nothing";
    // The faults are used up by now, so this answers normally. The server already has the session
    // from 500 with length 40, and a copy of equal length adds nothing: the total stays 40 and
    // doesn't become 80.
    EXPECT_EQ(upload(latin("sessionlost"), cookie, batch).code(), latin("0"));
    EXPECT_EQ(total(latin("sessionlost")), 40) << "the resent copy counts once";
}

TEST_F(ReadingSessionsApiTest, TheSettingsStatisticMustHoldItsElevenKeys) {
    // Keys "1" and "2" hold a pair of val and desc; "3" to "11" hold plain text codes. An empty
    // desc is accepted, unlike an empty code.
    QVariantMap good;
    for (int i = 1; i <= 11; ++i) {
        good.insert(QString::number(i), i <= 2 ? QVariant(QVariantMap{{latin("val"), latin("1")},
                                                                      {latin("desc"), QString()}})
                                               : QVariant(latin("3001")));
    }
    // Each refused row departs from the good map in one key, so it tests one rule: the exact set
    // of keys, or the kind of value that a key takes.
    const struct {
        const char* name;
        QVariantMap body;
        const char* code;
    } cases[] = {
        {"all eleven", good, "0"},
        {"one missing", withValue(good, "11", {}), "1"},
        {"one more", withValue(good, "12", latin("1")), "1"},
        {"a pair as text", withValue(good, "1", latin("1001")), "1"},
        {"a code as a pair", withValue(good, "3", good.value(latin("1"))), "1"},
        {"an empty code", withValue(good, "4", QString()), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent without a cookie, so the statistic is accepted from a device that isn't signed in.
        EXPECT_EQ(postFunction(latin("userSettingStatistics"),
                               deviceFields() + Fields{{latin("body"), json(c.body)}})
                      .code(),
                  latin(c.code));
    }
}

TEST_F(ReadingSessionsApiTest, ARegistrationNeedsItsDevicesUnusedTokenAndABlockThatDeciphers) {
    const QString keyText = server().cpaPublicKey();
    // 216 Base64 characters are 54 groups of four, which decode to at most 162 bytes.
    ASSERT_EQ(keyText.size(), 216);
    QByteArray der = platform::Base64::decode(keyText).value_or(QByteArray());
    // The server hands out the key with every bit inverted, so the bytes must be flipped back
    // before they parse as DER. A failed decode leaves the array empty, and the check on key ends
    // the test there.
    for (char& byte : der) {
        byte = char(~byte);
    }
    const auto key = platform::Rsa::publicKeyFromDer(der);
    ASSERT_TRUE(key.has_value());
    // Encrypts one piece of text with a zero byte appended, then encodes it as Base64. The text is
    // copied first because append changes the array it is called on.
    const auto block = [&](const QByteArray& text) {
        return platform::Base64::encode(
            platform::Rsa::encrypt(*key, QByteArray(text).append('\0')).data());
    };
    // Asks the server for a token on behalf of the given device. The refusal cases fetch one per
    // attempt, so a token spent or spoiled by an earlier attempt can't be the cause of a later
    // refusal.
    const auto token = [&](const QString& device) {
        return postFunction(latin("cpaToken"), deviceFields(device))
            .json.value(latin("token"))
            .toString();
    };
    // Returns only the answer's code. The device that sends the request and the token are separate
    // parameters, so that a token can be presented by a device it wasn't issued to.
    const auto push = [&](const QString& device, const QString& tokenText, const QString& info,
                          const char* unionId = "123456") {
        const QVariantMap body{{latin("token"), tokenText},
                               {latin("unionId"), latin(unionId)},
                               {latin("info"), info},
                               {latin("partner"), latin("0")}};
        return postFunction(latin("cpaPushData"),
                            deviceFields(device) + Fields{{latin("body"), json(body)}})
            .code();
    };
    // The JSON is split in the middle of a key, "memSi" and "ze", and the two blocks are joined by
    // a bar. Neither half parses alone, so the server must decipher both and join them before
    // reading the object.
    const QString info = block(R"({"uuid":"device-1","memSi)") + u'|' + block(R"(ze":"2MB"})");
    EXPECT_EQ(push(latin("device-1"), latin("made-up"), info), latin("1"));
    EXPECT_EQ(push(latin("device-1"), token(latin("device-2")), info), latin("1"))
        << "another device's token";
    // From here on the token is valid for the device, so the refusal must come from the info or,
    // further down, from a unionId of five digits where the default has six.
    EXPECT_EQ(push(latin("device-1"), token(latin("device-1")), latin("not|base64")), latin("1"));
    EXPECT_EQ(push(latin("device-1"), token(latin("device-1")), block("[1]")), latin("1"))
        << "no JSON object";
    EXPECT_EQ(push(latin("device-1"), token(latin("device-1")), info, "12345"), latin("1"));
    // Clears what is stored, so that the single registration expected at the end is the one made
    // below.
    server().hook("DELETE", latin("/cpa-registrations"));
    // Kept in a variable because the same token must be sent twice, unlike in the attempts above.
    const QString used = token(latin("device-1"));
    EXPECT_EQ(push(latin("device-1"), used, info), latin("0"));
    EXPECT_EQ(push(latin("device-1"), used, info), latin("1")) << "a token counts once";
    const auto kept = server().hook("GET", latin("/cpa-registrations"));
    const QVariantList registrations = kept.json.value(latin("registrations")).toList();
    // One entry after two pushes: the refused repeat left no second registration behind.
    ASSERT_EQ(registrations.size(), 1);
    // The whole key memSize shows that the two blocks were joined in order and without the bar or
    // the zero bytes between them.
    EXPECT_EQ(registrations.first().toMap().value(latin("info")).toMap(),
              (QVariantMap{{latin("uuid"), latin("device-1")}, {latin("memSize"), latin("2MB")}}));
}

} // namespace
} // namespace storeservertest
