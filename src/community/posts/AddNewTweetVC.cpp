/*
 * Composes a post with text, mentions, books and photos, then publishes it or keeps it as a draft.
 * publishTweet() checks the length and takes a snapshot of the text; with photos,
 * uploadTweetImages() reads each as JPEG and uploads it. Each ended upload is recorded in
 * finishedUploads_ and leads to summaryUploadRequests(), which waits for the rest, starts another
 * pass or hands the addresses to publishTweetWithImageURLs(). uploadRequests_ and uploadAssets_
 * index the running uploads by photo and by upload object and must change together. cancelled_
 * stops photo reads that finish late.
 */
#include "src/community/posts/AddNewTweetVC.h"

#include "src/community/posts/DSComposePhotosView.h"
#include "src/community/posts/PublishTweetContentCheckUtil.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/data/RXDBManager.h"
#include "src/data/TweetDraftInfo.h"
#include "src/net/GatewayUploadReply.h"
#include "src/net/RXRequest.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/Resizable.h"
#include "src/util/DateUtil.h"
#include "src/util/NSStringMD5.h"
#include "src/util/NetworkUtil.h"
#include "src/util/PrintfFormat.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/ImageCache.h"
#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/CollectionView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString localized(const QString& key) {
    return platform::LocalizedStrings::mainTable().localizedString(key);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

AddNewTweetVC::AddNewTweetVC(QObject* parent)
    : VNWriteTextVC(parent) {
    setObjectName(QStringLiteral("AddNewTweetVC"));
    WVAsset::registerForArchiving();
}

AddNewTweetVC::~AddNewTweetVC() {
    // The uploads hold this object as their delegate, so they are detached and cancelled before it
    // goes.
    stopUploads();
}

// ---- Life cycle ----

void AddNewTweetVC::viewDidLoad() {
    VNWriteTextVC::viewDidLoad();
    setTitle(localized(QString::fromLatin1(kTitleKey)));
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { publishTweet(); }, text(kPublishTitle),
        QString()));
    // The same withContent_ is what needSaveContent() later compares the text with.
    textInput()->setText(withContent_);
    textInput()->setBackgroundColor(Qt::transparent);
}

void AddNewTweetVC::viewWillAppear(bool animated) {
    VNWriteTextVC::viewWillAppear(animated);
    // After the composer has been covered once, coming back does not ask for first responder
    // again.
    if (isViewDidDisappear_) {
        setNeedBecomeFirstResponder(false);
    }
    // The strip is made on the first appearance only; later ones keep it together with its photos.
    if (photosView_) {
        return;
    }
    const QRectF bounds = view()->bounds();
    auto* strip =
        new DSComposePhotosView(QRectF(0, bounds.height(), bounds.width(), kPhotosHeight));
    strip->setAutoresizingMask(platform::View::FlexibleWidth);
    strip->setDelegate(this);
    // Photos of a draft are set up before the strip exists and wait in drafImageAssets_; here they
    // move over, and the waiting list is emptied.
    for (const auto& asset : drafImageAssets_) {
        strip->assetsArray().push_back(asset);
    }
    drafImageAssets_.clear();
    strip->collectionView()->reloadData();
    photosView_ = strip;
    setToolBarAccessoryViewVerticalOffset(0);
    setToolBarAccessoryView(strip, false);
}

void AddNewTweetVC::viewDidAppear(bool animated) {
    VNWriteTextVC::viewDidAppear(animated);
    if (isViewDidDisappear_) {
        setNeedBecomeFirstResponder(false);
    }
}

void AddNewTweetVC::viewDidDisappear(bool animated) {
    // Covered by a picker, the post on its way goes on; closed, it is cancelled.
    const platform::NavigationController* navigation = navigationController();
    // Closed means leaving the parent, having no parent any more, or going away with the whole
    // navigation controller.
    const bool closed = isMovingFromParentViewController() || !parentViewController() ||
                        (navigation && navigation->isBeingDismissed());
    const std::shared_ptr<RXRequest> running = request();
    if (!closed) {
        // The request is taken out of the controller while the base handler runs, so that handler
        // finds nothing to cancel; the local pointer keeps it alive meanwhile.
        setRequest(nullptr);
    }
    VNWriteTextVC::viewDidDisappear(animated);
    // A request that has ended in the meantime is not put back, or request() would name one that
    // is over.
    if (!closed && running && running->isRunning()) {
        setRequest(running);
    }
    isViewDidDisappear_ = true;
}

