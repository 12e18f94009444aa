#pragma once
// A bare element for style-sheet matching: a tag, attributes (also as one map, as the
// builder's elements give them, so that siblings alike share their declarations), a parent, and
// room for what a sheet notes of its children.

#include "epub/layout/KXCSSStyledElement.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class PlainStyledElement : public KXCSSStyledElement {
public:
    explicit PlainStyledElement(QString tag, QHash<QString, QString> attributes = {},
                                const PlainStyledElement* parent = nullptr)
        : tag_(std::move(tag))
        , attributes_(std::move(attributes))
        , parent_(parent) {
        for (auto it = attributes_.cbegin(); it != attributes_.cend(); ++it) {
            attributeMap_.insert(it.key(), it.value());
        }
    }

    QString tagName() const override { return tag_; }
    const KXCSSStyledElement* styledParent() const override { return parent_; }
    QString attributeForKey(const QString& key) const override {
        const auto found = attributes_.constFind(key);
        return found == attributes_.constEnd() ? QString() : found.value();
    }
    const QVariantMap* attributeMap() const override { return &attributeMap_; }
    KXCSSChildStyleMemo* childStyleMemo() const override { return &memo_; }

private:
    QString tag_;
    QHash<QString, QString> attributes_;
    QVariantMap attributeMap_;
    const PlainStyledElement* parent_;
    mutable KXCSSChildStyleMemo memo_;
};
