#pragma once
// One value of an attributed string's attribute: a number, text, colour, URL, geometry, font,
// paragraph style, shadows, map, object list, attachment or run delegate.

#include "platform/core/EdgeInsets.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/Shadow.h"
#include "platform/text/SharedObjectList.h"
#include "platform/text/TextAttachment.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <concepts>
#include <memory>
#include <type_traits>
#include <variant>

namespace platform {

class AttributeValue {
public:
    using ParagraphStyleRef = std::shared_ptr<const ParagraphStyle>;
    using AttachmentRef = std::shared_ptr<TextAttachment>;
    using RunDelegateRef = std::shared_ptr<const RunDelegate>;

    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QColor, QUrl,
                                 QPointF, QSizeF, EdgeInsets, Font, ParagraphStyleRef, ShadowList,
                                 QVariantMap, SharedObjectList, AttachmentRef, RunDelegateRef>;

    AttributeValue() = default;
    template <std::integral T>
    AttributeValue(T value) {
        if constexpr (std::is_same_v<T, bool>) {
            value_ = value;
        } else {
            value_ = qint64(value);
        }
    }
    template <std::floating_point T>
    AttributeValue(T value)
        : value_(double(value)) {}
    AttributeValue(const char* value)
        : value_(QString::fromUtf8(value)) {}
    AttributeValue(QString value)
        : value_(std::move(value)) {}
    AttributeValue(QColor value)
        : value_(std::move(value)) {}
    AttributeValue(QUrl value)
        : value_(std::move(value)) {}
    AttributeValue(QPointF value)
        : value_(value) {}
    AttributeValue(QSizeF value)
        : value_(value) {}
    AttributeValue(EdgeInsets value)
        : value_(value) {}
    AttributeValue(Font value)
        : value_(std::move(value)) {}
    AttributeValue(ParagraphStyleRef value)
        : value_(std::move(value)) {}
    AttributeValue(const ParagraphStyle& value)
        : value_(std::make_shared<const ParagraphStyle>(value)) {}
    AttributeValue(ShadowList value)
        : value_(std::move(value)) {}
    AttributeValue(QVariantMap value)
        : value_(std::move(value)) {}
    AttributeValue(SharedObjectList value)
        : value_(std::move(value)) {}
    AttributeValue(AttachmentRef value)
        : value_(std::move(value)) {}
    template <class T>
    requires std::is_base_of_v<TextAttachment, T> AttributeValue(std::shared_ptr<T> value)
        : value_(AttachmentRef(std::move(value))) {}
    AttributeValue(RunDelegateRef value)
        : value_(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isNumber() const;

    // Numbers convert among themselves (true is 1); anything else reads as 0 / false.
    bool toBool() const;
    double toDouble() const;
    qint64 toInteger() const;

    // The held value when it is of that kind, else null (or an empty value).
    const QString* text() const { return std::get_if<QString>(&value_); }
    const QColor* color() const { return std::get_if<QColor>(&value_); }
    const QUrl* url() const { return std::get_if<QUrl>(&value_); }
    const QPointF* point() const { return std::get_if<QPointF>(&value_); }
    const QSizeF* size() const { return std::get_if<QSizeF>(&value_); }
    const EdgeInsets* insets() const { return std::get_if<EdgeInsets>(&value_); }
    const ShadowList* shadows() const { return std::get_if<ShadowList>(&value_); }
    const QVariantMap* map() const { return std::get_if<QVariantMap>(&value_); }
    const SharedObjectList* objects() const { return std::get_if<SharedObjectList>(&value_); }
    const Font* font() const { return std::get_if<Font>(&value_); }
    ParagraphStyleRef paragraphStyle() const;
    AttachmentRef attachment() const;
    RunDelegateRef runDelegate() const;

    const Storage& storage() const { return value_; }

    // Numbers compare by value across kinds, fonts and paragraph styles by what they
    // describe (fonts by face, size, shear and features), attachments, run delegates and object
    // lists by identity, the rest by value.
    friend bool operator==(const AttributeValue& a, const AttributeValue& b);

private:
    Storage value_;
};

} // namespace platform
