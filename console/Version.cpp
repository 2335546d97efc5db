#include "Version.h"

#include "platform/VersionInfo.h"

namespace {

const platform::VersionResource kConsoleVersion{
    "2.0.3.10",
    {{"041604E4",
      {
          {"CompanyName", "Quendrix\xC2\xAE"},
          {"FileDescription", "Muralto"},
          {"FileVersion", "2.0.3.10"},
          {"InternalName", "muralto.exe"},
          {"LegalCopyright", "Quendrix\xC2\xAE"},
          {"LegalTrademarks", "Quendrix\xC2\xAE"},
          {"OriginalFilename", "muralto.exe"},
          {"ProductName", "Muralto"},
          {"ProductVersion", "2.0"},
          {"Comments", ""},
      }}}};

} // namespace

void RegisterConsoleVersion() { platform::RegisterVersionResource(&kConsoleVersion); }
