#pragma once
// The overlay laid over a shelf cover that shows where the book's file stands (an update
// exists, not downloaded, waiting, downloading, paused, finished, failed, finishing): a dark
// mask, a state icon that is also the update button, a two-line label and a progress bar.
// Only the update button takes touches; everything else falls through to the cover and the
// cell below. Main thread.

#include "src/controller/bookshelf/ShelfFileState.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

// Set on a stored state of 2 or more when the file being fetched is an update.
inline constexpr int ShelfFileStateUpdateBit = 1;

class ShelfBookStateCoverView : public platform::View {
    Q_OBJECT

public:
    // `frame`: the cover's frame.
    explicit ShelfBookStateCoverView(const QRectF& frame = QRectF());
    ~ShelfBookStateCoverView() override;

    // States of 2 and more keep the update bit of the state stored before; 0 and 1 replace it.
    void setFileState(ShelfFileState fileState);
    // The stored value, update bit included.
    ShelfFileState fileState() const { return fileState_; }
    // The stored value without its update bit (0 and 1 as they are).
    ShelfFileState decompressedState() const;

    QString errorMsg() const { return errorMsg_; }
    // The failed state's text; an empty text falls back to the verb's failure text.
    void setErrorMsg(const QString& errorMsg) { errorMsg_ = errorMsg; }
    // The entity id of the book shown.
    qint64 identifier() const { return identifier_; }
    void setIdentifier(qint64 identifier) { identifier_ = identifier; }
    // Percent, 0 to 100.
    void setDownloadProgress(double progress);

    // The state icon; in state 1 the update button the cells add their action to.
    platform::Button* updateBtn() const { return stateImageView_; }
    platform::Button* stateImageView() const { return stateImageView_; }
    platform::RichTextLabel* stateLabel() const { return stateLabel_; }
    ZOZuruDownloadProgressView* progressView() const { return progressView_; }
    platform::View* mask() const { return mask_; }

    // Touches on the overlay itself fall through; only an enabled button answers.
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

private:
    void showState(const QString& text, bool barVisible, const QString& iconName);
    void scheduleFinishedReset();

    QPointer<platform::View> mask_;
    QPointer<platform::Button> stateImageView_;
    QPointer<platform::RichTextLabel> stateLabel_;
    QPointer<ZOZuruDownloadProgressView> progressView_;
    ShelfFileState fileState_ = ShelfFileStateNone;
    QString errorMsg_;
    qint64 identifier_ = 0;
};
