/*
 * Keeps the dialog provider behind a mutex. Until one is installed, and again after a null one is
 * installed, a headless provider answers boxes without a user. MessageDlg first checks an atomic
 * withhold flag, so while boxes are withheld it writes their text to the error stream and returns
 * the answer a closed box gives.
 */
#include "platform/Dialogs.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

class HeadlessDialogs : public DialogProvider {
public:
    // The answer goes by priority, not by button order: OK, then Yes, then No, otherwise Cancel.
    int MessageDlg(const std::string &, TMsgDlgType, unsigned buttons) override {
        if (buttons & mbOK)
            return mrOk;
        if (buttons & mbYes)
            return mrYes;
        if (buttons & mbNo)
            return mrNo;
        return mrCancel;
    }
    std::optional<std::string> OpenFileName(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogOptions &) override { return std::nullopt; }
    void Beep() override {}
};

std::mutex g_mutex;
std::shared_ptr<DialogProvider> g_provider = std::make_shared<HeadlessDialogs>();
// The flag is atomic so that MessageDlg can read it without taking the mutex.
std::atomic<bool> g_withheld{false};

const char *KindOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return "warning";
    case TMsgDlgType::mtError: return "error";
    case TMsgDlgType::mtInformation: return "information";
    case TMsgDlgType::mtConfirmation: return "question";
    case TMsgDlgType::mtCustom: break;
    }
    return "message";
}

// The text of a withheld box, one line per line of the box, on the standard
// error stream.
void WriteWithheld(const std::string &text, TMsgDlgType type) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone CR or a CR LF pair both become one newline, so each line of the box is printed
        // once.
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    std::fprintf(stderr, "%s (box not shown while the program ends): %s\n", KindOf(type), lines.c_str());
    std::fflush(stderr);
}

} // namespace

int MessageDlg(const std::string &text, TMsgDlgType type, unsigned buttons) {
    if (g_withheld) {
        WriteWithheld(text, type);
        return ClosedBoxAnswer(buttons);
    }
    return Dialogs().MessageDlg(text, type, buttons);
}

void WithholdBoxes(bool withhold) { g_withheld = withhold; }
bool BoxesWithheld() { return g_withheld; }

int ClosedBoxAnswer(unsigned buttons) {
    // Cancel wins over every other button. For example, mbYes | mbNo | mbCancel gives mrCancel.
    if (buttons & mbCancel)
        return mrCancel;
    switch (buttons) {
    case 0:
    case mbOK: return mrOk;
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    default: break;
    }
    // With several buttons and no Cancel, Abort comes before No. mbAbort | mbRetry | mbIgnore
    // gives mrAbort, mbYes | mbNo gives mrNo, and mbRetry | mbIgnore falls through to mrCancel.
    if (buttons & mbAbort)
        return mrAbort;
    if (buttons & mbNo)
        return mrNo;
    return mrCancel;
}

DialogProvider &Dialogs() {
    std::lock_guard lock(g_mutex);
    return *g_provider;
}

std::shared_ptr<DialogProvider> SetDialogs(std::shared_ptr<DialogProvider> provider) {
    std::lock_guard lock(g_mutex);
    auto old = g_provider;
    // A null provider brings back the headless one. The replaced provider is returned, so a test
    // can put it back.
    g_provider = provider ? std::move(provider) : std::make_shared<HeadlessDialogs>();
    return old;
}

} // namespace platform
