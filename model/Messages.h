// The seam through which the core shows a message without knowing the window
// system: the editor installs a sink that opens a message box titled
// "QVN2Map", the command-line tool one that writes to standard error, and
// tests one that collects the texts.
#pragma once

#include <string>

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Installs the program-wide sink (null: messages are dropped). Returns the
// previous one so that tests can restore it.
IMessageSink* SetMessageSink(IMessageSink* sink);
IMessageSink* GetMessageSink();

// Shows one message through the installed sink.
void ShowMessage(const std::string& text);
