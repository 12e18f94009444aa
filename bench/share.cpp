// The share pictures drawn on the main thread when the reader shares, at scale 2 on the phone:
//
// NotePicture: a note of a 1,000-character passage with a 500-character own text, drawn as the
//   note-sharing job draws it (the passage through the layout engine's view, then the final
//   picture with the book's cover, title and author) (target: under 100 ms).
// ReviewPicture: a rated review with a long text drawn as a post's share picture
//   (TweetShareView made and drawn) (target: under 100 ms).

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "data/RXTweetInfo.h"
#include "data/RXUser.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "share/ShareNoteKitDelegate.h"
#include "share/ShareNoteKitJob.h"
#include "share/TweetShareView.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Chinese prose with punctuation, `count` characters long.
QString prose(int count) {
    const QString sentence =
        QString::fromUtf8("山的那边是海，海的那边还是山；我们在书里走过四季。");
    QString text;
    while (text.size() < count) {
        text += sentence;
    }
    return text.left(count);
}

// The reading screen as the job sees it: the passage already laid out as styled text.
struct PassageScreen : ShareNoteKitDelegate {
    explicit PassageScreen(const QString& passage)
        : passage(NSAttributedStringHTML::initWithHTMLData(
                      QStringLiteral("<p>%1</p>").arg(passage).toUtf8())
                      .value_or(platform::AttributedString())) {}
    std::optional<platform::AttributedString>
    digestAttriStr(const std::shared_ptr<BookNoteItem>&) override {
        return passage;
    }
    platform::AttributedString passage;
};

void NotePicture(benchmark::State& state) {
    auto note = BookNoteItem::initWithEbookID(42, QStringLiteral("reader"));
    note->setDigest(prose(1000));
    note->setNoteContent(prose(500));
    auto book = std::make_shared<BookModel>();
    book->setBookID(42);
    book->setTitle(QString::fromUtf8("边城：一部关于湘西小镇与渡船人家的长篇小说"));
    book->setAuthor(QString::fromUtf8("沈从文"));
    PassageScreen screen(note->digest());
    const auto job = ShareNoteKitJob::initWithNote(note, book);
    job->setDelegate(&screen);
    job->setCoverImg(platform::Image::filled(QColor(30, 90, 160), QSizeF(120, 160), 2));
    platform::Image picture;
    for (auto _ : state) {
        picture = job->makePictures();
        benchmark::DoNotOptimize(picture.qimage().constBits());
    }
    state.counters["width"] = picture.size().width();
    state.counters["height"] = picture.size().height();
    state.counters["scale"] = picture.scale();
}
BENCHMARK(NotePicture)->Unit(benchmark::kMillisecond);

void ReviewPicture(benchmark::State& state) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setGuid(QStringLiteral("review"));
    tweet->setType(RXTweetInfo::TypeBookReview);
    auto user = std::make_shared<RXUser>();
    user->setNickName(QString::fromUtf8("一位认真读书的读者"));
    tweet->setUser(user);
    tweet->setContent(QStringLiteral("{\"content\":\"<p>%1</p><p>%2</p>\",\"rating\":4}")
                          .arg(prose(900), prose(900)));
    tweet->setBook(BookModel::initAtTweetWithDict(
        {{QStringLiteral("bookId"), 7}, {QStringLiteral("title"), QString::fromUtf8("边城")}}));
    platform::Image picture;
    for (auto _ : state) {
        TweetShareView view(tweet);
        picture = view.shareImage();
        benchmark::DoNotOptimize(picture.qimage().constBits());
    }
    state.counters["width"] = picture.size().width();
    state.counters["height"] = picture.size().height();
    state.counters["scale"] = picture.scale();
}
BENCHMARK(ReviewPicture)->Unit(benchmark::kMillisecond);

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
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    // The phone at scale 2.
    platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    std::printf("device scale %.0f\n", platform::DeviceProfile::current().scale());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
