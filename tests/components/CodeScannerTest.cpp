#include "platform/components/CodeScanner.h"
#include "platform/views/CameraCapture.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/ImageView.h"
#include "tests/support/CameraFrames.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <limits>
#include <optional>

namespace codescannertest {

using platform::CodeFormat;
using platform::CodeReader;
using platform::CodeScanner;
using platform::CodeScanResult;
using platform::DispatchQueue;
using Status = platform::CodeScanResult::Status;
using CameraFeed = platform::CameraCapture::Feed;

namespace {

struct Scans {
    std::vector<CodeScanResult> results;

    // The handler keeps a pointer to this object, so the object must stay in place for as long as
    // a scanner may still report to it.
    CodeScanner::ResultHandler handler() {
        return [this](const CodeScanResult& result) { results.push_back(result); };
    }
    bool waitFor(size_t count) {
        // Satisfied by more results than asked for, so a test that allows exactly one has to check
        // the size as well.
        return testsupport::waitUntil([this, count] { return results.size() >= count; });
    }
};

// Waits until every block queued on `queue` so far has run and posted its result to the main
// queue, and that result has been delivered.
bool drain(const std::shared_ptr<DispatchQueue>& queue) {
    // Shared with both blocks, so the flag stays valid even if the wait ends before they have run.
    auto done = std::make_shared<bool>(false);
    // Two hops are needed. On a serial queue the outer block runs after all earlier scans, and the
    // inner one then lines up on the main queue behind the results they posted. On a queue that
    // runs blocks side by side this would prove nothing.
    queue->async([done] { DispatchQueue::main()->async([done] { *done = true; }); });
    return testsupport::waitUntil([done] { return *done; });
}

QString writeQr(const QTemporaryDir& dir, const QString& name, const QString& text) {
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage code = CodeReader::encode(text, CodeFormat::QRCode, {200, 200});
    for (int y = 0; y < code.height(); ++y) {
        for (int x = 0; x < code.width(); ++x) {
            // An offset of 50 puts a 200 x 200 code at 50 to 249 in both directions, leaving a
            // white border of 50 pixels in the 300 x 300 picture.
            picture.setPixel(50 + x, 50 + y, code.pixel(x, y));
        }
    }
    const QString path = dir.filePath(name);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a function without a
    // result.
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

    // Declared first and therefore destroyed last, so the files outlive the scanner that reads
    // them.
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
        // The block closes the file before the scan, so the text has been written out by then. The
        // name ends in .png, but the content is no picture.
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
        // A new scanner for each row, so results[0] belongs to that row and no earlier state
        // counts.
        CodeScanner scanner;
        Scans scans;
        scanner.setResultHandler(scans.handler());
        scanner.scanImageFile(c.path);
        // The result is delivered only while waitFor lets the main queue run, so the scan still
        // counts as running here.
        EXPECT_TRUE(scanner.isScanning());
        ASSERT_TRUE(scans.waitFor(1)) << c.path.toStdString();
        EXPECT_FALSE(scanner.isScanning());
        EXPECT_EQ(scans.results[0].status, c.status) << c.path.toStdString();
        EXPECT_EQ(scans.results[0].sourcePath, c.path);
        // A code is present exactly when the status is Found; the other outcomes leave it empty.
        EXPECT_EQ(scans.results[0].code.has_value(), c.status == Status::Found);
        if (scans.results[0].code) {
            EXPECT_EQ(scans.results[0].code->text, QStringLiteral("hello"));
        }
    }
}

TEST(CodeScanner, FormatsLimitWhatIsFound) {
    OrderedScanner f;
    // The picture holds a readable QR code, which is not among the product codes. The scan
    // therefore ends with NoCode, not with Unreadable.
    f.scanner.setFormats(CodeReader::kProductCodes);
    f.scanner.scanImageFile(writeQr(f.dir, QStringLiteral("code.png"), QStringLiteral("hello")));
    ASSERT_TRUE(f.scans.waitFor(1));
    EXPECT_EQ(f.scans.results[0].status, Status::NoCode);
}

TEST(CodeScanner, StoppedAndOvertakenScansAreNeverReported) {
    OrderedScanner f;
    const QString first = writeQr(f.dir, QStringLiteral("first.png"), QStringLiteral("first"));
    const QString second = writeQr(f.dir, QStringLiteral("second.png"), QStringLiteral("second"));
    // Three scans are started and one may report: the first is stopped, the second is overtaken by
    // the third.
    f.scanner.scanImageFile(first);
    f.scanner.stop();
    EXPECT_FALSE(f.scanner.isScanning());
    f.scanner.scanImageFile(first);
    f.scanner.scanImageFile(second);
    // The serial queue finishes the dropped scans first, so all have come back by now.
    ASSERT_TRUE(f.scans.waitFor(1));
    // Waiting for one result would not show a late second one. Draining the queue does, which
    // gives the size check below its meaning.
    ASSERT_TRUE(f.drained());
    ASSERT_EQ(f.scans.results.size(), 1u);
    EXPECT_EQ(f.scans.results[0].code->text, QStringLiteral("second"));
}

TEST(CodeScanner, ScannerGoneBeforeTheResult) {
    QTemporaryDir dir;
    Scans scans;
    const auto queue = DispatchQueue::createSerial(QStringLiteral("scanner-test"));
    {
        // The inner block destroys the scanner before the main queue has had a chance to deliver,
        // so the result comes back to a scanner that is gone and must not reach the handler.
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

    // The same scanner is used again, so results pile up and each step looks at the next index.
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

// ---- Camera scans, fed through the stand-in camera ----

namespace {

// A 375 x 603 point phone page at 2x, with its scan window at (32, 112, 311 x 233.25): the
// frames are the page's upright picture, the region of interest the window in the capture
// output's rotated terms.
const QSize kCameraFrameSize(750, 1206);
const QRectF kWindowRect(64, 224, 622, 466.5);
// Axes are swapped: x and width come from the vertical measures over 603, y and height from the
// horizontal ones over 375. Going back, 112 / 603 of 1206 pixels is 224, the top of kWindowRect.
const QRectF kWindowInterest(112.0 / 603, 32.0 / 375, 233.25 / 603, 311.0 / 375);
const QString kCameraIsbn = QStringLiteral("9787536692930");

// A camera scan on a serial queue, fed by a stand-in camera.
struct CameraScan : OrderedScanner {
    explicit CameraScan(const QRectF& interest = kWindowInterest) {
        // Formats and region are set before the start, so the first frame is already read with
        // them. The feed member exists by now too, since members are built before the constructor
        // body runs.
        scanner.setFormats(CodeFormat::EAN13 | CodeFormat::QRCode);
        scanner.setRectOfInterest(interest);
        scanner.startCameraScan();
    }
    // Feeds a frame and waits until its decoding has come back.
    bool show(const QImage& frame) {
        feed.feed(frame);
        // True means that the frame has been dealt with, not that a code was found in it.
        return drained();
    }

    CameraFeed feed;
};

QRect inScanWindow(int height) {
    // Rounding makes the window 467 pixels high, from row 224 to 690, with its centre at row 457.
    // A height of 250 gives QRect(104, 332, 542, 250), which is 40 pixels in from each side.
    const QRect window = kWindowRect.toRect();
    return QRect(window.left() + 40, window.center().y() - height / 2, window.width() - 80, height);
}

} // namespace

TEST(CodeScannerCamera, ReadsCodesInsideTheRegionOnly) {
    struct Case {
        const char* name;
        QImage frame;
        std::optional<QString> found;
    };
    // Same column and size as the ISBN in the window, but starting at row 850, well below the
    // window's end at 690.5. Only the region can keep it from being found.
    const QRect belowWindow(104, 850, 542, 250);
    const std::vector<Case> cases = {
        {"an ISBN in the window",
         testsupport::frameWithCode(kCameraFrameSize, kCameraIsbn, CodeFormat::EAN13,
                                    inScanWindow(250)),
         kCameraIsbn},
        {"a QR code in the window",
         testsupport::frameWithCode(kCameraFrameSize, QStringLiteral("zozuru qr"),
                                    CodeFormat::QRCode, inScanWindow(380)),
         QStringLiteral("zozuru qr")},
        {"a frame without a code", testsupport::blankFrame(kCameraFrameSize), std::nullopt},
        {"an ISBN below the window",
         testsupport::frameWithCode(kCameraFrameSize, kCameraIsbn, CodeFormat::EAN13, belowWindow),
         std::nullopt},
        {"a code the scanner does not look for",
         testsupport::frameWithCode(kCameraFrameSize, QStringLiteral("CODE128"),
                                    CodeFormat::Code128, inScanWindow(250)),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing frame could make the rows that expect nothing pass for the wrong reason.
        ASSERT_FALSE(c.frame.isNull());
        CameraScan scan;
        ASSERT_TRUE(scan.scanner.isScanning());
        ASSERT_TRUE(scan.show(c.frame));
        // Unlike a file scan, which ends with NoCode, a camera scan reports nothing for a frame
        // without a code and goes on.
        if (!c.found) {
            EXPECT_TRUE(scan.scans.results.empty());
            EXPECT_TRUE(scan.scanner.isScanning()) << "the camera keeps looking";
            continue;
        }
        ASSERT_EQ(scan.scans.results.size(), 1u);
        EXPECT_EQ(scan.scans.results[0].status, Status::Found);
        EXPECT_EQ(scan.scans.results[0].code->text, *c.found);
        // The corners are told in the whole frame's pixels.
        EXPECT_TRUE(kWindowRect.contains(scan.scans.results[0].code->position.boundingRect()));
    }
}

TEST(CodeScannerCamera, TheWholeFrameWithoutARegion) {
    struct Case {
        const char* name;
        QString text;
        CodeFormat format;
        QRect place;
    };
    // An ISBN read on a whole frame once aborted the process inside the decoder.
    const std::vector<Case> cases = {
        {"a QR code low in the frame", QStringLiteral("low"), CodeFormat::QRCode,
         QRect(200, 850, 300, 300)},
        {"an ISBN in the middle", kCameraIsbn, CodeFormat::EAN13, inScanWindow(250)},
        {"an ISBN low in the frame", kCameraIsbn, CodeFormat::EAN13, QRect(104, 850, 542, 250)},
        {"an ISBN across the whole width", kCameraIsbn, CodeFormat::EAN13, QRect(0, 40, 750, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage frame =
            testsupport::frameWithCode(kCameraFrameSize, c.text, c.format, c.place);
        ASSERT_FALSE(frame.isNull());
        // The unit rectangle stands for the whole frame, so the place of the code no longer
        // matters.
        CameraScan scan(QRectF(0, 0, 1, 1));
        ASSERT_TRUE(scan.show(frame));
        ASSERT_EQ(scan.scans.results.size(), 1u);
        EXPECT_EQ(scan.scans.results[0].code->text, c.text);
        // One pixel of slack on each side, since a barcode drawn from edge to edge may have its
        // corners reported just outside the frame.
        EXPECT_TRUE(QRect(QPoint(0, 0), kCameraFrameSize)
                        .adjusted(-1, -1, 1, 1)
                        .contains(scan.scans.results[0].code->position.boundingRect()));
    }
}

TEST(CodeScannerCamera, OneCodeEndsTheScan) {
    CameraScan scan;
    const QImage frame = testsupport::frameWithCode(kCameraFrameSize, kCameraIsbn,
                                                    CodeFormat::EAN13, inScanWindow(250));
    ASSERT_TRUE(scan.show(frame));
    ASSERT_EQ(scan.scans.results.size(), 1u);
    EXPECT_FALSE(scan.scanner.isScanning());
    EXPECT_EQ(scan.feed.runningCount(), 0) << "the camera stops with the scan";
    // Frames fed after the end must not bring a second result. Each show drains the queue, so a
    // late result would have arrived before the count below.
    ASSERT_TRUE(scan.show(frame));
    ASSERT_TRUE(scan.show(frame));
    EXPECT_EQ(scan.scans.results.size(), 1u) << "later frames are not read";
}

TEST(CodeScannerCamera, FramesArrivingWhileOneIsReadAreDropped) {
    CameraScan scan;
    const QImage frame = testsupport::frameWithCode(kCameraFrameSize, kCameraIsbn,
                                                    CodeFormat::EAN13, inScanWindow(250));
    // The two frames are fed with no wait in between. The answer to the first has not come back
    // through the main queue yet, so the scanner is still busy when the second arrives and drops
    // it instead of storing it.
    scan.feed.feed(testsupport::blankFrame(kCameraFrameSize));
    scan.feed.feed(frame);
    ASSERT_TRUE(scan.drained());
    EXPECT_TRUE(scan.scans.results.empty()) << "the second frame came while the first was read";
    // The same frame is read once the scanner is free again, which shows that dropping it was a
    // matter of timing and not of its content.
    ASSERT_TRUE(scan.show(frame));
    EXPECT_EQ(scan.scans.results.size(), 1u);
}

TEST(CodeScannerCamera, ThePreviewShowsTheFrames) {
    CameraScan scan;
    platform::ImageView preview;
    scan.scanner.setPreviewView(&preview);
    const QImage blank = testsupport::blankFrame(kCameraFrameSize);
    scan.feed.feed(blank);
    // Checked before any waiting: the preview gets the frame during feed itself and does not
    // depend on decoding.
    EXPECT_EQ(preview.image().qimage(), blank);
    // Lets the reading of the frame finish before the preview and the scanner are destroyed.
    ASSERT_TRUE(scan.drained());
}

TEST(CodeScannerCamera, RefusedAccessIsNoCamera) {
    CameraFeed feed(CameraFeed::Access::Refused);
    // A camera that is present but refused still counts as available. Permission shows in
    // canScanWithCamera and in the NoCamera result below.
    EXPECT_TRUE(CodeScanner::isCameraAvailable());
    EXPECT_FALSE(CodeScanner::canScanWithCamera(CodeFormat::EAN13 | CodeFormat::QRCode));
    CodeScanner scanner;
    Scans scans;
    scanner.setResultHandler(scans.handler());
    scanner.startCameraScan();
    ASSERT_TRUE(scans.waitFor(1));
    EXPECT_EQ(scans.results[0].status, Status::NoCamera);

    feed.setAccess(CameraFeed::Access::Granted);
    EXPECT_TRUE(CodeScanner::canScanWithCamera(CodeFormat::EAN13 | CodeFormat::QRCode));
    EXPECT_FALSE(CodeScanner::canScanWithCamera(platform::CodeFormats()))
        << "no formats, nothing to read";
}

TEST(CodeScannerCamera, RegionsOfInterestInTheUprightFrame) {
    struct Case {
        QRectF interest;
        QSize frame;
        QRect region;
    };
    // In the second row y 0.2 and height 0.4 of 1000 give x 200 and width 400, while x 0.1 and
    // width 0.3 of 2000 give y 200 and height 600. Edges are widened to whole pixels: in the last
    // row 10.1 goes down to 10 and 30.1 up to 31, so the height is 21.
    const std::vector<Case> cases = {
        {QRectF(0, 0, 1, 1), {640, 480}, QRect(0, 0, 640, 480)},
        // x of the capture output runs down the upright frame, y across it.
        {QRectF(0.1, 0.2, 0.3, 0.4), {1000, 2000}, QRect(200, 200, 400, 600)},
        {kWindowInterest, kCameraFrameSize, QRect(64, 224, 622, 467)},
        // Clipped to the frame; pixels partly inside count.
        {QRectF(0.5, 0.5, 1, 1), {100, 100}, QRect(50, 50, 50, 50)},
        {QRectF(0.101, 0, 0.2, 1), {10, 100}, QRect(0, 10, 10, 21)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeScanner::regionInFrame(c.interest, c.frame), c.region) << c.region.y();
    }
}

TEST(CodeScannerCamera, RegionsThatNameNothingMeanTheWholeFrame) {
    CodeScanner scanner;
    EXPECT_EQ(scanner.rectOfInterest(), QRectF(0, 0, 1, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // These have no width, lie wholly outside the unit square, or hold a value that is not a
    // number.
    for (const QRectF& rect :
         {QRectF(0.2, 0.2, 0, 0.5), QRectF(2, 2, 1, 1), QRectF(nan, 0, 1, 1)}) {
        scanner.setRectOfInterest(rect);
        EXPECT_EQ(scanner.rectOfInterest(), QRectF(0, 0, 1, 1));
    }
    // A region partly outside is cut, not replaced: y runs from -0.5 to 0.5 and keeps 0 to 0.5, x
    // runs from 0.5 to 1.5 and keeps 0.5 to 1.
    scanner.setRectOfInterest(QRectF(0.5, -0.5, 1, 1));
    EXPECT_EQ(scanner.rectOfInterest(), QRectF(0.5, 0, 0.5, 0.5));
}

} // namespace codescannertest
