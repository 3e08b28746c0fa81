// The main form's receiver of engine messages: an object on the user-interface
// thread to which the worker hands each relayed message and waits.
#pragma once

#include <QObject>
#include <cstdint>

class TMarlMainForm;

class TEngineMessageWindow : public QObject {
public:
    explicit TEngineMessageWindow(TMarlMainForm& form);

    // Runs the form's FormWndProc for the message on this object's thread and
    // returns after it ran; called directly when already on that thread.
    void Send(std::uint32_t message, std::uintptr_t parameter);

private:
    TMarlMainForm& FForm;
};
