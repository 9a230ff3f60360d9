#pragma once
// An edit meant for one character. The text set by code is kept whole (a
// stored "ab" stays "ab"); a character typed into a full box replaces what
// it holds, and a pasted text leaves its first character.

class QLineEdit;

void KeepOneCharacter(QLineEdit* edit);

// The number of characters of a text, a surrogate pair counting as one.
int CharacterCount(const class QString& text);
