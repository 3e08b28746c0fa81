// The desktop program's benchmarks run its window offscreen unless a
// platform is chosen, and keep the offscreen platform's routine notes out of
// their tables. Call before the application object is made.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdio>

inline void UseOffscreenPlatformQuietly()
{
    // The offscreen platform says once per window layout that it keeps no size hints.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QStringLiteral("propagateSizeHints"))) {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        }
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}
