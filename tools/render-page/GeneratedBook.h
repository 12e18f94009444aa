/*
 * Writes an EPUB book of made-up text straight into a zip archive. writeGeneratedBook adds the
 * fixed files first, then asks chapterHtml for one chapter after another, which strings together
 * sentences drawn from fixed word lists. A single Lcg is handed by reference through these calls,
 * so the text depends on the order of the draws: one more draw early on changes what comes after
 * it. Manifest, spine and navigation entries are gathered along the way, which is why the package
 * file and the table of contents are written last. A failed entry stops further writing, but the
 * archive is still closed.
 */
#pragma once
// The generated books the benchmarks and screenshots read: about 1 MB of text in English or
// Chinese, a few hundred chapters of headings, paragraphs, lists and pictures, the same bytes
// on every run (a fixed-seed generator). Options add what a screen needs to show (a cover, the
// reader's page properties); without them the book is the one the pagination figures are for.

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <minizip/zip.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace generatedbook {

namespace detail {
// Declared ahead because the callback in Options takes a reference to it; the full class follows
// further down.
class Lcg;
} // namespace detail

// What a book holds beyond the generated text.
struct Options {
    // Takes precedence over `devanagari` when both are set.
    bool chinese = false;
    // Hindi text in Devanagari (conjuncts, vowel signs and the danda), for the scripts whose
    // clusters span several characters.
    bool devanagari = false;
    // A picture in the package named as its cover.
    QByteArray coverPng;
    // Rules added to the end of the book's style sheet.
    QByteArray extraStyle;
    // More files of the package, by their path inside the package folder.
    std::vector<std::pair<QString, QByteArray>> extraFiles;
    // The text bytes of each chapter, in order; empty: a few hundred chapters of equal size.
    std::vector<qsizetype> chapterBytes;
    // Markup put after a chapter's paragraph (chapter and paragraph counted from 0 and 1), such
    // as a table or formulas; none when it answers an empty string.
    std::function<QString(int chapter, int paragraph, detail::Lcg& random)> afterParagraph;
    // SVG documents as spine items of their own, by path inside the package folder: after every
    // `svgPageEvery`th chapter the next `svgPagesEach` of them, in order.
    std::vector<std::pair<QString, QByteArray>> svgPages;
    // Values below 1 count as 1. Pages go only between chapters, never before the first or after
    // the last, so 40 chapters with a step of 1 and three pages each have 39 gaps and room for 117
    // pages; pages beyond that are not written.
    int svgPageEvery = 1;
    // With 0, no page of `svgPages` is written, whatever that list holds.
    int svgPagesEach = 0;
};

namespace detail {

// Shared out evenly by integer division: 1000000 / 300 gives 3333 bytes a chapter. The real total
// is larger, since a chapter finishes the paragraph that takes it past its share.
inline constexpr qsizetype kTargetTextBytes = 1000 * 1000;
inline constexpr int kChapterCount = 300;
inline constexpr int kPictureEvery = 4;

// A fixed-seed generator, so every run measures the same book.
class Lcg {
public:
    // The shift by 33 keeps the upper 31 bits of the state, the better mixed ones in a generator
    // of this type. The result is therefore below 2^31 and stays non-negative when a caller turns
    // it into an int index.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state_ >> 33);
    }
    // Both ends are included: between(3, 5) takes the remainder by 3 and gives 3, 4 or 5. `high`
    // must not be less than `low`; at low - 1 the divisor would be zero.
    int between(int low, int high) { return low + int(next() % std::uint32_t(high - low + 1)); }

private:
    // Each new Lcg starts from this same state, so two generators give the same sequence. Another
    // value here changes the text of the generated books and with it the figures measured on them.
    std::uint64_t state_ = 20261214;
};

inline const QStringList& englishWords() {
    // Split once, on first use. The literals are joined without a separator, so each line but the
    // last must end in a space or two words would merge; a double space would give an empty word,
    // which englishSentence could not capitalize. Adding or removing a word changes the remainder
    // taken in each draw, and so the whole text.
    static const QStringList words =
        QStringLiteral(
            "the of and to in a is that for it as was with be by on not he I this are or his from "
            "at which but have an they you were her she there would their we him been has when who "
            "will more no if out so said what up its about into than them can only other new some "
            "could time these two may then do first any my now such like our over man me even most "
            "made after also did many before must through back years where much your way well down "
            "should because each just those people how too little state good very make world still "
            "own see men work long get here between both life being under never day same another "
            "know while last might us great old year off come since against go came right used "
            "take "
            "three sea ship whale harbour morning evening captain voyage island storm quiet river")
            .split(u' ');
    return words;
}

inline const QString& chineseCharacters() {
    // Each character here takes one QChar, so picking by index never cuts one in half. In UTF-8
    // each takes three bytes, so a chapter of a given byte size holds far fewer characters than an
    // English one.
    static const QString characters =
        QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主"
                       "发年动同工也能下过"
                       "子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起"
                       "小物现实加量都两体制"
                       "机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间"
                       "样与关各重新线内数正"
                       "心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最"
                       "立代想已通并提直题党"
                       "程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接"
                       "知较将组见计别她手角"
                       "期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百"
                       "规热领七海口东导器压"
                       "志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花"
                       "带安场身车例真务具万"
                       "每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步"
                       "群广石记需段研界拉林"
                       "律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半"
                       "办青省列习响约支般史");
    return characters;
}

