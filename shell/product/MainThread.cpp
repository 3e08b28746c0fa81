#include "MainThread.h"

#include "EngineBinding.h"

#include <string>

bool TMainThread::RepairFile(const QString& srcFile, const QString& dstFile, const TOptionsStruct* options)
{
    const std::u16string source = srcFile.toStdU16String();
    const std::u16string folder = dstFile.toStdU16String();
    // The engine hands this variable's address back with every message; it
    // lives for the whole call.
    TMarlMainThread* self = this;
    return CallRepairEntry(source.c_str(), options, 0, folder.c_str(), RelayCallback,
                           reinterpret_cast<std::uintptr_t>(&self)) != 0;
}
