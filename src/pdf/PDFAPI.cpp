#include "pdf/PDFAPI.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "pdf/PDFFontChecker.h"
#include "pdf/PdfContext.h"
#include "pdf/pdfdoc.h"
#include "platform/core/OperationQueue.h"
#include "util/ZODOdevUtils.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The size the information dictionary's values are read into, terminator included.
constexpr int kInfoBufferSize = 256;
// The information entries the book information takes.
constexpr int kInfoTitle = 0;
constexpr int kInfoAuthor = 1;
constexpr int kInfoCreator = 4;
// Outline depths below this one are shown at it.
constexpr int32_t kDeepestCatalogLevel = 4;
// Rounding a tile outward forgives this much, so that a value a hair past a whole pixel
// does not add a pixel row.
constexpr float kPixelSlack = 0.001f;

QString pathOfBook(const std::shared_ptr<BookModel>& bookModel) {
    if (!bookModel) {
        return {};
    }
    if (const std::shared_ptr<Document>& doc = bookModel->doc()) {
        return doc->fileFullPath();
    }
    return bookModel->fileFullPath();
}

// The pixmap and the context base whose clone drops it, handed to the image's cleanup.
struct PixmapOwner {
    fz_context* base;
    fz_pixmap* pixmap;
};

void dropPixmapOwner(void* info) {
    const auto* owner = static_cast<PixmapOwner*>(info);
    if (fz_context* ctx = pdf::threadContext(owner->base)) {
        fz_drop_pixmap(ctx, owner->pixmap);
    }
    delete owner;
}

int clampedToInt(float value) {
    constexpr float kLowest = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float kHighest = static_cast<float>(std::numeric_limits<int32_t>::max());
    if (!(value > kLowest)) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= kHighest) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int>(value);
}

// The pixel box of a rectangle, rounded outward with a little slack.
fz_irect roundedOutward(float x0, float y0, float x1, float y1) {
    return fz_irect{
        clampedToInt(std::floor(x0 + kPixelSlack)), clampedToInt(std::floor(y0 + kPixelSlack)),
        clampedToInt(std::ceil(x1 - kPixelSlack)), clampedToInt(std::ceil(y1 - kPixelSlack))};
}

// The page drawn with `ctm` into an opaque white pixmap over `box` (device pixels; its
// origin is the box's top-left pixel). Null when MuPDF fails before drawing.
platform::Image drawPage(document* handle, int page, fz_irect box, fz_matrix ctm) {
    fz_context* ctx = pdf::threadContext(handle->ctx);
    if (!ctx) {
        return {};
    }
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx) {
        pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 1);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        pdfdoc_render_page(handle, page, device, ctm, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx) {
        fz_drop_pixmap(ctx, pixmap);
        return {};
    }
    return PDFImageFromPixmap(pixmap);
}

// Appends the rows of a sibling chain and, after each, those of its children.
void appendCatalogs(fz_context* ctx, const fz_outline* node, int32_t depth,
                    std::vector<PDFCatalog>& list) {
    const int32_t level = std::min(depth, kDeepestCatalogLevel);
    for (; node; node = node->next) {
        const bool insideDocument = !node->uri || !fz_is_external_link(ctx, node->uri);
        if (insideDocument && node->page.page >= 0 && node->title) {
            list.push_back(PDFCatalog{level, QString::fromUtf8(node->title),
                                      static_cast<qint64>(node->page.page) + 1});
        }
        appendCatalogs(ctx, node->down, level + 1, list);
    }
}

// The bytes up to the terminator, less a trailing sequence that was cut short.
QByteArray withoutCutCharacter(const char* buffer, int size) {
    const int length = static_cast<int>(qstrnlen(buffer, static_cast<size_t>(size)));
    int start = length;
    // The lead byte of the last sequence, at most three continuation bytes back.
    while (start > 0 && length - start < 3 &&
           (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return QByteArray(buffer, length);
    }
    const auto lead = static_cast<unsigned char>(buffer[start - 1]);
    const int needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const int present = length - start + 1;
    return QByteArray(buffer, needed > present && lead >= 0xC0 ? start - 1 : length);
}

} // namespace

PDFAPI::PDFAPI(const std::shared_ptr<BookModel>& bookModel)
    : PDFAPI(pathOfBook(bookModel)) {}

PDFAPI::PDFAPI(const QString& filePath)
    : ctx_(ReaderManager::sharedManager().ctx())
    , filePath_(filePath) {}

