// Qt's own texts (the standard file and folder dialogs, context menus of edit
// fields) in the interface language, from the translations Qt installs.
#pragma once

#include <QLocale>

// Installs Qt's translations for `locale` in place of those of an earlier
// call. Languages Qt has no translation for, English among them, get Qt's
// built-in English texts. Returns whether a translation was installed.
// Requires: a QCoreApplication exists; called from its thread.
bool UseQtTranslations(const QLocale& locale);
