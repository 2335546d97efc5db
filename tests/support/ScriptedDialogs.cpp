/*
 * Answers dialogs from queues, taking the front answer first. Each call records what was shown
 * before it answers. ScopedDialogs installs a fresh provider, restores the previous one on
 * destruction, and then checks that the message answers were all used.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

int ScriptedDialogs::MessageDlg(const std::string &text, platform::TMsgDlgType type, unsigned buttons) {
    // Recorded before the queue check, so an unexpected box still appears in boxes.
    boxes.push_back({text, type, buttons});
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text;
        // After reporting the failure, it returns mrCancel so the code under test goes on instead
        // of blocking.
        return platform::mrCancel;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// Open and save dialogs share m_files, so their answers are used in call order whatever the kind;
// a queued nullopt is returned as is.
std::optional<std::string> ScriptedDialogs::OpenFileName(const platform::FileDialogOptions &options) {
    fileDialogs.push_back(options);
    if (m_files.empty()) {
        ADD_FAILURE() << "unexpected open dialog: " << options.title;
        return std::nullopt;
    }
    auto answer = m_files.front();
    m_files.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::SaveFileName(const platform::FileDialogOptions &options) {
    fileDialogs.push_back(options);
    if (m_files.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << options.title;
        return std::nullopt;
    }
    auto answer = m_files.front();
    m_files.pop_front();
    return answer;
}

ScopedDialogs::ScopedDialogs() : m_dialogs(std::make_shared<ScriptedDialogs>()) {
    m_previous = platform::SetDialogs(m_dialogs);
}

ScopedDialogs::~ScopedDialogs() {
    platform::SetDialogs(m_previous);
    // PendingAnswers counts message-box answers only; unused file answers are not checked.
    EXPECT_EQ(m_dialogs->PendingAnswers(), 0u) << "scripted answers left unused";
}

} // namespace testing_support
