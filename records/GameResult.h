#pragma once

// The game just played, as the records dialog sees it: set by the game when
// it is won, cleared when the next one starts.
extern bool GameWon;
extern int LastScore;
