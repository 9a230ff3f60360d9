#pragma once
// An edit meant for one character as the user sees it. The text set by code
// is kept whole (a stored "ab" stays "ab"); a character typed into a full box
// replaces what it holds (a combining mark joins it), and a pasted text
// leaves its first character.

class QLineEdit;

void KeepOneCharacter(QLineEdit* edit);

// The number of characters of a text as the user sees them: a surrogate pair,
// or a base with its combining marks, counts as one.
int CharacterCount(const class QString& text);
