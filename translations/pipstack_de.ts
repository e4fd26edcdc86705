<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>EInOutError</name>
    <message>
        <source>Invalid numeric input</source>
        <translation>Ungültige Zahleneingabe</translation>
    </message>
    <message>
        <source>The records file is in use by another program.</source>
        <translation>Die Rekorddatei wird von einem anderen Programm benutzt.</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>E/A-Fehler %1</translation>
    </message>
</context>
<context>
    <name>HelpFile</name>
    <message>
        <source>pipstk.hlp</source>
        <extracomment>The help file of this language, named without a folder (pipstk.de.hlp).</extracomment>
        <translation>pipstk.de.hlp</translation>
    </message>
</context>
<context>
    <name>TAboutAccessible</name>
    <message>
        <source>Starts a new mail</source>
        <translation>Beginnt eine neue Mail</translation>
    </message>
    <message>
        <source>Opens the home page</source>
        <translation>Öffnet die Homepage</translation>
    </message>
    <message>
        <source>Three domino tiles</source>
        <translation>Drei Dominosteine</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Über Pipstack</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>E-mail :</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TBoardAccessible</name>
    <message>
        <source>zero</source>
        <translation>null</translation>
    </message>
    <message>
        <source>one</source>
        <translation>eins</translation>
    </message>
    <message>
        <source>two</source>
        <translation>zwei</translation>
    </message>
    <message>
        <source>three</source>
        <translation>drei</translation>
    </message>
    <message>
        <source>four</source>
        <translation>vier</translation>
    </message>
    <message>
        <source>five</source>
        <translation>fünf</translation>
    </message>
    <message>
        <source>six</source>
        <translation>sechs</translation>
    </message>
    <message>
        <source>1 step</source>
        <translation>1 Schritt</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>%1 Schritten</translation>
    </message>
    <message>
        <source>takes %1 once %2 holds %3</source>
        <translation>nimmt %1, sobald %2 %3 hält</translation>
    </message>
    <message>
        <source>takes %1</source>
        <translation>nimmt %1</translation>
    </message>
    <message>
        <source>takes a tile of 1 pip</source>
        <translation>nimmt einen Stein mit 1 Auge</translation>
    </message>
    <message>
        <source>takes a tile of %1 pips</source>
        <translation>nimmt einen Stein mit %1 Augen</translation>
    </message>
    <message>
        <source>takes nothing while the cell above is empty</source>
        <translation>nimmt nichts, solange das Feld darüber leer ist</translation>
    </message>
    <message>
        <source>takes nothing</source>
        <translation>nimmt nichts</translation>
    </message>
    <message>
        <source>Press F2 to deal.</source>
        <translation>Drücken Sie F2, um zu verteilen.</translation>
    </message>
    <message>
        <source>%1: empty, %2</source>
        <translation>%1: leer, %2</translation>
    </message>
    <message>
        <source>%1: %2, at home</source>
        <translation>%1: %2, zu Hause</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1, picked</source>
        <translation>%1, gewählt</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Spielfeld</translation>
    </message>
    <message>
        <source>Step: </source>
        <translation>Schritt: </translation>
    </message>
    <message>
        <source>Steps:</source>
        <translation>Schritte:</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>Nichts zurückzunehmen.</translation>
    </message>
    <message>
        <source>Picked %1.</source>
        <translation>%1 gewählt.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>%1 cannot go on %2: it %3.</source>
        <translation>%1 kann nicht auf %2: %3.</translation>
    </message>
    <message>
        <source>Moved %1 to %2. Step %3.</source>
        <translation>%1 nach %2 gezogen. Schritt %3.</translation>
    </message>
    <message>
        <source>Move taken back. Step %1.</source>
        <translation>Zug zurückgenommen. Schritt %1.</translation>
    </message>
    <message>
        <source>New deal.</source>
        <translation>Neues Spiel.</translation>
    </message>
    <message>
        <source>Same deal again.</source>
        <translation>Dasselbe Spiel noch einmal.</translation>
    </message>
    <message>
        <source>Solved in %1.</source>
        <translation>Gelöst in %1.</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>reserve %1</source>
        <translation>Reserve %1</translation>
    </message>
    <message>
        <source>row %1, cell %2</source>
        <translation>Reihe %1, Feld %2</translation>
    </message>
