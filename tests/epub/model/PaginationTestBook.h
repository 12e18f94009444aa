#pragma once
// Small books for the pagination tests: unpacked EPUB folders written into the test's app
// home and opened as EPub, plain styled texts of a known length, and a delegate that records
// what the pagination runs tell the screen.

#include "data/BookModel.h"
#include "data/Document.h"
#include "epub/ChapterPagesInfoCalculation.h"
#include "epub/EPub.h"
#include "platform/core/Paths.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace paginationtest {

inline void writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

// A chapter body of `count` paragraphs of numbered words.
inline QString paragraphsHtml(int count, int wordsPerParagraph = 30) {
    QString body;
    for (int p = 0; p < count; ++p) {
        body += QStringLiteral("<p>");
        for (int w = 0; w < wordsPerParagraph; ++w) {
            body += QStringLiteral("word%1 ").arg(w);
        }
        body += QStringLiteral("</p>");
    }
    return body;
}

// Writes an unpacked book whose chapters have the given bodies into `dir`.
inline void writeBookFolder(const QString& dir, const QStringList& bodies) {
    writeFile(dir + QStringLiteral("/META-INF/container.xml"),
              QStringLiteral("<?xml version=\"1.0\"?><container version=\"1.0\" "
                             "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
                             "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
                             "media-type=\"application/oebps-package+xml\"/></rootfiles>"
                             "</container>"));
    QString items;
    QString itemrefs;
    for (int i = 0; i < bodies.size(); ++i) {
        items += QStringLiteral("<item id=\"c%1\" href=\"Text/c%1.xhtml\" "
                                "media-type=\"application/xhtml+xml\"/>")
                     .arg(i);
        itemrefs += QStringLiteral("<itemref idref=\"c%1\"/>").arg(i);
        writeFile(dir + QStringLiteral("/OEBPS/Text/c%1.xhtml").arg(i),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                                 "<title>c%1</title></head><body>%2</body></html>")
                      .arg(i)
                      .arg(bodies[i]));
    }
    writeFile(dir + QStringLiteral("/OEBPS/content.opf"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
                             "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                             "<dc:language>en-US</dc:language></metadata>"
                             "<manifest>%1</manifest><spine>%2</spine></package>")
                  .arg(items, itemrefs));
}

// An unpacked book whose chapters have the given bodies, opened and parsed.
inline std::shared_ptr<EPub> makeBook(qint64 bookID, const QStringList& bodies) {
    const QString dir = platform::Paths::documents() + QStringLiteral("/book%1").arg(bookID);
    writeBookFolder(dir, bodies);
    auto model = std::make_shared<BookModel>();
    model->setBookID(bookID);
    auto book = EPub::initWithEPubPath(dir, model, nullptr);
    book->parse();
    return book;
}

inline platform::AttributeMap bodyAttributes() {
    platform::AttributeMap attributes;
    if (const auto font = platform::Font::systemFont(16)) {
        attributes.emplace(platform::TextAttributeName::font, *font);
    }
    return attributes;
}

// `count` lines of about 60 characters, each ended by a line break.
inline QString plainLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("Line %1 of the chapter with enough words to wrap twice.\n")
                    .arg(i, 4, 10, QLatin1Char('0'));
    }
    return text;
}

inline std::shared_ptr<const platform::AttributedString> plainText(const QString& text) {
    return std::make_shared<const platform::AttributedString>(text, bodyAttributes());
}

// Records the calls of the runs; every call may arrive on a worker thread.
class RecordingDelegate : public ChapterPagesInfoCalculationDelegate {
public:
    QRectF rect{0, 0, 375, 667};
    std::function<void()> whenAskedForPageRect;
    std::atomic<int> serialFinished{0};
    std::atomic<int> loadFinished{0};

    QRectF pageRect() override {
        if (whenAskedForPageRect) {
            whenAskedForPageRect();
        }
        return rect;
    }
    void onSerialCalculationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>&) override {
        ++serialFinished;
    }
    void onLoadOperationFinished(const std::shared_ptr<ChapterPagesInfoCalculation>&) override {
        ++loadFinished;
    }
};

} // namespace paginationtest
