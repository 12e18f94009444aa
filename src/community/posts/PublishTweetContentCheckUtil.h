#pragma once
// Prepares a composer's text before it is checked, compared with a draft or published.

#include <QtCore/QString>

class PublishTweetContentCheckUtil {
public:
    // The text without its leading and trailing white space and line breaks; inner white
    // space stays.
    static QString concentratedStringBeforePublish(const QString& text) { return text.trimmed(); }
};
