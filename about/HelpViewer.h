#pragma once

#include "TDesktopServices.h"

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;
class QTextDocument;
class THelpBrowser;

// Stands for Windows Help. Contents and Context show the help file in the
// viewer's own window, brought to the front, and return at once; Quit closes
// that window. The file is HTML: its contents entry is the anchor "contents",
// topic N the anchor "topicN". The owner only tells where a new window opens;
// the viewer's web and mail links go to the desktop's shell.
void WinHelp(TDesktopServices& Desktop, QWidget* Owner, const QString& FileName,
             THelpCommand Command, int Data);

// A help file named without a folder is looked for in these folders, the first
// that holds it wins. Until set (or when set to an empty list) they are: the
// executable's folder, the installed help folders, the current directory.
void SetHelpSearchFolders(const QStringList& Folders);
QStringList HelpSearchFolders();
// The installed help folders of the default search; the program supplies them.
// A relative folder counts from the executable's, so a relocated install finds its help.
void SetInstalledHelpFolders(const QStringList& Folders);

// The viewer window; at most one exists. Its Close button and Escape close
// it, so that it can be closed where no window manager gives it a frame.
class THelpViewer : public QWidget, private QAccessible::ActivationObserver {
    Q_OBJECT
  public:
    ~THelpViewer() override;

    // The open viewer, or nullptr when none is open.
    static THelpViewer* Current();

    // The file as found, folder included; the name asked for when it was not found.
    QString FileName() const { return ShownFile; }
    // The context number of the topic asked for; 0 for the contents.
    int Topic() const { return ShownTopic; }
    // False when the file could not be found or read; the window then says so.
    bool FileLoaded() const { return Loaded; }
    QTextBrowser* Browser() const;

  private:
    THelpViewer();
    void Show(const QString& Name, THelpCommand Command, int Data);
    void Load(const QString& Name);
    // Shows the document, which the viewer then owns, in place of the one shown.
    void SetDocument(QTextDocument* Document);
    void ShowProblem(const QString& Html);
    void ShowTooComplex(const QString& Path, const QString& Why);
    void ShowAnchor(const QString& Anchor);
    // With a screen reader, the text is walked by a caret from the keyboard.
    void accessibilityActiveChanged(bool Active) override;
    void WalkByKeyboard(bool Walk);

    THelpBrowser* Text = nullptr;
    TDesktopServices* Desktop = nullptr;
    QString DocumentTitle;
    // The heading of the topic shown, or the title where the topic has none.
    QString ShownHeading;
    QString ShownFile;
    int ShownTopic = 0;
    bool Loaded = false;

    friend void WinHelp(TDesktopServices&, QWidget*, const QString&, THelpCommand, int);
};
