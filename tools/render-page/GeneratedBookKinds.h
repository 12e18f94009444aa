#pragma once
// The kinds of generated book the pagination figures are taken on, beside the plain English and
// Chinese ones: what books nobody here wrote hold and cost the most per core. Each kind is the
// same bytes on every run.
//   en, zh   the plain generated books (GeneratedBook.h)
//   tables   a heavy style sheet (hundreds of rules of classes, descendants, children,
//            attributes and counted siblings) and a large table in every chapter
//   svg      SVG documents as spine items (shapes and lines of text, some set glyph by glyph
//            with x lists and tspans) between short chapters
//   woff     a short book set in faces of its own packed as WOFF (regular, italic and bold)
//   math     a long book of formulas in MathML, inline and as blocks, among the paragraphs
//   long     one chapter of about 1 MB of text

#include "tests/text/FontTestFixtures.h"
#include "tools/render-page/GeneratedBook.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace generatedbook {

namespace kinds {

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A table of `rows` rows of five columns: a code, a name, two figures and a description.
inline QString largeTable(int chapter, int rows, detail::Lcg& random) {
    const QStringList& words = detail::englishWords();
    const auto word = [&] { return words[int(random.next() % std::uint32_t(words.size()))]; };
    QString html = QStringLiteral("<div class=\"sec%1 tablewrap\"><table class=\"data t%2\">"
                                  "<caption>Table %3. Figures of the %4 %5</caption><thead><tr>"
                                  "<th scope=\"col\">Code</th><th scope=\"col\">Name</th>"
                                  "<th scope=\"col\" class=\"num\">Count</th>"
                                  "<th scope=\"col\" class=\"num\">Share</th>"
                                  "<th scope=\"col\">Description</th></tr></thead><tbody>\n")
                       .arg(chapter % 12)
                       .arg(chapter % 7)
                       .arg(chapter + 1)
                       .arg(word(), word());
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr class=\"r%1\"><td class=\"c0 code\">%2</td>"
                               "<td class=\"c1\"><span class=\"em%3\">%4 %5</span></td>"
                               "<td class=\"c2 num\">%6</td><td class=\"c3 num\">%7.%8</td>"
                               "<td class=\"c4\">%9</td></tr>\n")
                    .arg(row % 4)
                    .arg(QStringLiteral("%1%2")
                             .arg(random.next() % 0xFFF, 3, 16, QChar(u'0'))
                             .arg(QChar(u'A' + int(random.next() % 26))))
                    .arg(row % 5)
                    .arg(word(), word())
                    .arg(random.between(1, 99999))
                    .arg(random.between(0, 99))
                    .arg(random.between(0, 9))
                    .arg(detail::escaped(detail::englishSentence(random)));
    }
    return html + QStringLiteral("</tbody></table></div>\n");
}

// A style sheet of about `count` rules of every selector kind books use, most of which match
// nothing, as a publisher's shared style sheet does.
inline QByteArray heavyStyle(int count) {
    QByteArray css = "table { border-collapse: collapse; margin: 1em 0; width: 100%; }\n"
                     "caption { font-weight: bold; margin-bottom: 0.3em; }\n"
                     "td, th { border: 1px solid #999; padding: 2px 4px; vertical-align: top; }\n"
                     "th { background-color: #eee; text-align: left; }\n"
                     "td.num, th.num { text-align: right; }\n"
                     "td.code { font-family: monospace; }\n"
                     "tbody tr:nth-child(2n) td { background-color: #f6f6f6; }\n";
    for (int i = 0; i < count; ++i) {
        switch (i % 8) {
        case 0:
            css += QByteArray("div.sec%1 table.data td.c%2 { padding-left: %3px; }\n")
                       .replace("%1", QByteArray::number(i % 12))
                       .replace("%2", QByteArray::number(i % 5))
                       .replace("%3", QByteArray::number(2 + i % 3));
            break;
        case 1:
            css += "body .note" + QByteArray::number(i) + " p span.em" + QByteArray::number(i % 5) +
                   " { font-style: italic; }\n";
            break;
        case 2:
            css += "table.t" + QByteArray::number(i % 7) + " > tbody > tr.r" +
                   QByteArray::number(i % 4) + " > td:first-child { font-weight: bold; }\n";
            break;
        case 3:
            css += "th[scope=\"col\"].h" + QByteArray::number(i) + " { color: #333; }\n";
            break;
        case 4:
            css += "p.x" + QByteArray::number(i) + " ~ p { margin-top: 0.2em; }\n";
            break;
        case 5:
            css += "ul.list" + QByteArray::number(i) +
                   " li:nth-of-type(3n+1) a[href$=\".xhtml\"] "
                   "{ text-decoration: none; }\n";
            break;
        case 6:
            css += "div.tablewrap table tr:not(.r" + QByteArray::number(i % 4) +
                   ") td.c4 span { letter-spacing: 0; }\n";
            break;
        default:
            css += ".sidebar" + QByteArray::number(i) + " h2 + p::first-line, .box" +
                   QByteArray::number(i) + " > h3 { text-transform: uppercase; }\n";
            break;
        }
    }
    return css;
}

