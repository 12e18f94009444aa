#include "platform/components/CodeScanner.h"
#include "platform/views/CameraCapture.h"

#include "platform/core/DispatchQueue.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using platform::CodeFormat;
using platform::CodeReader;
using platform::CodeScanner;
using platform::CodeScanResult;
using platform::DispatchQueue;
using Status = platform::CodeScanResult::Status;

namespace {

struct Scans {
    std::vector<CodeScanResult> results;

    CodeScanner::ResultHandler handler() {
        return [this](const CodeScanResult& result) { results.push_back(result); };
    }
    bool waitFor(size_t count) {
        return testsupport::waitUntil([this, count] { return results.size() >= count; });
    }
};

// Waits until every block queued on `queue` so far has run and posted its result to the main
// queue, and that result has been delivered.
bool drain(const std::shared_ptr<DispatchQueue>& queue) {
    auto done = std::make_shared<bool>(false);
    queue->async([done] { DispatchQueue::main()->async([done] { *done = true; }); });
    return testsupport::waitUntil([done] { return *done; });
}

QString writeQr(const QTemporaryDir& dir, const QString& name, const QString& text) {
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage code = CodeReader::encode(text, CodeFormat::QRCode, {200, 200});
    for (int y = 0; y < code.height(); ++y) {
        for (int x = 0; x < code.width(); ++x) {
            picture.setPixel(50 + x, 50 + y, code.pixel(x, y));
        }
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
}

// A scanner on a serial queue, so that tests know when every scan has come back.
struct OrderedScanner {
    OrderedScanner() {
        scanner.setWorkQueue(queue);
        scanner.setResultHandler(scans.handler());
    }
    bool drained() { return drain(queue); }

    QTemporaryDir dir;
    std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::createSerial(QStringLiteral("scanner-test"));
    CodeScanner scanner;
    Scans scans;
};

} // namespace

TEST(CodeScanner, ReportsEachWayAScanEnds) {
    QTemporaryDir dir;
    const QString qr = writeQr(dir, QStringLiteral("code.png"), QStringLiteral("hello"));
    const QString blank = dir.filePath(QStringLiteral("blank.png"));
    QImage white(100, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(blank));
    const QString notAPicture = dir.filePath(QStringLiteral("note.png"));
    {
        QFile file(notAPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    struct Case {
        QString path;
        Status status;
    };
    const std::vector<Case> cases = {
        {qr, Status::Found},
        {blank, Status::NoCode},
        {notAPicture, Status::Unreadable},
        {dir.filePath(QStringLiteral("missing.png")), Status::Unreadable},
    };
    for (const Case& c : cases) {
        CodeScanner scanner;
        Scans scans;
        scanner.setResultHandler(scans.handler());
        scanner.scanImageFile(c.path);
        EXPECT_TRUE(scanner.isScanning());
        ASSERT_TRUE(scans.waitFor(1)) << c.path.toStdString();
        EXPECT_FALSE(scanner.isScanning());
        EXPECT_EQ(scans.results[0].status, c.status) << c.path.toStdString();
        EXPECT_EQ(scans.results[0].sourcePath, c.path);
        EXPECT_EQ(scans.results[0].code.has_value(), c.status == Status::Found);
        if (scans.results[0].code) {
            EXPECT_EQ(scans.results[0].code->text, QStringLiteral("hello"));
        }
    }
}

TEST(CodeScanner, FormatsLimitWhatIsFound) {
    OrderedScanner f;
    f.scanner.setFormats(CodeReader::kProductCodes);
    f.scanner.scanImageFile(writeQr(f.dir, QStringLiteral("code.png"), QStringLiteral("hello")));
    ASSERT_TRUE(f.scans.waitFor(1));
    EXPECT_EQ(f.scans.results[0].status, Status::NoCode);
}

TEST(CodeScanner, StoppedAndOvertakenScansAreNeverReported) {
    OrderedScanner f;
    const QString first = writeQr(f.dir, QStringLiteral("first.png"), QStringLiteral("first"));
    const QString second = writeQr(f.dir, QStringLiteral("second.png"), QStringLiteral("second"));
    f.scanner.scanImageFile(first);
    f.scanner.stop();
    EXPECT_FALSE(f.scanner.isScanning());
    f.scanner.scanImageFile(first);
    f.scanner.scanImageFile(second);
    // The serial queue finishes the dropped scans first, so all have come back by now.
    ASSERT_TRUE(f.scans.waitFor(1));
    ASSERT_TRUE(f.drained());
    ASSERT_EQ(f.scans.results.size(), 1u);
    EXPECT_EQ(f.scans.results[0].code->text, QStringLiteral("second"));
}

TEST(CodeScanner, ScannerGoneBeforeTheResult) {
    QTemporaryDir dir;
    Scans scans;
    const auto queue = DispatchQueue::createSerial(QStringLiteral("scanner-test"));
    {
        CodeScanner scanner;
        scanner.setWorkQueue(queue);
        scanner.setResultHandler(scans.handler());
        scanner.scanImageFile(writeQr(dir, QStringLiteral("code.png"), QStringLiteral("x")));
    }
    ASSERT_TRUE(drain(queue));
    EXPECT_TRUE(scans.results.empty());
}

TEST(CodeScanner, PicturesInMemoryAndTheMissingCamera) {
    CodeScanner scanner;
    Scans scans;
    scanner.setResultHandler(scans.handler());
    scanner.scanImage(CodeReader::encode(QStringLiteral("memory"), CodeFormat::QRCode, {200, 200}));
    ASSERT_TRUE(scans.waitFor(1));
    EXPECT_EQ(scans.results[0].code->text, QStringLiteral("memory"));

    scanner.scanImage(QImage());
    ASSERT_TRUE(scans.waitFor(2));
    EXPECT_EQ(scans.results[1].status, Status::Unreadable);

    // This machine has no camera: a camera scan says so rather than waiting for frames.
    if (platform::CameraCapture::isAvailable()) {
        GTEST_SKIP() << "this machine has a camera";
    }
    EXPECT_FALSE(CodeScanner::isCameraAvailable());
    scanner.startCameraScan();
    ASSERT_TRUE(scans.waitFor(3));
    EXPECT_EQ(scans.results[2].status, Status::NoCamera);
    EXPECT_FALSE(scanner.isScanning());
}
