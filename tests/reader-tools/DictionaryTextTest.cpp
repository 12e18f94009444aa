// The entry text composed from lookup results, member by member, and the messages a lookup
// answers when it has no entry.

#include "src/reader-tools/WordDictionaryManager.h"

#include "tests/reader-tools/DictionaryTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace dictionarytexttest {

namespace {

// Picks the top-level kind, so a case can hand over an array as well as an object. Text that does
// not parse gives a null document and so an empty array here. Cases that expect "" therefore need
// valid JSON to test what their name says.
QJsonValue parse(const char* json) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Each case pins one composing rule. The pronunciation stands in brackets on its own line, then
// each part name, then its meanings, each closed by "；": 鲸 and 鲸鱼 give "鲸；鲸鱼；" and a line end.
// Readings are joined by one more line end, even around an entry that is no object, so "a", "x",
// "b" give "[a]", two blank lines, "[b]". A Chinese spelling starts with a line end and has none
// after its last meaning.
TEST(DictionaryText, ComposesEntriesAsTheReaderSeesThem) {
    const struct {
        const char* name;
        const char* result;
        const char* text;
    } cases[] = {
        {"an English word",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"ph_en":"weɪl","ph_am":"wel",
            "parts":[{"part":"n.","means":["鲸","鲸鱼"]},{"part":"v.","means":["捕鲸"]}]}]}}})",
         "[weɪl]\nn.\n鲸；鲸鱼；\nv.\n捕鲸；\n"},
        {"two readings part by a blank line",
         R"({"status":1,"message":{"baseInfo":{"symbols":[
            {"ph_en":"liːd","parts":[{"part":"v.","means":["带领"]}]},
            {"ph_en":"led","parts":[{"part":"n.","means":["铅"]}]}]}}})",
         "[liːd]\nv.\n带领；\n\n[led]\nn.\n铅；\n"},
        {"an empty word_symbol before ph_en gives no pronunciation line",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"word_symbol":"","ph_en":"weɪl",
            "parts":[{"part":"n.","means":["鲸"]}]}]}}})",
         "n.\n鲸；\n"},
        {"a pronunciation of another kind counts as absent",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"word_symbol":7,"ph_am":"wel",
            "parts":[{"part":"n.","means":["鲸"]}]}]}}})",
         "[wel]\nn.\n鲸；\n"},
        {"translate_result alone",
         R"({"status":1,"message":{"baseInfo":{"translate_result":"白鲸记"}}})", "白鲸记\n"},
        {"translate_result only when nothing else gave text",
         R"({"status":1,"message":{"baseInfo":{"translate_result":"不用","symbols":[{"ph_en":"a"}]}}})",
         "[a]\n"},
        {"empty and non-text meanings are left out",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"parts":[{"part":"","means":["a","",3,"b"]}]}]}}})",
         "a；b；\n"},
        {"a part without a means list ends no line",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"parts":[{"part":"n.","means":"鲸"}]}]}}})",
         "n.\n"},
        {"a symbols entry that is no object still parts the others",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"ph_en":"a"},"x",{"ph_en":"b"}]}}})",
         "[a]\n\n\n[b]\n"},
        {"a Chinese entry",
         R"({"status":1,"message":{"cc_mean":{"spells":[
            {"spell":"cháng","means":["两端之间的距离大。"]},
            {"spell":"zhǎng","means":["生长。","年纪较大。"]}]}}})",
         "\n[cháng]\n两端之间的距离大。\n\n[zhǎng]\n生长。\n年纪较大。"},
        {"bilingual and Chinese parts together",
         R"({"status":1,"message":{"baseInfo":{"symbols":[{"word_symbol":"shū",
            "parts":[{"part":"n.","means":["book"]}]}]},
            "cc_mean":{"spells":[{"spell":"shū","means":["信件。"]}]}}})",
         "[shū]\nn.\nbook；\n\n[shū]\n信件。"},
        {"an empty spells list adds nothing", R"({"status":1,"message":{"cc_mean":{"spells":[]}}})",
         ""},
        {"status 0", R"({"status":0,"message":{"baseInfo":{"translate_result":"x"}}})", ""},
        {"status as text", R"({"status":"1","message":{"baseInfo":{"translate_result":"x"}}})", ""},
        {"a message that is no object", R"({"status":1,"message":["x"]})", ""},
        {"no message", R"({"status":1})", ""},
        {"no object at all", R"(["status",1])", ""},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordDictionaryManager::queryResultParsing(parse(c.result)),
                  QString::fromUtf8(c.text));
    }
}

TEST(DictionaryText, TheSizeOfTheSetIsItsMegabytes) {
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    // 8053221 / 1048576 is about 7.6802, which two decimals show as 7.68. The sizes 3548182,
    // 2632540 and 1872499 in the model test below add up to the same 8053221.
    EXPECT_DOUBLE_EQ(manager.getNeedDownLoadDictionarySize(), 8053221.0 / 1048576.0);
    EXPECT_EQ(QString::asprintf("%.2fM", manager.getNeedDownLoadDictionarySize()), u"7.68M");
    qint64 total = 0;
    for (const auto& dic : manager.dictionarys()) {
        total += dic->fileSize();
    }
    // Holds the total and the sizes of the single dictionaries together; if one changes without
    // the other, this fails.
    EXPECT_EQ(total, WordDictionaryManager::kTotalDownloadBytes);
    // The list comparison also fixes the order, which the check of the first dictionary's name
    // below relies on.
    EXPECT_EQ(dictionarytest::fileNames(manager.dictionarys()),
              (QStringList{QStringLiteral("ce_xiaobai"), QStringLiteral("ec_xiaobai"),
                           QStringLiteral("cc")}));
    EXPECT_EQ(manager.dictionarys().front()->dicName(), u"汉英词典");
}

