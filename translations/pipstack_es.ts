<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>EInOutError</name>
    <message>
        <source>Invalid numeric input</source>
        <translation>Entrada numérica no válida</translation>
    </message>
    <message>
        <source>The records file is in use by another program.</source>
        <translation>Otro programa está usando el archivo de récords.</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>Error de E/S %1</translation>
    </message>
</context>
<context>
    <name>HelpFile</name>
    <message>
        <source>pipstk.hlp</source>
        <extracomment>The help file of this language, named without a folder (pipstk.de.hlp).</extracomment>
        <translation>pipstk.es.hlp</translation>
    </message>
</context>
<context>
    <name>TAboutAccessible</name>
    <message>
        <source>Starts a new mail</source>
        <translation>Empieza un correo nuevo</translation>
    </message>
    <message>
        <source>Opens the home page</source>
        <translation>Abre la página web</translation>
    </message>
    <message>
        <source>Three domino tiles</source>
        <translation>Tres fichas de dominó</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>E-mail :</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>TBoardAccessible</name>
    <message>
        <source>zero</source>
        <translation>cero</translation>
    </message>
    <message>
        <source>one</source>
        <translation>uno</translation>
    </message>
    <message>
        <source>two</source>
        <translation>dos</translation>
    </message>
    <message>
        <source>three</source>
        <translation>tres</translation>
    </message>
    <message>
        <source>four</source>
        <translation>cuatro</translation>
    </message>
    <message>
        <source>five</source>
        <translation>cinco</translation>
    </message>
    <message>
        <source>six</source>
        <translation>seis</translation>
    </message>
    <message>
        <source>1 step</source>
        <translation>1 paso</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>%1 pasos</translation>
    </message>
    <message>
        <source>takes %1 once %2 holds %3</source>
        <translation>admite %1 cuando %2 tenga %3</translation>
    </message>
    <message>
        <source>takes %1</source>
        <translation>admite %1</translation>
    </message>
    <message>
        <source>takes a tile of 1 pip</source>
        <translation>admite una ficha de 1 punto</translation>
    </message>
    <message>
        <source>takes a tile of %1 pips</source>
        <translation>admite una ficha de %1 puntos</translation>
    </message>
    <message>
        <source>takes nothing while the cell above is empty</source>
        <translation>no admite nada mientras la casilla de encima esté vacía</translation>
    </message>
    <message>
        <source>takes nothing</source>
        <translation>no admite nada</translation>
    </message>
    <message>
        <source>Press F2 to deal.</source>
        <translation>Pulse F2 para repartir.</translation>
    </message>
    <message>
        <source>%1: empty, %2</source>
        <translation>%1: vacía, %2</translation>
    </message>
    <message>
        <source>%1: %2, at home</source>
        <translation>%1: %2, en su sitio</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1, picked</source>
        <translation>%1, elegida</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Tablero</translation>
    </message>
    <message>
        <source>Step: </source>
        <translation>Paso: </translation>
    </message>
    <message>
        <source>Steps:</source>
        <translation>Pasos:</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>Nada que deshacer.</translation>
    </message>
    <message>
        <source>Picked %1.</source>
        <translation>Elegida %1.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Cancelado.</translation>
    </message>
    <message>
        <source>%1 cannot go on %2: it %3.</source>
        <translation>%1 no puede ir a %2: %3.</translation>
    </message>
    <message>
        <source>Moved %1 to %2. Step %3.</source>
        <translation>Movida %1 a %2. Paso %3.</translation>
    </message>
    <message>
        <source>Move taken back. Step %1.</source>
        <translation>Movimiento deshecho. Paso %1.</translation>
    </message>
    <message>
        <source>New deal.</source>
        <translation>Reparto nuevo.</translation>
    </message>
    <message>
        <source>Same deal again.</source>
        <translation>El mismo reparto otra vez.</translation>
    </message>
    <message>
        <source>Solved in %1.</source>
        <translation>Resuelto en %1.</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vacía</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 y %2</translation>
    </message>
    <message>
        <source>reserve %1</source>
        <translation>reserva %1</translation>
    </message>
    <message>
        <source>row %1, cell %2</source>
        <translation>fila %1, casilla %2</translation>
    </message>
