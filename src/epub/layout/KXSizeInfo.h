#pragma once
// One CSS length as the layout engine keeps it: a number in points, or a fraction of a
// reference width, or "auto".

#include <QtCore/QString>

class KXSizeInfo {
public:
    // A new size info is auto, not percent, value 0.
    KXSizeInfo() = default;
    KXSizeInfo(double value, bool isPercent, bool isAuto)
        : isPercent_(isPercent)
        , isAuto_(isAuto)
        , value_(value) {}

    // A length in points, neither percent nor auto.
    static KXSizeInfo points(double value) { return {value, false, false}; }
    // A fraction (0.5 for 50%), not auto.
    static KXSizeInfo percent(double fraction) { return {fraction, true, false}; }

    bool isPercent() const { return isPercent_; }
    void setIsPercent(bool on) { isPercent_ = on; }
    bool isAuto() const { return isAuto_; }
    void setIsAuto(bool on) { isAuto_ = on; }
    double value() const { return value_; }
    void setValue(double value) { value_ = value; }

    // "50.00%" or "12.00px", followed by " isAuto" when auto.
    QString description() const;

    friend bool operator==(const KXSizeInfo&, const KXSizeInfo&) = default;

private:
    bool isPercent_ = false;
    bool isAuto_ = true;
    double value_ = 0;
};
