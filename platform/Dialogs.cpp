#include "platform/Dialogs.h"

#include <mutex>

namespace platform {

namespace {

class HeadlessDialogs : public DialogProvider {
public:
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

} // namespace

DialogProvider &Dialogs() {
    std::lock_guard lock(g_mutex);
    return *g_provider;
}

std::shared_ptr<DialogProvider> SetDialogs(std::shared_ptr<DialogProvider> provider) {
    std::lock_guard lock(g_mutex);
    auto old = g_provider;
    g_provider = provider ? std::move(provider) : std::make_shared<HeadlessDialogs>();
    return old;
}

} // namespace platform
