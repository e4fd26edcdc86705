<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>HelpFile</name>
    <message>
        <source>pipstk.hlp</source>
        <extracomment>The help file of this language, named without a folder (pipstk.de.hlp).</extracomment>
        <translation>pipstk.es.hlp</translation>
    </message>
</context>
<context>
    <name>THelpViewer</name>
    <message>
        <source>Help text</source>
        <translation>Texto de la ayuda</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
</context>
</TS>
