#pragma once
// A user-interface object for tests: records everything shown and answers from preset values.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "session/UserInterface.h"

namespace quillon::test {

struct RecordingUi : TUserInterface {
    std::vector<std::pair<std::string, int>> log;
    std::vector<std::string> messages;
    std::vector<std::string> statusPanel0;
    std::string panel1, caption, title;
    std::vector<std::string> loginPrompts;
    std::vector<std::pair<std::string, std::vector<std::string>>> serverMessages;
    int clears = 0;
    int messageWindowCloses = 0;
    std::vector<std::string> listingLines;
    int listingsDone = 0, paneClears = 0, stateChanges = 0;
    std::function<void()> onListingDone;  // a test's own reaction to a finished listing
    DialogResult answer = DialogResult::Yes;
    LoginPromptResult loginAnswer;

    DialogResult ShowMessage(MessageKind, const std::string& text, MessageButtons) override {
        messages.push_back(text);
        return answer;
    }
    // What an input box answers: the initial text unless set; nullopt inside means Cancel.
    std::optional<std::optional<std::string>> inputAnswer;
    std::vector<std::string> inputPrompts;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial) override {
        inputPrompts.push_back(caption + "|" + prompt + "|" + initial);
        return inputAnswer ? *inputAnswer : std::optional<std::string>(initial);
    }
    std::optional<std::string> folderAnswer;  // what the folder chooser answers
    std::vector<std::string> folderTitles;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string&) override {
        folderTitles.push_back(title);
        return folderAnswer;
    }
    LoginPromptResult LoginPrompt(const std::string& text, LoginPromptMode,
                                  const std::string&) override {
        loginPrompts.push_back(text);
        return loginAnswer;
    }
    void ShowServerMessages(const std::string& caption, const std::string&, int,
                            const std::vector<std::string>& lines) override {
        serverMessages.emplace_back(caption, lines);
    }
    void CloseServerMessages() override { ++messageWindowCloses; }
    void SetStatusPanel(int panel, const std::string& text) override {
        if (panel == 0)
            statusPanel0.push_back(text);
        else
            panel1 = text;
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void SetApplicationTitle(const std::string& text) override {
        title = text;
        titles.push_back(text);
    }
    std::function<void(const std::string& line)> onLogLine;  // a test's own look at each line
    void LogAppended(const std::string& text, int colour) override {
        log.emplace_back(text, colour);
        if (onLogLine) onLogLine(text);
    }
    void ClearLog() override {
        ++clears;
        log.clear();
    }
    std::vector<std::string> duplicateQuestions;  // the headline names
    TDuplicateChoice duplicateAnswer = TDuplicateChoice::Skip;
    // With a rename answer: what the person types over the name the dialog offers.
    std::function<std::string(const std::string& offered)> newNameFor;
    std::vector<std::pair<int, std::string>> sounds;  // choice and WAV file of each sound
    void PlaySound(int choice, const std::string& wavFile) override {
        sounds.emplace_back(choice, wavFile);
    }
    std::vector<bool> duplicateResumeOffered;  // whether each question offered to resume
    std::vector<std::string> duplicateLines;   // "source line|target line" of each question
    TDuplicateChoice AskDuplicate(const TDuplicateFacts& facts, std::string& newName) override {
        duplicateQuestions.push_back(facts.name);
        duplicateResumeOffered.push_back(facts.resumeSupported);
        duplicateLines.push_back(facts.sourceLine + "|" + facts.targetLine);
        if (duplicateAnswer == TDuplicateChoice::Rename && newNameFor)
            newName = newNameFor(facts.renameFrom);
        return duplicateAnswer;
    }
    std::function<void()> onStateChanged;  // a test's own look at each state change
    void StateChanged() override {
        ++stateChanges;
        if (onStateChanged) onStateChanged();
    }
    void RemoteListingLine(const std::string& line) override { listingLines.push_back(line); }
    void RemoteListingDone() override {
        ++listingsDone;
        if (onListingDone) onListingDone();
    }
    void RemotePaneCleared() override { ++paneClears; }
    bool Logged(const std::string& text) const {
        for (const auto& [line, colour] : log)
            if (line == text) return true;
        return false;
    }
    std::vector<bool> transferDisplay;    // each appearance (true) and end (false)
    std::vector<TProgressView> progress;  // every change of the file's progress
    std::vector<std::string> titles;      // every application title
    void TransferDisplayChanged(bool shown) override { transferDisplay.push_back(shown); }
    int programEnds = 0;  // the session asked the program to end
    void ProgramEndRequested() override { ++programEnds; }
    void FileProgressChanged(const TProgressView& view) override { progress.push_back(view); }
};

}  // namespace quillon::test
