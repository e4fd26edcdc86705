#pragma once

// What the tests of the records table and its file share: the error a call
// raised, the records code run as another program, and looks at files.
#include "RecordsFixture.h"

#include "EInOutError.h"
#include "TextFile.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

// The error a call raised: its code and text, or 0 and nothing.
struct TOutcome {
    int Code = 0;
    QString Text;
};

template <class F> TOutcome Outcome(F&& Call)
{
    try {
        Call();
    } catch (const EInOutError& e) {
        return {e.ErrorCode, QString::fromUtf8(e.what())};
    }
    return {};
}

inline QByteArray Zeros(int Count)
{
    return QByteArray(Count, '0');
}

constexpr uid_t Nobody = 65534;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

inline bool Root()
{
    return ::geteuid() == 0;
}

inline QByteArray ProcessAnswer(const QStringList& Arguments, bool Unprivileged = false)
{
    THelper helper(Arguments, Unprivileged);
    return helper.Line();
}

inline QByteArray ProcessAnswer(const QStringList& Arguments, const THelperStart& Start)
{
    THelper helper(Arguments, Start);
    return helper.Line();
}

inline struct stat StatOf(const QString& Path, bool Link = false)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(Path);
    if ((Link ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) != 0) st.st_ino = 0;
    return st;
}

inline QByteArray Contents(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

Q_DECLARE_METATYPE(std::function<void()>)
