// Lookups of the dictionary engine: offline from installed packages (normalised word, the
// bilingual part by script, the Chinese part from "cc"), online from the store server, and
// each answered once, later, on the main thread.

#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace dictionaryenginetest {

namespace {

using platform::DictionaryEngine;
using platform::DictionaryPackage;

// Checks the engine's lookups against small packages written to a temporary folder and against a
// test store server. The fixture installs one package each of the kinds ec, ce and cc through
// writeFolder and installDictionary, with texts that show which package an answer came from. A
// lookup yields an object with a status and, when that is 1, a message holding the parts baseInfo
// and cc_mean. The callback lookups answer later, so their tests count the calls and run the event
// loop until one arrives before they look at the result.
QJsonObject baseInfo(const QString& text) {
    return {{QStringLiteral("baseInfo"), QJsonObject{{QStringLiteral("translate_result"), text}}}};
}

// The tests check only that the key cc_mean is present, so the spell and the meaning just fill a
// plausible body.
QJsonObject ccMean(const QString& text) {
    return {{QStringLiteral("cc_mean"),
             QJsonObject{{QStringLiteral("spells"),
                          QJsonArray{QJsonObject{{QStringLiteral("spell"), QStringLiteral("x")},
                                                 {QStringLiteral("means"), QJsonArray{text}}}}}}}};
}

class DictionaryEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 书 is in all three packages and whale in both ec and ce. The copies that must not be used
        // say so in their text, so a lookup that picks the wrong package for a script fails with a
        // readable translation. Café is stored with a capital and an accent so that the stored
        // headword has to be normalised as well as the word asked for.
        install(QStringLiteral("ec"), QStringLiteral("ec_xiaobai"),
                {{QStringLiteral("whale"), baseInfo(QStringLiteral("鲸"))},
                 {QStringLiteral("Café"), baseInfo(QStringLiteral("咖啡馆"))},
                 {QStringLiteral("书"), baseInfo(QStringLiteral("never from ec"))}});
        install(QStringLiteral("ce"), QStringLiteral("ce_xiaobai"),
                {{QStringLiteral("书"), baseInfo(QStringLiteral("book"))},
                 {QStringLiteral("whale"), baseInfo(QStringLiteral("never from ce"))}});
        // 读 is in this package alone, which gives a lookup that succeeds with a Chinese part and
        // no bilingual part.
        install(QStringLiteral("cc"), QStringLiteral("cc"),
                {{QStringLiteral("书"), ccMean(QStringLiteral("成本的著作。"))},
                 {QStringLiteral("读"), ccMean(QStringLiteral("看着文字念出声音。"))}});
    }

    // Uses one name for the folder and for the manifest, because the install check refuses a
    // folder whose name differs from its manifest. It returns void since the ASSERT macros need
    // that; a failing one leaves this helper only, not the test that called it.
    void install(const QString& kind, const QString& fileName,
                 const std::vector<DictionaryPackage::Entry>& entries) {
        const QString folder = root_.filePath(fileName);
        ASSERT_TRUE(DictionaryPackage::writeFolder(entries, kind, fileName, folder));
        ASSERT_TRUE(engine_.installDictionary(folder));
    }

    // Declared before the engine and so destroyed after it: the package folders stay on disk for
    // the engine's whole life.
    QTemporaryDir root_;
    DictionaryEngine engine_;
};

// Gives one part of an answer's message as compact JSON, for comparing as text. A missing message
// or part turns into an empty object on the way, so the result is then {} and not an empty string.
QString message(const QJsonValue& result, const char* part) {
    return QString::fromUtf8(QJsonDocument(result.toObject()
                                               .value(QStringLiteral("message"))
                                               .toObject()
                                               .value(QLatin1String(part))
                                               .toObject())
                                 .toJson(QJsonDocument::Compact));
}