</context>
<context>
    <name>TDealNumberBox</name>
    <message>
        <source>A deal number is a whole number from 1 to %1.</source>
        <translation>Un número de reparto es un entero de 1 a %1.</translation>
    </message>
    <message>
        <source>Deal by number</source>
        <translation>Partida por número</translation>
    </message>
    <message>
        <source>&amp;Number of the deal:</source>
        <translation>&amp;Número de reparto:</translation>
    </message>
    <message>
        <source>The deal on the board is number %1.</source>
        <translation>El reparto del tablero es el número %1.</translation>
    </message>
    <message>
        <source>The board holds no numbered deal.</source>
        <translation>El tablero no tiene un reparto numerado.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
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
    <message>
        <source>it is not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>ocupa más de %1 MB</translation>
    </message>
    <message>
        <source>The help file %1 was not found.</source>
        <translation>No se encontró el archivo de ayuda %1.</translation>
    </message>
    <message>
        <source>It was looked for in:</source>
        <translation>Se buscó en:</translation>
    </message>
    <message>
        <source>The help file %1 could not be read: %2.</source>
        <translation>No se pudo leer el archivo de ayuda %1: %2.</translation>
    </message>
    <message>
        <source>more text than can be laid out</source>
        <translation>más texto del que se puede componer</translation>
    </message>
    <message>
        <source>a layout that takes too long</source>
        <translation>una composición demasiado lenta</translation>
    </message>
    <message>
        <source>Help is not available</source>
        <translation>La ayuda no está disponible</translation>
    </message>
    <message>
        <source>The help file is too complex to show.</source>
        <translation>El archivo de ayuda es demasiado complejo para mostrarlo.</translation>
    </message>
    <message>
        <source>%1 has %2.</source>
        <translation>%1 contiene %2.</translation>
    </message>
</context>
<context>
    <name>THintAdvisor</name>
    <message>
        <source>A win takes 1 more step.</source>
        <translation>Falta 1 paso para ganar.</translation>
    </message>
    <message>
        <source>A win takes %1 more steps.</source>
        <translation>Faltan %1 pasos para ganar.</translation>
    </message>
    <message>
        <source>No hint: not enough memory.</source>
        <translation>Sin pista: falta memoria.</translation>
    </message>
    <message>
        <source>No win is possible from here. Undo or Again starts over.</source>
        <translation>Ya no se puede ganar. Pruebe Deshacer u Otra vez.</translation>
    </message>
    <message>
        <source>No win is possible from here. Again starts over.</source>
        <translation>Ya no se puede ganar. Pruebe Otra vez.</translation>
    </message>
    <message>
        <source>This deal cannot be won. New deals another.</source>
        <translation>Este reparto no se puede ganar. Nueva reparte otro.</translation>
    </message>
    <message>
        <source>No hint found in time.</source>
        <translation>No se halló pista a tiempo.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&amp;Game</source>
        <comment>menu bar</comment>
        <translation>&amp;Juego</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <comment>Game menu</comment>
        <translation>&amp;Nueva</translation>
    </message>
    <message>
        <source>&amp;Deal by number...</source>
        <comment>Game menu</comment>
        <translation>Partida por nú&amp;mero...</translation>
    </message>
    <message>
        <source>&amp;Again</source>
        <comment>Game menu</comment>
        <translation>&amp;Otra vez</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <comment>Game menu</comment>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <source>&amp;Hint      H</source>
        <comment>Game menu</comment>
        <translation>&amp;Pista      H</translation>
    </message>
    <message>
        <source>&amp;Records...</source>
        <comment>Game menu</comment>
        <translation>&amp;Récords...</translation>
    </message>
    <message>
        <source>&amp;Statistics...</source>
        <comment>Game menu</comment>
        <translation>&amp;Estadísticas...</translation>
    </message>
    <message>
        <source>&amp;Winnable deals only</source>
        <comment>Game menu</comment>
        <translation>Solo partidas &amp;ganables</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>Game menu</comment>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu bar</comment>
        <translation>&amp;Ayuda</translation>
    </message>
    <message>
        <source>&amp;Index      F1</source>
        <comment>Help menu</comment>
        <translation>Í&amp;ndice      F1</translation>
    </message>
    <message>
        <source>&amp;How to play</source>
        <comment>Help menu</comment>
        <translation>&amp;Cómo jugar</translation>
    </message>
    <message>
        <source>&amp;Rules</source>
        <comment>Help menu</comment>
        <translation>&amp;Reglas</translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <comment>Help menu</comment>
        <translation>C&amp;omandos</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <comment>Help menu</comment>
        <translation>&amp;Acerca de...</translation>
    </message>
