/*
 * Builds the row's subviews once and refills them from a dictionary each time the row is used.
 * setupWithDic() reads the texts, starts or cancels the picture load, picks the title's height
 * from the sub-lines present, then measures the sub-lines and places them. Each call sets every
 * text, frame and line count again, so nothing from the previous item remains on a reused row.
 */
#include "src/ui/ItemsCell.h"

#include "platform/components/WebImage.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "src/util/UtilFunctionTable.h"

#include <QtCore/QUrl>

namespace {

constexpr qreal kTextX = 59;
constexpr qreal kTitleWidth = 188;
constexpr qreal kSideBySideWidth = 94;
// Height offered when measuring, generous enough not to constrain a line of text.
constexpr qreal kTextLimit = 1000;
constexpr qreal kSubLineY = 29;
constexpr qreal kThirdLineY = 47;
constexpr qreal kSubLineHeight = 14;

QColor hex(const char* text) {
    // A string that can't be parsed gives an invalid QColor instead of failing.
    return utilColorWithHexString(QString::fromLatin1(text)).value_or(QColor());
}

platform::Label* addLabel(platform::View* parent, const QRectF& frame, qreal fontSize,
                          const char* color) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(hex(color));
    label->setBackgroundColor(Qt::transparent);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    parent->addSubview(label);
    return label;
}

// The text of `key`; nothing for a missing key, a null value or a value that is no text.
QString textOf(const QVariantMap& dictionary, const char* key) {
    const QVariant value = dictionary.value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// The width `text` takes on one line of `label`'s font, cut at `limit`.
qreal widthOf(const platform::Label* label, const QString& text, qreal limit) {
    if (text.isEmpty()) {
        return 0;
    }
    // Measures on a throwaway label with the same font, so the visible label's text and frame stay
    // untouched. The min() holds the result to the limit even if the fitted size is wider.
    platform::Label measure;
    measure.setFont(label->font());
    measure.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    measure.setText(text);
    return std::min(limit, measure.sizeThatFits(QSizeF(limit, kTextLimit)).width());
}

} // namespace

ItemsCell::ItemsCell(CellStyle style, const QString& reuseIdentifier)
    : platform::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    platform::View* content = contentView();
    imgView_ = new platform::ImageView(QRectF(0, 10, 50, 50));
    imgView_->setBackgroundColor(Qt::white);
    imgView_->setCornerRadius(5);
    imgView_->setClipsToBounds(true);
    content->addSubview(imgView_);
    titleLable_ = addLabel(content, QRectF(kTextX, 10, kTitleWidth, 15), 13, "#686868");
    subTitleA_ = addLabel(content, QRectF(kTextX, kSubLineY, 0, kSubLineHeight), 12, "#848689");
    subTitleB_ = addLabel(content, QRectF(kTextX, kSubLineY, 0, kSubLineHeight), 12, "#f15353");
    subTitleC_ =
        addLabel(content, QRectF(kTextX, kThirdLineY, kTitleWidth, kSubLineHeight), 12, "#bfbfbf");
}

ItemsCell::~ItemsCell() = default;

void ItemsCell::setupWithDic(const QVariantMap& dictionary) {
    const QString title = textOf(dictionary, "title");
    const QString a = textOf(dictionary, "subTitleA");
    const QString b = textOf(dictionary, "subTitleB");
    const QString c = textOf(dictionary, "subTitleC");

    // The pixels are wrapped at scale 2, so a 100-pixel picture measures 50 points.
    const platform::Image placeholder(
        utilThemedImageNamed(QString::fromLatin1(kPlaceholderImage)).qimage(), 2);
    const QVariant address = dictionary.value(QStringLiteral("imageURL"));
    if (address.typeId() == QMetaType::QString) {
        platform::webimage::setImageWithURL(*imgView_, QUrl(address.toString()), placeholder);
    } else {
        // A load still running for the row's previous item could otherwise finish later and cover
        // the placeholder.
        platform::webimage::cancelCurrentImageLoad(*imgView_);
        imgView_->setImage(placeholder);
    }

    titleLable_->setText(title);
    // The title takes the room that empty sub-lines leave. With A or B it is one line ending at
    // 25, above the sub-line at 29. With only C it gets two lines ending at 45, above 47. With
    // none it runs to 60, level with the picture's bottom, with no limit on lines.
    if (!a.isEmpty() || !b.isEmpty()) {
        titleLable_->setFrame(QRectF(kTextX, 10, kTitleWidth, 15));
        titleLable_->setNumberOfLines(1);
    } else if (!c.isEmpty()) {
        titleLable_->setFrame(QRectF(kTextX, 10, kTitleWidth, 35));
        titleLable_->setNumberOfLines(2);
    } else {
        titleLable_->setFrame(QRectF(kTextX, 10, kTitleWidth, 50));
        titleLable_->setNumberOfLines(0);
    }

    // A and B are capped at 94 each, so side by side they fill at most the title's 188. C has its
    // line to itself and may use the full 188.
    const qreal wA = widthOf(subTitleA_, a, kSideBySideWidth);
    const qreal wB = widthOf(subTitleB_, b, kSideBySideWidth);
    const qreal wC = widthOf(subTitleC_, c, kTitleWidth);
    subTitleA_->setText(a);
    subTitleA_->setFrame(QRectF(kTextX, kSubLineY, wA, kSubLineHeight));
    subTitleB_->setText(b);
    // B starts where A ends, so A's frame must be set first. An empty A has width 0 and B then
    // starts at the text's left edge.
    subTitleB_->setFrame(QRectF(subTitleA_->frame().right(), kSubLineY, wB, kSubLineHeight));
    subTitleC_->setText(c);
    subTitleC_->setFrame(QRectF(kTextX, kThirdLineY, wC, kSubLineHeight));
}