</context>
<context>
    <name>TDealNumberBox</name>
    <message>
        <source>A deal number is a whole number from 1 to %1.</source>
        <translation>Eine Spielnummer ist eine ganze Zahl von 1 bis %1.</translation>
    </message>
    <message>
        <source>Deal by number</source>
        <translation>Spiel nach Nummer</translation>
    </message>
    <message>
        <source>&amp;Number of the deal:</source>
        <translation>&amp;Nummer des Spiels:</translation>
    </message>
    <message>
        <source>The deal on the board is number %1.</source>
        <translation>Das Spiel auf dem Brett hat die Nummer %1.</translation>
    </message>
    <message>
        <source>The board holds no numbered deal.</source>
        <translation>Auf dem Brett liegt kein nummeriertes Spiel.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>THelpViewer</name>
    <message>
        <source>Help text</source>
        <translation>Hilfetext</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>sie ist größer als %1 MB</translation>
    </message>
    <message>
        <source>The help file %1 was not found.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>It was looked for in:</source>
        <translation>Gesucht wurde in:</translation>
    </message>
    <message>
        <source>The help file %1 could not be read: %2.</source>
        <translation>Die Hilfedatei %1 ließ sich nicht lesen: %2.</translation>
    </message>
    <message>
        <source>more text than can be laid out</source>
        <translation>mehr Text, als sich setzen lässt</translation>
    </message>
    <message>
        <source>a layout that takes too long</source>
        <translation>ein zu langsames Layout</translation>
    </message>
    <message>
        <source>Help is not available</source>
        <translation>Hilfe ist nicht verfügbar</translation>
    </message>
    <message>
        <source>The help file is too complex to show.</source>
        <translation>Die Hilfedatei ist zu komplex für die Anzeige.</translation>
    </message>
    <message>
        <source>%1 has %2.</source>
        <translation>%1 enthält %2.</translation>
    </message>
</context>
<context>
    <name>THintAdvisor</name>
    <message>
        <source>A win takes 1 more step.</source>
        <translation>Noch 1 Schritt bis zum Sieg.</translation>
    </message>
    <message>
        <source>A win takes %1 more steps.</source>
        <translation>Noch %1 Schritte bis zum Sieg.</translation>
    </message>
    <message>
        <source>No hint: not enough memory.</source>
        <translation>Kein Tipp: zu wenig Speicher.</translation>
    </message>
    <message>
        <source>No win is possible from here. Undo or Again starts over.</source>
        <translation>Kein Sieg möglich. Zurücknehmen oder Wiederholen.</translation>
    </message>
    <message>
        <source>No win is possible from here. Again starts over.</source>
        <translation>Kein Sieg möglich. Wiederholen beginnt neu.</translation>
    </message>
    <message>
        <source>This deal cannot be won. New deals another.</source>
        <translation>Nicht zu gewinnen. Neu verteilt ein anderes Spiel.</translation>
    </message>
    <message>
        <source>No hint found in time.</source>
        <translation>Kein Tipp in der Zeit gefunden.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&amp;Game</source>
        <comment>menu bar</comment>
        <translation>&amp;Spiel</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <comment>Game menu</comment>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Deal by number...</source>
        <comment>Game menu</comment>
        <translation>Spiel nach Nu&amp;mmer...</translation>
    </message>
    <message>
        <source>&amp;Again</source>
        <comment>Game menu</comment>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <comment>Game menu</comment>
        <translation>&amp;Zurücknehmen</translation>
    </message>
    <message>
        <source>&amp;Hint      H</source>
        <comment>Game menu</comment>
        <translation>&amp;Tipp      H</translation>
    </message>
    <message>
        <source>&amp;Records...</source>
        <comment>Game menu</comment>
        <translation>&amp;Rekorde...</translation>
    </message>
    <message>
        <source>&amp;Statistics...</source>
        <comment>Game menu</comment>
        <translation>&amp;Statistik...</translation>
    </message>
    <message>
        <source>&amp;Winnable deals only</source>
        <comment>Game menu</comment>
        <translation>Nur &amp;lösbare Spiele</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>Game menu</comment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu bar</comment>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Index      F1</source>
        <comment>Help menu</comment>
        <translation>&amp;Inhalt      F1</translation>
    </message>
    <message>
        <source>&amp;How to play</source>
        <comment>Help menu</comment>
        <translation>&amp;Spielanleitung</translation>
    </message>
    <message>
        <source>&amp;Rules</source>
        <comment>Help menu</comment>
        <translation>Spiel&amp;regeln</translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <comment>Help menu</comment>
        <translation>&amp;Befehle</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <comment>Help menu</comment>
        <translation>&amp;Über...</translation>
    </message>
