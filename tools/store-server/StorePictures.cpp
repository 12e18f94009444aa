// The store's pictures: banners, tag icons, collection and sub-category pictures drawn from
// their text at the screen scale asked (1 to 3), kept in the data folder after the first
// request.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ServerContext.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace storeserver {

namespace {

constexpr int kMaxText = 40;
constexpr int kMaxKind = 16;
constexpr int kMaxScale = 3;
constexpr char kPictureFolder[] = "/pictures";

struct PictureKind {
    const char* name;
    int width;  // at scale 1
    int height; // at scale 1
    int fontPixels;
};

// A carousel banner is 5:3; tag icons are drawn in a circle by the app; collections square;
// a sub-category's picture stands like a book cover.
constexpr PictureKind kKinds[] = {
    {"banner", 375, 225, 28},
    {"tag", 48, 48, 20},
    {"square", 64, 64, 16},
    {"category", 90, 120, 16},
};

const PictureKind* kindNamed(const QString& name) {
    for (const PictureKind& kind : kKinds) {
        if (name == QLatin1String(kind.name)) {
            return &kind;
        }
    }
    return nullptr;
}

QByteArray draw(const PictureKind& kind, const QString& text, int scale) {
    QImage image(kind.width * scale, kind.height * scale, QImage::Format_RGB32);
    const auto hue = int(qHash(text) % 360);
    image.fill(QColor::fromHsv(hue, 120, 200));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv((hue + 40) % 360, 140, 170));
        painter.drawEllipse(QPointF(kind.width * 0.85, kind.height * 0.2), kind.height * 0.5,
                            kind.height * 0.5);
        painter.setPen(QColor(Qt::white));
        QFont font;
        font.setPixelSize(kind.fontPixels);
        font.setBold(true);
        painter.setFont(font);
        // A tag icon shows the first character; larger pictures the whole text.
        const QString shown = kind.width < 60 ? text.left(1) : text;
        painter.drawText(QRectF(4, 4, kind.width - 8, kind.height - 8),
                         Qt::AlignCenter | Qt::TextWordWrap, shown);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// GET /store/picture?kind=banner|tag|square|category&text=…&scale=1..3 (a page): the drawn
// PNG.
ApiReply picture(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto kindName = fields.text(QStringLiteral("kind"), kMaxKind);
    const auto text = fields.text(QStringLiteral("text"), kMaxText);
    const auto scale = fields.integer(QStringLiteral("scale"), 1, kMaxScale);
    const PictureKind* kind = fields.ok() ? kindNamed(*kindName) : nullptr;
    if (!kind) {
        return ApiReply::raw("not found", "text/plain; charset=utf-8", 404);
    }
    // Kept under a digest of what it shows, so no request names a path.
    const QString folder = context.folders.data + QLatin1String(kPictureFolder);
    const QByteArray digest =
        QCryptographicHash::hash(
            QStringLiteral("%1|%2|%3").arg(*kindName, *text).arg(*scale).toUtf8(),
            QCryptographicHash::Sha1)
            .toHex();
    const QString path = QDir(folder).filePath(QString::fromLatin1(digest) + u".png");
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        return ApiReply::raw(stored.readAll(), "image/png");
    }
    const QByteArray png = draw(*kind, *text, int(*scale));
    QDir().mkpath(folder);
    // Written aside and renamed, so a stopped server never leaves half a picture.
    QFile file(path + u".part");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size()) {
        file.close();
        QFile::rename(file.fileName(), path);
    }
    return ApiReply::raw(png, "image/png");
}

} // namespace

void registerStorePictures(ApiRegistry& registry) {
    registry.addPage(QStringLiteral("GET"), QStringLiteral("/store/picture"), picture);
}

} // namespace storeserver
