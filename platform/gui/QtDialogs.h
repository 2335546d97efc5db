#pragma once
#include "platform/Dialogs.h"

namespace platform {

// Real dialogs: Qt message boxes and file dialogs, and the X bell.
std::shared_ptr<DialogProvider> CreateQtDialogs();

} // namespace platform
