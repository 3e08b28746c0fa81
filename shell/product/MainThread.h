// The product's worker: repairs one PSD file with one call of the engine.
#pragma once

#include "MarlMainThread.h"

class TMainThread : public TMarlMainThread {
public:
    using TMarlMainThread::TMarlMainThread;

protected:
    bool RepairFile(const QString& srcFile, const QString& dstFile, const TOptionsStruct* options) override;
};
