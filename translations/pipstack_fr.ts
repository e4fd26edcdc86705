<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>EInOutError</name>
    <message>
        <source>Invalid numeric input</source>
        <translation>Entrée numérique non valide</translation>
    </message>
    <message>
        <source>The records file is in use by another program.</source>
        <translation>Le fichier des records est utilisé par un autre programme.</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>Erreur d’E/S %1</translation>
    </message>
</context>
<context>
    <name>HelpFile</name>
    <message>
        <source>pipstk.hlp</source>
        <extracomment>The help file of this language, named without a folder (pipstk.de.hlp).</extracomment>
        <translation>pipstk.fr.hlp</translation>
    </message>
</context>
<context>
    <name>TAboutAccessible</name>
    <message>
        <source>Starts a new mail</source>
        <translation>Commence un nouveau courriel</translation>
    </message>
    <message>
        <source>Opens the home page</source>
        <translation>Ouvre la page d’accueil</translation>
    </message>
    <message>
        <source>Three domino tiles</source>
        <translation>Trois dominos</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>E-mail :</source>
        <translation>E-mail :</translation>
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
        <translation>zéro</translation>
    </message>
    <message>
        <source>one</source>
        <translation>un</translation>
    </message>
    <message>
        <source>two</source>
        <translation>deux</translation>
    </message>
    <message>
        <source>three</source>
        <translation>trois</translation>
    </message>
    <message>
        <source>four</source>
        <translation>quatre</translation>
    </message>
    <message>
        <source>five</source>
        <translation>cinq</translation>
    </message>
    <message>
        <source>six</source>
        <translation>six</translation>
    </message>
    <message>
        <source>1 step</source>
        <translation>1 coup</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>%1 coups</translation>
    </message>
    <message>
        <source>takes %1 once %2 holds %3</source>
        <translation>accepte %1 quand %2 porte %3</translation>
    </message>
    <message>
        <source>takes %1</source>
        <translation>accepte %1</translation>
    </message>
    <message>
        <source>takes a tile of 1 pip</source>
        <translation>accepte un domino de 1 point</translation>
    </message>
    <message>
        <source>takes a tile of %1 pips</source>
        <translation>accepte un domino de %1 points</translation>
    </message>
    <message>
        <source>takes nothing while the cell above is empty</source>
        <translation>n’accepte rien tant que la case au-dessus est vide</translation>
    </message>
    <message>
        <source>takes nothing</source>
        <translation>n’accepte rien</translation>
    </message>
    <message>
        <source>Press F2 to deal.</source>
        <translation>Appuyez sur F2 pour distribuer.</translation>
    </message>
    <message>
        <source>%1: empty, %2</source>
        <translation>%1 : vide, %2</translation>
    </message>
    <message>
        <source>%1: %2, at home</source>
        <translation>%1 : %2, à sa place</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1, picked</source>
        <translation>%1, choisi</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Plateau</translation>
    </message>
    <message>
        <source>Step: </source>
        <translation>Coup : </translation>
    </message>
    <message>
        <source>Steps:</source>
        <translation>Coups :</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>Rien à annuler.</translation>
    </message>
    <message>
        <source>Picked %1.</source>
        <translation>%1 choisi.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source>%1 cannot go on %2: it %3.</source>
        <translation>%1 ne peut pas aller en %2 : elle %3.</translation>
    </message>
    <message>
        <source>Moved %1 to %2. Step %3.</source>
        <translation>%1 déplacé en %2. Coup %3.</translation>
    </message>
    <message>
        <source>Move taken back. Step %1.</source>
        <translation>Coup repris. Coup %1.</translation>
    </message>
    <message>
        <source>New deal.</source>
        <translation>Nouvelle donne.</translation>
    </message>
    <message>
        <source>Same deal again.</source>
        <translation>Même donne.</translation>
    </message>
    <message>
        <source>Solved in %1.</source>
        <translation>Résolu en %1.</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vide</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>reserve %1</source>
        <translation>réserve %1</translation>
    </message>
    <message>
        <source>row %1, cell %2</source>
        <translation>rangée %1, case %2</translation>
    </message>