inline const QStringList& devanagariWords() {
    // Whole words are drawn rather than single characters, since a vowel sign or virama torn from
    // its consonant would not form a proper cluster.
    static const QStringList words =
        QStringLiteral("और के में की है यह से का को पर इस था कि राजा धर्म युद्ध कृष्ण अर्जुन "
                       "पुत्र भीष्म द्रोण कर्ण सेना रथ वन नगर ब्राह्मण स्त्री प्रश्न उत्तर कहा "
                       "बोले सुनो देखो महाराज पृथ्वी आकाश सूर्य चन्द्र नदी पर्वत शक्ति ज्ञान "
                       "कर्म भक्ति सत्य शान्ति क्रोध प्रेम मित्र शत्रु विजय पराजय द्वार")
            .split(u' ');
    return words;
}

inline QString devanagariSentence(Lcg& random) {
    const QStringList& words = devanagariWords();
    const int count = random.between(8, 20);
    QString sentence;
    for (int i = 0; i < count; ++i) {
        sentence += (i ? QStringLiteral(" ") : QString()) +
                    words[int(random.next() % std::uint32_t(words.size()))];
    }
    // The danda follows the last word without a space, so no line can break at a space before it.
    return sentence + QStringLiteral("।");
}

inline QString englishSentence(Lcg& random) {
    const QStringList& words = englishWords();
    const int count = random.between(8, 20);
    QString sentence;
    for (int i = 0; i < count; ++i) {
        // A copy, so that the capital letter below does not alter the shared word list.
        QString word = words[int(random.next() % std::uint32_t(words.size()))];
        if (i == 0) {
            word[0] = word[0].toUpper();
        }
        sentence += (i ? QStringLiteral(" ") : QString()) + word;
        // The range tests come before the draw, so words that can't take a comma use up no random
        // number; reordering the conditions would change the text. A comma comes after the fifth
        // word at the earliest and leaves at least two words behind it: in a sentence of 8 words
        // only the fifth and sixth can have one, each with a chance of one in ten.
        if (i > 3 && i + 2 < count && random.between(0, 9) == 0) {
            sentence += u',';
        }
    }
    return sentence + u'.';
}

inline QString chineseSentence(Lcg& random) {
    const QString& characters = chineseCharacters();
    const int count = random.between(10, 30);
    QString sentence;
    for (int i = 0; i < count; ++i) {
        sentence += characters[int(random.next() % std::uint32_t(characters.size()))];
        // The same scheme as in englishSentence, counted in characters: a sentence of 10 can have
        // a comma only after its sixth or seventh character, with a chance of one in eight.
        if (i > 4 && i + 3 < count && random.between(0, 7) == 0) {
            sentence += QStringLiteral("，");
        }
    }
    return sentence + QStringLiteral("。");
}