void AddNewTweetVC::onDidAppEnterBackground() {
    VNWriteTextVC::onDidAppEnterBackground();
    // These JPEGs are only a faster copy: fetchImageWithAssetURL() reads them again from the album
    // or the disk cache.
    tweetImageCache_.clear();
}

DSComposePhotosView* AddNewTweetVC::photosView() const {
    return photosView_;
}

// ---- Hooks ----

QString AddNewTweetVC::textViewPlaceHolder() const {
    return text(kPlaceholder);
}

QString AddNewTweetVC::saveContentPrompt() const {
    return text(kSaveDraftTitle);
}

bool AddNewTweetVC::needSaveContent() const {
    const QString content = tweetContent();
    // A null withContent_ means there is no text to compare with, so whatever is written counts.
    // With "abc" as the starting text, "abc" needs no saving and "abcd" does. Photos alone do not
    // count.
    return !content.isEmpty() && (withContent_.isNull() || content != withContent_);
}

bool AddNewTweetVC::saveContent() {
    auto draft = std::make_shared<TweetDraftInfo>();
    const QString content = tweetContent();
    // The first save adopts the new draft's guid, so later saves use the same guid and a
    // successful post can delete that draft. It also makes the saved text the one
    // needSaveContent() compares with.
    if (!draftGuid_.isEmpty()) {
        draft->setGuid(draftGuid_);
    } else {
        draftGuid_ = draft->guid();
        withContent_ = content;
    }
    draft->setContent(content);
    draft->setAtUsers(atUsers());
    if (photosView_ && !photosView_->assetsArray().empty()) {
        QStringList urls;
        for (const auto& asset : photosView_->assetsArray()) {
            urls << asset->identifier();
            // A copy in the image cache lets the draft keep a photo the album loses.
            if (finishedUploads_.count(asset->identifier()) == 0 &&
                !hasImageDataFor(asset->assetPropertyURL())) {
                // Called without a completion for its side effect alone, the copy written to the
                // cache.
                fetchImageWithAssetURL(asset->assetPropertyURL(), nullptr);
            }
        }
        draft->setImageAssetURLs(urls);
    }
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    navigationItem()->setPrompt(PrintfFormat::format(
        kDraftSavedFormat, {DateUtil::getStringPresetation(draft->savedDt(), true)}));
    return true;
}

void AddNewTweetVC::didCancelAddingSomething() {
    // Stopping the uploads is not enough: a photo still being read would start a new one, and this
    // flag makes its callback return first.
    cancelled_ = true;
    stopUploads();
}

void AddNewTweetVC::stopUploads() {
    for (auto& [identifier, upload] : uploadRequests_) {
        if (upload) {
            // Both delegates are cleared before cancel(), so no callback can reach uploadEnded()
            // and change the maps while this loop walks them.
            upload->setDelegate(nullptr);
            upload->setUploadProgressDelegate(nullptr);
            upload->cancel();
            upload->deleteLater();
        }
    }
    uploadRequests_.clear();
    uploadAssets_.clear();
}

int AddNewTweetVC::runningUploadCount() const {
    // Entries with a null upload are not counted.
    return int(std::count_if(uploadRequests_.begin(), uploadRequests_.end(),
                             [](const auto& entry) { return entry.second != nullptr; }));
}

// ---- Draft photos ----

void AddNewTweetVC::setupSelectedImages(const QStringList& assetURLs) {
    // Each address becomes an asset at once, in the given order, and its picture follows when the
    // read ends. If nothing can be read, the asset stays in the list without a picture.
    for (const QString& address : assetURLs) {
        auto asset = std::make_shared<WVAsset>();
        asset->setAssetPropertyURL(QUrl(address));
        asset->setGroupPropertyID(platform::PhotoBrowserAlbum::persistentID());
        asset->setGroupPropertyURL(platform::PhotoBrowserAlbum::albumURL());
        // Held weakly, so a read under way does not keep alive a photo the user has removed.
        const std::weak_ptr<WVAsset> weak = asset;
        fetchImageWithAssetURL(asset->assetPropertyURL(),
                               [weak](const QByteArray& jpeg, const NetError&) {
                                   const std::shared_ptr<WVAsset> shown = weak.lock();
                                   if (shown && !jpeg.isEmpty()) {
                                       shown->setPhoto(platform::Image::fromData(jpeg));
                                   }
                               });
        drafImageAssets_.push_back(asset);
    }
}