</context>
<context>
    <name>TPlayerHistory</name>
    <message>
        <source>The last game could not be counted: the statistics file is in use by another program.</source>
        <translation>Das letzte Spiel ließ sich nicht zählen: Die Statistikdatei ist in Gebrauch.</translation>
    </message>
    <message>
        <source>The last game could not be counted: %1.</source>
        <translation>Das letzte Spiel ließ sich nicht zählen: %1.</translation>
    </message>
</context>
<context>
    <name>TStatisticsBox</name>
    <message>
        <source>Games played:</source>
        <translation>Gespielt:</translation>
    </message>
    <message>
        <source>Games won:</source>
        <translation>Gewonnen:</translation>
    </message>
    <message>
        <source>of them with hints:</source>
        <translation>davon mit Tipps:</translation>
    </message>
    <message>
        <source>Share won:</source>
        <translation>Anteil gewonnen:</translation>
    </message>
    <message>
        <source>Current streak:</source>
        <translation>Laufende Serie:</translation>
    </message>
    <message>
        <source>Longest streak:</source>
        <translation>Längste Serie:</translation>
    </message>
    <message>
        <source>Fewest steps of a win:</source>
        <translation>Wenigste Schritte:</translation>
    </message>
    <message>
        <source>Average steps:</source>
        <translation>Schritte im Mittel:</translation>
    </message>
    <message>
        <source>The statistics file is in use by another program.</source>
        <translation>Die Statistikdatei wird von einem anderen Programm benutzt.</translation>
    </message>
    <message>
        <source>The statistics file cannot be used: %1.</source>
        <translation>Die Statistikdatei ist nicht nutzbar: %1.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>&amp;Reset...</source>
        <translation>&amp;Löschen...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The statistics file was damaged; it is kept as %1, and counting has started again.</source>
        <translation>Die Statistikdatei war beschädigt; sie ist als %1 aufbewahrt, und die Zählung beginnt neu.</translation>
    </message>
    <message>
        <source>Reset the statistics? Every count starts again from zero.</source>
        <translation>Statistik zurücksetzen? Jede Zählung beginnt wieder bei null.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <comment>share won</comment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1.%2</source>
        <comment>average steps and tenths</comment>
        <translation>%1,%2</translation>
    </message>
</context>
<context>
    <name>TTopTenAccessible</name>
    <message>
        <source>The ten best results</source>
        <translation>Die zehn besten Ergebnisse</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TTopTenBox</name>
    <message>
        <source>Enter your name</source>
        <translation>Ihr Name</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Rekorde</translation>
    </message>
    <message>
        <source>Your name, rank %1</source>
        <translation>Ihr Name, Rang %1</translation>
    </message>
    <message>
        <source>Not saved: ten better results were saved meanwhile.</source>
        <translation>Nicht gespeichert: Inzwischen wurden zehn bessere Ergebnisse gespeichert.</translation>
    </message>
    <message>
        <source>Saved: rank %1, 1 step.</source>
        <translation>Gespeichert: Rang %1, 1 Schritt.</translation>
    </message>
    <message>
        <source>Saved: rank %1, %2 steps.</source>
        <translation>Gespeichert: Rang %1, %2 Schritte.</translation>
    </message>
</context>
</TS>
