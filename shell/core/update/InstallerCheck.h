// The check a downloaded installer must pass before it is handed on.
#pragma once

#include "UpdateConfig.h"
#include "UpdateInfo.h"

#include <QString>

// Whether the installer in `fileName` may be handed on: the information
// offers a version newer than the running one, and the installer's signature
// (from the information) verifies under the configured public key.
bool IsVerifiedInstaller(const QString& fileName, const TUpdateInfo& info, const TUpdateConfig& config);
