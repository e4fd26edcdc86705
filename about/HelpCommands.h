#pragma once

#include <QString>

class QWidget;
class TDesktopServices;

// The program's help file, named without a folder.
inline constexpr char HelpFileName[] = "pipstk.hlp";

// Help contexts of the topics.
inline constexpr int MainWindowHelpContext = 1;
inline constexpr int HowToPlayHelpContext = 2;
inline constexpr int RulesHelpContext = 3;
inline constexpr int CommandsHelpContext = 5;

// At start-up: the help file is looked for in the folders the game was
// installed to (beside the executable, then under the build's prefix).
void UseInstalledHelpFolders();

// Index: the contents of the help file.
void HelpContents(TDesktopServices& Desktop, QWidget* Owner);
// How to play, Rules, Commands, and F1 in the main window: the topic numbered Context.
void HelpTopic(TDesktopServices& Desktop, QWidget* Owner, int Context);
// At program end: closes the viewer once a help command has made the help file
// the application's. Call it while the application object still exists.
void HelpQuitIfUsed(TDesktopServices& Desktop);
