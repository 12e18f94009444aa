#pragma once
// An element's merged declarations, read by property name. Most names an element asks for are
// not declared on it: a 64-bit signature of the declared names answers those without searching
// the map.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>

class KXStyleDeclarations {
public:
    explicit KXStyleDeclarations(const QVariantMap& declarations)
        : declarations_(declarations) {
        for (auto it = declarations.keyBegin(); it != declarations.keyEnd(); ++it) {
            signature_ |= bitOf(*it);
        }
    }

    bool isEmpty() const { return declarations_.isEmpty(); }
    bool contains(const QString& name) const {
        return (signature_ & bitOf(name)) != 0 && declarations_.contains(name);
    }
    // The declared value; an invalid QVariant when the name is not declared.
    QVariant value(const QString& name) const {
        return (signature_ & bitOf(name)) != 0 ? declarations_.value(name) : QVariant();
    }
    // The declared value as text; a null QString when the name is not declared. Text values
    // are handed over as they are, without a conversion.
    QString text(const QString& name) const {
        if ((signature_ & bitOf(name)) == 0) {
            return QString();
        }
        const auto found = declarations_.constFind(name);
        if (found == declarations_.cend()) {
            return QString();
        }
        if (found->metaType().id() == QMetaType::QString) {
            return *static_cast<const QString*>(found->constData());
        }
        return found->toString();
    }
    const QVariantMap& map() const { return declarations_; }

private:
    // One of 64 bits chosen by the name's length and its first and last units.
    static std::uint64_t bitOf(const QString& name) {
        if (name.isEmpty()) {
            return 1;
        }
        const unsigned mix =
            unsigned(name.size()) * 31U + name.front().unicode() * 7U + name.back().unicode();
        return std::uint64_t(1) << (mix % 64U);
    }

    const QVariantMap& declarations_;
    std::uint64_t signature_ = 0;
};
