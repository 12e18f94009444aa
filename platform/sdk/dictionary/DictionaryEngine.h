#pragma once
// The dictionary engine: installs unpacked dictionary packages from their folders and answers
// word lookups, offline from the installed dictionaries or online from a lookup address.
// Results are JSON objects {"status": 1, "message": {...}} or {"status": 0}. Main thread only;
// every lookup calls its completion once, on the main thread, never inside the call.

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform {

class DictionaryEngine {
public:
    // The result (a JSON object when the lookup got an answer) and an error text, empty when
    // there was none.
    using Completion = std::function<void(const QJsonValue& result, const QString& error)>;

    static DictionaryEngine& shared();
    // Forgets every installed dictionary and the online address (tests).
    static void resetShared();

    DictionaryEngine();
    ~DictionaryEngine();
    DictionaryEngine(const DictionaryEngine&) = delete;
    DictionaryEngine& operator=(const DictionaryEngine&) = delete;

    // Prepares the engine; done once by its first user, again harmless.
    void setup();
    bool isSetUp() const { return setUp_; }

    // Installs the unpacked package in `folder` (see DictionaryPackage::checkFolder); true when
    // it was accepted. A later package of the same kind replaces the earlier one.
    bool installDictionary(const QString& folder);
    // How many times an install was asked, accepted or not.
    int installCount() const { return installCount_; }
    // Whether a dictionary of the kind ("ec", "ce", "cc") is installed.
    bool hasKind(const QString& kind) const;

    // Looks the word up (trimmed, NFC, lower case) in the installed dictionaries: "baseInfo"
    // from "ec" for a word without CJK characters, else from "ce"; "cc_mean" from "cc".
    void lookupOffline(const QString& word, Completion completion);
    // The same answer composed synchronously; for the asynchronous form and the benchmark.
    QJsonValue lookupOfflineNow(const QString& word) const;

    // GET of the online address with the query item "word"; the reply's JSON is the result.
    void lookupOnline(const QString& word, Completion completion);
    QUrl onlineAddress() const { return onlineAddress_; }
    void setOnlineAddress(const QUrl& address) { onlineAddress_ = address; }

private:
    struct Installed;

    bool setUp_ = false;
    int installCount_ = 0;
    QUrl onlineAddress_;
    std::unique_ptr<Installed> installed_;
};

} // namespace platform
