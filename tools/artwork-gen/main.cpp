// artwork-gen: draws the app's own pictures into the app package.
//   artwork-gen RESOURCES_DIR [--list]
// Writes RESOURCES_DIR/<path>@2x.png and @3x.png for every registered picture.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <vector>

namespace {

constexpr int kJpegQuality = 85;

bool writeAtScale(const artwork::Artwork& art, const QDir& root, int scale) {
    // Rounded up so that a fractional size keeps its last row and column: 10.5 points at 3x is
    // 31.5, hence 32 pixels.
    const QSize pixels(int(std::ceil(art.points.width() * scale)),
                       int(std::ceil(art.points.height() * scale)));
    // A photo-like picture (".jpg") is opaque: drawn over white and written as JPEG.
    const bool jpeg = art.relativePath.endsWith(QStringLiteral(".jpg"));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, so it is filled before anything is drawn.
    image.fill(jpeg ? Qt::white : Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted and saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        art.draw(painter, art.points);
    }
    QString path;
    if (jpeg) {
        QString stem = art.relativePath;
        stem.chop(4);
        path = root.filePath(stem + QStringLiteral("@%1x.jpg").arg(scale));
    } else if (art.relativePath.endsWith(QStringLiteral(".png"))) {
        // The scale is not part of this name, so a second scale would overwrite the first; main
        // asks for 1 only.
        path = root.filePath(art.relativePath);
    } else {
        path = root.filePath(art.relativePath + QStringLiteral("@%1x.png").arg(scale));
    }
    // Saving does not create folders; one that cannot be made here shows up as a failed save
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return jpeg ? image.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", kJpegQuality)
                : image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QGuiApplication is built, which picks its platform plugin then; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    // Looked for before the arguments are counted, so --list works without RESOURCES_DIR.
    if (args.contains(QStringLiteral("--list"))) {
        for (const auto& art : artwork::registeredArtwork()) {
            out << art.relativePath << '\t' << art.points.width() << 'x' << art.points.height()
                << '\n';
        }
        return 0;
    }
    if (args.size() != 1) {
        err << "usage: artwork-gen RESOURCES_DIR [--list]\n";
        return 2;
    }
    const QDir root(args.first());
    int failures = 0;
    for (const auto& art : artwork::registeredArtwork()) {
        // A picture named with its ".png" is loaded by that file name: one file, at 1x.
        const bool plainFile = art.relativePath.endsWith(QStringLiteral(".png"));
        for (const int scale : plainFile ? std::vector<int>{1} : std::vector<int>{2, 3}) {
            // A failed picture is counted and the rest are still tried; one failure is enough for
            // exit code 1.
            if (!writeAtScale(art, root, scale)) {
                err << "could not write " << art.relativePath << " at " << scale << "x\n";
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
