// Pictures kept per language among the program's resources.
#pragma once

#include <QString>

class QPixmap;
class TAppLang;

// Loads the picture that language's CreateResStream finds into `picture`;
// without a target, a resource or a readable picture, `picture` stays as it was.
void LoadPictureFromResource(const TAppLang& language, QPixmap* picture, const QString& resName);
