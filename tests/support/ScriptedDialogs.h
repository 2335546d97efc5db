#pragma once
// A dialog provider for tests: answers message boxes and file dialogs from a
// script and records what was shown. A box without a scripted answer fails the
// test instead of blocking it.

#include "platform/Dialogs.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ShownBox {
    std::string text;
    platform::TMsgDlgType type;
    unsigned buttons;
};

class ScriptedDialogs : public platform::DialogProvider {
public:
    void Answer(int result) { m_answers.push_back(result); }
    void AnswerFile(std::optional<std::string> name) { m_files.push_back(std::move(name)); }

    int MessageDlg(const std::string &text, platform::TMsgDlgType type, unsigned buttons) override;
    std::optional<std::string> OpenFileName(const platform::FileDialogOptions &options) override;
    std::optional<std::string> SaveFileName(const platform::FileDialogOptions &options) override;
    void Beep() override { ++beeps; }

    std::vector<ShownBox> boxes;
    std::vector<platform::FileDialogOptions> fileDialogs;
    int beeps = 0;
    std::size_t PendingAnswers() const { return m_answers.size(); }

private:
    std::deque<int> m_answers;
    std::deque<std::optional<std::string>> m_files;
};

// Installs a fresh scripted provider for the lifetime of the object.
class ScopedDialogs {
public:
    ScopedDialogs();
    ~ScopedDialogs();
    ScriptedDialogs *operator->() { return m_dialogs.get(); }
    ScriptedDialogs &operator*() { return *m_dialogs; }

private:
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::shared_ptr<platform::DialogProvider> m_previous;
};

} // namespace testing_support
