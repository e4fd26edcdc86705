#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

TShellOpenHook& Hook()
{
    static TShellOpenHook Instance;
    return Instance;
}

} // namespace

void ShellOpen(const QString& Address)
{
    if (Hook()) {
        Hook()(Address);
        return;
    }
    // On Linux this runs xdg-open; a missing browser or mail program is the desktop's to report.
    QDesktopServices::openUrl(QUrl(Address));
}

void SetShellOpenHook(TShellOpenHook NewHook)
{
    Hook() = std::move(NewHook);
}
