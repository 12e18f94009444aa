#include "src/util/HTMLPlainText.h"

#include <QtCore/QHash>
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

// The character a reference names, by what stands between "&" and ";" ("amp", "#38",
// "#x26"); empty for one it does not know or a code that is no character.
QString htmlReferencedCharacter(const QString& name) {
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
    };
    if (const auto found = named.constFind(name); found != named.cend()) {
        return *found;
    }
    if (!name.startsWith(u'#')) {
        return QString();
    }
    bool valid = false;
    const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
    const uint code = name.mid(hex ? 2 : 1).toUInt(&valid, hex ? 16 : 10);
    if (!valid || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return QString();
    }
    const char32_t character = code;
    return QString::fromUcs4(&character, 1);
}

} // namespace

QString HTMLPlainText::decodedReferences(const QString& text, std::vector<qsizetype>* positions) {
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-z]{2,6});"));
    if (positions) {
        positions->clear();
        positions->reserve(size_t(text.size()) + 1);
    }
    // Copies text[from, to) unchanged, each character to the next place of the result.
    QString decoded;
    const auto keep = [&](qsizetype from, qsizetype to) {
        if (positions) {
            for (qsizetype i = from; i < to; ++i) {
                positions->push_back(decoded.size() + i - from);
            }
        }
        decoded += QStringView(text).mid(from, to - from);
    };
    qsizetype at = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString character = htmlReferencedCharacter(match.captured(1));
        if (character.isEmpty()) {
            continue;
        }
        keep(at, match.capturedStart());
        if (positions) {
            positions->insert(positions->end(), size_t(match.capturedLength()), decoded.size());
        }
        decoded += character;
        at = match.capturedEnd();
    }
    keep(at, text.size());
    if (positions) {
        positions->push_back(decoded.size());
    }
    return decoded;
}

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
