#include "ui/QVChartData.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <optional>

namespace {

// Decoded JSON numbers (booleans among them, as the platform's number objects hold them).
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QVChartData QVChartData::split(const QVariantList& list) {
    QVChartData data;
    for (const QVariant& element : list) {
        if (element.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap entry = element.toMap();
        if (entry.isEmpty()) {
            continue;
        }
        data.x.append(entry.firstKey());
        data.y.append(entry.first());
    }
    return data;
}

bool QVChartData::takeOnce(const QVariantList& list, QVariantList& kept, QVariantList& x,
                           QVariantList& y) {
    if (!kept.isEmpty()) {
        return false;
    }
    kept = list;
    QVChartData data = split(list);
    x = std::move(data.x);
    y = std::move(data.y);
    return true;
}

float QVChartData::maxNumber(const QVariantList& values) {
    std::optional<float> largest;
    for (const QVariant& value : values) {
        if (!isNumber(value)) {
            continue;
        }
        const float number = value.toFloat();
        largest = largest ? std::max(*largest, number) : number;
    }
    return largest.value_or(0);
}

platform::LayerAnimation QVChartData::strokeEndAnimation(double seconds) {
    auto animation = platform::LayerAnimation::basic(QStringLiteral("strokeEnd"));
    animation.fromValue = 0.0;
    animation.toValue = 1.0;
    animation.duration = seconds;
    animation.timingFunction = platform::AnimationCurve::easeInEaseOut();
    return animation;
}
