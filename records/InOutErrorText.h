#pragma once

#include <QString>

#include <functional>

class EInOutError;

// A failed file operation in the player's language: the file library's own
// English words, chosen by the error's code, translated.
QString InOutErrorText(const EInOutError& Error);

// Handler, with the file errors it raises worded in the player's language
// for the error box that RunHandler shows.
std::function<void()> InPlayersLanguage(std::function<void()> Handler);
