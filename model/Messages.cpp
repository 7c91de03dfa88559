/*
 * Routes messages through one global pointer, which is borrowed: nothing here deletes a sink.
 */
#include "model/Messages.h"

namespace {
IMessageSink* g_sink = nullptr;
}

IMessageSink* SetMessageSink(IMessageSink* sink) {
    IMessageSink* old = g_sink;
    g_sink = sink;
    return old;
}

IMessageSink* GetMessageSink() { return g_sink; }

void ShowMessage(const std::string& text) {
    if (g_sink) g_sink->ShowMessage(text);
}
