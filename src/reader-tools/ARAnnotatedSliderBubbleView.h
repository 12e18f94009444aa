#pragma once
// The bubble that floats above the reader's bottom bar while the page slider moves: a line
// about the page under the thumb (the chapter title) over the page number and the total, in
// fixed colours on a dark rounded field. It fades in and out.

#include "platform/views/Label.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class ARAnnotatedSliderBubbleView : public ReaderBaseView {
    Q_OBJECT

public:
    // The page line's formats, looked up in the app's strings (the key is the format when
    // there is no translation): with a total, and before a total is known.
    static constexpr char kPageOfTotalFormat[] = "%d / %d";
    static constexpr char kPageFormat[] = "Page %d";
    static constexpr double kFadeDuration = 0.4;

    explicit ARAnnotatedSliderBubbleView(const QRectF& frame = QRectF());

    platform::Label* pageNumberLabel() const { return pageNumberLabel_; }
    platform::Label* detailLabel() const { return detailLabel_; }

    quint64 pageNumber() const { return pageNumber_; }
    void setPageNumber(quint64 number);
    quint64 pageTotal() const { return pageTotal_; }
    void setPageTotal(quint64 total);
    QString detailDesc() const { return detailDesc_; }
    // Shows the text in the detail line when it differs from the one stored.
    void setDetailDesc(const QString& text);

    // Fades in (or appears at once), also over a fade-out under way.
    void show(bool animated);
    // Fades out and hides (or hides at once); an invisible bubble is only hidden.
    void hide(bool animated);
    void hide() { hide(true); }
    // Whether a fade-out is under way: the bubble still shows but is going.
    bool isFadingOut() const { return fadingOut_; }

protected:
    void layoutSubviews() override;

private:
    void updatePageLabel();

    QPointer<platform::Label> pageNumberLabel_;
    QPointer<platform::Label> detailLabel_;
    quint64 pageNumber_ = 0;
    quint64 pageTotal_ = 0;
    QString detailDesc_;
    bool fadingOut_ = false;
    // Counts the fades, so that a fade-out overtaken by a show leaves the bubble shown.
    quint64 fadeGeneration_ = 0;
};
