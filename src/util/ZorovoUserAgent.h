#pragma once
// The app's own user agent, which every request of the app and its web pages name it by:
// "ZORovo <version> (<model>; <system> <system version>; <locale>)". The version is the short
// version, with " rv:" and the build when they differ, or whichever of the two exists.

#include <QtCore/QString>

QString zorovoUserAgent();