</context>
<context>
    <name>TDealNumberBox</name>
    <message>
        <source>A deal number is a whole number from 1 to %1.</source>
        <translation>Un numéro de donne est un entier de 1 à %1.</translation>
    </message>
    <message>
        <source>Deal by number</source>
        <translation>Donne par numéro</translation>
    </message>
    <message>
        <source>&amp;Number of the deal:</source>
        <translation>&amp;Numéro de donne :</translation>
    </message>
    <message>
        <source>The deal on the board is number %1.</source>
        <translation>La donne du plateau porte le numéro %1.</translation>
    </message>
    <message>
        <source>The board holds no numbered deal.</source>
        <translation>Le plateau ne porte aucune donne numérotée.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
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
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>il dépasse %1 Mo</translation>
    </message>
    <message>
        <source>The help file %1 was not found.</source>
        <translation>Le fichier d’aide %1 est introuvable.</translation>
    </message>
    <message>
        <source>It was looked for in:</source>
        <translation>Il a été cherché dans :</translation>
    </message>
    <message>
        <source>The help file %1 could not be read: %2.</source>
        <translation>Le fichier d’aide %1 n’a pas pu être lu : %2.</translation>
    </message>
    <message>
        <source>more text than can be laid out</source>
        <translation>plus de texte que la mise en page n’en admet</translation>
    </message>
    <message>
        <source>a layout that takes too long</source>
        <translation>une mise en page trop longue</translation>
    </message>
    <message>
        <source>Help is not available</source>
        <translation>L’aide n’est pas disponible</translation>
    </message>
    <message>
        <source>The help file is too complex to show.</source>
        <translation>Le fichier d’aide est trop complexe pour être affiché.</translation>
    </message>
    <message>
        <source>%1 has %2.</source>
        <translation>%1 contient %2.</translation>
    </message>
</context>
<context>
    <name>THintAdvisor</name>
    <message>
        <source>A win takes 1 more step.</source>
        <translation>Encore 1 coup pour gagner.</translation>
    </message>
    <message>
        <source>A win takes %1 more steps.</source>
        <translation>Encore %1 coups pour gagner.</translation>
    </message>
    <message>
        <source>No hint: not enough memory.</source>
        <translation>Pas d’indice : mémoire insuffisante.</translation>
    </message>
    <message>
        <source>No win is possible from here. Undo or Again starts over.</source>
        <translation>Victoire impossible. Annuler ou Rejouer recommence.</translation>
    </message>
    <message>
        <source>No win is possible from here. Again starts over.</source>
        <translation>Victoire impossible. Rejouer recommence.</translation>
    </message>
    <message>
        <source>This deal cannot be won. New deals another.</source>
        <translation>Donne impossible. Nouvelle en distribue une autre.</translation>
    </message>
    <message>
        <source>No hint found in time.</source>
        <translation>Aucun indice trouvé à temps.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>&amp;Game</source>
        <comment>menu bar</comment>
        <translation>&amp;Partie</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <comment>Game menu</comment>
        <translation>&amp;Nouvelle</translation>
    </message>
    <message>
        <source>&amp;Deal by number...</source>
        <comment>Game menu</comment>
        <translation>&amp;Donne par numéro...</translation>
    </message>
    <message>
        <source>&amp;Again</source>
        <comment>Game menu</comment>
        <translation>&amp;Rejouer</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <comment>Game menu</comment>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&amp;Hint      H</source>
        <comment>Game menu</comment>
        <translation>&amp;Indice      H</translation>
    </message>
    <message>
        <source>&amp;Records...</source>
        <comment>Game menu</comment>
        <translation>&amp;Meilleurs scores...</translation>
    </message>
    <message>
        <source>&amp;Statistics...</source>
        <comment>Game menu</comment>
        <translation>&amp;Statistiques...</translation>
    </message>
    <message>
        <source>&amp;Winnable deals only</source>
        <comment>Game menu</comment>
        <translation>Donnes &amp;gagnables seulement</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>Game menu</comment>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>menu bar</comment>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Index      F1</source>
        <comment>Help menu</comment>
        <translation>&amp;Sommaire      F1</translation>
    </message>
    <message>
        <source>&amp;How to play</source>
        <comment>Help menu</comment>
        <translation>&amp;Comment jouer</translation>
    </message>
    <message>
        <source>&amp;Rules</source>
        <comment>Help menu</comment>
        <translation>&amp;Règles</translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <comment>Help menu</comment>
        <translation>C&amp;ommandes</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <comment>Help menu</comment>
        <translation>À &amp;propos...</translation>
    </message>
