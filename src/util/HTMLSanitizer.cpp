/*
 * Parses post markup with libxml2 and writes new markup from the resulting tree, so a tag or
 * attribute reaches the output only when the writer spells it out. sanitizedHTML builds the tree
 * and starts the walk. sanWriteNode and sanWriteChildren then call each other down the tree and
 * append to one shared string, asking isAllowedLinkTarget about each link on the way.
 */
#include "src/util/HTMLSanitizer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace {

constexpr char kSanColorAttribute[] = "color";
constexpr char kSanHrefAttribute[] = "href";
// Elements whose content is code, not text.
constexpr const char* kSanDroppedElements[] = {"script", "style"};
// libxml2 nests deeper trees only on request; this keeps the walk's recursion bounded too.
constexpr int kSanMaxDepth = 256;

QString sanName(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toLower();
}

QString sanAttribute(xmlNode* node, const char* key) {
    // xmlGetProp returns a copy that the caller owns, hence the xmlFree once the text has been
    // converted.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(key));
    if (!value) {
        return QString();
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Accepts #rgb, #rrggbb or a bare word of 1 to 20 letters. The word is not checked against a list
// of colour names, but quotes, blanks and brackets cannot pass.
bool sanIsAllowedColor(const QString& color) {
    static const QRegularExpression pattern(
        QStringLiteral("^(#[0-9A-Fa-f]{3}|#[0-9A-Fa-f]{6}|[A-Za-z]{1,20})$"));
    return pattern.match(color.trimmed()).hasMatch();
}

void sanWriteChildren(xmlNode* node, QString& out, int depth);

void sanWriteNode(xmlNode* node, QString& out, int depth) {
    // Nodes below the limit are left out together with their text.
    if (depth > kSanMaxDepth) {
        return;
    }
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        // The parser has already decoded the entities, so the text must be escaped again:
        // "&lt;b&gt;" in a post arrives here as "<b>" and has to leave as "&lt;b&gt;".
        out += QString::fromUtf8(reinterpret_cast<const char*>(node->content)).toHtmlEscaped();
        return;
    }
    if (node->type != XML_ELEMENT_NODE) {
        return;
    }
    const QString tag = sanName(node);
    for (const char* dropped : kSanDroppedElements) {
        if (tag == QLatin1String(dropped)) {
            return;
        }
    }
    // br is written without a closing tag and its children are not visited, so it returns before
    // the open and close handling below.
    if (tag == QLatin1String("br")) {
        out += QStringLiteral("<br>");
        return;
    }
    // Stays empty for an element that is not kept, which includes a link whose target is refused;
    // only its children are then written.
    QString open;
    if (tag == QLatin1String("p") || tag == QLatin1String("b")) {
        open = QStringLiteral("<%1>").arg(tag);
    } else if (tag == QLatin1String("font")) {
        const QString color = sanAttribute(node, kSanColorAttribute);
        open = sanIsAllowedColor(color)
                   ? QStringLiteral("<font color=\"%1\">").arg(color.trimmed().toHtmlEscaped())
                   : QStringLiteral("<font>");
    } else if (tag == QLatin1String("a")) {
        const QString href = sanAttribute(node, kSanHrefAttribute).trimmed();
        if (HTMLSanitizer::isAllowedLinkTarget(href)) {
            open = QStringLiteral("<a href=\"%1\">").arg(href.toHtmlEscaped());
        }
    }
    if (open.isEmpty()) {
        sanWriteChildren(node, out, depth + 1);
        return;
    }
    out += open;
    sanWriteChildren(node, out, depth + 1);
    out += QStringLiteral("</%1>").arg(tag);
}

void sanWriteChildren(xmlNode* node, QString& out, int depth) {
    for (xmlNode* child = node->children; child; child = child->next) {
        sanWriteNode(child, out, depth);
    }
}

} // namespace

bool HTMLSanitizer::isAllowedLinkTarget(const QString& href) {
    // "//host/path" has no scheme but still names another host, so it is refused before the
    // relative path rule below could see it.
    if (href.isEmpty() || href.startsWith(QLatin1String("//"))) {
        return false;
    }
    const QUrl url(href);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) {
        // A path on the page's own site: no scheme and no host of its own.
        return url.host().isEmpty() && !href.contains(u':');
    }
    // A web address needs a host too, so "http:" followed by a path alone is refused.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString HTMLSanitizer::sanitizedHTML(const QString& html) {
    if (html.trimmed().isEmpty()) {
        return QString();
    }
    // The cut counts UTF-16 units. 262,144 of them make at most 786,432 UTF-8 bytes, so the size
    // still fits the int that the parser takes.
    const QByteArray input = html.left(kMaxInputLength).toUtf8();
    // The fragment sits in a body of its own so that the parser does not move leading text
    // into a head; no network, no error output, no entity loading.
    const QByteArray document =
        QByteArrayLiteral("<html><body>") + input + QByteArrayLiteral("</body></html>");
    htmlDocPtr doc = htmlReadMemory(document.constData(), int(document.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_RECOVER);
    if (!doc) {
        // With no tree to walk, the cut input is shown as plain text, its tags included.
        return html.left(kMaxInputLength).toHtmlEscaped();
    }
    QString out;
    xmlNode* root = xmlDocGetRootElement(doc);
    for (xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && sanName(node) == QLatin1String("body")) {
            sanWriteChildren(node, out, 0);
        } else if (node->type == XML_ELEMENT_NODE && sanName(node) == QLatin1String("head")) {
            // Text the parser put into a head (a stray title) is still the post's text.
            sanWriteChildren(node, out, 0);
        }
    }
    // The document owns every node, so it is freed only after the walk; the output holds its own
    // copies of the text.
    xmlFreeDoc(doc);
    return out;
}
