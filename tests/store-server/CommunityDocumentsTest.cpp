/*
 * Checks how the store server hands out ids for a reader's own documents. Each test signs its
 * readers in first, builds the form with document(), posts it through create() with the session
 * cookie and reads the id with idOf(). An id belongs to the pair of reader and "sign": the same
 * pair gets the same id back, while a change of either gives a new one. Refused requests must
 * answer their code and carry no id.
 */
#include "tests/store-server/StoreServerFixture.h"

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

class CommunityDocumentsTest : public StoreServerTest {
protected:
    static Answer create(const Fields& fields, const QByteArray& cookie) {
        return post(QByteArrayLiteral("/community/documents.json"),
                    encodeForm(deviceFields() + fields), cookie);
    }
    // The order of the fields matters: the refusal test removes "sign" by its position.
    static Fields document(const QString& user, const QString& sign,
                           const QString& name = QStringLiteral("book.epub")) {
        return {{QStringLiteral("qv_user_name"), user},
                {QStringLiteral("sign"), sign},
                {QStringLiteral("name"), name},
                {QStringLiteral("entity_type"), QStringLiteral("epub")},
                {QStringLiteral("need_bind"), QStringLiteral("0")}};
    }
    // Gives 0 when the reply has no id, so tests check for a value above 0 before trusting that
    // two ids differ.
    static qint64 idOf(const Answer& answer) {
        return answer.json.value(QStringLiteral("document_id")).toLongLong();
    }
};

TEST_F(CommunityDocumentsTest, OneIdPerReaderAndDigest) {
    const QByteArray alice = signIn(QStringLiteral("alice"));
    const QByteArray bob = signIn(QStringLiteral("bob"));
    const Answer first = create(document(QStringLiteral("alice"), QStringLiteral("d1")), alice);
    ASSERT_EQ(first.code(), QStringLiteral("0")) << first.body.toStdString();
    EXPECT_GT(idOf(first), 0);
    // The same file again, even under another name, keeps its id.
    const Answer again = create(
        document(QStringLiteral("alice"), QStringLiteral("d1"), QStringLiteral("renamed")), alice);
    // The name is not part of the identity; only the reader and the digest are.
    EXPECT_EQ(idOf(again), idOf(first));
    const Answer other = create(document(QStringLiteral("alice"), QStringLiteral("d2")), alice);
    EXPECT_GT(idOf(other), 0);
    EXPECT_NE(idOf(other), idOf(first));
    const Answer bobs = create(document(QStringLiteral("bob"), QStringLiteral("d1")), bob);
    EXPECT_GT(idOf(bobs), 0);
    EXPECT_NE(idOf(bobs), idOf(first));
}

TEST_F(CommunityDocumentsTest, RefusesVisitorsAndBadFields) {
    const QByteArray cookie = signIn(QStringLiteral("carol"));
    Fields noSign = document(QStringLiteral("carol"), QStringLiteral("x"));
    // Index 1 is "sign" in the list document() builds; reordering that list would drop another
    // field here.
    noSign.removeAt(1);
    // The visitor row lacks the sign and the name too, yet expects 3 and not 1, so the missing
    // session is reported ahead of bad fields.
    const struct {
        const char* name;
        Fields fields;
        QByteArray cookie;
        const char* code;
    } cases[] = {
        {"visitor", {{QStringLiteral("device_id"), QStringLiteral("d1")}}, {}, "3"},
        {"no sign", noSign, cookie, "1"},
        {"long sign", document(QStringLiteral("carol"), QString(65, QLatin1Char('a'))), cookie,
         "1"},
        {"no name", document(QStringLiteral("carol"), QStringLiteral("s"), QString()), cookie, "1"},
    };
    for (const auto& c : cases) {
        const Answer answer = create(c.fields, c.cookie);
        EXPECT_EQ(answer.code(), QLatin1String(c.code)) << c.name;
        EXPECT_FALSE(answer.json.contains(QStringLiteral("document_id"))) << c.name;
    }
}

} // namespace
} // namespace storeservertest
