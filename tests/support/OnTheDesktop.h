#pragma once

// The main of an end-to-end test whose own Qt reads the test's X server (Grab,
// a connection of its own): the server starts first, then this process's Qt
// (TApplication: QGuiApplication, or QApplication for widgets) connects to it.
// Desktop points to the server while the tests run.
#include "TDesktop.h"

#include <QTest>

template <class TTest, class TApplication>
int RunOnTheDesktop(int argc, char* argv[], TDesktop*& Desktop)
{
    TDesktop desktop;
    Desktop = &desktop;
    qputenv("DISPLAY", desktop.Display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    TApplication application(argc, argv);
    TTest test;
    return QTest::qExec(&test, argc, argv);
}