// An SVG page: a frame, shapes and lines of text, some of them set glyph by glyph with x lists
// and others in tspans with line offsets of their own.
inline QByteArray svgPage(int index, detail::Lcg& random) {
    QString svg =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"600\" "
                       "height=\"800\" viewBox=\"0 0 600 800\">\n<rect x=\"10\" y=\"10\" "
                       "width=\"580\" height=\"780\" fill=\"#fbf8f0\" stroke=\"#553\"/>\n"
                       "<circle cx=\"300\" cy=\"120\" r=\"%1\" fill=\"#9ab\" stroke=\"#234\"/>\n"
                       "<path d=\"M40 220 C 150 160, 450 280, 560 220\" fill=\"none\" "
                       "stroke=\"#a33\" stroke-width=\"3\"/>\n")
            .arg(40 + index % 40);
    for (int line = 0; line < 24; ++line) {
        const QString text = detail::englishSentence(random).left(60);
        const int y = 260 + line * 21;
        if (line % 6 == 0) {
            QStringList xs;
            for (int c = 0; c < text.size(); ++c) {
                xs << QString::number(40 + c * 9);
            }
            svg += QStringLiteral("<text y=\"%1\" x=\"%2\" font-size=\"15\">%3</text>\n")
                       .arg(y)
                       .arg(xs.join(u' '), detail::escaped(text));
        } else if (line % 6 == 1) {
            svg += QStringLiteral("<text font-size=\"15\" font-family=\"serif\"><tspan x=\"40\" "
                                  "y=\"%1\">%2</tspan><tspan x=\"40\" dy=\"21\">%3</tspan>"
                                  "</text>\n")
                       .arg(y)
                       .arg(detail::escaped(text.left(30)), detail::escaped(text.mid(30)));
            ++line;
        } else {
            svg += QStringLiteral("<text x=\"40\" y=\"%1\" font-size=\"15\">%2</text>\n")
                       .arg(y)
                       .arg(detail::escaped(text));
        }
    }
    return (svg + QStringLiteral("</svg>\n")).toUtf8();
}

