#include "DisplayCheck.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

struct THeldMessage {
    QtMsgType Type;
    const char* File;
    int Line;
    const char* Function;
    const char* Category;
    QString Text;
};

QtMessageHandler Previous = nullptr;
// Until the application object has opened its display, Qt's messages wait
// here: either the start succeeds and they are passed on, or they give the reason.
bool Opening = false;
std::vector<THeldMessage>& Held()
{
    static std::vector<THeldMessage> messages;
    return messages;
}

bool Set(const char* Name)
{
    const char* value = std::getenv(Name);
    return value && *value;
}

QString Reason()
{
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    for (const THeldMessage& message : Held())
        if (message.Type != QtDebugMsg && !message.Text.isEmpty())
            return message.Text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return QStringLiteral("no platform plugin could be started");
}

void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (!Opening) {
        Previous(Type, Context, Text);
        return;
    }
    // Qt 6.4.2 (Debian 12) words its failure to start any platform plugin so,
    // after a warning that gives the reason; e2e_no_display compares the text
    // the player sees exactly, so a Qt that words either otherwise fails there.
    if (Type == QtFatalMsg && Text.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "pipstack: cannot open a display: %s\n",
                     Reason().toLocal8Bit().constData());
        std::fflush(stderr);
        ::_exit(1);
    }
    if (Type == QtFatalMsg) {
        Previous(Type, Context, Text);
        return;
    }
    Held().push_back({Type, Context.file, Context.line, Context.function, Context.category, Text});
}

// Runs inside the application object's constructor, once the platform plugin is up.
void Opened()
{
    if (!Opening) return;
    Opening = false;
    qInstallMessageHandler(Previous);
    for (const THeldMessage& message : Held()) {
        const QMessageLogContext context(message.File, message.Line, message.Function,
                                         message.Category);
        Previous(message.Type, context, message.Text);
    }
    Held().clear();
}

} // namespace

void ExitPlainlyWithoutDisplay()
{
    Opening = true;
    Previous = qInstallMessageHandler(Handle);
    qAddPreRoutine(Opened);
}
