#pragma once
// Saving a picture to the photo album, with the dialog that sends the user to the settings
// when album access was denied.

#include "platform/views/Image.h"

#include <QtCore/QString>

class SavedToAlbum {
public:
    static constexpr const char* kDeniedTitle = "无法访问相册";
    static constexpr const char* kDeniedMessage = "请到系统设置中打开对相册的访问权限";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSettingsTitle = "去设置";
    static constexpr const char* kSavedStatus = "保存成功";
    // The address of the app's own page of the system settings.
    static constexpr const char* kAppSettingsURL = "app-settings:";

    // Denied access: the dialog, nothing written. Otherwise the picture is written to the
    // album and the HUD tells success or the error.
    static void qeb_saveToAlbum(const platform::Image& image);

    // True (and the dialog with `message` shown) when album access is denied.
    static bool showDialogIfAlbumDenied(const QString& message);
};
