// The community's picture host: the photos of posts at "/zqs/<name>.jpg" (a name of up to four
// parts joined by "/") at their full size, and at "/s<W>x<H>_zqs/<name>.jpg" drawn W × H
// pixels (each side 1 to 2048; larger sides are capped). Pictures are drawn from their name,
// so every name has one; a name whose last part starts with "broken" answers bytes that are
// no picture. Tests queue a drop, a held reply or an HTTP status with `/__test/faults` on the
// whole path.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/ConnectionDropper.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/ImageUploads.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"

#include <httplib.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace storeserver {

namespace communitypictures {

constexpr int kMaxSide = 2048;
constexpr char kJpegType[] = "image/jpeg";
constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kBrokenPrefix[] = "broken";
constexpr char kNotAPicture[] = "this is not a picture\n";

// The full sizes a photo comes in, chosen by its name: landscape, portrait, square, wide.
constexpr int kFullSizes[][2] = {{1200, 900}, {900, 1200}, {1080, 1080}, {1600, 900}};

QByteArray draw(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const auto hue = int(qHash(name) % 360);
    image.fill(QColor::fromHsv(hue, 90, 225));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 60) % 360, 130, 190));
    const int side = std::min(width, height);
    painter.drawEllipse(QPointF(width * 0.3, height * 0.35), side * 0.25, side * 0.25);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 80, 160));
    painter.drawRect(QRectF(0, height * 0.72, width, height * 0.28));
    painter.setPen(QColor(Qt::white));
    QFont font;
    font.setPixelSize(std::max(8, side / 12));
    painter.setFont(font);
    painter.drawText(QRectF(0, height * 0.72, width, height * 0.28), Qt::AlignCenter,
                     QStringLiteral("%1 %2×%3").arg(name.section(u'/', -1)).arg(width).arg(height));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg;
}

void logPicture(const httplib::Request& request, ServerContext& context, const QString& scheme,
                int status, const QString& fault) {
    if (context.test) {
        context.test->log.add({{QStringLiteral("method"), QStringLiteral("GET")},
                               {QStringLiteral("path"), QString::fromStdString(request.path)},
                               {QStringLiteral("scheme"), scheme},
                               {QStringLiteral("status"), status},
                               {QStringLiteral("fault"), fault}});
    }
}

// A side asked for: 1 to 2048, larger ones capped; 0 when it is none.
int side(const std::string& digits) {
    bool valid = false;
    const int value = QString::fromStdString(digits).toInt(&valid);
    return valid && value > 0 ? std::min(value, kMaxSide) : 0;
}

void serve(const httplib::Request& request, httplib::Response& response, ServerContext& context,
           const QString& scheme) {
    const QString path = QString::fromStdString(request.path);
    const auto fault =
        context.test ? context.test->faults.take(FaultQueue::pathTarget(path)) : std::nullopt;
    if (fault && fault->kind == FaultKind::Hold) {
        context.test->faults.waitForRelease();
    }
    if (fault && fault->kind == FaultKind::Drop &&
        ConnectionDropper::drop(request.local_port, request.remote_port)) {
        logPicture(request, context, scheme, 0, fault->kindName());
        return;
    }
    if (fault && fault->kind == FaultKind::Status) {
        response.status = fault->status;
        response.set_content(kNotAPicture, kTextType);
        logPicture(request, context, scheme, response.status, fault->kindName());
        return;
    }
    const QString name = QString::fromStdString(request.matches[3].str());
    // A picture a reader uploaded is answered as it was kept (at every size).
    if (name.startsWith(QLatin1String("up/"))) {
        QFile stored(ImageUploads::storedFile(
            context.folders, name.mid(3) + QString::fromStdString(request.matches[4].str())));
        if (!stored.open(QIODevice::ReadOnly)) {
            response.status = 404;
            response.set_content("no such picture\n", kTextType);
            logPicture(request, context, scheme, 404, {});
            return;
        }
        const QByteArray bytes = stored.readAll();
        response.status = 200;
        response.set_content(bytes.constData(), size_t(bytes.size()),
                             stored.fileName().endsWith(QLatin1String(".png")) ? "image/png"
                                                                               : kJpegType);
        logPicture(request, context, scheme, 200, fault ? fault->kindName() : QString());
        return;
    }
    int width = 0;
    int height = 0;
    if (request.matches[1].matched) {
        width = side(request.matches[1].str());
        height = side(request.matches[2].str());
    } else {
        const auto* full = kFullSizes[qHash(name) % std::size(kFullSizes)];
        width = full[0];
        height = full[1];
    }
    if (width == 0 || height == 0) {
        response.status = 404;
        response.set_content("no such picture\n", kTextType);
        logPicture(request, context, scheme, 404, {});
        return;
    }
    response.status = 200;
    if (name.section(u'/', -1).startsWith(QLatin1String(kBrokenPrefix))) {
        response.set_content(kNotAPicture, kJpegType);
    } else {
        const QByteArray jpeg = draw(name, width, height);
        response.set_content(jpeg.constData(), size_t(jpeg.size()), kJpegType);
    }
    logPicture(request, context, scheme, 200, fault ? fault->kindName() : QString());
}

} // namespace communitypictures

void registerCommunityPictures(ApiRegistry& registry) {
    registry.addStreamRoute(
        QStringLiteral(R"(/(?:s([0-9]{1,6})x([0-9]{1,6})_)?zqs/)"
                       R"(((?:[A-Za-z0-9_-]{1,64}/){0,3}[A-Za-z0-9_-]{1,64})(\.(?:jpg|jpeg|png)))"),
        communitypictures::serve);
}

} // namespace storeserver