// ---- Photo picking ----

void AddNewTweetVC::showPhotoAlbum() {
    // Set until closePicker() clears it, which keeps a second tap from opening another picker.
    if (photoPicker_) {
        return;
    }
    auto* picker = new platform::PhotoPicker();
    picker->setDelegate(this);
    picker->setAllowsMultipleSelection(true);
    picker->setMinimumNumberOfSelection(minimumNumberOfSelection());
    picker->setMaximumNumberOfSelection(maximumNumberOfSelection());
    std::vector<platform::PhotoPickerAsset> selected;
    // The strip's photos are handed over as the picker's selection, so the user can also deselect
    // earlier ones.
    if (photosView_) {
        for (const auto& asset : photosView_->assetsArray()) {
            selected.push_back({asset->assetPropertyURL(), asset->photo(), asset->groupPropertyID(),
                                asset->groupPropertyURL()});
        }
    }
    picker->setSelectedAssets(std::move(selected));
    // Remembered before access is asked for, so the guard above also holds while the answer is
    // pending.
    photoPicker_ = picker;
    const QPointer<AddNewTweetVC> self(this);
    // Access not asked for yet is asked for first (a desktop grants it).
    platform::ImagePickerController::requestAuthorization(
        [self, picker = QPointer<platform::PhotoPicker>(picker)](auto) {
            // Composer or picker may be gone by the time the answer arrives.
            if (self && picker) {
                self->presentViewController(picker, true);
            }
        });
}

void AddNewTweetVC::photoPickerDidSelectAsset(platform::PhotoPicker*,
                                              const platform::PhotoPickerAsset& picked) {
    // Picks are applied to the strip one by one as they are made, not when the picker closes.
    if (!photosView_) {
        return;
    }
    auto asset = std::make_shared<WVAsset>();
    asset->setAssetPropertyURL(picked.url);
    asset->setGroupPropertyID(picked.groupID);
    asset->setGroupPropertyURL(picked.groupURL);
    asset->setPhoto(picked.photo);
    photosView_->assetsArray().push_back(asset);
    photosView_->collectionView()->reloadData();
}

void AddNewTweetVC::photoPickerDidDeselectAsset(platform::PhotoPicker*,
                                                const platform::PhotoPickerAsset& picked) {
    if (!photosView_) {
        return;
    }
    // Matched by address, because the picker hands over its own asset value and not the object
    // kept in the strip.
    std::erase_if(photosView_->assetsArray(), [&picked](const std::shared_ptr<WVAsset>& asset) {
        return asset->assetPropertyURL() == picked.url;
    });
    photosView_->collectionView()->reloadData();
}

void AddNewTweetVC::photoPickerDidFinishPicking(platform::PhotoPicker*,
                                                const std::vector<platform::PhotoPickerAsset>&) {
    // The list of picks is not needed here, as each was applied when it was made. Cancelling
    // closes the picker in the same way and leaves the strip as it is.
    closePicker();
}

void AddNewTweetVC::photoPickerDidCancel(platform::PhotoPicker*) {
    closePicker();
}

void AddNewTweetVC::closePicker() {
    if (photosView_) {
        photosView_->collectionView()->reloadData();
    }
    if (photoPicker_) {
        photoPicker_->dismissViewControllerAnimated(true);
    }
    // Lets showPhotoAlbum() open a new picker.
    photoPicker_ = nullptr;
}

// ---- Publishing ----

QString AddNewTweetVC::tweetContent() const {
    // The styled text when the view holds one, else its plain text: either way escaped, with
    // the mentions as links.
    const platform::StyledText styled =
        textInput() ? textInput()->attributedText() : platform::StyledText();
    // This converted form is what gets measured, saved and posted, so the link markup of a mention
    // counts towards the length limits.
    return PublishTweetContentCheckUtil::concentratedStringBeforePublish(
        convertAttributedStringToHTML(styled.text.isEmpty() && textInput()
                                          ? platform::StyledText(textInput()->text())
                                          : styled));
}

