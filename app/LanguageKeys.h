#pragma once
// The keys of a language file's section "Interface", in the order in which
// ApplyLanguage applies them. A key names its target: the component, "->" and
// the property ("Caption", "Hint" or "Items->Strings[n]"), with "FormAbout->"
// in front for the About dialog's components.

#include <QStringList>

const QStringList& LanguageKeys();

// The keys of the section "Texts": texts no component shows (the open
// dialog's filter, messages, the font dialog's own texts).
const QStringList& LanguageTextKeys();
