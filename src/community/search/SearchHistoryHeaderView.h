#pragma once
// The head of the community search's history: a band titled "大家正在搜" over a grid of
// hot-word buttons, then a band titled "最近搜索" over the reader's recent searches. The view
// works out the height its words need; the search page decides which bands show. A tap on a
// word hands the word to the delegate. Main thread only.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

namespace platform {
class Button;
}

// The one question of the header's delegate.
class HotSearchViewDelegate {
public:
    virtual ~HotSearchViewDelegate() = default;
    virtual void searchWithHotWord(const QString& word) = 0;
};

class SearchHistoryHeaderView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kHotTitle[] = "大家正在搜";
    static constexpr char kRecentTitle[] = "最近搜索";
    static constexpr char kWordFontFamily[] = "HelveticaNeue";
    static constexpr int kTitleGrey = 51;
    static constexpr int kButtonGrey = 252;

    explicit SearchHistoryHeaderView(const QRectF& frame);
    ~SearchHistoryHeaderView() override;

    // The height of a title band: 44 (phone) / 48 (tablet).
    static double searchHistoryLabelHeight();
    // The height of a word button: 36 / 40.
    static double searchHistoryButtonHeight();
    // Word buttons in a row: 3 / 4.
    static int searchHistorybuttonCountForRow();

    // Replaces the words and their buttons (none: no buttons, height 0).
    void setSearchButtonTitleWithArray(const QStringList& words);
    // A word button was tapped.
    void clickButton(platform::Button* sender);

    const QStringList& titleArray() const { return titleArray_; }
    double searchHistoryHeaderViewHeight() const { return searchHistoryHeaderViewHeight_; }
    HotSearchViewDelegate* delegate() const { return delegate_; }
    void setDelegate(HotSearchViewDelegate* delegate) { delegate_ = delegate; }

    platform::View* topContainer() const { return topContainer_; }
    platform::Label* topLabel() const { return topLabel_; }
    platform::View* bottomContainer() const { return bottomContainer_; }
    platform::Label* bottomLabel() const { return bottomLabel_; }
    // The word buttons, in word order.
    QList<platform::Button*> wordButtons() const;

private:
    platform::Label* titleLabel(qreal x, qreal bandHeight, const char* text);

    QPointer<platform::View> topContainer_;
    QPointer<platform::Label> topLabel_;
    QPointer<platform::View> bottomContainer_;
    QPointer<platform::Label> bottomLabel_;
    QStringList titleArray_;
    HotSearchViewDelegate* delegate_ = nullptr;
    double searchHistoryHeaderViewHeight_ = 0;
};