void AddNewTweetVC::publishTweet() {
    // An earlier attempt may have used up its passes or been cancelled; both marks must be reset,
    // or this one would stop early.
    retryCount_ = 0;
    cancelled_ = false;
    const QString content = tweetContent();
    if (content.size() < kMinimumLength) {
        platform::ProgressHud::showErrorWithStatus(
            PrintfFormat::format(kTooShortFormat, {qint64(kMinimumLength)}));
        return;
    }
    // The message names the excess: a text 3 characters over the limit reports 3.
    if (content.size() > kMaximumLength) {
        platform::ProgressHud::showErrorWithStatus(
            PrintfFormat::format(kTooLongFormat, {qint64(content.size() - kMaximumLength)}));
        return;
    }
    platform::ProgressHud::showWithStatus(text(kPublishingText));
    enabledSubViews(false);
    // The snapshot is compared with the text again after the uploads, to notice edits made in
    // between.
    toPublishContent_ = content;
    if (photosView_ && !photosView_->assetsArray().empty()) {
        uploadTweetImages();
    } else {
        publishTweetWithImageURLs(std::nullopt);
    }
}

void AddNewTweetVC::showDialog(const QString& title, const QString& subtitle) {
    QVBaseToastView::toastViewOptionWithTitle(title, subtitle,
                                              QVToastButtonItem{text(kOKTitle), [] {}})
        ->show();
}

void AddNewTweetVC::uploadTweetImages() {
    ++retryCount_;
    // The count goes up before the check, so with a limit of 3 the first three calls upload and
    // the fourth gives up. Addresses already received stay in finishedUploads_ for the next tap.
    if (retryCount_ > kMaximumPasses) {
        if (NetworkUtil::IsEnableNetwork()) {
            showDialog(text(kUploadFailedTitle), text(kUploadFailedSubtitle));
        } else {
            showDialog(text(kNoNetworkTitle), text(kCheckNetworkSubtitle));
        }
        platform::ProgressHud::dismiss();
        enabledSubViews(true);
        return;
    }
    validAssets_ =
        photosView_ ? photosView_->assetsArray() : std::vector<std::shared_ptr<WVAsset>>();
    // The loop walks its own copy, because a summary called from inside it can start another pass
    // that replaces validAssets_.
    const std::vector<std::shared_ptr<WVAsset>> assets = validAssets_;
    for (std::size_t index = 0; index < assets.size(); ++index) {
        const std::shared_ptr<WVAsset>& asset = assets[index];
        const auto found = finishedUploads_.find(asset->identifier());
        if (found != finishedUploads_.end() && found->second) {
            // When all photos are already uploaded, no upload will end and trigger the summary, so
            // the last one does it here. With two finished photos, index 1 + 1 equals 2 and the
            // post goes out at once. If an earlier photo is still pending, the summary finds no
            // entry for it and returns.
            if (index + 1 == assets.size()) {
                summaryUploadRequests();
            }
            continue;
        }
        if (found != finishedUploads_.end()) {
            // A failure of the previous pass is forgotten; left in place, it would count as a
            // failure of this pass before the photo was tried again.
            finishedUploads_.erase(found);
        }
        asset->updateUploadStatus(WVAsset::Waiting);
        const QPointer<AddNewTweetVC> self(this);
        // The callback shares ownership of the asset, so it outlives a removal from the strip.
        fetchImageWithAssetURL(asset->assetPropertyURL(),
                               [self, asset](const QByteArray& jpeg, const NetError& error) {
                                   if (!self || self->cancelled_) {
                                       return;
                                   }
                                   if (!jpeg.isEmpty()) {
                                       self->uploadPicture(jpeg, asset);
                                       return;
                                   }
                                   self->photoUnreadable(asset, error);
                               });
    }
}

