// The PDF reader's page renders against MuPDF's own command-line renderer, on a generated
// 500-page document (text, paths, a picture on every tenth page), at the phone profile
// (375 x 667 points at 2x: pages fitted into 750 x 1334 pixels). It prints
//   pages=N render_ms=T mutool_ms=T ratio=R first_page_ms=T rss_kb=K rss_tail_kb=K
// render_ms is the mean time of our page renders, mutool_ms that of
// `mutool draw -D -s t -c rgb -w 750 -h 1334 -F pam -o /dev/null` on the same file and pages
// (means, since mutool reports pages in whole milliseconds; the median of ours goes to stderr),
// first_page_ms the time from the document object's creation through opening, every page's
// size and the first page's image, rss_kb the peak resident memory after paging through every
// page and rss_tail_kb what the second half of that paging added to the peak.
// Targets: ratio at most 1.1, first page under 300 ms, rss under 300 MB, tail under 16 MB.
//
//   bench_pdf [--pages N] [--keep FILE.pdf]

#include "pdf/PDFAPI.h"

#include "bench/process_memory.h"
#include "platform/core/DeviceProfile.h"

#include "tests/support/PdfFixture.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int kDefaultPages = 500;
constexpr int kPictureEvery = 10;
constexpr char kDevice[] = "phone";

// A page of a book: a heading, twenty-odd lines of body text, a rule and a small chart
// drawn with paths, and every tenth page a picture.
pdftest::Page bookPage(int number) {
    pdftest::Page page;
    page.texts.push_back({0, QByteArray("Chapter ") + QByteArray::number(number), 72, 740, 18});
    for (int line = 0; line < 24; ++line) {
        QByteArray text = "Line " + QByteArray::number(line) +
                          " of the page: the quick brown fox jumps over the lazy dog, " +
                          QByteArray::number(number * 31 + line);
        page.texts.push_back({1, text, 72, 700.0 - line * 14, 10.5});
    }
    page.rects.push_back({72, 352, 468, 0.8, {0.3, 0.3, 0.3}, true});
    pdftest::Path chart;
    for (int i = 0; i <= 40; ++i) {
        chart.points.emplace_back(100 + i * 10, 120 + 80 * std::sin((i + number) * 0.35));
    }
    chart.lineWidth = 1.5;
    chart.color = {0.1, 0.3, 0.8};
    page.paths.push_back(chart);
    pdftest::Path frame({{90, 100}, {520, 100}, {520, 330}, {90, 330}}, {}, false, true);
    frame.lineWidth = 0.5;
    page.paths.push_back(frame);
    if (number % kPictureEvery == 0) {
        page.image = pdftest::Image{256, 192, {0.8, 0.5, 0.2}, 330, 130, 200, 150};
    }
    return page;
}

pdftest::Document book(int pages) {
    pdftest::Document document;
    document.addFont(pdftest::Font::base14("Helvetica-Bold"));
    document.addFont(pdftest::Font::base14("Times-Roman"));
    for (int i = 0; i < pages; ++i) {
        document.pages.push_back(bookPage(i));
    }
    return document;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The mean time per page of `mutool draw -s t` on the first `pages` pages, from its total
// (it reports each page in whole milliseconds, too coarse for a median); 0 when it cannot run.
double mutoolPageMs(const QString& path, QSize pixels, int pages) {
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels);
    mutool.start(QStringLiteral("mutool"),
                 {QStringLiteral("draw"), QStringLiteral("-D"), QStringLiteral("-s"),
                  QStringLiteral("t"), QStringLiteral("-c"), QStringLiteral("rgb"),
                  QStringLiteral("-w"), QString::number(pixels.width()), QStringLiteral("-h"),
                  QString::number(pixels.height()), QStringLiteral("-F"), QStringLiteral("pam"),
                  QStringLiteral("-o"), QStringLiteral("/dev/null"), path,
                  QStringLiteral("1-%1").arg(pages)});
    if (!mutool.waitForFinished(-1) || mutool.exitCode() != 0) {
        return 0;
    }
    static const QRegularExpression total(QStringLiteral("total (\\d+)ms.*/ (\\d+) pages"));
    const QRegularExpressionMatch match = total.match(QString::fromLocal8Bit(mutool.readAll()));
    const double counted = match.hasMatch() ? match.captured(2).toDouble() : 0;
    return counted > 0 ? match.captured(1).toDouble() / counted : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times PDF page renders."));
    parser.addHelpOption();
    const QCommandLineOption pagesOption(QStringLiteral("pages"),
                                         QStringLiteral("Pages of the generated document."),
                                         QStringLiteral("N"), QString::number(kDefaultPages));
    const QCommandLineOption keepOption(QStringLiteral("keep"),
                                        QStringLiteral("Also write the document here."),
                                        QStringLiteral("file"));
    parser.addOptions({pagesOption, keepOption});
    parser.process(app);
    const int pages = std::max(2, parser.value(pagesOption).toInt());

    platform::DeviceProfile::setCurrent(QString::fromLatin1(kDevice));
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QSizeF screen = device.screenSize();
    const QSize pixels = (screen * device.scale()).toSize();

    const QString path = home.filePath(QStringLiteral("bench.pdf"));
    const pdftest::Document document = book(pages);
    if (!document.write(path) ||
        (parser.isSet(keepOption) && !document.write(parser.value(keepOption)))) {
        QTextStream(stderr) << "cannot write the document\n";
        return 1;
    }

    // The reading screen's load: the object, the open, every page's size, the first image.
    QElapsedTimer timer;
    timer.start();
    const auto api = std::make_shared<PDFAPI>(path);
    if (!api->open()) {
        QTextStream(stderr) << "the document does not open\n";
        return 1;
    }
    for (int page = 0; page < api->pageTotal(); ++page) {
        api->pageSizeWithPage(page);
    }
    const platform::Image first = api->renderPageWithPage(0, screen);
    const double firstPageMs = timer.nsecsElapsed() / 1e6;
    if (first.isNull()) {
        QTextStream(stderr) << "the first page drew nothing\n";
        return 1;
    }

    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(pages));
    qint64 halfPeakKb = 0;
    for (int page = 0; page < pages; ++page) {
        timer.restart();
        const platform::Image image = api->renderPageWithPage(page, screen);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (image.isNull()) {
            QTextStream(stderr) << "page " << page << " drew nothing\n";
            return 1;
        }
        if (page == pages / 2 - 1) {
            halfPeakKb = benchsupport::statusKb("VmHWM");
        }
    }
    const qint64 peakKb = benchsupport::statusKb("VmHWM");
    const double renderMs = std::accumulate(times.begin(), times.end(), 0.0) / pages;
    const double mutoolMs = mutoolPageMs(path, pixels, pages);
    QTextStream(stderr) << "median page: " << QString::number(median(times), 'f', 2)
                        << " ms; slowest: "
                        << QString::number(*std::max_element(times.begin(), times.end()), 'f', 2)
                        << " ms\n";
    QTextStream(stdout) << "pages=" << pages << " render_ms=" << QString::number(renderMs, 'f', 2)
                        << " mutool_ms=" << QString::number(mutoolMs, 'f', 2) << " ratio="
                        << QString::number(mutoolMs > 0 ? renderMs / mutoolMs : 0, 'f', 2)
                        << " first_page_ms=" << QString::number(firstPageMs, 'f', 1)
                        << " rss_kb=" << peakKb << " rss_tail_kb=" << (peakKb - halfPeakKb) << "\n";
    return 0;
}
