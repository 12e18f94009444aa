#pragma once
// What one chapter's elements read again and again from the same declaration texts: colours,
// the words of a "border" shorthand, the parts of box lengths and margins and the border style
// codes. The results depend on the text alone, so every element of a conversion shares one memo
// (one thread at a time) and each text is read once.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <array>
#include <optional>

class KXHTMLElementStyleMemo {
public:
    // The words of a "border" shorthand sorted by what they give: width, style and colour
    // (each empty when the shorthand has none).
    struct BorderWords {
        QString width;
        QString style;
        QString color;
    };

    // The colour `text` names, read by `read` the first time.
    std::optional<QColor> color(const QString& text, std::optional<QColor> (*read)(const QString&));
    // The words of the shorthand `text`, sorted by `sort` the first time.
    BorderWords borderWords(const QString& text, BorderWords (*sort)(const QString&));
    // The ways a value is cut into words, each kept apart.
    enum class Split { Padding, BorderWidths, Margin, Count };
    // The words `split` cuts `text` into, the first time.
    QStringList words(Split kind, const QString& text, QStringList (*split)(const QString&));
    // The border style codes of the words of `text`, made by `read` the first time.
    QList<double> styleCodes(const QString& text, QList<double> (*read)(const QString&));

private:
    // Texts kept per kind at most; a chapter of endless different inline values reads the
    // rest each time instead of growing the memo.
    static constexpr qsizetype kLimit = 4096;

    QHash<QString, std::optional<QColor>> colors_;
    QHash<QString, BorderWords> borders_;
    std::array<QHash<QString, QStringList>, std::size_t(Split::Count)> words_;
    QHash<QString, QList<double>> styleCodes_;
};
