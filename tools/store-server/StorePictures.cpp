// The store's pictures: banners, tag icons, collection and sub-category pictures drawn from
// their text at the screen scale asked (1 to 3), kept in the data folder after the first
// request; a test hook draws them all ahead.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreFrame.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <utility>
#include <vector>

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

// The kept picture of that kind and text at a scale, drawn and kept first when there is none.
QByteArray storedPicture(ServerContext& context, const PictureKind& kind, const QString& text,
                         int scale) {
    // Kept under a digest of what it shows, so no request names a path.
    const QString folder = context.folders.data + QLatin1String(kPictureFolder);
    const QByteArray digest =
        QCryptographicHash::hash(
            QStringLiteral("%1|%2|%3").arg(QLatin1String(kind.name), text).arg(scale).toUtf8(),
            QCryptographicHash::Sha1)
            .toHex();
    const QString path = QDir(folder).filePath(QString::fromLatin1(digest) + u".png");
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        return stored.readAll();
    }
    const QByteArray png = draw(kind, text, scale);
    QDir().mkpath(folder);
    // Written aside and renamed, so a stopped server never leaves half a picture.
    QFile file(path + u".part");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size()) {
        file.close();
        QFile::rename(file.fileName(), path);
    }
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
    return ApiReply::raw(storedPicture(context, *kind, *text, int(*scale)), "image/png");
}

// Every {"kind", "text"} picture object inside `value`.
void collectPictures(const QVariant& value, std::vector<std::pair<QString, QString>>& out) {
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList()) {
            collectPictures(item, out);
        }
        return;
    }
    if (value.typeId() != QMetaType::QVariantMap) {
        return;
    }
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.key() == QLatin1String("picture") && it.value().typeId() == QMetaType::QVariantMap) {
            const QVariantMap picture = it.value().toMap();
            out.emplace_back(picture.value(QStringLiteral("kind")).toString(),
                             picture.value(QStringLiteral("text")).toString());
        } else {
            collectPictures(it.value(), out);
        }
    }
}

// POST /__test/store/pictures: draws and keeps, ahead of any request, every picture the seeded
// frame names at each scale and every catalogue book's cover, as a server that serves ready
// files would have them; answers how many of each it holds.
ApiReply drawAllPictures(const ApiRequest&, ServerContext& context) {
    std::vector<std::pair<QString, QString>> named;
    collectPictures(StoreFrame::seeded(), named);
    qint64 pictures = 0;
    for (const auto& [kindName, text] : named) {
        const PictureKind* kind = kindNamed(kindName);
        if (!kind || text.size() > kMaxText) {
            continue;
        }
        for (int scale = 1; scale <= kMaxScale; ++scale) {
            pictures += storedPicture(context, *kind, text, scale).isEmpty() ? 0 : 1;
        }
    }
    qint64 covers = 0;
    const auto books = context.store.query(QStringLiteral("SELECT id FROM books"), {});
    for (const QVariantMap& row : books.value_or(std::vector<QVariantMap>())) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        covers += StoreBooks::cover(context, id, 0).isEmpty() ? 0 : 1;
    }
    return ApiReply::ok(
        {{QStringLiteral("pictures"), pictures}, {QStringLiteral("covers"), covers}});
}

} // namespace

void registerStorePictures(ApiRegistry& registry) {
    registry.addPage(QStringLiteral("GET"), QStringLiteral("/store/picture"), picture);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/store/pictures"),
                         drawAllPictures);
}

} // namespace storeserver