void AddNewTweetVC::photoUnreadable(const std::shared_ptr<WVAsset>& asset, const NetError& error) {
    // A photo the user chose is never dropped silently: the publish stops and the post, photos
    // and all, is kept as a draft.
    cancelled_ = true;
    // Detached uploads can no longer report back, so the statuses set below are not overwritten.
    stopUploads();
    asset->updateUploadStatus(WVAsset::Failed);
    // Photos already uploaded keep their status and their addresses, so another tap on publish
    // does not send them again.
    for (const auto& other : validAssets_) {
        if (other->uploadStatus() == WVAsset::Waiting ||
            other->uploadStatus() == WVAsset::Uploading) {
            other->updateUploadStatus(WVAsset::NotUploaded);
        }
    }
    saveContent();
    platform::ProgressHud::showErrorWithStatus(
        error.localizedDescription.isEmpty()
            ? QString::fromLatin1(platform::PhotoAlbumAsset::kNotFoundText)
            : error.localizedDescription);
    enabledSubViews(true);
}

// The key depends on the address alone, so a draft opened later finds the copy written earlier.
QString AddNewTweetVC::imageCacheKey(const QUrl& url) {
    return NSStringMD5::MD5String(url.toString());
}

// Tries the memory cache, then the album, then the disk cache. The completion gets the JPEG, or
// empty bytes when none could be made. A copy found on disk arrives together with the album's
// error, so callers must look at the bytes before the error. A hit in memory calls the completion
// at once, before this method returns.
void AddNewTweetVC::fetchImageWithAssetURL(const QUrl& url, FetchCompletion completion) {
    const QString address = url.toString();
    if (const auto kept = tweetImageCache_.constFind(address); kept != tweetImageCache_.cend()) {
        if (completion) {
            completion(*kept, NetError{});
        }
        return;
    }
    platform::ImageCache& cache = platform::ImageCache::sharedImageCache();
    const QString key = imageCacheKey(url);
    const QString cacheFolder = cache.diskCachePath();
    const QString cachePath = cache.cachePathForKey(key);
    const QPointer<AddNewTweetVC> self(this);
    platform::PhotoBrowserAlbum::assetForURL(
        url, [self, address, key, cacheFolder, cachePath,
              completion](const platform::PhotoAlbumAsset& found) {
            NetError error;
            if (!found.isSuccess()) {
                error = NetError{found.domain, found.code, found.localizedDescription};
            }
            const bool fromAlbum = found.isSuccess();
            const auto encode = [self, address, cacheFolder, cachePath, completion, error,
                                 fromAlbum](const platform::Image& picture) {
                // The picture came from the disk cache and nobody waits for it, so there is
                // nothing to encode or write.
                if (!completion && !fromAlbum) {
                    return;
                }
                // Encoding takes long for a large photo: never on the main thread.
                platform::DispatchQueue::global()->async([=] {
                    const QByteArray jpeg = picture.isNull()
                                                ? QByteArray()
                                                : Resizable::JPEG_DataWithQualityLimitToSize(
                                                      picture, kJpegQuality, kJpegLimit);
                    // The cached copy outlives the album's photo (a draft still finds it).
                    if (fromAlbum && !jpeg.isEmpty()) {
                        platform::ImageCache::writeEncoded(cacheFolder, cachePath, jpeg);
                    }
                    // tweetImageCache_ is changed on the main thread only, and the completions
                    // touch the controller, so both wait until the work is back there.
                    platform::DispatchQueue::main()->async([=] {
                        if (self && !jpeg.isEmpty()) {
                            self->tweetImageCache_.insert(address, jpeg);
                        }
                        // Runs even when the composer is gone, which is why the callbacks check
                        // their own weak pointers.
                        if (completion) {
                            completion(jpeg, error);
                        }
                    });
                });
            };
            if (fromAlbum) {
                encode(platform::Image(found.image));
                return;
            }
            // Gone from the album: the copy the image cache kept, if any.
            platform::ImageCache::sharedImageCache().queryDiskCache(key, encode);
        });
}