// The entities this produces for <, >, & and the double quote are also predefined in XML, so the
// result fits the XHTML, package and navigation files alike.
inline QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

enum class Script { English, Chinese, Devanagari };

// A chapter of about `bytes` bytes of text: a heading, a subheading, paragraphs, a list, and a
// picture in every few chapters.
inline QString chapterHtml(Script script, int index, qsizetype bytes, Lcg& random, QString* plain,
                           const Options& options) {
    const bool chinese = script == Script::Chinese;
    // Each call draws from the book's generator, so the calls below must keep their order for the
    // text to stay the same.
    const auto sentence = [&] {
        return chinese                        ? chineseSentence(random)
               : script == Script::Devanagari ? devanagariSentence(random)
                                              : englishSentence(random);
    };
    // The title spends a whole sentence of draws and keeps only its start: eight characters in
    // Chinese, otherwise four words. Four words end before the first place where englishSentence
    // can put a comma.
    const QString title =
        chinese
            ? QStringLiteral("第%1章　%2").arg(index + 1).arg(sentence().left(8))
            : QStringLiteral("Chapter %1: %2").arg(index + 1).arg(sentence().section(u' ', 0, 3));
    QString body = QStringLiteral("<h1>") + escaped(title) + QStringLiteral("</h1>\n");
    // The plain text runs on without separators between title, paragraphs and list items; it
    // serves for counting and for the navigation label, which relies on the title coming first.
    QString text = title;
    const QString subtitle = sentence();
    body += QStringLiteral("<h2>") + escaped(subtitle) + QStringLiteral("</h2>\n");
    text += subtitle;
    // Counted as it grows: converting the whole text for each paragraph would take long on
    // chapters of a megabyte.
    qsizetype textBytes = text.toUtf8().size();
    const auto add = [&](const QString& more) {
        text += more;
        textBytes += more.toUtf8().size();
    };
    int paragraph = 0;
    // Tags and the markup of afterParagraph are not counted, so the file is larger than `bytes`.
    // The size is tested only between blocks, so the text can run over by up to one paragraph or
    // list. A target already met by the two headings gives a chapter with no paragraphs.
    while (textBytes < bytes) {
        ++paragraph;
        // Lists take the numbers 3, 9, 15 and so on from the same counter. The `continue` below
        // passes over afterParagraph, so a callback that waits for one of these numbers is never
        // called with it.
        if (paragraph % 6 == 3) {
            body += QStringLiteral("<ul>\n");
            // The draw sits in the initializer and happens once; counting down avoids a new draw
            // on each round.
            for (int i = random.between(3, 5); i > 0; --i) {
                const QString item = sentence();
                body += QStringLiteral("<li>") + escaped(item) + QStringLiteral("</li>\n");
                add(item);
            }
            body += QStringLiteral("</ul>\n");
            continue;
        }
        QString para;
        for (int i = random.between(3, 6); i > 0; --i) {
            // Sentences are parted by a space except in Chinese, where none is written.
            para += (para.isEmpty() || chinese ? QString() : QStringLiteral(" ")) + sentence();
        }
        body += QStringLiteral("<p>") + escaped(para) + QStringLiteral("</p>\n");
        add(para);
        // Calling an empty std::function would throw, hence the test. The answer goes in
        // unescaped, so it must be well-formed XHTML, and what the callback draws from `random`
        // shifts the text that follows.
        if (options.afterParagraph) {
            body += options.afterParagraph(index, paragraph, random);
        }
        // Chapters 0, 4, 8 and so on get the picture, provided they are long enough to reach a
        // second paragraph.
        if (paragraph == 2 && index % kPictureEvery == 0) {
            body += QStringLiteral(
                "<p class=\"figure\"><img src=\"images/figure.png\" alt=\"\"/></p>\n");
        }
    }
    *plain += text;
    const QString language = chinese                        ? QStringLiteral("zh-CN")
                             : script == Script::Devanagari ? QStringLiteral("hi")
                                                            : QStringLiteral("en-US");
    // One arg call with three strings fills the places in a single pass, so a percent sign with a
    // digit inside the body is left as it is. Chained calls could take it for a place to fill.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"%1\">"
                          "<head><title>%2</title><link rel=\"stylesheet\" type=\"text/css\" "
                          "href=\"style.css\"/></head>\n<body>\n%3</body></html>\n")
        .arg(language, escaped(title), body);
}