// The words differ from the stored headwords in outer white space, letter case and Unicode
// composition: "  WHALE\n" must meet whale, and CAFÉ must meet Café. An empty word is a plain miss
// with status 0.
TEST_F(DictionaryEngineTest, OfflineLookupsTakeEachPartFromItsDictionary) {
    const struct {
        const char* word;
        int status;
        const char* baseInfo; // the translation found in "baseInfo", "" none
        bool ccMean;
    } cases[] = {
        {"whale", 1, "鲸", false},
        {"  WHALE\n", 1, "鲸", false},
        {"cafe\u0301", 1, "咖啡馆", false}, // decomposed é meets the composed headword
        {"CAFÉ", 1, "咖啡馆", false},
        {"书", 1, "book", true},
        {"读", 1, "", true},
        {"moby", 0, "", false},
        {"", 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const QJsonObject result = engine_.lookupOfflineNow(QString::fromUtf8(c.word)).toObject();
        // The default of -1 equals neither expected status, so an answer without a status cannot
        // pass as a miss.
        EXPECT_EQ(result.value(QStringLiteral("status")).toInt(-1), c.status);
        const QJsonObject found = result.value(QStringLiteral("message")).toObject();
        // A miss must leave the key out altogether, not carry an empty message.
        EXPECT_EQ(result.contains(QStringLiteral("message")), c.status == 1);
        // Absent keys read as empty objects and finally as an empty string, so the misses and 读,
        // which expect "", need no branch of their own.
        EXPECT_EQ(found.value(QStringLiteral("baseInfo"))
                      .toObject()
                      .value(QStringLiteral("translate_result"))
                      .toString(),
                  QString::fromUtf8(c.baseInfo));
        EXPECT_EQ(found.contains(QStringLiteral("cc_mean")), c.ccMean);
    }
}

// The fixture has already installed an ec package with whale. After ec_other is installed, whale
// must be a miss and sea a hit, which shows that packages of one kind are swapped and not merged,
// and that the ce package's whale does not step in.
TEST_F(DictionaryEngineTest, ALaterPackageOfAKindReplacesTheEarlierOne) {
    install(QStringLiteral("ec"), QStringLiteral("ec_other"),
            {{QStringLiteral("sea"), baseInfo(QStringLiteral("海"))}});
    EXPECT_EQ(engine_.lookupOfflineNow(QStringLiteral("whale"))
                  .toObject()
                  .value(QStringLiteral("status"))
                  .toInt(),
              0);
    EXPECT_EQ(message(engine_.lookupOfflineNow(QStringLiteral("sea")), "baseInfo"),
              QStringLiteral(R"({"translate_result":"海"})"));
}

TEST_F(DictionaryEngineTest, AnOfflineLookupAnswersOnceLaterOnTheMainThread) {
    int calls = 0;
    QJsonValue answer;
    // Starts with text so that the empty string expected at the end proves the callback set it.
    QString error = QStringLiteral("unset");
    engine_.lookupOffline(QStringLiteral("whale"), [&](const QJsonValue& r, const QString& e) {
        ++calls;
        answer = r;
        error = e;
        // Checked inside the callback, the only place where the answering thread can be seen.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    });
    EXPECT_EQ(calls, 0) << "never inside the call";
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    // Runs the event loop a few more times so that a second, unwanted answer would have the chance
    // to raise the count above 1.
    for (int i = 0; i < 5; ++i) {
        testsupport::processEvents();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(answer.toObject().value(QStringLiteral("status")).toInt(), 1);
}

TEST(DictionaryEngineOnline, AsksTheStoreServersLookupWithTheWord) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    DictionaryEngine engine;
    engine.setOnlineAddress(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/dictionary/lookup")));
    // In "a&word=whale" a raw ampersand would start a second parameter, word=whale, and the server
    // does know whale. Status 0 therefore shows that the whole text arrived as one word.
    const struct {
        const char* word;
        int status;
        const char* part;
    } cases[] = {
        {"leviathan", 1, "baseInfo"}, // known to the online lookup only
        {"Whale", 1, "baseInfo"},
        {"书", 1, "cc_mean"},
        {"a&word=whale", 0, ""}, // the word travels as one percent-encoded value
        {"qqqq", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        int calls = 0;
        QJsonValue answer;
        QString error;
        engine.lookupOnline(QString::fromUtf8(c.word), [&](const QJsonValue& r, const QString& e) {
            ++calls;
            answer = r;
            error = e;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }, 10000));
        EXPECT_EQ(calls, 1);
        // A word that is not found is still a successful lookup: the error stays empty and only
        // the status says 0.
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        EXPECT_EQ(answer.toObject().value(QStringLiteral("status")).toInt(-1), c.status);
        if (c.status == 1) {
            EXPECT_TRUE(answer.toObject()
                            .value(QStringLiteral("message"))
                            .toObject()
                            .contains(QLatin1String(c.part)));
        }
    }
}

// Covers a lookup with nowhere to go, an unknown path, a reply of the wrong type and a refused
// connection. Each must end in an error text and no object, which sets a failure apart from a
// miss, where the error is empty and the object holds status 0.
TEST(DictionaryEngineOnline, FailuresAnswerAnErrorAndNoResult) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
    const struct {
        const char* name;
        QUrl address;
    } cases[] = {
        {"no address", QUrl()},
        {"a path the server does not know",
         QUrl(server.httpsUrl().toString() + QStringLiteral("/dictionary/nowhere"))},
        {"an answer that is no JSON object (a package)",
         QUrl(server.httpsUrl().toString() + QStringLiteral("/dic/cc.dic"))},
        {"a closed port", QUrl(QStringLiteral("http://127.0.0.1:1/lookup"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictionaryEngine engine;
        engine.setOnlineAddress(c.address);
        int calls = 0;
        QJsonValue answer;
        QString error;
        engine.lookupOnline(QStringLiteral("whale"), [&](const QJsonValue& r, const QString& e) {
            ++calls;
            answer = r;
            error = e;
        });
        // Holds for the empty address too: a failure that could be known at once is still reported
        // after the call has returned.
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }, 10000));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(answer.isObject());
    }
}

} // namespace

} // namespace dictionaryenginetest