PDFAPI::~PDFAPI() {
    close();
    filePath_.clear();
}

bool PDFAPI::open() {
    checkLocalFonts();
    return openWithFilePath(filePath_);
}

bool PDFAPI::openWithFilePath(const QString& path) {
    if (!ctx_) {
        return false;
    }
    document* handle = pdfdoc_open(ctx_, path.toUtf8().constData());
    if (!handle) {
        return false;
    }
    std::shared_ptr<document> opened(handle, [](document* closing) { pdfdoc_close(closing); });
    const std::lock_guard lock(docMutex_);
    // A handle opened before goes with its last user.
    doc_ = std::move(opened);
    return true;
}

void PDFAPI::checkLocalFonts() {
    PDFFontChecker(nullptr).checkLocalFonts();
}

void PDFAPI::close() {
    std::shared_ptr<document> handle = sharedDoc();
    if (!handle) {
        return;
    }
    // Empty while the object is being destroyed: its own share then goes with it.
    const std::weak_ptr<PDFAPI> self = weak_from_this();
    // The operation's share goes when it has run, or with the operation when a cancel-all
    // drops it unrun; either way the handle does not outlive its users.
    ReaderManager::sharedManager().queue().addOperationWithBlock(
        [handle = std::move(handle), self]() mutable {
            if (const std::shared_ptr<PDFAPI> api = self.lock()) {
                api->forgetDoc(handle.get());
            }
            handle.reset();
        });
}

void PDFAPI::forgetDoc(const document* handle) {
    const std::lock_guard lock(docMutex_);
    if (doc_.get() == handle) {
        doc_.reset();
    }
}

int PDFAPI::pageTotal() const {
    const std::shared_ptr<document> handle = sharedDoc();
    return handle ? pdfdoc_page_count(handle.get()) : 0;
}

QSizeF PDFAPI::pageSizeWithPage(int page) const {
    const std::shared_ptr<document> handle = sharedDoc();
    return handle ? PDFPageSizeForPage(handle.get(), page) : QSizeF(0, 0);
}

QString PDFAPI::docInfoWithKey(int32_t key) const {
    const std::shared_ptr<document> handle = sharedDoc();
    if (!handle) {
        return {};
    }
    char buffer[kInfoBufferSize] = {};
    pdfdoc_info(handle.get(), key, buffer, kInfoBufferSize);
    buffer[kInfoBufferSize - 1] = '\0';
    // A value longer than the buffer keeps its whole characters.
    const QByteArray bytes = withoutCutCharacter(buffer, kInfoBufferSize);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString value = decoder(bytes);
    if (decoder.hasError()) {
        return {};
    }
    // Empty, not null, for an absent entry.
    return value.isNull() ? QStringLiteral("") : value;
}

PDFBookInfo PDFAPI::bookInfo() const {
    return PDFBookInfo{docInfoWithKey(kInfoTitle), docInfoWithKey(kInfoAuthor),
                       docInfoWithKey(kInfoCreator)};
}

const std::optional<std::vector<PDFCatalog>>& PDFAPI::catalogList() {
    const std::shared_ptr<document> handle = sharedDoc();
    if (!handle || catalogList_) {
        return catalogList_;
    }
    fz_outline* outline = pdfdoc_outline(handle.get());
    fz_context* ctx = pdf::threadContext(handle->ctx);
    std::vector<PDFCatalog> list;
    if (ctx) {
        appendCatalogs(ctx, outline, 0, list);
        fz_drop_outline(ctx, outline);
    }
    catalogList_ = std::move(list);
    return catalogList_;
}

QString PDFAPI::chapterTitle(qint64 page) {
    const auto& list = catalogList();
    if (!list || list->empty()) {
        return {};
    }
    const std::vector<PDFCatalog>& entries = *list;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].page <= page && page < entries[i + 1].page) {
            return entries[i].title;
        }
    }
    return entries.back().title;
}

qint64 PDFAPI::catalogID(qint64 page) {
    const auto& list = catalogList();
    if (!list || list->empty()) {
        return -1;
    }
    const std::vector<PDFCatalog>& entries = *list;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].page <= page && page < entries[i + 1].page) {
            return static_cast<qint64>(i);
        }
    }
    return static_cast<qint64>(entries.size()) - 1;
}

document* PDFAPI::doc() const {
    return sharedDoc().get();
}

std::shared_ptr<document> PDFAPI::sharedDoc() const {
    const std::lock_guard lock(docMutex_);
    return doc_;
}

