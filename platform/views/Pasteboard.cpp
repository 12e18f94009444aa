/*
 * Reads and writes the desktop clipboard through Qt, keeping no copy of the content. Each setter
 * builds fresh mime data and hands it to put(); each getter asks the clipboard anew through
 * content(). Changes come back by the clipboard's own signal, which raises the count and posts the
 * notification, so the setters do neither themselves.
 */
#include "platform/views/Pasteboard.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <memory>

namespace platform {

namespace {

// Null without a GUI application, as Qt's clipboard needs one; getters then answer empty and
// setters do nothing.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

const QMimeData* content() {
    QClipboard* board = clipboard();
    return board != nullptr ? board->mimeData() : nullptr;
}

void put(std::unique_ptr<QMimeData> data) {
    if (QClipboard* board = clipboard()) {
        // The clipboard takes ownership, hence release(); without a clipboard the unique_ptr
        // deletes the data.
        board->setMimeData(data.release());
    }
}

} // namespace

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard pasteboard;
    return pasteboard;
}

Pasteboard::Pasteboard() {
    // The signal is connected only here, so the application must exist before the first
    // generalPasteboard() call for changes to be counted.
    if (QClipboard* board = clipboard()) {
        connect(board, &QClipboard::dataChanged, this, &Pasteboard::contentChanged);
    }
}

Pasteboard::~Pasteboard() = default;

void Pasteboard::contentChanged() {
    // Counted before posting, so an observer reads the new count.
    ++changeCount_;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kChangedNotification),
                                             NotificationObject(static_cast<QObject*>(this)));
}

QString Pasteboard::string() const {
    const QMimeData* data = content();
    return data != nullptr && data->hasText() ? data->text() : QString();
}

void Pasteboard::setString(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    put(std::move(data));
}

bool Pasteboard::hasStrings() const {
    const QMimeData* data = content();
    return data != nullptr && data->hasText();
}

QUrl Pasteboard::url() const {
    const QMimeData* data = content();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return QUrl();
    }
    // urls() returns a temporary list; the URL is copied out before it goes.
    return data->urls().constFirst();
}

void Pasteboard::setURL(const QUrl& url) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    data->setText(url.toString());
    put(std::move(data));
}

bool Pasteboard::hasURLs() const {
    const QMimeData* data = content();
    return data != nullptr && data->hasUrls() && !data->urls().isEmpty();
}

Image Pasteboard::image() const {
    const QMimeData* data = content();
    if (data == nullptr || !data->hasImage()) {
        return Image();
    }
    return Image(qvariant_cast<QImage>(data->imageData()));
}

void Pasteboard::setImage(const Image& image) {
    auto data = std::make_unique<QMimeData>();
    data->setImageData(image.qimage());
    put(std::move(data));
}

bool Pasteboard::hasImages() const {
    const QMimeData* data = content();
    return data != nullptr && data->hasImage();
}

} // namespace platform
