/*
 * Turns the text of a book's files into libxml2 trees and reads values back out as Qt types. Text
 * goes through one of the two parse functions, which hand back an owning document; queries then
 * yield raw node pointers into that tree, so the caller must keep the document alive while using
 * them. The HTML helpers run this whole path themselves and return only strings. URL resolution
 * stands apart and works on the names alone, without touching the disk.
 */
#include "src/epub/EPubXml.h"

#include <QtCore/QDir>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

// No network, no external entities, no expansion of entities into the tree; parse errors
// are reported through the result only.
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// NOIMPLIED stops libxml2 from adding html and body elements that the text lacks, so a fragment
// keeps its own top element as the root.
constexpr int kHtmlOptions = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                             HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED;

// The pointer borrows the array's buffer, so callers keep the bytes in a named local until libxml2
// is done with them.
const xmlChar* xml(const QByteArray& bytes) {
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

std::shared_ptr<xmlDoc> own(xmlDoc* document) {
    if (!document) {
        return nullptr;
    }
    return std::shared_ptr<xmlDoc>(document, xmlFreeDoc);
}

// Looks at direct children only and ignores case. A null parent gives null, which lets calls be
// nested without checks in between.
xmlNode* firstChildElement(xmlNode* parent, const char* name) {
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            xmlStrcasecmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<xmlDoc> EPubXml::parseXml(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    auto document =
        own(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", kXmlOptions));
    // Entities declared by the file itself are refused: reading text through nested ones
    // could grow without bound, and package files never need them.
    if (document && document->intSubset &&
        (document->intSubset->entities || document->intSubset->pentities)) {
        // A DOCTYPE without entity declarations still passes, as do character references such as
        // &#233;, since neither fills these tables.
        return nullptr;
    }
    return document;
}

std::shared_ptr<xmlDoc> EPubXml::parseHtml(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return own(
        htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", kHtmlOptions));
}

// A failure gives nothing, while a valid expression without matches gives an empty list. An
// expression starting with / or // still searches from the document root, even when a context is
// given.
std::optional<EPubXml::Nodes> EPubXml::query(xmlDoc* document, const QString& xpath,
                                             const Namespaces& namespaces, xmlNode* context) {
    if (!document) {
        return std::nullopt;
    }
    const std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xpathContext(
        xmlXPathNewContext(document), xmlXPathFreeContext);
    if (!xpathContext) {
        return std::nullopt;
    }
    for (const auto& [prefix, uri] : namespaces) {
        const QByteArray prefixBytes = prefix.toUtf8();
        const QByteArray uriBytes = uri.toUtf8();
        // XPath 1.0 has no default namespace, so an empty prefix fails the whole query. Entries
        // from declaredNamespaces() can have one and need a made-up prefix first.
        if (prefix.isEmpty() ||
            xmlXPathRegisterNs(xpathContext.get(), xml(prefixBytes), xml(uriBytes)) != 0) {
            return std::nullopt;
        }
    }
    if (context) {
        xpathContext->node = context;
    }
    const QByteArray expression = xpath.toUtf8();
    const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(xml(expression), xpathContext.get()), xmlXPathFreeObject);
    if (!result) {
        return std::nullopt;
    }
    Nodes nodes;
    // An expression that yields a string, number or boolean also ends as an empty list.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            nodes.push_back(result->nodesetval->nodeTab[i]);
        }
    }
    return nodes;
}

QString EPubXml::xpathLiteral(const QString& text) {
    if (!text.contains(u'\'')) {
        return u'\'' + text + u'\'';
    }
    if (!text.contains(u'"')) {
        return u'"' + text + u'"';
    }
    // Splitting at apostrophes leaves pieces that fit in single quotes, with each apostrophe put
    // back in double quotes. For example, a'b"c becomes concat('a', "'", 'b"c', ''); the last ''
    // adds no text.
    QStringList parts;
    const QStringList pieces = text.split(u'\'');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            parts.append(QStringLiteral("\"'\""));
        }
        if (!pieces.at(i).isEmpty()) {
            parts.append(u'\'' + pieces.at(i) + u'\'');
        }
    }
    return QStringLiteral("concat(%1, '')").arg(parts.join(QStringLiteral(", ")));
}

