// Screenshot entry `note-share-pictures`: the pictures a shared reading note is sent as, side
// by side and top-aligned, each over the microblog status it goes with: a note with own text
// and a cover 40 wide, a passage alone with a cover 120 wide, own text without a cover, and a
// note of a PDF page without passage text (wider by 30, its status naming the page).

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/epub/layout/NSAttributedStringHTML.h"
#include "src/share/ShareNoteKitDelegate.h"
#include "src/share/ShareNoteKitJob.h"

#include "platform/views/Image.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QPainter>

namespace notesharepicturesentry {

namespace {

constexpr int kGap = 16;
constexpr int kCaptionHeight = 80;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

struct PassageScreen : ShareNoteKitDelegate {
    std::optional<platform::AttributedString>
    digestAttriStr(const std::shared_ptr<BookNoteItem>& note) override {
        if (note->digest().isEmpty()) {
            return platform::AttributedString();
        }
        return NSAttributedStringHTML::initWithHTMLData(
            QStringLiteral("<p>%1</p>").arg(note->digest().toHtmlEscaped()).toUtf8());
    }
};

struct Sample {
    const char* own;
    const char* passage;
    QSizeF cover; // empty: none
    qint64 pdfPage;
};

struct Drawn {
    QImage picture;
    QString status;
};

Drawn draw(const Sample& sample) {
    auto note = BookNoteItem::initWithEbookID(42, QStringLiteral("reader"));
    note->setNoteContent(utf8(sample.own));
    note->setDigest(utf8(sample.passage));
    note->setPdfPage(sample.pdfPage);
    auto book = std::make_shared<BookModel>();
    book->setBookID(42);
    book->setTitle(utf8("边城"));
    book->setAuthor(utf8("沈从文"));
    PassageScreen screen;
    const auto job = ShareNoteKitJob::initWithNote(note, book);
    job->setDelegate(&screen);
    if (!sample.cover.isEmpty()) {
        job->setCoverImg(platform::Image::filled(QColor(46, 110, 150), sample.cover, 2));
    }
    return {job->makePictures().qimage(), ShareNoteKitJob::sinaStatus(*note, book->title())};
}

QImage notePictures() {
    const Sample samples[] = {
        {"读到这里，想起小时候外婆家门前的那条河。",
         "那条河水便是历史上知名的酉水，新名字叫作白河。", QSizeF(40, 60), 0},
        {"",
         "小溪流下去，绕山岨流，约三里便汇入茶峒的大河。人若过溪越小山走去，则只一里路就到了茶峒城"
         "边。",
         QSizeF(120, 160), 0},
        {"渡船的人家，翠翠和她的祖父。", "溪边有座白色小塔，塔下住了一户单独的人家。", QSizeF(), 0},
        {"这一页的插图很美。", "", QSizeF(40, 60), 12},
    };
    std::vector<Drawn> drawn;
    int width = kGap;
    int height = 0;
    for (const Sample& sample : samples) {
        drawn.push_back(draw(sample));
        width += drawn.back().picture.width() + kGap;
        height = std::max(height, drawn.back().picture.height());
    }
    QImage sheet(width, height + kCaptionHeight + 3 * kGap, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(51, 51, 51));
    int x = kGap;
    for (const Drawn& one : drawn) {
        painter.drawText(QRect(x, kGap, one.picture.width(), kCaptionHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, one.status);
        painter.drawImage(QPoint(x, kCaptionHeight + 2 * kGap), one.picture);
        x += one.picture.width() + kGap;
    }
    return sheet;
}

const screenshot::Entry kEntry(
    "note-share-pictures",
    "the pictures of shared notes with their microblog statuses: own text and a cover 40 wide, "
    "a passage alone and a cover 120 wide, no cover, a PDF page",
    notePictures);

} // namespace

} // namespace notesharepicturesentry
