<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>HelpFile</name>
    <message>
        <source>pipstk.hlp</source>
        <extracomment>The help file of this language, named without a folder (pipstk.de.hlp).</extracomment>
        <translation>pipstk.fr.hlp</translation>
    </message>
</context>
<context>
    <name>THelpViewer</name>
    <message>
        <source>Help text</source>
        <translation>Texte de l’aide</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
</context>
</TS>
