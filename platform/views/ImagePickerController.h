#pragma once
// The photo picker: a screen of thumbnails of the pictures in a folder (the user's Pictures
// folder by default) with a Cancel button, or, as the camera source where the system has a
// camera, its live picture with a shutter. A tap on a picture (or the shutter) hands it to the
// delegate with the platform's info keys; Cancel tells the delegate so. With allowsEditing the
// picture first goes through a crop step: a square the user moves and zooms it in, handed over
// as the edited image with its crop rectangle. Access follows an authorisation state the app
// asks for (granted on a desktop once asked) and tests set directly; without access the screen
// says so and shows no pictures.
//
// The delegate decides when to dismiss the picker, as on the platform.

#include "platform/views/ImageView.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/ScrollView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace platform {

class CameraCapture;
class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController* picker,
                                                                    const QVariantMap& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController* picker);
};

class ImagePickerController : public ViewController {
    Q_OBJECT

public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    enum class AuthorizationStatus {
        NotDetermined = 0,
        Restricted = 1,
        Denied = 2,
        Authorized = 3
    };

    static constexpr const char* kOriginalImageKey = "UIImagePickerControllerOriginalImage";
    static constexpr const char* kImageURLKey = "UIImagePickerControllerImageURL";
    static constexpr const char* kMediaTypeKey = "UIImagePickerControllerMediaType";
    static constexpr const char* kMediaTypeImage = "public.image";
    static constexpr const char* kEditedImageKey = "UIImagePickerControllerEditedImage";
    // The crop in the original picture's pixels (a QRectF).
    static constexpr const char* kCropRectKey = "UIImagePickerControllerCropRect";
    static constexpr qreal kThumbnailSpacing = 2;
    static constexpr int kColumns = 4;

    explicit ImagePickerController(QObject* parent = nullptr);
    ~ImagePickerController() override;

    // The camera only where the system has one.
    static bool isSourceTypeAvailable(SourceType type);
    static AuthorizationStatus authorizationStatus();
    // Tests and settings set the state directly.
    static void setAuthorizationStatus(AuthorizationStatus status);
    // Not determined becomes authorised; the handler gets the state at the next clock turn.
    static void requestAuthorization(std::function<void(AuthorizationStatus)> handler);

    SourceType sourceType() const { return sourceType_; }
    // Only available types are taken.
    void setSourceType(SourceType type);
    // The folder shown; the Pictures folder by default.
    QString directory() const { return directory_; }
    void setDirectory(const QString& directory);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }

    ImagePickerControllerDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(ImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // The pictures offered, by name; empty without access.
    QStringList imagePaths() const;
    // Hands the picture at `path` to the delegate (what a tap on its thumbnail does). False
    // without access, for a path that is not offered, or a file that does not decode.
    bool pickImageAtPath(const QString& path);
    // Tells the delegate the user cancelled (the Cancel button).
    void cancel();
    // The camera source: hands over the picture the camera shows next (the shutter). False
    // when the camera is not running.
    bool takePicture();

    // The crop step (allowsEditing): whether it is showing, the square scroll view the picture
    // moves and zooms in (null while not editing), handing over what the square shows (its
    // Choose button) and going back to the pictures or the camera (its Cancel button).
    bool isEditing() const { return editor_ != nullptr; }
    ScrollView* cropScrollView() const { return cropView_; }
    void chooseEditedImage();
    void cancelEditing();
    // The thumbnails shown, in the order of imagePaths().
    std::vector<View*> thumbnailViews() const;
    NavigationBar* navigationBar() const { return bar_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    struct CropZoom;

    void reload();
    // Hands a picture to the delegate, through the crop step when editing is allowed.
    void finishPicking(const QImage& image, QVariantMap info);
    void beginEditing(const QImage& image, QVariantMap info);
    void layoutEditor();

    SourceType sourceType_ = SourceType::PhotoLibrary;
    QString directory_;
    bool allowsEditing_ = false;
    ImagePickerControllerDelegate* delegate_ = nullptr;
    QPointer<NavigationBar> bar_;
    QPointer<ScrollView> grid_;
    QPointer<View> deniedLabel_;
    std::vector<QPointer<View>> thumbnails_;
    std::unique_ptr<CameraCapture> camera_;
    QPointer<ImageView> preview_;
    QPointer<View> shutter_;
    // The crop step.
    QPointer<View> editor_;
    QPointer<ScrollView> cropView_;
    QPointer<ImageView> cropImage_;
    QPointer<View> editorButtons_;
    std::unique_ptr<CropZoom> cropZoom_;
    QImage editingImage_;
    QVariantMap editingInfo_;
};

} // namespace platform
