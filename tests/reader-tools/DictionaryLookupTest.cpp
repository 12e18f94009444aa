// Lookups through the manager against the store server on loopback: offline first, online
// when the offline dictionaries miss and a network is there.

#include "src/reader-tools/WordDictionaryManager.h"

#include "tests/reader-tools/DictionaryTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace dictionarylookuptest {

namespace {

using dictionarytest::Answer;

class DictionaryLookupTest : public ::testing::Test {
protected:
    // The small packages are in place before ask() first reaches for the manager. A failed ASSERT
    // here keeps the test body from running, so no lookup is tried without its server or packages.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << qPrintable(server_.startError());
        for (const char* fileName : {"ce_xiaobai", "ec_xiaobai", "cc"}) {
            ASSERT_TRUE(dictionarytest::placeInstalled(QLatin1String(fileName)));
        }
    }

    // Asks one word and checks the manner of the answer as well: not during the call, and exactly
    // once.
    static Answer ask(const QString& word, bool online) {
        Answer answer;
        WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
        if (online) {
            manager.queryOnline(word, answer.completion());
        } else {
            manager.query(word, answer.completion());
        }
        // Checked before the event loop gets a turn. A caller may thus finish its own setup after
        // asking, without the completion cutting in.
        EXPECT_EQ(answer.calls, 0) << "answered on a later turn";
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.calls > 0; }, 10000));
        // A few more turns after the first answer give a second one the chance to arrive. It would
        // raise calls to 2, which the wait above can't notice as it stops at the first.
        for (int i = 0; i < 5; ++i) {
            testsupport::processEvents();
        }
        EXPECT_EQ(answer.calls, 1);
        return answer;
    }

    testsupport::StoreServer server_;
};

TEST_F(DictionaryLookupTest, AnOfflineMissGoesOnlineWhenANetworkIsThere) {
    const dictionarytest::NetworkOverride network(true);
    // The offline package knows "whale" alone among the English words, so "leviathan" and "qqqq"
    // have to go on to the server. A word unknown there as well gives the message with
    // kCodeMessage, whether asked through query or queryOnline.
    const struct {
        const char* word;
        bool online; // queryOnline rather than query
        const char* text;
        int code;
    } cases[] = {
        // Found in the small offline package, never asked online.
        {"whale", false, "[weɪl]\nn.\n鲸；鲸鱼；\n", WordDictionaryManager::kCodeEntry},
        // Not in it: the server's lookup answers.
        {"leviathan", false, "[ləˈvaɪəθən]\nn.\n海中巨兽；庞然大物；\n",
         WordDictionaryManager::kCodeEntry},
        {"读", false,
         "[dú]\nv.\nread；study；\n\n[dú]\n看着文字念出声音。\n阅读；看书。\n上学。\n\n[dòu]"
         "\n旧时称文章中的停顿。",
         WordDictionaryManager::kCodeEntry},
        {"qqqq", false, "\n\n亲，字典里暂时找不到哦", WordDictionaryManager::kCodeMessage},
        {"book", true, "[bʊk]\nn.\n书；书籍；账簿；\nv.\n预订；登记；\n",
         WordDictionaryManager::kCodeEntry},
        {"qqqq", true, "\n\n亲，字典里暂时找不到哦", WordDictionaryManager::kCodeMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const Answer answer = ask(QString::fromUtf8(c.word), c.online);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_EQ(answer.code, c.code);
    }
}

TEST_F(DictionaryLookupTest, AnOnlineLookupThatFailsAnswersTheMessage) {
    const dictionarytest::NetworkOverride network(true);
    // Points the online lookup at a package download, so the reply is not a lookup answer.
    // "leviathan" is used because it misses offline; "whale" would be answered without reaching
    // this address.
    platform::UserDefaults::standard().setString(
        server_.httpsUrl().toString() + QStringLiteral("/dic/cc.dic"),
        QLatin1String(WordDictionaryManager::kOnlineLookupDefaultsKey));
    const Answer answer = ask(QStringLiteral("leviathan"), false);
    // A failed lookup looks to the caller just like an unknown word, with the same text and code,
    // and the completion is still called.
    EXPECT_EQ(answer.text, u"\n\n亲，字典里暂时找不到哦");
    EXPECT_EQ(answer.code, WordDictionaryManager::kCodeMessage);
}

} // namespace

} // namespace dictionarylookuptest