// Namespaces inherited from ancestors are not listed.
EPubXml::Namespaces EPubXml::declaredNamespaces(xmlNode* element) {
    Namespaces namespaces;
    for (xmlNs* ns = element ? element->nsDef : nullptr; ns; ns = ns->next) {
        namespaces.emplace_back(fromXml(ns->prefix).trimmed(), fromXml(ns->href));
    }
    return namespaces;
}

QString EPubXml::stringValue(xmlNode* node) {
    if (!node) {
        return {};
    }
    // libxml2 returns a fresh copy holding the text of all descendants, which must be released
    // with xmlFree once converted.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = fromXml(content);
    xmlFree(content);
    return text;
}

QString EPubXml::attribute(xmlNode* element, const char* name) {
    if (!element) {
        return {};
    }
    // xmlGetProp matches the local name whatever the attribute's namespace. A missing attribute
    // gives a null string, an empty one a non-null empty string.
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

int EPubXml::depth(xmlNode* node) {
    int level = 0;
    for (xmlNode* parent = node ? node->parent : nullptr;
         parent && parent->type != XML_DOCUMENT_NODE && parent->type != XML_HTML_DOCUMENT_NODE;
         parent = parent->parent) {
        ++level;
    }
    // For a title inside metadata inside package, the loop counts two ancestors and the result is
    // 3; a null node gives 0.
    return node ? level + 1 : 0;
}

QString EPubXml::htmlHeadTitle(const QString& html) {
    const auto document = parseHtml(html);
    if (!document) {
        return QString::fromLatin1("");
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    // The head must be a direct child of the root and the title a direct child of the head, so an
    // SVG title in the body is not picked up.
    xmlNode* title = firstChildElement(firstChildElement(root, "head"), "title");
    return title ? stringValue(title) : QString::fromLatin1("");
}

std::optional<QString> EPubXml::htmlChildrenOfElementWithID(const QString& html,
                                                            const QString& elementID) {
    const auto document = parseHtml(html);
    if (!document) {
        return std::nullopt;
    }
    const auto nodes =
        query(document.get(), QStringLiteral("//*[@id=%1]").arg(xpathLiteral(elementID)));
    if (!nodes || nodes->empty()) {
        return std::nullopt;
    }
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(),
                                                                      xmlBufferFree);
    if (!buffer) {
        return std::nullopt;
    }
    // Dumping child by child leaves out the element's own tags but keeps its direct text. An
    // element without children gives an empty string, not nothing.
    for (xmlNode* child = nodes->front()->children; child; child = child->next) {
        xmlNodeDump(buffer.get(), document.get(), child, 0, 0);
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                             xmlBufferLength(buffer.get()));
}

std::optional<QString> EPubXml::resolvedPath(const QUrl& base, const QString& relative) {
    if (!base.isLocalFile()) {
        return std::nullopt;
    }
    const QUrl reference(relative, QUrl::TolerantMode);
    // An empty reference is invalid in QUrl and ends here, as do schemes such as http or data.
    if (!reference.isValid() || (!reference.scheme().isEmpty() && !reference.isLocalFile())) {
        return std::nullopt;
    }
    // The base needs its trailing slash: x.html against /b/OEBPS/ gives /b/OEBPS/x.html, but
    // against /b/OEBPS it gives /b/x.html. The result may lie outside the base, as ../x.html does.
    const QUrl resolved = base.resolved(reference);
    if (!resolved.isLocalFile()) {
        return std::nullopt;
    }
    // Decoded fully, so that an escaped separator or ".." cannot slip past the cleaning.
    const QString path = resolved.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}
