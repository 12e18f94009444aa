/*
 * Lays out two title bands with a grid of word buttons between them and passes a tapped word to
 * the delegate. The constructor splits the given frame evenly between the bands;
 * setSearchButtonTitleWithArray() then rebuilds the grid, moves the lower band under it and
 * records the full height. The owner reads that height and the list of words when it decides which
 * bands to show, so the words must be set before it lays the header out.
 */
#include "community/search/SearchHistoryHeaderView.h"

#include "ui/ChineseTextFont.h"
#include "util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"

namespace {

bool historyOnPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor historyGrey(int level) {
    return QColor(level, level, level);
}

// The width factor of the word grid: the margins a row of buttons leaves.
double wordGridFactor() {
    // Two outer margins plus half a margin between neighbours: 2 + 2 * 0.5 = 3 for three columns,
    // 2 + 3 * 0.5 = 3.5 for four. It must change together with searchHistorybuttonCountForRow(),
    // or the last button no longer ends one margin from the edge.
    return historyOnPad() ? 3.5 : 3.0;
}

} // namespace

SearchHistoryHeaderView::SearchHistoryHeaderView(const QRectF& frame)
    : platform::View(frame) {
    const qreal m = QEBConstants::singleCellRHMargin();
    const qreal w = bounds().width();
    const qreal band = frame.height() / 2;
    topContainer_ = new platform::View(QRectF(m, 0, w, band));
    topContainer_->setBackgroundColor(Qt::transparent);
    topLabel_ = titleLabel(0, band, kHotTitle);
    topContainer_->addSubview(topLabel_);
    addSubview(topContainer_);
    bottomContainer_ = new platform::View(QRectF(m, topContainer_->frame().bottom(), w, band));
    bottomContainer_->setBackgroundColor(Qt::transparent);
    bottomLabel_ = titleLabel(m, band, kRecentTitle);
    bottomContainer_->addSubview(bottomLabel_);
    addSubview(bottomContainer_);
}

SearchHistoryHeaderView::~SearchHistoryHeaderView() = default;

platform::Label* SearchHistoryHeaderView::titleLabel(qreal x, qreal bandHeight, const char* text) {
    const qreal size = QEBConstants::avatarFontSize();
    auto* label = new platform::Label(QRectF(x, bandHeight / 2, bounds().width(), size));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setTextColor(historyGrey(kTitleGrey));
    label->setFont(platform::systemFont(size));
    label->setText(QString::fromUtf8(text));
    return label;
}

double SearchHistoryHeaderView::searchHistoryLabelHeight() {
    return historyOnPad() ? 48 : 44;
}

double SearchHistoryHeaderView::searchHistoryButtonHeight() {
    return historyOnPad() ? 40 : 36;
}

int SearchHistoryHeaderView::searchHistorybuttonCountForRow() {
    return historyOnPad() ? 4 : 3;
}

QList<platform::Button*> SearchHistoryHeaderView::wordButtons() const {
    QList<platform::Button*> buttons;
    for (platform::View* child : subviews()) {
        // Exactly buttons: the bands and labels stay.
        if (child->metaObject() == &platform::Button::staticMetaObject) {
            buttons.append(static_cast<platform::Button*>(child));
        }
    }
    return buttons;
}

void SearchHistoryHeaderView::setSearchButtonTitleWithArray(const QStringList& words) {
    // Old buttons leave the view at once, so wordButtons() stops finding them, while their
    // deletion waits for the event loop in case one is still handling its tap.
    for (platform::Button* button : wordButtons()) {
        button->removeFromSuperview();
        button->deleteLater();
    }
    titleArray_ = words;
    // Without words the recorded height drops to 0, but the frames of the bands and of the view
    // stay as they were.
    if (words.isEmpty()) {
        searchHistoryHeaderViewHeight_ = 0;
        return;
    }
    const qreal m = QEBConstants::singleCellRHMargin();
    const qreal l = searchHistoryLabelHeight();
    const qreal h = searchHistoryButtonHeight();
    const int n = searchHistorybuttonCountForRow();
    const qreal b = (bounds().width() - m * wordGridFactor()) / n;
    const QFont font = ChineseTextFont::fontNamed(QString::fromLatin1(kWordFontFamily),
                                                  QEBConstants::avatarFontSize());
    qreal lastTop = 0;
    for (int i = 0; i < words.size(); ++i) {
        // On a phone, index 4 falls in row 1, column 1. With a margin of 10 its top is 44 + (5 +
        // 36) = 85.
        const int row = i / n;
        const int column = i % n;
        lastTop = l + row * (m / 2 + h);
        auto* button = new platform::Button(platform::Button::Type::Custom,
                                            QRectF(m + column * (m / 2 + b), lastTop, b, h));
        button->setBackgroundColor(historyGrey(kButtonGrey));
        button->setTitle(words.at(i));
        button->setTitleColor(historyGrey(kTitleGrey));
        button->titleLabel()->setFont(font);
        button->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
        button->addAction(
            [this](platform::Control* sender, platform::Event*) {
                clickButton(qobject_cast<platform::Button*>(sender));
            },
            platform::Control::TouchUpInside);
        addSubview(button);
    }
    QRectF bottom = bottomContainer_->frame();
    bottom.moveTop(lastTop + h);
    bottomContainer_->setFrame(bottom);
    // Room for both bands and the grid: with four words on a phone and a margin of 10, 2 * 44 + 85
    // - 5 = 168.
    searchHistoryHeaderViewHeight_ = 2 * l + lastTop - m / 2;
    QRectF own = frame();
    own.setHeight(searchHistoryHeaderViewHeight_);
    setFrame(own);
}

void SearchHistoryHeaderView::clickButton(platform::Button* sender) {
    // The cast in the button's action gives null for a sender that is no button, hence the second
    // test.
    if (delegate_ && sender) {
        delegate_->searchWithHotWord(sender->titleForState(platform::Control::StateNormal));
    }
}
