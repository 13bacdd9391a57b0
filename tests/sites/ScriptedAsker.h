/*
 * Test double for TSiteAsker. Every call is recorded in order before it is answered. InputBox and
 * Confirm consume replies from the front of their queues, so a test queues replies before
 * triggering the manager call, and can check both the text shown and the warning flags afterwards.
 */
#pragma once
// Answers the site manager's questions from a script and keeps what it was shown.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sites/SiteManager.h"

namespace quillon::test {

class ScriptedAsker final : public TSiteAsker {
  public:
    void Error(const std::string& text) override { errors.push_back(text); }
    void Information(const std::string& text) override { information.push_back(text); }
    bool Confirm(const std::string& text, bool warning) override {
        questions.push_back(text);
        warnings.push_back(warning);
        // With no scripted reply, the answer is No, so an unexpected question declines instead of
        // blocking the test.
        if (confirmations.empty()) return false;
        const bool yes = confirmations.front();
        confirmations.pop_front();
        return yes;
    }
    std::optional<std::string> InputBox(const std::string& caption,
                                        const std::string& prompt) override {
        prompts.push_back(caption + " / " + prompt);
        // An empty queue answers like Cancel; a queued nullopt cancels just one prompt.
        if (inputs.empty()) return std::nullopt;
        auto answer = inputs.front();
        inputs.pop_front();
        return answer;
    }

    std::deque<std::optional<std::string>> inputs;
    std::deque<bool> confirmations;
    std::vector<std::string> errors, information, questions, prompts;
    std::vector<bool> warnings;
};

}  // namespace quillon::test