inline QByteArray figurePng() {
    QImage image(480, 300, QImage::Format_RGB32);
    // A new QImage has uninitialized pixels; without the fill the picture could differ from run to
    // run.
    image.fill(QColor(230, 236, 245));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(40, 80, 160), 6));
    painter.drawEllipse(QRectF(60, 40, 360, 220));
    // Ends painting before the image is read for saving, while the painter object is still in
    // scope.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool addEntry(zipFile zip, const QString& name, const QByteArray& data) {
    // Zeroed, so the time of the run does not enter the archive and the bytes stay the same.
    const zip_fileinfo info{};
    return zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                 nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
           zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK &&
           zipCloseFileInZip(zip) == ZIP_OK;
}

} // namespace detail

// Writes the generated book to `path`; the number of text characters in `chars`.
inline bool writeGeneratedBook(const QString& path, const Options& options, qint64* chars) {
    using namespace detail;
    const bool chinese = options.chinese;
    const Script script = chinese              ? Script::Chinese
                          : options.devanagari ? Script::Devanagari
                                               : Script::English;
    // One generator for the whole book, used chapter by chapter; changing the size of one chapter
    // therefore changes the text of those after it.
    Lcg random;
    const QString language = chinese              ? QStringLiteral("zh-CN")
                             : options.devanagari ? QStringLiteral("hi")
                                                  : QStringLiteral("en-US");
    // Replaces a file already at `path`. If it can't be opened, the function returns before
    // `chars` is set.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    // extraStyle goes after the built-in rules, so at equal specificity its rules win.
    bool ok = addEntry(zip, QStringLiteral("mimetype"), "application/epub+zip") &&
              addEntry(zip, QStringLiteral("META-INF/container.xml"),
                       "<?xml version=\"1.0\"?><container version=\"1.0\" "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                       "<rootfile full-path=\"OEBPS/content.opf\" "
                       "media-type=\"application/oebps-package+xml\"/></rootfiles></container>") &&
              addEntry(zip, QStringLiteral("OEBPS/style.css"),
                       QByteArrayLiteral("p { text-indent: 2em; margin: 0.3em 0; }\n"
                                         "p.figure { text-indent: 0; text-align: center; }\n"
                                         "h1 { font-size: 1.5em; } h2 { font-size: 1.2em; }\n") +
                           options.extraStyle) &&
              addEntry(zip, QStringLiteral("OEBPS/images/figure.png"), figurePng());
    // Names are relative to the folder that also holds style.css, so a rule can refer to such a
    // file by the same path, as in fonts/face0.woff.
    for (const auto& [name, bytes] : options.extraFiles) {
        ok = ok && addEntry(zip, QStringLiteral("OEBPS/") + name, bytes);
    }
    QString coverMeta;
    QString coverItem;
    // Without a cover both strings stay empty and their places in the package file vanish. The
    // content of the meta element must equal the id of the manifest item, which is how a reader
    // finds the cover.
    if (!options.coverPng.isEmpty()) {
        ok = ok && addEntry(zip, QStringLiteral("OEBPS/images/cover.png"), options.coverPng);
        coverMeta = QStringLiteral("<meta name=\"cover\" content=\"cover-image\"/>");
        coverItem = QStringLiteral(
            "<item id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\"/>");
    }
    QString manifest;
    QString spine;
    QString navPoints;
    QString plain;
    std::vector<qsizetype> sizes = options.chapterBytes;
    if (sizes.empty()) {
        sizes.assign(kChapterCount, kTargetTextBytes / kChapterCount);
    }
    // Runs on across the chapters, so each page is used once, and doubles as the number in the
    // page's id.
    size_t svgPage = 0;
    for (int i = 0; ok && i < int(sizes.size()); ++i) {
        // The max keeps a step of zero from dividing by zero. With a step of 2 and one page each,
        // pages come before the chapters with index 2, 4, 6 and so on.
        if (i > 0 && options.svgPagesEach > 0 && i % std::max(options.svgPageEvery, 1) == 0) {
            for (int k = 0; ok && k < options.svgPagesEach && svgPage < options.svgPages.size();
                 ++k, ++svgPage) {
                // `path` here is the page's place in the package and hides the output path of the
                // function.
                const auto& [path, bytes] = options.svgPages[svgPage];
                ok = addEntry(zip, QStringLiteral("OEBPS/") + path, bytes);
                manifest += QStringLiteral("<item id=\"s%1\" href=\"%2\" "
                                           "media-type=\"image/svg+xml\"/>")
                                .arg(svgPage)
                                .arg(path);
                spine += QStringLiteral("<itemref idref=\"s%1\"/>").arg(svgPage);
            }
        }
        // Padded to three digits, as in chapter001.xhtml; a longer number is written in full.
        const QString name = QStringLiteral("chapter%1.xhtml").arg(i + 1, 3, 10, QChar(u'0'));
        QString chapterText;
        // Must run before the lines below, since it fills chapterText, which the count and the
        // navigation label use.
        const QString html =
            chapterHtml(script, i, sizes[size_t(i)], random, &chapterText, options);
        plain += chapterText;
        ok = ok && addEntry(zip, QStringLiteral("OEBPS/") + name, html.toUtf8());
        manifest +=
            QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                .arg(i + 1)
                .arg(name);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(i + 1);
        // The SVG pages get no entry here, so playOrder counts chapters alone. The label is the
        // start of the chapter's text: the Chinese title of chapter 1 has 4 + 8 = 12 characters
        // and is cut to 10, while a short English title can run on into the subtitle.
        navPoints +=
            QStringLiteral("<navPoint id=\"n%1\" playOrder=\"%1\"><navLabel><text>%2</text>"
                           "</navLabel><content src=\"%3\"/></navPoint>")
                .arg(i + 1)
                .arg(escaped(chapterText.left(chinese ? 10 : 24)))
                .arg(name);
    }
    // The places are numbered by argument, not by position: the cover's meta element is %4 and its
    // item %5, though both stand before %2. As in chapterHtml, one call fills them in a single
    // pass.
    const QString opf =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
            "unique-identifier=\"id\"><metadata "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Generated</dc:title>"
            "<dc:language>%1</dc:language><dc:identifier id=\"id\">bench</dc:identifier>"
            "%4</metadata><manifest>%5<item id=\"ncx\" href=\"toc.ncx\" "
            "media-type=\"application/x-dtbncx+xml\"/><item id=\"css\" href=\"style.css\" "
            "media-type=\"text/css\"/><item id=\"fig\" href=\"images/figure.png\" "
            "media-type=\"image/png\"/>%2</manifest><spine toc=\"ncx\">%3</spine></package>")
            .arg(language, manifest, spine, coverMeta, coverItem);
    const QString ncx = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
                                       "version=\"2005-1\"><head/><docTitle><text>Generated</text>"
                                       "</docTitle><navMap>%1</navMap></ncx>")
                            .arg(navPoints);
    ok = ok && addEntry(zip, QStringLiteral("OEBPS/content.opf"), opf.toUtf8()) &&
         addEntry(zip, QStringLiteral("OEBPS/toc.ncx"), ncx.toUtf8());
    // zipClose stands on the left so that it runs even when an earlier entry failed; the other way
    // round, the && would skip it and leave the file open.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    *chars = plain.size();
    return ok;
}

} // namespace generatedbook
