/*
 * Gives the shared flags their single storage, so every user reads the same values.
 */
#include "core/global_data.h"

bool GlobalData::isInPreGame = false;
bool GlobalData::isInGamePlay = false;
bool GlobalData::isGameOver = false;
bool GlobalData::isInPause = false;
bool GlobalData::isReviveTaken = false;
bool GlobalData::isInPurchasePage = false;
bool GlobalData::isToMove = false;
