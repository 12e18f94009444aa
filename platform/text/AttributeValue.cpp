#include "platform/text/AttributeValue.h"

namespace platform {

bool AttributeValue::isNumber() const {
    return std::holds_alternative<bool>(value_) || std::holds_alternative<qint64>(value_) ||
           std::holds_alternative<double>(value_);
}

double AttributeValue::toDouble() const {
    if (const auto* b = std::get_if<bool>(&value_)) {
        return *b ? 1 : 0;
    }
    if (const auto* i = std::get_if<qint64>(&value_)) {
        return double(*i);
    }
    if (const auto* d = std::get_if<double>(&value_)) {
        return *d;
    }
    return 0;
}

qint64 AttributeValue::toInteger() const {
    if (const auto* i = std::get_if<qint64>(&value_)) {
        return *i;
    }
    return qint64(toDouble());
}

bool AttributeValue::toBool() const {
    return toDouble() != 0;
}

AttributeValue::ParagraphStyleRef AttributeValue::paragraphStyle() const {
    const auto* style = std::get_if<ParagraphStyleRef>(&value_);
    return style == nullptr ? nullptr : *style;
}

AttributeValue::AttachmentRef AttributeValue::attachment() const {
    const auto* attachment = std::get_if<AttachmentRef>(&value_);
    return attachment == nullptr ? nullptr : *attachment;
}

AttributeValue::RunDelegateRef AttributeValue::runDelegate() const {
    const auto* delegate = std::get_if<RunDelegateRef>(&value_);
    return delegate == nullptr ? nullptr : *delegate;
}

bool operator==(const AttributeValue& a, const AttributeValue& b) {
    if (a.isNumber() && b.isNumber()) {
        return a.toDouble() == b.toDouble();
    }
    if (a.value_.index() != b.value_.index()) {
        return false;
    }
    // The matching indexes checked above mean that b holds a style too, so std::get cannot throw.
    // Two null styles match by pointer; a null against a real style is unequal.
    if (const auto* style = std::get_if<AttributeValue::ParagraphStyleRef>(&a.value_)) {
        const auto& other = std::get<AttributeValue::ParagraphStyleRef>(b.value_);
        return *style == other || (*style && other && **style == *other);
    }
    // Attachments and run delegates are shared pointers, so these compare identity.
    return a.value_ == b.value_;
}

} // namespace platform