void AddNewTweetVC::uploadPicture(const QByteArray& jpeg, const std::shared_ptr<WVAsset>& asset) {
    // The name is computed from the photo's identifier and openUDID(), not from a counter or the
    // time, so retrying a photo gives the same name for the same two values.
    const QString seed = PrintfFormat::format(kUploadFileNameSeed,
                                              {asset->identifier(), UIDeviceAddition::openUDID()});
    const QString fileName =
        PrintfFormat::format(kUploadFileNameFormat, {NSStringMD5::MD5String(seed)});
    auto* upload =
        new platform::MultipartUpload(GatewayUploadReply::addressWithPath(kUploadPath), this);
    upload->setTimeoutSeconds(kUploadTimeoutSeconds);
    upload->addFileData(QString::fromLatin1(kUploadFileField), jpeg, fileName,
                        QByteArray(kJpegType));
    const QVariantMap params = ZODOdevUtils::specialParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        upload->addField(it.key(), it.value().toString());
    }
    upload->setDelegate(this);
    // The asset receives the progress directly, while the end of the upload comes to this
    // controller.
    upload->setUploadProgressDelegate(asset.get());
    // Both maps are filled before start(), because uploadEnded() ignores an upload it cannot find
    // in them.
    uploadRequests_[asset->identifier()] = upload;
    uploadAssets_[upload] = asset;
    upload->start();
}

void AddNewTweetVC::multipartUploadFinished(platform::MultipartUpload* upload,
                                            const platform::HttpResponse& response) {
    const QVariantMap reply = platform::Json::parseObject(response.body).value;
    const QVariant address = reply.value(QString::fromLatin1(kUploadURLKey));
    // A finished transfer is not enough: the reply must report success and carry a non-empty
    // string as address. Otherwise the photo counts as failed and the next pass tries it again.
    const bool uploaded = GatewayUploadReply::isSuccess(reply) &&
                          address.typeId() == QMetaType::QString && !address.toString().isEmpty();
    uploadEnded(upload, uploaded ? std::optional<QString>(address.toString()) : std::nullopt);
}

void AddNewTweetVC::multipartUploadFailed(platform::MultipartUpload* upload,
                                          const platform::TransportError&) {
    uploadEnded(upload, std::nullopt);
}

void AddNewTweetVC::uploadEnded(platform::MultipartUpload* upload,
                                const std::optional<QString>& address) {
    const auto owner = uploadAssets_.find(upload);
    // An upload that is no longer listed was stopped or has already been handled.
    if (owner == uploadAssets_.end()) {
        return;
    }
    // Copied before the erase, which destroys the map's own pointer to the asset.
    const std::shared_ptr<WVAsset> asset = owner->second;
    uploadAssets_.erase(owner);
    uploadRequests_.erase(asset->identifier());
    upload->setUploadProgressDelegate(nullptr);
    // The upload is still calling this method, so it must not be deleted on the spot.
    upload->deleteLater();
    // An entry without an address records a failure, while a missing entry means the photo is
    // still on its way; the summary relies on that difference.
    finishedUploads_[asset->identifier()] = address;
    asset->updateUploadStatus(address ? WVAsset::Uploaded : WVAsset::Failed);
    summaryUploadRequests();
}

// Acts only once each photo of the pass has a result. The addresses follow the order of the
// photos, not the order in which uploads end: for A, B and C with C done first, the summary
// returns at A, and later yields A, B, C. If only B failed, the next pass uploads B alone.
void AddNewTweetVC::summaryUploadRequests() {
    QStringList addresses;
    bool failed = false;
    const std::vector<std::shared_ptr<WVAsset>> assets = validAssets_;
    for (const auto& asset : assets) {
        const auto found = finishedUploads_.find(asset->identifier());
        if (found == finishedUploads_.end()) {
            return;
        }
        if (found->second) {
            addresses << *found->second;
        } else {
            failed = true;
        }
    }
    if (failed) {
        uploadTweetImages();
    } else {
        publishTweetWithImageURLs(addresses);
    }
}

