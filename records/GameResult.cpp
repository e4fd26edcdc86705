/*
 * Defines the shared game result, starting with no win recorded.
 */
#include "GameResult.h"

bool GameWon = false;
int LastScore = 0;
