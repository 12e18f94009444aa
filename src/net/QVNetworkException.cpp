/*
 * Holds a fixed table from gateway reply codes to English texts in one shared instance, built on
 * the first call of defaultException(). Readers take the whole map by reference and look codes up
 * themselves. The start and stop methods only swap the observer token kept in observer_.
 */
#include "src/net/QVNetworkException.h"

#include "platform/core/NotificationCenter.h"

QVNetworkException& QVNetworkException::defaultException() {
    static QVNetworkException exception;
    return exception;
}

// The codes have gaps, such as 6 and 11 to 19, and two are negative. A plain value(6) on the map
// yields an empty text, so check contains() where an unknown code matters.
QVNetworkException::QVNetworkException()
    : descriptions_{
          {-1, QStringLiteral("Server Error")},
          {-2, QStringLiteral("A connection failure occurred")},
          {1, QStringLiteral("Parameter error")},
          {2, QStringLiteral("I don't know")},
          {3, QStringLiteral("Need to log in here")},
          {4, QStringLiteral("The illegal log in")},
          {5, QStringLiteral("The goods has been under the cabinet")},
          {7, QStringLiteral("Encrypted communication failure")},
          {8, QStringLiteral("Encrypted communication failure, please restart the application")},
          {9, QStringLiteral("Did not generate a fingerprint, need to call the key interface to "
                             "get the fingerprint")},
          {10, QStringLiteral("EnvelopeKey error")},
          {20, QStringLiteral("You need to call the registered interface")},
          {52, QStringLiteral("Password input error or registered users")},
      } {}

void QVNetworkException::startNotification() {
    // Assigning replaces a token held from an earlier start.
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationName), nullptr,
        [this](const platform::Notification& notification) { handleError(notification); });
}

void QVNetworkException::stopNotification() {
    observer_.reset();
}

void QVNetworkException::handleError(const platform::Notification& notification) {}