using dictionarytest::Answer;

TEST(DictionaryText, AnEmptyWordIsAnsweredEvenWithoutDictionaries) {
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    // With no dictionary set up, an ordinary word gets no answer, as the next test shows. An
    // answer here proves that the empty word is checked first.
    ASSERT_FALSE(manager.hasSetupDictionary());
    // Blanks alone count as an empty word.
    for (const char* word : {"", "   "}) {
        Answer answer;
        manager.query(QString::fromUtf8(word), answer.completion());
        // No events are processed before this check, so the message has to come from within
        // query() itself.
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.text, u"\n\n亲，查询关键词不能为空哦");
        EXPECT_EQ(answer.code, WordDictionaryManager::kCodeMessage);
    }
}

TEST(DictionaryText, NoLookupIsAnsweredBeforeEveryDictionaryIsInstalled) {
    // One of the three dictionaries is in place, which is not enough for hasSetupDictionary().
    ASSERT_TRUE(dictionarytest::placeInstalled(QStringLiteral("cc")));
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    ASSERT_FALSE(manager.hasSetupDictionary());
    Answer answer;
    manager.query(QStringLiteral("书"), answer.completion());
    // Found entries arrive on a later turn of the event loop, so checking straight after query()
    // would prove nothing. Ten turns give a stray answer time to show up.
    for (int i = 0; i < 10; ++i) {
        testsupport::processEvents();
    }
    EXPECT_EQ(answer.calls, 0);
}

TEST(DictionaryText, AnOfflineMissWithoutANetworkAsksToGoOnline) {
    for (const char* fileName : {"ce_xiaobai", "ec_xiaobai", "cc"}) {
        ASSERT_TRUE(dictionarytest::placeInstalled(QLatin1String(fileName)));
    }
    // A named local, so the override lasts to the end of the test; an unnamed temporary would be
    // gone after this statement.
    const dictionarytest::NetworkOverride offline(false);
    WordDictionaryManager& manager = WordDictionaryManager::sharedInstance();
    ASSERT_TRUE(manager.hasSetupDictionary());
    const struct {
        const char* word;
        const char* text;
        int code;
    } cases[] = {
        {"whale", "[weɪl]\nn.\n鲸；鲸鱼；\n", WordDictionaryManager::kCodeEntry},
        {"书", "[shū]\nn.\nbook；\n\n[shū]\n信件。", WordDictionaryManager::kCodeEntry},
        {"leviathan", "\n\n亲，词典里暂时找不到，请联网查询吧",
         WordDictionaryManager::kCodeMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // A fresh counter for each word. The completion reports into this object, so the wait
        // below must finish before the iteration ends and destroys it.
        Answer answer;
        manager.query(QString::fromUtf8(c.word), answer.completion());
        // Unlike the empty word, a real lookup must not call back from inside query().
        EXPECT_EQ(answer.calls, 0) << "answered on a later turn";
        ASSERT_TRUE(testsupport::waitUntil([&] { return answer.calls > 0; }));
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_EQ(answer.code, c.code);
    }
}

} // namespace

namespace {

// The size may come as an integer, a floating-point number or text. 5000000000 does not fit in 32
// bits, so it fails if the value passes through an int on the way. An invalid variant gives 0.
TEST(DictionaryModel, ADescriptionFillsNamesAddressAndSize) {
    const struct {
        QVariant fileSize;
        qint64 expected;
    } cases[] = {
        {QVariant(3548182), 3548182},
        {QVariant(qint64(5000000000)), 5000000000},
        {QVariant(1872499.0), 1872499},
        {QVariant(QStringLiteral("2632540")), 2632540},
        {QVariant(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const WordDictionaryModel model = WordDictionaryModel::initWithDic(
            {{QStringLiteral("dicName"), QStringLiteral("汉汉词典")},
             {QStringLiteral("fileName"), QStringLiteral("cc")},
             {QStringLiteral("dicDownLoadUrl"), QStringLiteral("https://127.0.0.1/dic/cc.dic")},
             {QStringLiteral("fileSize"), c.fileSize}});
        EXPECT_EQ(model.dicName(), u"汉汉词典");
        EXPECT_EQ(model.fileName(), u"cc");
        EXPECT_EQ(model.dicDownLoadUrl(), u"https://127.0.0.1/dic/cc.dic");
        EXPECT_EQ(model.fileSize(), c.expected);
        // A description says nothing about installation, so both flags start out false.
        EXPECT_FALSE(model.hasDownload());
        EXPECT_FALSE(model.hasAddToDictEngine());
    }
}

} // namespace

} // namespace dictionarytexttest
