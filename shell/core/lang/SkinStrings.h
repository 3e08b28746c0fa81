// The standard texts of the dialog layer (message-box buttons and captions),
// as "NAME=text" lines. Section "StandardResStrings" of a language file
// replaces the whole list; an empty or missing section leaves the English one.
#pragma once

#include "LangIni.h"

#include <QString>
#include <QStringList>

const QStringList& EnglishSkinStrings();

// The list in use; starts as the English one.
QStringList& SkinStrings();

// Reads section "StandardResStrings" into `target`, replacing its content;
// when that gives no line, `target` becomes `english`.
void LoadSkinStrings(const TLangIni* ini, QStringList& target, const QStringList& english);

// The text of `name` in the list in use, else its English text.
QString SkinText(const QString& name);
