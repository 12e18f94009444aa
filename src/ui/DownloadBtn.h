#pragma once
// The row button that shows an item's download state: its title ("下载", "阅读" or the
// progress in whole percent), its colour type, and what a tap asks for.

#include "ui/RoundCornerButton.h"

class BookModel;

class DownloadBtn : public RoundCornerButton {
    Q_OBJECT

public:
    // What a tap asks for.
    enum EventState : unsigned { EventDownload = 0, EventCancel = 1, EventRead = 2 };
    // setBtnType() values.
    enum BtnType : unsigned { TypeRead = 1, TypeDownload = 2 };
    static constexpr const char* kDownloadTitle = "下载";
    static constexpr const char* kReadTitle = "阅读";
    static constexpr const char* kProgressFormat = "%.0f%%";
    static constexpr const char* kWaitingTitle = "等待";
    static constexpr const char* kPausedTitle = "继续";
    // setCType() values: the theme colour, dark grey, light grey.
    enum ColorType : int { ColorTheme = 0, ColorDarkGrey = 1, ColorLightGrey = 2 };

    using RoundCornerButton::RoundCornerButton;

    unsigned eventState() const { return eventState_; }
    void setEventState(unsigned state) { eventState_ = state; }
    // 2 titles the button "下载", 1 "阅读"; other values change nothing.
    void setBtnType(unsigned type);
    // The progress in whole percent: 37.6 shows as "38%".
    void setDownloadProgress(double progress);
    // Title, colour type and event state from the item's persisted state and progress, and
    // whether the current account has a local copy of this kind of the item: finished or
    // unpacked copies read, waiting and running ones cancel, paused ones continue, the rest
    // download. Reading the state gives an item without a pin the logged-in account's. Defined
    // with the downloads (src/download/DownloadBtn+BookModel.cpp), which keep that state.
    void setDownloadStateWithBookModel(BookModel& book);

private:
    unsigned eventState_ = EventDownload;
};
