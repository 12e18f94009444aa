/*
 * Saves a picture to the photo album after checking the access status. Denied access leads to a
 * dialog with a way to the settings and ends the save; otherwise the picture goes to the album and
 * the callback reports the outcome.
 */
#include "ui/SavedToAlbum.h"

#include "platform/components/BlockAlertView.h"
#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/views/Application.h"
#include "platform/views/ImagePickerController.h"
#include "ui/RXExtention.h"

#include <QtCore/QUrl>

#include <memory>

bool SavedToAlbum::showDialogIfAlbumDenied(const QString& message) {
    using Status = platform::ImagePickerController::AuthorizationStatus;
    // Only Denied stops the save; any other status, including one not yet decided, goes on to the
    // write.
    if (platform::ImagePickerController::authorizationStatus() != Status::Denied) {
        return false;
    }
    auto alert =
        std::make_unique<platform::BlockAlertView>(QString::fromUtf8(kDeniedTitle), message);
    alert->setCancelButtonWithTitle(QString::fromUtf8(kCancelTitle));
    // Nothing opens the settings page on a desktop; the address goes to the application all the
    // same, as on the device.
    alert->addButtonWithTitle(QString::fromUtf8(kSettingsTitle), [] {
        platform::Application::shared().openURL(QUrl(QString::fromLatin1(kAppSettingsURL)));
    });
    // Without a key window the dialog is never shown and the unique_ptr deletes it on return; the
    // answer is still true, so the caller does not save.
    if (platform::Application::shared().keyWindow() != nullptr) {
        // The window owns the dialog once it shows.
        alert.release()->show();
    }
    return true;
}

void SavedToAlbum::qeb_saveToAlbum(const platform::Image& image) {
    if (showDialogIfAlbumDenied(QString::fromUtf8(kDeniedMessage))) {
        return;
    }
    platform::PhotoBrowserAlbum::saveImage(image, [](const platform::PhotoAlbumSaveResult& result) {
        if (result.isSuccess()) {
            RXExtention::showSuccessWithStatusDuration(QString::fromUtf8(kSavedStatus), 0);
        } else {
            // The error text comes from the save result.
            RXExtention::showErrorWithStatusDuration(result.localizedDescription, 0);
        }
    });
}
