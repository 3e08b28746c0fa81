/*
 * Exposes the repair as a C entry point. It copies the caller's argument record, passes the copy
 * through TesselScramble, sets the text language and runs CRepairer, turning null arguments and
 * any exception into 0.
 */
#include "EngineTexts.h"
#include "LanguageTable.h"
#include "Repairer.h"
#include "tessel/Tessel.h"

#include <cstring>

extern "C" int32_t RepairEntry(const RepairArgs* scrambledArgs)
{
    if (scrambledArgs == nullptr) {
        return 0;
    }
    // No exception may cross the C interface.
    try {
        RepairArgs args;
        // The caller's record is left as it is; only the local copy is changed.
        std::memcpy(&args, scrambledArgs, sizeof args);
        TesselScramble(&args);
        tessel::SetEngineLanguage(args.Options != nullptr ? args.Options->wLangID : tessel::kEnglishLangId);
        const tessel::CCommunicator communicator(args.Callback, args.UserData);
        tessel::CRepairer repairer(communicator);
        const std::u16string sourcePath = args.SrcFile != nullptr ? args.SrcFile : u"";
        const std::u16string outputFolder = args.DstFolder != nullptr ? args.DstFolder : u"";
        return repairer.Repair(args.Options, sourcePath, outputFolder);
    } catch (...) {
        return 0;
    }
}
