#pragma once
// A text and its pinyin key, side by side.

#include <QtCore/QString>

#include <utility>

class ChineseString {
public:
    QString string() const { return string_; }
    void setString(QString string) { string_ = std::move(string); }
    QString pinYin() const { return pinYin_; }
    void setPinYin(QString pinYin) { pinYin_ = std::move(pinYin); }

private:
    QString string_;
    QString pinYin_;
};
