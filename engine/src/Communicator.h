// Every message of a repair call goes to the caller's callback through here.
#pragma once

#include "EngineTexts.h"
#include "TextFormat.h"
#include "tessel/Tessel.h"

#include <cstdint>
#include <initializer_list>

namespace tessel {

class CCommunicator {
public:
    // Without a callback, messages go nowhere and the stop query answers 0.
    CCommunicator(RepairCallback callback, uintptr_t userData)
        : callback_(callback != nullptr ? callback : &Unheard), userData_(userData)
    {
    }
    virtual ~CCommunicator() = default;

    uint32_t Send(uint32_t message, uintptr_t parameter) const { return callback_(message, parameter, userData_); }
    uint32_t Send(uint32_t message, const std::u16string& text) const
    {
        return Send(message, reinterpret_cast<uintptr_t>(text.c_str()));
    }
    // Loads text `id` by the language rule, formats it and sends it.
    uint32_t SendText(uint32_t message, TextId id, std::initializer_list<TextArgument> arguments) const
    {
        return Send(message, FormatText(LoadEngineText(id), arguments));
    }
    bool StopRequested() const { return Send(TESSEL_MSG_STOP_QUERY, 0) != 0; }
    void SendProgress(uint8_t percentage) const
    {
        Send(TESSEL_MSG_PROGRESS, reinterpret_cast<uintptr_t>(&percentage));
    }

private:
    static uint32_t Unheard(uint32_t, uintptr_t, uintptr_t) { return 0; }

    RepairCallback callback_;
    uintptr_t userData_;
};

}  // namespace tessel
