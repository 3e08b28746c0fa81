#include "InstallerCheck.h"

#include "tessel/FileSignature.h"

#include <QFile>

// The version check runs first; when it fails, the signature is not verified. The file name is
// passed in the file system's encoding.
bool IsVerifiedInstaller(const QString& fileName, const TUpdateInfo& info, const TUpdateConfig& config)
{
    return IsNewVersionAvailable(info, config.ownVersion) &&
           tessel::VerifyFileSignature(QFile::encodeName(fileName).toStdString(), info.signature.toStdString(),
                                       config.publicKey.toStdString());
}
