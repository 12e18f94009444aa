#pragma once
// Operations on the engine's styled text (the attributed-string extension KXCoreText): the text
// written back as HTML or as plain text, list-item prefixes and numbers, the ranges of a list,
// a text block or an anchor, and the attachments it carries.

#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class KXCSSListStyle;
class KXTextAttachment;
class KXTextBlock;

class NSAttributedStringKXCoreText {
public:
    // The attribute key that marks a list prefix, and its value.
    static const QString kFieldKey;
    static const QString kListPrefixField;
    // What an attachment becomes in plain text.
    static const QString kAttachmentPlaceholder;

    // An HTML fragment: one block per paragraph (p, li, h1 to h6, or span for a last paragraph
    // without a line feed), lists opened and closed around their items, spans and links with
    // their CSS, images and videos as empty elements.
    static QString htmlString(const platform::AttributedString& text);
    // The list's opening tag ("<ol style=…>" or "<ul style=…>") or closing tag.
    static QString _tagRepresentationForListStyle(const KXCSSListStyle& listStyle, bool closingTag);
    // The text with every object replacement character written as "[图]".
    static QString plainTextString(const platform::AttributedString& text);

    // The styled marker of a list item (between tabs, or an image marker) in the item's
    // font without bold and italic, its colour and a paragraph style with the list's tab stops;
    // none for lists without markers.
    static std::optional<platform::AttributedString>
    prefixForListItemWithCounter(quint64 counter, const std::shared_ptr<KXCSSListStyle>& listStyle,
                                 double listIndent, const platform::AttributeMap& attributes);
    // The number of the item at the index within the list; 0 when the index is in no list.
    static qint64 itemNumberInTextList(const platform::AttributedString& text,
                                       const std::shared_ptr<KXCSSListStyle>& list,
                                       qsizetype index);

    // The stretch around the index whose list or block array holds the object; location 0 and
    // length kNotFound when the index is outside it.
    static platform::TextRange rangeOfTextList(const platform::AttributedString& text,
                                               const std::shared_ptr<KXCSSListStyle>& list,
                                               qsizetype index);
    static platform::TextRange rangeOfTextBlock(const platform::AttributedString& text,
                                                const std::shared_ptr<KXTextBlock>& block,
                                                qsizetype index);
    static platform::TextRange _rangeOfObject(const platform::AttributedString& text,
                                              const void* object, const QString& key,
                                              qsizetype index);
    // The first run whose KXAnchor is the name; location kNotFound, length 0 when none.
    static platform::TextRange rangeOfAnchorNamed(const platform::AttributedString& text,
                                                  const QString& name);

    using AttachmentPredicate = std::function<bool(const KXTextAttachment&)>;
    // The accepted attachments in text order; none when no attachment is accepted.
    static std::optional<QList<std::shared_ptr<KXTextAttachment>>>
    textAttachmentsWithPredicate(const platform::AttributedString& text,
                                 const AttachmentPredicate& predicate);
};
