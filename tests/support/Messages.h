// A message sink that collects the texts shown while it lives, in place of
// the one that was set.
#pragma once

#include <string>
#include <vector>

#include "model/Messages.h"

class CollectMessages : public IMessageSink {
public:
    CollectMessages() { previous_ = SetMessageSink(this); }
    ~CollectMessages() override { SetMessageSink(previous_); }
    CollectMessages(const CollectMessages&) = delete;
    CollectMessages& operator=(const CollectMessages&) = delete;
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;

private:
    IMessageSink* previous_ = nullptr;
};
