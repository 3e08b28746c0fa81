/*
 * Decodes into a temporary pixmap first, so `picture` is replaced only by a fully decoded image.
 */
#include "LangPicture.h"

#include "AppLang.h"

#include <QIODevice>
#include <QPixmap>

void LoadPictureFromResource(const TAppLang& language, QPixmap* picture, const QString& resName)
{
    if (picture == nullptr) {
        return;
    }
    const std::unique_ptr<QIODevice> stream = language.CreateResStream(resName);
    QPixmap loaded;
    if (stream && loaded.loadFromData(stream->readAll())) {
        *picture = loaded;
    }
}
