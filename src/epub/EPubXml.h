#pragma once
// The XML work of the EPUB model on libxml2: parsing package, container and navigation files
// (no network, no entity expansion), XPath queries with namespace tables, HTML-tolerant
// parsing of chapter files, and the resolution of the relative URLs a book names.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

class EPubXml {
public:
    // Prefix -> namespace URI, in the order the queries try them.
    using Namespaces = std::vector<std::pair<QString, QString>>;
    using Nodes = std::vector<_xmlNode*>;

    // A parsed document; empty when the text is not XML.
    static std::shared_ptr<_xmlDoc> parseXml(const QString& text);
    static std::shared_ptr<_xmlDoc> parseHtml(const QString& text);

    // The nodes of an XPath expression, from the document root or from `context`; nothing
    // when the expression or its evaluation fails.
    static std::optional<Nodes> query(_xmlDoc* document, const QString& xpath,
                                      const Namespaces& namespaces = {},
                                      _xmlNode* context = nullptr);
    // The expression's text for a literal: quoted with ' or ", or built with concat() when
    // it holds both, so that no outside text can change the query.
    static QString xpathLiteral(const QString& text);

    // The namespaces declared on an element (the default one under "" prefix).
    static Namespaces declaredNamespaces(_xmlNode* element);
    static QString stringValue(_xmlNode* node);
    static QString attribute(_xmlNode* element, const char* name);
    // The element's depth below the document: the root element is 1.
    static int depth(_xmlNode* node);

    // The title text in the head of an HTML document, "" when none.
    static QString htmlHeadTitle(const QString& html);
    // The markup of the children of the element with that id; nothing when the text does not
    // parse or has no such element.
    static std::optional<QString> htmlChildrenOfElementWithID(const QString& html,
                                                              const QString& elementID);

    // The absolute, cleaned local path of `relative` (a URL reference, percent escapes
    // allowed) resolved against the directory URL `base`; nothing for other schemes.
    static std::optional<QString> resolvedPath(const QUrl& base, const QString& relative);
};
