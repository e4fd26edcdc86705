#include "InOutErrorText.h"

#include "EInOutError.h"

#include <QCoreApplication>

QString InOutErrorText(const EInOutError& Error)
{
    // A text of its own, not one of the standard ones, is shown as it is.
    if (Error.what() != EInOutError::StandardText(Error.ErrorCode))
        return QString::fromUtf8(Error.what());
    if (Error.ErrorCode == EInOutError::InvalidNumericInput)
        return QCoreApplication::translate("EInOutError", "Invalid numeric input");
    if (Error.ErrorCode == EInOutError::FileInUse)
        return QCoreApplication::translate("EInOutError",
                                           "The records file is in use by another program.");
    return QCoreApplication::translate("EInOutError", "I/O error %1").arg(Error.ErrorCode);
}

std::function<void()> InPlayersLanguage(std::function<void()> Handler)
{
    return [handler = std::move(Handler)] {
        try {
            handler();
        } catch (const EInOutError& error) {
            throw EInOutError(error.ErrorCode, InOutErrorText(error).toStdString());
        }
    };
}
