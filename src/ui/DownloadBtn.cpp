/*
 * Turns a type or a progress value into the button's title; neither method assigns the event
 * state, so callers set that separately.
 */
#include "ui/DownloadBtn.h"

void DownloadBtn::setBtnType(unsigned type) {
    if (type == TypeDownload) {
        setTitle(QString::fromUtf8(kDownloadTitle));
    } else if (type == TypeRead) {
        setTitle(QString::fromUtf8(kReadTitle));
    }
}

void DownloadBtn::setDownloadProgress(double progress) {
    setTitle(QString::asprintf(kProgressFormat, progress));
}
