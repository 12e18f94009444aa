#include "src/util/HTMLPlainText.h"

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
    HtmlInertDocument document;
    document.setHtml(input);
    QString text = document.toPlainText();
    text.remove(kHtmlObjectReplacement);
    return text.trimmed();
}
