#pragma once
// The marker of a CSS list: its kind (disc, decimal, letters ...), inside or outside the text,
// an optional marker image and the number of the first item; gives each item's prefix text.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <limits>
#include <memory>
#include <optional>

class KXCSSListStyle {
public:
    // What a keyword maps to when there is none.
    static constexpr qint64 kInvalidValue = std::numeric_limits<qint64>::max();

    enum Type : qint64 {
        TypeInherit = 0,
        TypeNone = 1,
        TypeCircle = 2,
        TypeDecimal = 3,
        TypeDecimalLeadingZero = 4,
        TypeDisc = 5,
        TypeSquare = 6,
        TypeUpperAlpha = 7,
        TypeUpperLatin = 8,
        TypeLowerAlpha = 9,
        TypeLowerLatin = 10,
        TypePlus = 11,
        TypeUnderscore = 12,
        TypeImage = 13,
        TypeLowerRoman = 14,
        TypeUpperRoman = 15,
    };

    enum Position : qint64 {
        PositionInherit = 0,
        PositionInside = 1,
        PositionOutside = 2,
    };

    // Every field 0 or empty (`init`): the builder's computed list styles start so.
    KXCSSListStyle() = default;
    // `initWithStyles:`: outside, first item 1, then the declarations applied.
    explicit KXCSSListStyle(const QVariantMap& styles);
    // Copies share nothing by accident: copy() is the one way to duplicate a style.
    KXCSSListStyle(const KXCSSListStyle&) = delete;
    KXCSSListStyle& operator=(const KXCSSListStyle&) = delete;

    // Reads "list-style", or "list-style-type", "list-style-position" and "list-style-image".
    void updateFromStyleDictionary(const QVariantMap& styles);

    // Keyword to value, compared lower-cased; a null text gives kInvalidValue.
    static qint64 listStyleTypeFromString(const QString& keyword);
    static qint64 listStylePositionFromString(const QString& keyword);
    // Set the field when the keyword maps (true), else leave it (false; only for a null text).
    bool setTypeWithString(const QString& keyword);
    bool setPositionWithString(const QString& keyword);

    // The prefix of item `counter`, wrapped in tabs by position; nothing for kinds without marker.
    std::optional<QString> prefixWithCounter(qint64 counter) const;
    bool isOrdered() const;

    // A new style with type, position and image; its first item number is 0.
    std::shared_ptr<KXCSSListStyle> copy() const;
    QString description() const;

    qint64 type() const { return type_; }
    void setType(qint64 type) { type_ = type; }
    qint64 position() const { return position_; }
    void setPosition(qint64 position) { position_ = position; }
    const QString& imageName() const { return imageName_; }
    void setImageName(const QString& imageName) { imageName_ = imageName; }
    qint64 startingItemNumber() const { return startingItemNumber_; }
    void setStartingItemNumber(qint64 number) { startingItemNumber_ = number; }
    bool inherit() const { return inherit_; }
    void setInherit(bool inherit) { inherit_ = inherit; }
    // The tag of the list element ("ol", "ul"); empty for a style made otherwise.
    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

private:
    qint64 type_ = 0;
    qint64 position_ = 0;
    QString imageName_;
    qint64 startingItemNumber_ = 0;
    bool inherit_ = false;
    QString tag_;
};
