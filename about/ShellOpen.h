#pragma once

#include <QString>

#include <functional>

// The desktop shell's "open": a web address goes to the browser, a "mailto:"
// address to the mail program. Nothing is reported back.
void ShellOpen(const QString& Address);

// While a hook is set it receives every address in place of the desktop, so
// that tests can see what would have been opened. An empty hook undoes it.
using TShellOpenHook = std::function<void(const QString& Address)>;
void SetShellOpenHook(TShellOpenHook Hook);