// One formula in MathML: a fraction with a root, powers and sub-scripts, an operator over a
// range, and matrices now and then.
inline QString formula(detail::Lcg& random, bool block) {
    static const QStringList letters = QStringLiteral("x y z a b c n k t u v").split(u' ');
    const auto letter = [&] { return letters[int(random.next() % std::uint32_t(letters.size()))]; };
    QString math = block ? QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" "
                                          "display=\"block\">")
                         : QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\">");
    math += QStringLiteral("<mrow><msub><mi>%1</mi><mi>%2</mi></msub><mo>=</mo><mfrac><mrow>"
                           "<msup><mi>%3</mi><mn>%4</mn></msup><mo>+</mo><mn>%5</mn></mrow>"
                           "<msqrt><mi>%6</mi><mo>&#x2212;</mo><mn>1</mn></msqrt></mfrac>")
                .arg(letter(), letter(), letter())
                .arg(random.between(2, 9))
                .arg(random.between(1, 99))
                .arg(letter());
    if (block) {
        math += QStringLiteral("<mo>+</mo><munderover><mo>&#x2211;</mo><mrow><mi>k</mi><mo>=</mo>"
                               "<mn>0</mn></mrow><mi>n</mi></munderover><msup><mi>%1</mi><mi>k"
                               "</mi></msup>")
                    .arg(letter());
        if (random.between(0, 3) == 0) {
            math += QStringLiteral("<mo>&#x22C5;</mo><mfenced><mtable><mtr><mtd><mn>1</mn></mtd>"
                                   "<mtd><mi>%1</mi></mtd></mtr><mtr><mtd><mi>%2</mi></mtd>"
                                   "<mtd><mn>0</mn></mtd></mtr></mtable></mfenced>")
                        .arg(letter(), letter());
        }
    }
    return math + QStringLiteral("</mrow></math>");
}

inline QString mathParagraph(detail::Lcg& random) {
    return QStringLiteral("<p>Let %1 for every %2, so that</p>\n%3\n<p>holds where %4.</p>\n")
        .arg(formula(random, false), formula(random, false), formula(random, true),
             formula(random, false));
}

} // namespace kinds

// The kinds by name, in the order the benchmark measures them.
inline const QStringList& kindNames() {
    static const QStringList names = QStringLiteral("en zh tables svg woff math long").split(u' ');
    return names;
}

// The options of the kind `name`; none for a name not in kindNames().
inline std::optional<Options> optionsForKind(const QString& name) {
    Options options;
    if (name == u"en") {
        return options;
    }
    if (name == u"zh") {
        options.chinese = true;
        return options;
    }
    if (name == u"tables") {
        options.extraStyle = kinds::heavyStyle(800);
        options.chapterBytes.assign(60, 5000);
        options.afterParagraph = [](int chapter, int paragraph, detail::Lcg& random) {
            return paragraph == 4 ? kinds::largeTable(chapter, 120, random) : QString();
        };
        return options;
    }
    if (name == u"svg") {
        options.chapterBytes.assign(40, 4000);
        detail::Lcg random;
        for (int i = 0; i < 120; ++i) {
            options.svgPages.emplace_back(
                QStringLiteral("pages/page%1.svg").arg(i, 3, 10, QChar(u'0')),
                kinds::svgPage(i, random));
        }
        options.svgPagesEach = 3;
        return options;
    }
    if (name == u"woff") {
        const QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
        const std::pair<const char*, const char*> faces[] = {
            {"DejaVuSerif.ttf", "font-style: normal; font-weight: normal;"},
            {"DejaVuSerif-Italic.ttf", "font-style: italic; font-weight: normal;"},
            {"DejaVuSerif-Bold.ttf", "font-style: normal; font-weight: bold;"}};
        int index = 0;
        for (const auto& [file, style] : faces) {
            const QByteArray woff =
                fonttest::woffFromSfnt(kinds::fileBytes(folder + QLatin1String(file)));
            if (woff.isEmpty()) {
                return std::nullopt;
            }
            const QString path = QStringLiteral("fonts/face%1.woff").arg(index++);
            options.extraFiles.emplace_back(path, woff);
            options.extraStyle += "@font-face { font-family: \"Book Serif\"; " + QByteArray(style) +
                                  " src: url(\"" + path.toUtf8() + "\") format(\"woff\"); }\n";
        }
        options.extraStyle += "body { font-family: \"Book Serif\", serif; }\n"
                              "li { font-style: italic; }\n";
        options.chapterBytes.assign(12, 4000);
        return options;
    }
    if (name == u"math") {
        options.chapterBytes.assign(60, 12000);
        options.afterParagraph = [](int, int paragraph, detail::Lcg& random) {
            return paragraph % 3 == 1 ? kinds::mathParagraph(random) : QString();
        };
        return options;
    }
    if (name == u"long") {
        options.chapterBytes = {1000 * 1000};
        return options;
    }
    return std::nullopt;
}

} // namespace generatedbook
