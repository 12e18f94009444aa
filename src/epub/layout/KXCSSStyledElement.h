#pragma once
// What a style sheet needs to know of an element to match rules against it: its tag name, its
// parent and its attributes. The HTML element implements it.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class KXCSSStylesheet;

// The declarations a sheet found for an element's last child, kept with the element: a next
// child with the same tag and attributes under the same parent gets the same declarations.
struct KXCSSChildStyleMemo {
    const KXCSSStylesheet* sheet = nullptr;
    QString tag;
    QVariantMap attributes;
    QVariantMap declarations;
};

class KXCSSStyledElement {
public:
    virtual ~KXCSSStyledElement() = default;

    // The element name as the parser gives it (lower case).
    virtual QString tagName() const = 0;
    // The enclosing element, or null at the top. Valid while the element is.
    virtual const KXCSSStyledElement* styledParent() const = 0;
    // The attribute's text; a null QString when the element has no such attribute.
    virtual QString attributeForKey(const QString& key) const = 0;
    // Whether an element before this one under the same parent (the one right before it when
    // `immediate`) matches `compound`: a tag "p", a class ".note" or both "h2.title".
    virtual bool followsSibling(const QString& /*compound*/, bool /*immediate*/) const {
        return false;
    }
    // All the element's attributes, or null when it cannot give them at once.
    virtual const QVariantMap* attributeMap() const { return nullptr; }
    // Room for the declarations of this element's last child; null when it keeps none.
    virtual KXCSSChildStyleMemo* childStyleMemo() const { return nullptr; }
};
