#pragma once
// The new-post composer: text with @-user and 《book》 mentions (from the base composer) and up
// to three photos in a strip above the tool bar. "发布" checks the prepared text (1 to 3000
// characters as sent), uploads every photo not uploaded yet by its own multipart post to the
// gateway host (up to three passes, the failed ones again), then sends the post to
// "/user_tweets.json" with the photos' addresses in the strip's order. Leaving asks whether to
// keep a draft; going to the background keeps one; a post that cannot reach the server keeps
// one too. Photos are read from the album (or the image cache when the album lost them) and
// encoded off the main thread; each is encoded and uploaded once for the screen's life.

#include "src/community/posts/AddNewTweetDelegate.h"
#include "src/community/posts/ShowPhotoAlbumDelegate.h"
#include "src/community/posts/VNWriteTextVC.h"
#include "src/community/posts/WVAsset.h"
#include "src/net/NetError.h"

#include "platform/components/PhotoPicker.h"
#include "platform/net/MultipartUpload.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BookModel;
class DSComposePhotosView;

class AddNewTweetVC : public VNWriteTextVC,
                      public ShowPhotoAlbumDelegate,
                      public platform::PhotoPickerDelegate,
                      public platform::MultipartUploadDelegate {
    Q_OBJECT

public:
    static constexpr char kTitleKey[] = "Add new tweet";
    static constexpr char kPlaceholder[] = "随便说说...";
    static constexpr char kPublishTitle[] = "发布";
    static constexpr char kTooShortFormat[] = "请至少输入%d个字";
    static constexpr char kTooLongFormat[] = "最多只能输入3000字，已超出%d字";
    static constexpr char kPublishingText[] = "正在发布...";
    static constexpr char kUploadFailedTitle[] = "图片上传失败";
    static constexpr char kUploadFailedSubtitle[] = "部分图片上传失败，请稍后重试";
    static constexpr char kNoNetworkTitle[] = "亲,网络不给力哟～";
    static constexpr char kCheckNetworkSubtitle[] = "请检查网络连接，连通后重试哈～";
    static constexpr char kNetworkUnavailableTitle[] = "网络不可用";
    static constexpr char kOKTitle[] = "确定";
    static constexpr char kUploadsDoneText[] = "图片上传已完成！";
    static constexpr char kTimedOutText[] = "亲,网络不给力,发布失败";
    static constexpr char kSavedToDraftsFormat[] = "%@，已保存该动态至草稿箱";
    static constexpr char kDraftSavedFormat[] = "草稿已于 %@ 保存";
    static constexpr char kUploadPath[] = "/uploadImage/upload.action";
    static constexpr char kPublishPath[] = "/user_tweets.json";
    static constexpr char kUploadFileField[] = "upload";
    static constexpr char kUploadFileNameFormat[] = "%@.jpg";
    static constexpr char kUploadFileNameSeed[] = "%@&%@";
    static constexpr char kJpegType[] = "image/jpeg";
    static constexpr char kContentKey[] = "content";
    static constexpr char kBookIdsKey[] = "book_ids";
    static constexpr char kAtUserIdsKey[] = "at_user_ids";
    static constexpr char kImageUrlsKey[] = "image_urls";
    static constexpr char kUploadURLKey[] = "url";
    static constexpr double kUploadTimeoutSeconds = 240;
    static constexpr double kJpegQuality = 0.9;
    static constexpr qint64 kJpegLimit = 4000000;
    static constexpr int kMinimumLength = 1;
    static constexpr int kMaximumLength = 3000;
    static constexpr int kMaximumPasses = 3;
    static constexpr qreal kPhotosHeight = 80;

    // Reading a photo: its JPEG data (empty when there is no picture) and the library's error.
    using FetchCompletion = std::function<void(const QByteArray& jpeg, const NetError& error)>;
    // Asset identifier → uploaded address, or nothing for a failed upload.
    using FinishedUploads = std::map<QString, std::optional<QString>>;

    explicit AddNewTweetVC(QObject* parent = nullptr);
    ~AddNewTweetVC() override;

    // ---- What the opener sets before showing ----
    AddNewTweetDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(AddNewTweetDelegate* delegate) { delegate_.reset(delegate); }
    const QString& draftGuid() const { return draftGuid_; }
    void setDraftGuid(const QString& guid) { draftGuid_ = guid; }
    // The text shown at first and the reference of needSaveContent(); null for a fresh post.
    const QString& withContent() const { return withContent_; }
    void setWithContent(const QString& content) { withContent_ = content; }
    // A draft's books; kept, not used.
    void setMentionBooks(std::vector<std::shared_ptr<BookModel>> books) {
        mentionBooks_ = std::move(books);
    }
    // A draft's photos by asset URL: each read again (from the album or the image cache) and
    // added to the strip when it is made.
    void setupSelectedImages(const QStringList& assetURLs);

    // ---- Hooks of the base composer ----
    QString textViewPlaceHolder() const override;
    QString saveContentPrompt() const override;
    bool needSaveContent() const override;
    bool saveContent() override;
    void didCancelAddingSomething() override;
    void onDidAppEnterBackground() override;

    // ---- Photos ----
    DSComposePhotosView* photosView() const;
    // Opens the photo picker over the composer, its selection the strip's photos.
    void showPhotoAlbum() override;
    int maximumNumberOfSelection() const override { return kMaximumPhotos; }
    int minimumNumberOfSelection() const { return 0; }
    platform::PhotoPicker* photoPicker() const { return photoPicker_; }

    // ---- Publishing ----
    // The prepared text: mentions as sent, trimmed.
    QString tweetContent() const;
    // The action of "发布".
    void publishTweet();
    // The second stage: the post with the uploaded addresses (nothing without photos).
    void publishTweetWithImageURLs(const std::optional<QStringList>& imageURLs);
    void uploadTweetImages();
    // Reads a photo, from the JPEG data of this screen, else the album (the image cache when
    // the album lost it); without a completion it only refreshes the cached copy.
    void fetchImageWithAssetURL(const QUrl& url, FetchCompletion completion);
    void uploadPicture(const QByteArray& jpeg, const std::shared_ptr<WVAsset>& asset);
    // Once every photo of the pass has an outcome: another pass for failures, else the post.
    void summaryUploadRequests();
    // A connection failure of the post: a dialog, and the post kept as a draft.
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;

    // ---- State, as publishing leaves it ----
    const QString& toPublishContent() const { return toPublishContent_; }
    int retryCount() const { return retryCount_; }
    const FinishedUploads& finishedUploads() const { return finishedUploads_; }
    int runningUploadCount() const;
    bool hasImageDataFor(const QUrl& url) const {
        return tweetImageCache_.contains(url.toString());
    }
    // The key a photo's copy is kept under in the image cache.
    static QString imageCacheKey(const QUrl& url);

    // ---- Photo picker ----
    void photoPickerDidSelectAsset(platform::PhotoPicker* picker,
                                   const platform::PhotoPickerAsset& asset) override;
    void photoPickerDidDeselectAsset(platform::PhotoPicker* picker,
                                     const platform::PhotoPickerAsset& asset) override;
    void
    photoPickerDidFinishPicking(platform::PhotoPicker* picker,
                                const std::vector<platform::PhotoPickerAsset>& assets) override;
    void photoPickerDidCancel(platform::PhotoPicker* picker) override;

    // ---- Uploads ----
    void multipartUploadFinished(platform::MultipartUpload* upload,
                                 const platform::HttpResponse& response) override;
    void multipartUploadFailed(platform::MultipartUpload* upload,
                               const platform::TransportError& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    static constexpr int kMaximumPhotos = 3;

    // The upload of `upload` ended with `address` (nothing: failed).
    void uploadEnded(platform::MultipartUpload* upload, const std::optional<QString>& address);
    // A photo of the publish could not be read: the publish ends with the error and a draft.
    void photoUnreadable(const std::shared_ptr<WVAsset>& asset, const NetError& error);
    // The post failed where it may not have been kept: a dialog naming `message`, and a draft.
    void failedWithDraft(const QString& message);
    void stopUploads();
    void closePicker();
    // The one-button dialog of the composer's failures.
    static void showDialog(const QString& title, const QString& subtitle);

    platform::WeakDelegate<AddNewTweetDelegate> delegate_;
    bool isViewDidDisappear_ = false;
    QString toPublishContent_;
    std::map<QString, QPointer<platform::MultipartUpload>> uploadRequests_;
    std::map<platform::MultipartUpload*, std::shared_ptr<WVAsset>> uploadAssets_;
    FinishedUploads finishedUploads_;
    std::vector<std::shared_ptr<WVAsset>> validAssets_;
    int retryCount_ = 0;
    std::vector<std::shared_ptr<WVAsset>> drafImageAssets_;
    QHash<QString, QByteArray> tweetImageCache_;
    QString draftGuid_;
    QString withContent_;
    std::vector<std::shared_ptr<BookModel>> mentionBooks_;
    QPointer<DSComposePhotosView> photosView_;
    QPointer<platform::PhotoPicker> photoPicker_;
    // Leaving stopped the publish: image reads still on their way start no upload.
    bool cancelled_ = false;
};
