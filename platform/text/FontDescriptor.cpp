/*
 * Builds two kinds of descriptor and prints them for logs. Requests, by family or by name, fill in
 * only the attributes asked for and leave the rest absent; descriptors of real faces copy the
 * details that the font code read from the face and are marked concrete.
 */
#include "platform/text/FontDescriptor.h"

#include <QtCore/QStringList>

namespace platform {

FontDescriptor FontDescriptor::withFamily(const QString& family, double pointSize,
                                          std::uint32_t symbolicTraits) {
    FontDescriptor descriptor;
    descriptor.family_ = family;
    descriptor.pointSize_ = pointSize;
    // Zero means no traits were asked for, so the field stays absent and takes no part in
    // matching; a stored 0 would be a present value.
    if (symbolicTraits != 0) {
        descriptor.traits_ = symbolicTraits;
    }
    return descriptor;
}

FontDescriptor FontDescriptor::withName(const QString& postScriptName, double pointSize) {
    FontDescriptor descriptor;
    descriptor.name_ = postScriptName;
    descriptor.pointSize_ = pointSize;
    return descriptor;
}

// Features stay empty, since the details carry none; Font::descriptor() adds its own afterwards.
// Equality compares faceId_ as well, so descriptors of two separately loaded faces differ even
// when their names agree.
FontDescriptor FontDescriptor::forFace(const FaceDetails& details, double pointSize) {
    FontDescriptor descriptor;
    descriptor.family_ = details.family;
    descriptor.name_ = details.postScriptName;
    descriptor.pointSize_ = pointSize;
    descriptor.traits_ = details.symbolicTraits;
    descriptor.style_ = details.style;
    descriptor.fullName_ = details.fullName;
    descriptor.filePath_ = details.filePath;
    descriptor.faceIndex_ = details.faceIndex;
    descriptor.weight_ = details.weight;
    descriptor.slant_ = details.slant;
    descriptor.concrete_ = true;
    descriptor.faceId_ = details.faceId;
    return descriptor;
}

QString FontDescriptor::description() const {
    QStringList parts;
    if (family_) {
        parts << QStringLiteral("family=%1").arg(*family_);
    }
    if (name_) {
        parts << QStringLiteral("name=%1").arg(*name_);
    }
    if (pointSize_ > 0) {
        parts << QStringLiteral("size=%1").arg(pointSize_);
    }
    if (traits_) {
        parts << QStringLiteral("traits=0x%1").arg(*traits_, 0, 16);
    }
    if (!features_.isEmpty()) {
        QStringList tags;
        for (const QByteArray& tag : features_) {
            tags << QString::fromLatin1(tag);
        }
        parts << QStringLiteral("features=%1").arg(tags.join(QLatin1Char(',')));
    }
    // The requests built above never set a style, so it is printed for real faces only.
    if (concrete_) {
        parts << QStringLiteral("style=%1").arg(style_);
    }
    return QStringLiteral("<FontDescriptor %1>").arg(parts.join(QLatin1Char(' ')));
}

} // namespace platform
