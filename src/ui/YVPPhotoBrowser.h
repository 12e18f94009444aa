#pragma once
// The photo browser of post photos: a page shows the thumbnail first and the screen-sized
// picture follows; the full-size picture loads only on request (the "原图" button); neighbours
// are preloaded only on Wi-Fi; the "保存" button saves the current photo to the album once.

#include "platform/components/PhotoBrowser.h"

#include <QtCore/QPointer>

class YVPPhotoBrowser : public platform::PhotoBrowser {
    Q_OBJECT

public:
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kSavedTitle = "已保存";
    static constexpr const char* kOriginTitle = "原图";
    static constexpr const char* kDeniedMessage = "请至系统设置中打开对相册的访问权限";
    static constexpr QSizeF kButtonSize{44, 32};

    explicit YVPPhotoBrowser(std::vector<std::shared_ptr<platform::PhotoBrowserPhoto>> photos,
                             QObject* parent = nullptr);

    platform::Button* saveCurrentBtn() const { return saveCurrentBtn_; }
    platform::Button* loadOriginBtn() const { return loadOriginBtn_; }

    // Loads the current photo's full-size picture (when not loaded) with the page's progress.
    void loadOriginImage(platform::Button* sender);
    // Saves the current photo's picture to the album unless this button saved it already.
    void saveCurrentImageToAlbum(platform::Button* sender);

protected:
    // The picture held, else the thumbnail (without asking for more), else nothing with the
    // picture asked for.
    platform::Image imageForPhoto(platform::PhotoBrowserPhoto* photo, bool* isThumb) override;
    // Only on Wi-Fi, and only for the current page.
    void loadAdjacentPhotosIfNecessary(platform::PhotoBrowserPhoto* photo) override;
    void handlePhotoLoadingDidEnd(const platform::Notification& notification) override;
    void handlePhotoThumbLoadingDidEnd(const platform::Notification& notification) override;
    void didStartViewingPageAtIndex(int index) override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    platform::Button* makeToolbarButton(const QString& title);
    void updateOriginButton();

    QPointer<platform::Button> saveCurrentBtn_;
    QPointer<platform::Button> loadOriginBtn_;
};
