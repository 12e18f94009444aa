/*
 * Turns a chart's list of dictionaries into parallel x and y lists, where equal positions belong
 * together, and supplies the largest value and the drawing animation.
 */
#include "ui/QVChartData.h"

#include "platform/core/VariantInteger.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <optional>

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
        // QMap sorts its keys, so the first entry is the one with the smallest key, not the one
        // inserted first: {"b": 2, "a": 1} gives "a" and 1.
        data.x.append(entry.firstKey());
        data.y.append(entry.first());
    }
    return data;
}

bool QVChartData::takeOnce(const QVariantList& list, QVariantList& kept, QVariantList& x,
                           QVariantList& y) {
    // An empty `list` leaves `kept` empty, so a later call can still supply the data.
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
    // Starting without a value instead of 0 keeps all-negative data right: -5 and -2 give -2.
    std::optional<float> largest;
    for (const QVariant& value : values) {
        if (!platform::VariantInteger::isNumber(value)) {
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
