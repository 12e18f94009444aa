#pragma once
// The web view's long press on pictures: a long press that remembers whether it started on a
// picture of the page and when it was recognised, so that work started for an older press can
// tell it has been replaced.

#include "platform/views/LongPressGestureRecognizer.h"

class QEBWebLongPressGestureRecognizer : public platform::LongPressGestureRecognizer {
    Q_OBJECT

public:
    explicit QEBWebLongPressGestureRecognizer(QObject* parent = nullptr)
        : LongPressGestureRecognizer(parent) {}

    // The press started on a picture.
    bool locatesInImageContent() const { return locatesInImageContent_; }
    void setLocatesInImageContent(bool locates) { locatesInImageContent_ = locates; }
    // When the press was recognised, in seconds of the platform clock.
    double qeb_startTime() const { return startTime_; }
    void setQeb_startTime(double seconds) { startTime_ = seconds; }
    // The press is under way: began, changed or ended.
    bool qeb_isValid() const {
        return state() == State::Began || state() == State::Changed || state() == State::Ended;
    }

private:
    bool locatesInImageContent_ = false;
    double startTime_ = 0;
};