</context>
<context>
    <name>TPlayerHistory</name>
    <message>
        <source>The last game could not be counted: the statistics file is in use by another program.</source>
        <translation>No se pudo contar la última partida: el archivo de estadísticas está ocupado.</translation>
    </message>
    <message>
        <source>The last game could not be counted: %1.</source>
        <translation>No se pudo contar la última partida: %1.</translation>
    </message>
</context>
<context>
    <name>TStatisticsBox</name>
    <message>
        <source>Games played:</source>
        <translation>Jugadas:</translation>
    </message>
    <message>
        <source>Games won:</source>
        <translation>Ganadas:</translation>
    </message>
    <message>
        <source>of them with hints:</source>
        <translation>con pistas:</translation>
    </message>
    <message>
        <source>Share won:</source>
        <translation>Proporción ganada:</translation>
    </message>
    <message>
        <source>Current streak:</source>
        <translation>Racha actual:</translation>
    </message>
    <message>
        <source>Longest streak:</source>
        <translation>Racha más larga:</translation>
    </message>
    <message>
        <source>Fewest steps of a win:</source>
        <translation>Menos pasos:</translation>
    </message>
    <message>
        <source>Average steps:</source>
        <translation>Pasos de media:</translation>
    </message>
    <message>
        <source>The statistics file is in use by another program.</source>
        <translation>Otro programa está usando el archivo de estadísticas.</translation>
    </message>
    <message>
        <source>The statistics file cannot be used: %1.</source>
        <translation>El archivo de estadísticas no se puede usar: %1.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Estadísticas</translation>
    </message>
    <message>
        <source>&amp;Reset...</source>
        <translation>&amp;Borrar...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>The statistics file was damaged; it is kept as %1, and counting has started again.</source>
        <translation>El archivo de estadísticas estaba dañado; se guarda como %1 y la cuenta empieza de nuevo.</translation>
    </message>
    <message>
        <source>Reset the statistics? Every count starts again from zero.</source>
        <translation>¿Restablecer las estadísticas? Cada cuenta vuelve a cero.</translation>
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
        <translation>Los diez mejores resultados</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Pasos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>TTopTenBox</name>
    <message>
        <source>Enter your name</source>
        <translation>Su nombre</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Récords</translation>
    </message>
    <message>
        <source>Your name, rank %1</source>
        <translation>Su nombre, puesto %1</translation>
    </message>
    <message>
        <source>Not saved: ten better results were saved meanwhile.</source>
        <translation>No guardado: entretanto se guardaron diez resultados mejores.</translation>
    </message>
    <message>
        <source>Saved: rank %1, 1 step.</source>
        <translation>Guardado: puesto %1, 1 paso.</translation>
    </message>
    <message>
        <source>Saved: rank %1, %2 steps.</source>
        <translation>Guardado: puesto %1, %2 pasos.</translation>
    </message>
</context>
</TS>
