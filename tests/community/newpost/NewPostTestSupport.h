#pragma once
// What the new-post tests share: the timeline tests' store server, reader, request log and
// faults; photos written into the album; multipart uploads posted straight to the server; and
// a composer shown in a window the way the community tab shows it.

#include "src/community/posts/AddNewTweetVC.h"
#include "src/community/posts/DSComposePhotosView.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/core/Paths.h"
#include "platform/net/MultipartUpload.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/NavigationController.h"

#include "tests/community/timeline/TimelineTestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QImage>

namespace newposttest {

using liststest::hudText;
using liststest::settle;
using liststest::utf8;

// Encoded picture bytes of a `width` × `height` picture.
inline QByteArray pictureBytes(int width, int height, const char* format = "JPEG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A picture file written into the album; its asset URL.
inline QUrl addAlbumPhoto(const QString& name, int width = 64, int height = 48) {
    const QString folder = platform::PhotoBrowserAlbum::directory();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pictureBytes(width, height, "PNG"));
    file.close();
    return platform::PhotoBrowserAlbum::assetURLForPath(path);
}

// The answer of one multipart upload, or its transport failure.
struct UploadAnswer : platform::MultipartUploadDelegate {
    bool done = false;
    bool failed = false;
    int status = 0;
    QVariantMap reply;
    void multipartUploadFinished(platform::MultipartUpload*,
                                 const platform::HttpResponse& response) override {
        done = true;
        status = response.statusCode;
        reply = platform::Json::parseObject(response.body).value;
    }
    void multipartUploadFailed(platform::MultipartUpload*,
                               const platform::TransportError&) override {
        done = failed = true;
    }
};

// A composer in a navigation presented over a window's root, as the community tab shows it.
struct ShownComposer {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    QPointer<AddNewTweetVC> composer;

    explicit ShownComposer(AddNewTweetVC* shown = new AddNewTweetVC())
        : composer(shown) {
        root = new platform::ViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->presentViewController(new platform::NavigationController(shown), false);
        window->layoutIfNeeded();
        settle(1000);
    }
    ~ShownComposer() {
        platform::ProgressHud::dismiss();
        if (composer) {
            composer->didCancelAddingSomething();
        }
        window.reset();
        settle(1000);
    }
    DSComposePhotosView* strip() const { return composer ? composer->photosView() : nullptr; }
    // A photo of the album put in the strip as the picker puts it.
    std::shared_ptr<WVAsset> addPhoto(const QUrl& url) const {
        auto asset = std::make_shared<WVAsset>();
        asset->setAssetPropertyURL(url);
        asset->setPhoto(platform::Image::fromFile(url.toLocalFile()));
        strip()->assetsArray().push_back(asset);
        strip()->collectionView()->reloadData();
        return asset;
    }
    // The composer closed (the presented navigation went).
    bool closed() const { return !root || root->presentedViewController() == nullptr; }
};

class NewPostTest : public timelinetest::TimelineTest {
protected:
    void SetUp() override {
        timelinetest::TimelineTest::SetUp();
        platform::ImagePickerController::setAuthorizationStatus(
            platform::ImagePickerController::AuthorizationStatus::Authorized);
    }

    // Posts `bytes` as the file part `part` named `fileName` to the image upload, with the
    // device fields unless `withDevice` is false.
    static UploadAnswer upload(const QByteArray& bytes, const QString& fileName,
                               const QString& part = QStringLiteral("upload"),
                               bool withDevice = true) {
        QUrl url = server().httpsUrl();
        url.setPath(QString::fromLatin1(AddNewTweetVC::kUploadPath));
        auto* sending = new platform::MultipartUpload(url);
        sending->addFileData(part, bytes, fileName, "image/jpeg");
        if (withDevice) {
            const QVariantMap params = ZODOdevUtils::specialParams();
            for (auto it = params.cbegin(); it != params.cend(); ++it) {
                sending->addField(it.key(), it.value().toString());
            }
        }
        UploadAnswer answer;
        sending->setDelegate(&answer);
        sending->start();
        testsupport::waitUntil([&answer] { return answer.done; }, 20000);
        sending->setDelegate(nullptr);
        delete sending;
        return answer;
    }
    // The address of a picture uploaded now.
    static QString uploadedAddress() {
        return upload(pictureBytes(40, 30), QStringLiteral("a.jpg"))
            .reply.value(QStringLiteral("url"))
            .toString();
    }
    // The last post request's fields.
    QVariantMap lastPost() const {
        const QList<QVariantMap> posts =
            requestsTo(QString::fromLatin1(AddNewTweetVC::kPublishPath));
        return posts.isEmpty() ? QVariantMap() : posts.last();
    }
    // A reply is held by the server now (a request that is to stay on its way has arrived).
    static bool waitHeld() {
        return testsupport::waitUntil(
            [] {
                return server()
                           .hook("GET", QStringLiteral("/held"))
                           .json.value(QStringLiteral("held"))
                           .toInt() > 0;
            },
            20000);
    }
    int uploadCount() const {
        return int(requestsTo(QString::fromLatin1(AddNewTweetVC::kUploadPath)).size());
    }
};

} // namespace newposttest