QSizeF PDFAPI::fitPageToScreenWithPageSize(const QSizeF& pageSize, const QSizeF& screenSize) {
    return PDFFitPageToScreen(pageSize, screenSize);
}

platform::Image PDFAPI::renderPageWithPage(int page, const QSizeF& screenSize) {
    const std::shared_ptr<document> handle = sharedDoc();
    if (!handle) {
        return {};
    }
    const int k = ZODOdevUtils::screenScale();
    const QSizeF pageSize = PDFPageSizeForPage(handle.get(), page);
    const QSizeF scale = PDFFitPageToScreen(pageSize, screenSize * k);
    const fz_matrix ctm =
        fz_scale(static_cast<float>(scale.width()), static_cast<float>(scale.height()));
    const fz_irect box{0, 0, static_cast<int>(pageSize.width() * scale.width()),
                       static_cast<int>(pageSize.height() * scale.height())};
    return drawPage(handle.get(), page, box, ctm);
}

platform::Image PDFAPI::renderTileWithPage(int page, const QSizeF& screenSize,
                                           const QRectF& tileRect, double zoom) {
    const std::shared_ptr<document> handle = sharedDoc();
    if (!handle) {
        return {};
    }
    const int k = ZODOdevUtils::screenScale();
    const QSizeF pageSize = PDFPageSizeForPage(handle.get(), page);
    const QSizeF scale = PDFFitPageToScreen(pageSize, screenSize * k);
    const double z = static_cast<float>(zoom);
    const fz_matrix ctm =
        fz_scale(static_cast<float>(z * scale.width()), static_cast<float>(z * scale.height()));
    const auto x = static_cast<float>(tileRect.x() * k);
    const auto y = static_cast<float>(tileRect.y() * k);
    const auto w = static_cast<float>(tileRect.width() * k);
    const auto h = static_cast<float>(tileRect.height() * k);
    return drawPage(handle.get(), page, roundedOutward(x, y, x + w, y + h), ctm);
}

platform::Image PDFAPI::coverImageWithCoverSize(const QSizeF& size) {
    return renderPageWithPage(0, size);
}

platform::Image PDFAPI::thumbImageFormThumbCacheWithPage(int /*page*/,
                                                         const QSizeF& /*size*/) const {
    return {};
}

void PDFAPI::saveThumbImageWithPage(int /*page*/, const platform::Image& /*image*/,
                                    const QSizeF& /*size*/) {}

QSizeF PDFPageSizeForPage(document* handle, int page) {
    if (!handle) {
        return {0, 0};
    }
    float width = 0;
    float height = 0;
    pdfdoc_page_size(handle, page, &width, &height);
    return {width, height};
}

// GCC 12 vectorizes the two axes' last steps together and drops their rounding to single
// precision (the page then gets a pixel row too many), so that pass is off here.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-slp-vectorize")))
#endif
QSizeF
PDFFitPageToScreen(const QSizeF& pageSize, const QSizeF& screenSize) {
    const double pw = pageSize.width();
    const double ph = pageSize.height();
    const float rx = static_cast<float>(screenSize.width() / pw);
    const float ry = static_cast<float>(screenSize.height() / ph);
    const float s = rx < ry ? rx : ry;
    const double fw = std::floor(static_cast<float>(pw * s));
    const double fh = std::floor(static_cast<float>(ph * s));
    return {static_cast<float>(fw / pw), static_cast<float>(fh / ph)};
}

platform::Image PDFImageFromPixmap(fz_pixmap* pixmap) {
    fz_context* base = pdf::sharedContext();
    fz_context* ctx = pdf::threadContext(base);
    if (!pixmap || !ctx) {
        return {};
    }
    unsigned char* samples = fz_pixmap_samples(ctx, pixmap);
    const int width = fz_pixmap_width(ctx, pixmap);
    const int height = fz_pixmap_height(ctx, pixmap);
    const auto stride = static_cast<qsizetype>(fz_pixmap_stride(ctx, pixmap));
    if (!samples || width <= 0 || height <= 0 || fz_pixmap_components(ctx, pixmap) != 4) {
        fz_drop_pixmap(ctx, pixmap);
        return {};
    }
    // The fourth byte of each pixel is the pixmap's alpha, which the format ignores.
    QImage pixels(samples, width, height, stride, QImage::Format_RGBX8888, dropPixmapOwner,
                  new PixmapOwner{base, pixmap});
    return platform::Image(std::move(pixels), ZODOdevUtils::screenScale());
}
