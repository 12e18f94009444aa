#pragma once
// The single owner of the offline dictionaries: the fixed list and its state on disk, the
// download run (queue, unpacking into a temporary folder, installation check, move into
// place), installation into the dictionary engine, the offline and online lookups and the
// text composed from their results. Main thread only.

#include "src/reader-tools/DictionaryDownloadDelegate.h"
#include "src/reader-tools/DictionaryDownloadRequest.h"
#include "src/reader-tools/WordDictionaryModel.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QJsonValue>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class DictionaryEngine;
}

class WordDictionaryManager {
public:
    using DictionaryList = std::vector<std::shared_ptr<WordDictionaryModel>>;
    // The text and its code: kCodeEntry for a dictionary entry, kCodeMessage for a message.
    using QueryCompletion = std::function<void(const QString& text, int code)>;

    static constexpr int kCodeEntry = 1;
    static constexpr int kCodeMessage = 2;

    // Posted (no object) at the end of every refreshDownloadDictionarys().
    static constexpr char kDictionaryDownloadRefreshNotification[] = "dictionaryDownloadRefresh";
    static constexpr char kDownloadFailedMessage[] = "下载失败";
    static constexpr char kEmptyWordMessage[] = "\n\n亲，查询关键词不能为空哦";
    static constexpr char kOfflineMissMessage[] = "\n\n亲，词典里暂时找不到，请联网查询吧";
    static constexpr char kOnlineMissMessage[] = "\n\n亲，字典里暂时找不到哦";

    // The sum of the three sizes, the total for progress.
    static constexpr qint64 kTotalDownloadBytes = 8053221;
    // The same total in megabytes, shown with "%.2fM".
    static constexpr double kNeedDownloadMegabytes = 7.680150032043457;

    // Folders under the app's "Library/Application Support/Root".
    static constexpr char kDictionaryFolderName[] = "dictionarys";
    static constexpr char kDownloadFolderName[] = "dictionarytemp";
    static constexpr char kArchiveNameFormat[] = "%1.dic";

    // Settings (user defaults) of the addresses: the folder the archives are fetched from
    // (each "<fileName>.dic" inside it) and the online lookup. Without them the store
    // server's paths under the server root are used.
    static constexpr char kDownloadBaseDefaultsKey[] = "ServerDictionaryFiles";
    static constexpr char kOnlineLookupDefaultsKey[] = "ServerDictionaryLookup";
    static constexpr char kDefaultDownloadPath[] = "/dic/";
    static constexpr char kDefaultOnlineLookupPath[] = "/dictionary/lookup";

    // Made once: sets up the engine, keeps it, and refreshes.
    static WordDictionaryManager& sharedInstance();
    // Drops the shared manager (and the engine's dictionaries); the next call makes a new one.
    static void resetSharedInstance();

    ~WordDictionaryManager();
    WordDictionaryManager(const WordDictionaryManager&) = delete;
    WordDictionaryManager& operator=(const WordDictionaryManager&) = delete;

    // The archive address of a dictionary and the online lookup address, from the settings.
    static QString downloadUrlForFileName(const QString& fileName);
    static QString onlineLookupUrl();
    // The folders: installed dictionaries and downloads.
    static QString dictionaryFolder();
    static QString downloadFolder();

    // Some dictionary is missing (the popup then offers the download).
    bool isShowDownLoadView() const;
    // Every dictionary of the list is accepted by the engine.
    bool hasSetupDictionary() const;
    // Megabytes of the whole set (a constant).
    double getNeedDownLoadDictionarySize() const { return kNeedDownloadMegabytes; }

    // Recomputes the present and missing lists and the progress from the disk, installs the
    // present dictionaries the engine has not accepted yet, and posts the refresh notification.
    void refreshDownloadDictionarys();
    // Starts a run that downloads every missing dictionary.
    void startDownloadDictionarysQueue();
    // Makes the download folder and the queue.
    void initDownloadQueue();
    // Unpacks, checks and moves into place the archives of the run, then refreshes.
    void updateSucceeDictionarys();

    // Looks the word up offline, then online when a network is there. Never calls the
    // completion while hasSetupDictionary() is false.
    void query(const QString& word, QueryCompletion completionBlock);
    void queryOnline(const QString& word, QueryCompletion completionBlock);
    // The entry text composed from a lookup result; empty when it holds none.
    static QString queryResultParsing(const QJsonValue& result);

    // Download queue callbacks.
    void requestFinished(DictionaryDownloadRequest* request);
    void requestFailed(DictionaryDownloadRequest* request);
    void queueFinished();
    void request(DictionaryDownloadRequest* request, qint64 didReceiveBytes);

    bool isDownloading() const { return isDownloading_; }
    void setIsDownloading(bool value) { isDownloading_ = value; }
    bool isShowPopoverViewAgian() const { return isShowPopoverViewAgian_; }
    void setIsShowPopoverViewAgian(bool value) { isShowPopoverViewAgian_ = value; }
    DictionaryDownloadDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(DictionaryDownloadDelegate* delegate) { delegate_.reset(delegate); }
    const DictionaryList& dictionarys() const { return dictionarys_; }
    const DictionaryList& succeeDictionarys() const { return succeeDictionarys_; }
    const DictionaryList& failDictionarys() const { return failDictionarys_; }
    QString queryWord() const { return queryWord_; }
    void setQueryWord(const QString& word) { queryWord_ = word; }
    platform::DictionaryEngine* dictEngine() const { return dictEngine_; }
    // The requests of the current run (empty before the first run).
    const std::vector<std::unique_ptr<DictionaryDownloadRequest>>& networkQueue() const {
        return networkQueue_;
    }
    double currentProgrees() const { return currentProgrees_; }
    QRectF frameToShow() const { return frameToShow_; }
    void setFrameToShow(const QRectF& frame) { frameToShow_ = frame; }

private:
    WordDictionaryManager();

    void startNextRequests();
    void finishRequest(DictionaryDownloadRequest* request);
    bool installArchive(const WordDictionaryModel& dic);

    bool isDownloading_ = false;
    bool isShowPopoverViewAgian_ = false;
    platform::WeakDelegate<DictionaryDownloadDelegate> delegate_;
    DictionaryList dictionarys_;
    DictionaryList succeeDictionarys_;
    DictionaryList failDictionarys_;
    QString queryWord_;
    platform::DictionaryEngine* dictEngine_ = nullptr;
    std::vector<std::unique_ptr<DictionaryDownloadRequest>> networkQueue_;
    double currentProgrees_ = 0;
    QRectF frameToShow_;
};
