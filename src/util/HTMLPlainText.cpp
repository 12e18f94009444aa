#include "src/util/HTMLPlainText.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextDocument>

namespace {

constexpr QChar kHtmlObjectReplacement = QChar(0xFFFC);

// A document that loads no resource the markup names: a description must not make the app
// read files or addresses of the server's choosing.
class HtmlInertDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

bool htmlNeedsConversion(const QString& text) {
    return text.contains(u'<') || text.contains(u'&');
}

} // namespace

QString HTMLPlainText::plainTextFromHTML(const QString& html) {
    if (html.isNull()) {
        return QString();
    }
    const QString input = html.left(kMaxInputLength);
    if (!htmlNeedsConversion(input)) {
        return input.trimmed();
    }
    // As in HTML, a "<" that starts no tag (a blank, a digit or the end follows) is text; the
    // document's parser would otherwise take the rest of the text for a tag.
    static const QRegularExpression looseLessThan(QStringLiteral("<(?![A-Za-z/!?])"));
    // The parser keeps everything after an unclosed <link> inside it, out of the text; a link
    // element holds no text anyway.
    static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString escaped = input;
    escaped.replace(looseLessThan, QStringLiteral("&lt;"));
    escaped.remove(linkTag);
    HtmlInertDocument document;
    document.setHtml(escaped);
    QString text = document.toPlainText();
    text.remove(kHtmlObjectReplacement);
    return text.trimmed();
}