void AddNewTweetVC::publishTweetWithImageURLs(const std::optional<QStringList>& imageURLs) {
    // No value means a post without photos, which takes the same path but sends no image
    // parameter.
    const bool uploaded = imageURLs && !imageURLs->isEmpty();
    if (tweetContent() != toPublishContent_ || isSaveDraftPromptShowing()) {
        // Edited while the photos went up: nothing is sent; the next tap re-uses the uploads.
        if (uploaded) {
            platform::ProgressHud::showInfoWithStatus(text(kUploadsDoneText));
        } else {
            platform::ProgressHud::dismiss();
        }
        enabledSubViews(true);
        return;
    }
    // On a phone the controls come back before the request is sent; on a tablet they stay disabled
    // while it is under way.
    if (!isPad()) {
        enabledSubViews(true);
    }
    // Checked before a request is made; the addresses of uploaded photos are kept, so the next tap
    // can go straight to the post.
    if (!NetworkUtil::IsEnableNetwork()) {
        platform::ProgressHud::dismiss();
        showDialog(text(kNetworkUnavailableTitle), text(kCheckNetworkSubtitle));
        enabledSubViews(true);
        return;
    }
    QVariantMap params{{QString::fromLatin1(kContentKey), toPublishContent_}};
    const QString books = paramMentionBooks();
    if (!books.isEmpty()) {
        params.insert(QString::fromLatin1(kBookIdsKey), books);
    }
    const QString users = paramAtUsers();
    if (!users.isEmpty()) {
        params.insert(QString::fromLatin1(kAtUserIdsKey), users);
    }
    if (uploaded) {
        // The addresses travel as one JSON text: two of them, a and b, become ["a","b"].
        params.insert(QString::fromLatin1(kImageUrlsKey),
                      QString::fromUtf8(platform::Json::serialize(QVariant(*imageURLs)).value));
    }
    const std::shared_ptr<RXRequest> post =
        RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kPublishPath));
    post->setParameters(params);
    const QPointer<AddNewTweetVC> self(this);
    // Weak for the request's own blocks, which would otherwise keep it alive; the blocks clear
    // request() only while it is still this one.
    const std::weak_ptr<RXRequest> asked = post;
    post->setCompletionBlock([self, asked](const QString& reply) {
        if (!self) {
            return;
        }
        if (self->request() == asked.lock()) {
            self->setRequest(nullptr);
        }
        // An answer that is no reply of the server: the post may be lost, so it is kept.
        if (!platform::Json::parseObject(reply.toUtf8()).ok()) {
            self->failedWithDraft(localized(text(RXRequest::kServerErrorText)));
            // Must follow failedWithDraft(), which ends by dismissing the HUD and would take this
            // message with it.
            platform::ProgressHud::showErrorWithStatus(
                localized(text(RXRequest::kServerErrorText)));
            self->enabledSubViews(true);
            return;
        }
        // The stored draft goes only after a valid reply, so the failure paths above leave it on
        // disk.
        if (!self->draftGuid_.isEmpty()) {
            RXDBManager::sharedInstance().deleteTweetDraft(self->draftGuid_);
        }
        platform::ProgressHud::dismiss();
        if (AddNewTweetDelegate* target = self->delegate()) {
            target->onDidAddNewTweet();
        }
        // A picker still over the composer goes with it.
        if (platform::NavigationController* navigation = self->navigationController();
            navigation && navigation->topViewController() != self) {
            navigation->popToViewController(self, false);
        }
        self->reallyDismiss();
    });
    // Leaves text and photos in the composer for another try; unlike failedWithDraft(), it writes
    // no draft.
    post->setFailBlock([self, asked](const QString& message, qint64) {
        if (!self) {
            return;
        }
        if (self->request() == asked.lock()) {
            self->setRequest(nullptr);
        }
        platform::ProgressHud::showErrorWithStatus(message);
        self->enabledSubViews(true);
    });
    // Held before start(), so that a block or onDidNetworkErr() can recognise it as the current
    // request.
    setRequest(post);
    post->start();
}

void AddNewTweetVC::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                    const NetError& error) {
    hideErrView();
    // A timeout has its own text; the description of other errors is used as a key into the string
    // table.
    const QString message = error.code == NetError::kTimedOut
                                ? text(kTimedOutText)
                                : localized(error.localizedDescription);
    if (request == this->request()) {
        setRequest(nullptr);
    }
    failedWithDraft(message);
}

void AddNewTweetVC::failedWithDraft(const QString& message) {
    QVBaseToastView::toastViewOptionWithTitle(PrintfFormat::format(kSavedToDraftsFormat, {message}),
                                              std::nullopt,
                                              QVToastButtonItem{text(kOKTitle), [] {}})
        ->show();
    // Saving goes through draftGuid_, so repeated failures write to one draft instead of adding
    // new ones.
    saveContent();
    platform::ProgressHud::dismiss();
    // Allows another tap on publish after publishTweet() disabled the controls.
    if (platform::BarButtonItem* item = navigationItem()->rightBarButtonItem()) {
        item->setEnabled(true);
    }
}
