#include "ui/QVReusableCellMapping.h"

QVReusableCellMapping::QVReusableCellMapping(const QVReusableCellMapping& other)
    : identifier_(other.qeb_cellReuseIdetifier()) {}

QVReusableCellMapping& QVReusableCellMapping::operator=(const QVReusableCellMapping& other) {
    if (this != &other) {
        setQeb_cellReuseIdetifier(other.qeb_cellReuseIdetifier());
    }
    return *this;
}

std::optional<QString> QVReusableCellMapping::qeb_cellReuseIdetifier() const {
    const std::lock_guard guard(lock_);
    return identifier_;
}

void QVReusableCellMapping::setQeb_cellReuseIdetifier(std::optional<QString> identifier) {
    const std::lock_guard guard(lock_);
    // Texts are values: the caller changing its own text later does not change this one.
    identifier_ = std::move(identifier);
}
