#pragma once
// Recognises the app's own book links (the URL extension ZOZuruScheme).

#include <QtCore/QUrl>

class ZOZuruScheme {
public:
    // True when the URL's host begins with "books": a link that opens a book's detail page
    // (the book id is its last path component).
    static bool urlTypeForAppLauch(const QUrl& url);
};
