#pragma once
// "上传到云盘": the current user's local documents that are not on the cloud disk yet, uploaded
// all together in one run ("一键上传"). A run registers every document without a server id,
// asks the server which files it still needs, uploads each of those files as a multipart form
// and binds the stored file to its document; one call is outstanding at a time. Main thread.

#include "src/net/WithRXRequestTableViewController.h"

#include "platform/net/MultipartUpload.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstddef>
#include <memory>
#include <vector>

class BookModel;

class YunPanUploadDocVC : public WithRXRequestTableViewController,
                          public platform::MultipartUploadDelegate,
                          public platform::MultipartUploadProgressDelegate {
    Q_OBJECT

public:
    // "None" of a position.
    static constexpr std::size_t NSNotFound = static_cast<std::size_t>(-1);

    // Upload states of a row (`uploadStatus` of its model).
    enum UploadStatus : qint64 {
        kUploadUntouched = 0,
        kUploadNeeded = 1,
        kUploading = 2,
        kUploaded = 3,
        kUploadFailed = 4,
    };

    static constexpr char kTitle[] = "上传到云盘";
    static constexpr char kStartItemTitle[] = "一键上传";
    static constexpr char kCancelItemTitle[] = "取消";
    static constexpr char kWaitingText[] = "待上传";
    static constexpr char kUploadingText[] = "上传中";
    static constexpr char kProgressFormat[] = "%.0f%%";
    static constexpr char kUploadedText[] = "已上传";
    static constexpr char kFailedText[] = "上传失败";
    // A document whose content digest is unknown (an EPUB that did not unpack) cannot be
    // named to the server; its row says why, and every later run tries it again.
    static constexpr char kUnreadableFailedText[] = "上传失败：文件未能解开，点一键上传重试";
    static constexpr char kWifiAdviceText[] = "建议通过 Wi-Fi 网络上传图书。";
    static constexpr char kNothingToUploadText[] = "本地没有需要上传的图书文件";
    static constexpr char kSyncFailedFormat[] = "上传失败：%@";
    static constexpr char kTimedOutText[] = "上传超时，请重试";
    static constexpr char kCloseTitle[] = "取消上传";
    static constexpr char kCloseMessage[] = "正在把本地图书上传至您的云盘，是否现在立刻中断？";
    static constexpr char kKeepUploadingTitle[] = "暂不取消";
    static constexpr char kStopUploadingTitle[] = "中断上传";
    static constexpr char kPageViewName[] = "书架_上传到云盘_iOS";
    static constexpr char kTitleCellIdentifier[] = "FakeSectionTitleView";
    static constexpr char kDocCellIdentifier[] = "DocEbookCell";

    // The four calls of a run, in order.
    static constexpr char kRegisterResource[] = "/documents";
    static constexpr char kSyncResource[] = "/user_document_files/sync";
    static constexpr char kUploadPath[] = "/upload/uploadBook.action";
    static constexpr char kBindResource[] = "/user_document_files/bind";
    static constexpr double kUploadTimeoutSeconds = 60;

    using BookModels = std::vector<std::shared_ptr<BookModel>>;

    // `initWithStyle:` (the cloud-disk list opens it plain).
    explicit YunPanUploadDocVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                               QObject* parent = nullptr);
    ~YunPanUploadDocVC() override;

    // ---- State ----
    const BookModels& bookModels() const { return bookModels_; }
    // Lists these documents instead of reading the database when the screen appears (a caller
    // that holds the list already).
    void setBookModels(BookModels models);
    bool isUploading() const { return isUploading_; }
    // Stores the flag; a change puts both positions to NSNotFound and swaps the right item.
    void setIsUploading(bool uploading);
    const QVariantList& needUploadDocServerIDs() const { return needUploadDocServerIDs_; }
    std::size_t currentUploadingIdx() const { return currentUploadingIdx_; }
    std::size_t currentGenerateServerIDIdx() const { return currentGenerateServerIDIdx_; }
    // The running file upload, if any.
    platform::MultipartUpload* uploadRequest() const { return uploadRequest_.data(); }

    // ---- Actions ----
    void startToUpload();
    void cancelUpload();
    // The phone's close item: asks first during a run.
    void close();

    // ---- The steps of a run ----
    void checkDocumentServerID(std::size_t idx);
    void generateServerID(std::size_t idx);
    void checkDocumentToUpload();
    void processFileUpload(std::size_t idx);
    void bindDocumentToServer(std::size_t idx, qint64 uyCode, const QString& uyURL,
                              const QString& size);

    // The position of the first model whose document has `docServerID`, else NSNotFound.
    static std::size_t idxOfDocInArr(const BookModels& arr, qint64 docServerID);
    // The detail text of a row in `status` with `progress` (0 to 1).
    static QString uploadStatusText(qint64 status, float progress);

    void reloadCellWithBookIdx(std::size_t idx);

    // ---- The file upload's callbacks ----
    void multipartUploadProgress(platform::MultipartUpload* upload, double progress) override;
    void multipartUploadFinished(platform::MultipartUpload* upload,
                                 const platform::HttpResponse& response) override;
    void multipartUploadFailed(platform::MultipartUpload* upload,
                               const platform::TransportError& error) override;

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void onDidChangeUploadQueue();
    void loadDocuments();
    void updateRightItem();
    // The position in `bookModels` of the current entry of `needUploadDocServerIDs`.
    std::size_t currentUploadingBookIdx() const;
    // Whether an answer sent in run `run` may drive the flow.
    bool isCurrentRun(quint64 run) const { return isUploading_ && run == runNumber_; }
    void onRegistered(std::size_t idx, const QString& reply);
    void onSynced(quint64 run, const QVariant& reply);
    void onBound(quint64 run, qint64 serverID, bool succeeded);
    void setStatusOfServerID(qint64 serverID, qint64 status);
    // Goes on with the entry after the current one.
    void uploadNext();
    // Cancels the file upload, clears its delegates and lets it go.
    void detachUploadRequest();

    BookModels bookModels_;
    bool isUploading_ = false;
    bool documentsLoaded_ = false;
    QVariantList needUploadDocServerIDs_;
    std::size_t currentUploadingIdx_ = NSNotFound;
    std::size_t currentGenerateServerIDIdx_ = 0;
    QPointer<platform::MultipartUpload> uploadRequest_;
    // Counts runs: an answer of an earlier run's sync or bind updates rows and the database
    // but never drives the current run.
    quint64 runNumber_ = 0;
    // Documents of this screen left out of the last run for want of a content digest.
    QSet<qint64> unreadableDocumentIDs_;
};