</context>
<context>
    <name>TPlayerHistory</name>
    <message>
        <source>The last game could not be counted: the statistics file is in use by another program.</source>
        <translation>La dernière partie n’a pas été comptée : le fichier des statistiques est occupé.</translation>
    </message>
    <message>
        <source>The last game could not be counted: %1.</source>
        <translation>La dernière partie n’a pas pu être comptée : %1.</translation>
    </message>
</context>
<context>
    <name>TStatisticsBox</name>
    <message>
        <source>Games played:</source>
        <translation>Parties jouées :</translation>
    </message>
    <message>
        <source>Games won:</source>
        <translation>Parties gagnées :</translation>
    </message>
    <message>
        <source>of them with hints:</source>
        <translation>dont avec indices :</translation>
    </message>
    <message>
        <source>Share won:</source>
        <translation>Part gagnée :</translation>
    </message>
    <message>
        <source>Current streak:</source>
        <translation>Série en cours :</translation>
    </message>
    <message>
        <source>Longest streak:</source>
        <translation>Plus longue série :</translation>
    </message>
    <message>
        <source>Fewest steps of a win:</source>
        <translation>Moins de coups :</translation>
    </message>
    <message>
        <source>Average steps:</source>
        <translation>Coups en moyenne :</translation>
    </message>
    <message>
        <source>The statistics file is in use by another program.</source>
        <translation>Le fichier des statistiques est utilisé par un autre programme.</translation>
    </message>
    <message>
        <source>The statistics file cannot be used: %1.</source>
        <translation>Le fichier des statistiques est inutilisable : %1.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>&amp;Reset...</source>
        <translation>&amp;Effacer...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The statistics file was damaged; it is kept as %1, and counting has started again.</source>
        <translation>Le fichier des statistiques était abîmé ; il est gardé sous le nom %1 et le compte recommence.</translation>
    </message>
    <message>
        <source>Reset the statistics? Every count starts again from zero.</source>
        <translation>Réinitialiser les statistiques ? Chaque compte repart de zéro.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <comment>share won</comment>
        <translation>%1 %</translation>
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
        <translation>Les dix meilleurs résultats</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Rang</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Coups</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>TTopTenBox</name>
    <message>
        <source>Enter your name</source>
        <translation>Votre nom</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Meilleurs scores</translation>
    </message>
    <message>
        <source>Your name, rank %1</source>
        <translation>Votre nom, rang %1</translation>
    </message>
    <message>
        <source>Not saved: ten better results were saved meanwhile.</source>
        <translation>Non enregistré : dix meilleurs résultats ont été enregistrés entre-temps.</translation>
    </message>
    <message>
        <source>Saved: rank %1, 1 step.</source>
        <translation>Enregistré : rang %1, 1 coup.</translation>
    </message>
    <message>
        <source>Saved: rank %1, %2 steps.</source>
        <translation>Enregistré : rang %1, %2 coups.</translation>
    </message>
</context>
</TS>
