/*
 * Turns the argument list into a ServerOptions value, or into a reason text and no value. It reads
 * from left to right in one pass and stops at the first bad argument. The data folder is checked
 * only after that pass, since options may come in any order.
 */
#include "tools/store-server/ServerOptions.h"

namespace storeserver {

namespace {

// Takes 0 to 65535: "0" passes as the request for a free port, while "65536", "-1" and "" give
// nothing.
std::optional<int> portNumber(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 0 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

} // namespace

const char* ServerOptions::usage() {
    return "usage: store-server --port N --tls-port N --data DIR [--books DIR] [--test-hooks]\n"
           "  N = 0 picks a free port; the server listens on 127.0.0.1 only.\n";
}

std::optional<ServerOptions> ServerOptions::parse(const QStringList& arguments, QString& error) {
    ServerOptions options;
    // Argument 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name == QLatin1String("--test-hooks")) {
            options.testHooks = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = name + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        // Steps onto the value, so the loop's own increment lands on the next option name.
        const QString& value = arguments[++i];
        if (name == QLatin1String("--port") || name == QLatin1String("--tls-port")) {
            const auto port = portNumber(value);
            if (!port) {
                error = QStringLiteral("not a port: ") + value;
                return std::nullopt;
            }
            (name == QLatin1String("--port") ? options.port : options.tlsPort) = *port;
        } else if (name == QLatin1String("--data")) {
            options.dataFolder = value;
        } else if (name == QLatin1String("--books")) {
            options.booksFolder = value;
        } else {
            error = QStringLiteral("unknown option ") + name;
            return std::nullopt;
        }
    }
    if (options.dataFolder.isEmpty()) {
        error = QStringLiteral("--data is required");
        return std::nullopt;
    }
    return options;
}

} // namespace storeserver
