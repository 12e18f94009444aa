#pragma once
// The command line: store-server --port N --tls-port N --data DIR [--books DIR] [--test-hooks]

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace storeserver {

struct ServerOptions {
    int port = 0;    // 0: a free port
    int tlsPort = 0; // 0: a free port
    QString dataFolder;
    QString booksFolder;
    bool testHooks = false;

    // Nothing for an unknown or incomplete option, with the reason in `error`.
    static std::optional<ServerOptions> parse(const QStringList& arguments, QString& error);
    static const char* usage();
};

} // namespace storeserver
