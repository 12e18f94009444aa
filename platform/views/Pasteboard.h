#pragma once
// The general pasteboard: text, a URL or an image copied by one screen and pasted by another
// (or by another app), over the desktop's clipboard. Setting one kind replaces what was there.
// Under the offscreen platform (tests, the screenshot tool) Qt keeps the clipboard in the
// process, so a round trip needs no display server. Main thread only.

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace platform {

class Pasteboard : public QObject {
    Q_OBJECT

public:
    // Posted (object: the pasteboard) whenever its content changes, here or elsewhere.
    static constexpr const char* kChangedNotification = "UIPasteboardChangedNotification";

    static Pasteboard& generalPasteboard();

    Pasteboard();
    ~Pasteboard() override;

    // The text on the pasteboard (a URL's text when it holds a URL); empty when none.
    QString string() const;
    void setString(const QString& text);
    bool hasStrings() const;

    // The first URL on the pasteboard, or an invalid URL.
    QUrl url() const;
    // Puts the URL and its text.
    void setURL(const QUrl& url);
    bool hasURLs() const;

    // The image on the pasteboard at scale 1, or a null image.
    Image image() const;
    void setImage(const Image& image);
    bool hasImages() const;

    // Counts every change of the content; a pasted-from screen compares it with one it kept.
    qint64 changeCount() const { return changeCount_; }

private:
    void contentChanged();

    qint64 changeCount_ = 0;
};

} // namespace platform
