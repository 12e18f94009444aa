/*
 * Sets up the two outside conditions the dictionary tests depend on, installed packages and a
 * network, and records what the manager reports back. Packages are written straight into the
 * manager's dictionary folder, so a test places them before it first asks for the shared manager,
 * or calls a refresh afterwards. Answers and download events are kept as plain values that can be
 * compared once the event loop has run. The recorders are handed to the manager by address and
 * must outlive its use of them.
 */
#pragma once
// What the dictionary tests share: packages put in place as if downloaded before, and a
// download listener that records what it hears.

#include "src/reader-tools/DictionaryDownloadDelegate.h"
#include "src/reader-tools/WordDictionaryManager.h"
#include "src/reader-tools/WordDictionaryModel.h"

#include "platform/net/Reachability.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <vector>

namespace dictionarytest {

// Builds an entry with one symbol and one part of speech, nested as baseInfo, symbols, parts,
// means. The Chinese-English package uses the same shape, so its pinyin also goes under "ph_en".
inline QJsonObject englishEntry(const QString& symbol, const QString& part,
                                const QStringList& means) {
    return {{QStringLiteral("baseInfo"),
             QJsonObject{{QStringLiteral("symbols"),
                          QJsonArray{QJsonObject{
                              {QStringLiteral("ph_en"), symbol},
                              {QStringLiteral("parts"),
                               QJsonArray{QJsonObject{{QStringLiteral("part"), part},
                                                      {QStringLiteral("means"),
                                                       QJsonArray::fromStringList(means)}}}}}}}}}};
}

// Writes a small package of the dictionary's kind where an installed one lives.
inline bool placeInstalled(const QString& fileName) {
    using platform::DictionaryPackage;
    std::vector<DictionaryPackage::Entry> entries;
    QString kind;
    // Each package holds a single word, which keeps hits and misses easy to foresee: "whale" for
    // ec_xiaobai and "书" for the other two. A name that matches neither comparison gets the
    // Chinese-Chinese kind, which is how "cc" is handled.
    if (fileName == u"ec_xiaobai") {
        kind = QLatin1String(DictionaryPackage::kKindEnglishChinese);
        entries = {{QStringLiteral("whale"),
                    englishEntry(QStringLiteral("weɪl"), QStringLiteral("n."),
                                 {QStringLiteral("鲸"), QStringLiteral("鲸鱼")})}};
    } else if (fileName == u"ce_xiaobai") {
        kind = QLatin1String(DictionaryPackage::kKindChineseEnglish);
        entries = {{QStringLiteral("书"), englishEntry(QStringLiteral("shū"), QStringLiteral("n."),
                                                       {QStringLiteral("book")})}};
    } else {
        kind = QLatin1String(DictionaryPackage::kKindChineseChinese);
        entries = {{QStringLiteral("书"),
                    QJsonObject{{QStringLiteral("cc_mean"),
                                 QJsonObject{{QStringLiteral("spells"),
                                              QJsonArray{QJsonObject{
                                                  {QStringLiteral("spell"), QStringLiteral("shū")},
                                                  {QStringLiteral("means"),
                                                   QJsonArray{QStringLiteral("信件。")}}}}}}}}}};
    }
    // The folder bears the dictionary's file name, directly below the manager's folder. The result
    // has to be checked by the caller, as a failed write is reported in no other way.
    return DictionaryPackage::writeFolder(
        entries, kind, fileName,
        QDir(WordDictionaryManager::dictionaryFolder()).filePath(fileName));
}

// Keeps the list's order, so tests can compare order as well as content. The names are copies and
// stay valid when the manager's lists change.
inline QStringList fileNames(const WordDictionaryManager::DictionaryList& list) {
    QStringList names;
    for (const auto& dic : list) {
        names << dic->fileName();
    }
    return names;
}

// Makes the network look reachable or not for a scope.
class NetworkOverride {
public:
    explicit NetworkOverride(bool reachable) {
        platform::Reachability::shared().setOverride(
            reachable ? platform::Reachability::Status::ReachableViaWiFi
                      : platform::Reachability::Status::NotReachable);
    }
    // Clears the override instead of restoring an earlier one, so scopes must not be nested: the
    // end of the inner one would end the outer one too.
    ~NetworkOverride() { platform::Reachability::shared().setOverride(std::nullopt); }
    // A copy would clear the override when it is destroyed, while the original scope is still
    // running.
    NetworkOverride(const NetworkOverride&) = delete;
    NetworkOverride& operator=(const NetworkOverride&) = delete;
};

// A lookup's answers: how many, and the last text and code.
struct Answer {
    int calls = 0;
    QString text;
    int code = 0;
    // The completion holds this object's address, so the Answer must stay where it is until the
    // last call has come. Counting calls, rather than setting a flag, lets a test catch a word
    // answered twice.
    WordDictionaryManager::QueryCompletion completion() {
        return [this](const QString& t, int c) {
            ++calls;
            text = t;
            code = c;
        };
    }
};

// Register it with setDelegate, and clear the delegate before it is destroyed if the manager is
// still going to report. It keeps every progress value in order, but just the lists of the last
// finish; finishes_ tells whether there was more than one.
class RecordingListener : public DictionaryDownloadDelegate {
public:
    void requestDictionaryProgress(const DictionaryDownloadRequest*, double progress) override {
        progress_.push_back(progress);
    }
    void dictionaryDownloadFinish(WordDictionaryManager*,
                                  const WordDictionaryManager::DictionaryList& succeeded,
                                  const WordDictionaryManager::DictionaryList& failed) override {
        ++finishes_;
        succeeded_ = fileNames(succeeded);
        failed_ = fileNames(failed);
    }

    std::vector<double> progress_;
    int finishes_ = 0;
    QStringList succeeded_;
    QStringList failed_;
};

} // namespace dictionarytest
