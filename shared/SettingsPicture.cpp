/*
 * Downloads a picture named by the settings through a shared HTTP client into a reused memory
 * stream and saves it, and deletes the file that a new local name replaced.
 */
#include "shared/SettingsPicture.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"
#include "platform/net/IdHTTP.h"

#include <cctype>
#include <cstdio>

void FetchSettingsPicture(platform::TIdHTTP &http, platform::TMemoryStream &stream, const std::string &url,
                          const std::string &file) {
    stream.Clear();
    if (file.empty())
        throw platform::EFCreateError("Refused picture name: " + url);
    if (!http.Connected())
        http.Connect();
    http.Get(url, stream);
    platform::ProcessPendingEvents();
    stream.SaveToFile(file);
}

void RemoveReplacedPicture(const std::string &file, const std::string &oldFile) {
    // An old name equal to the new one is kept, since the file just written has that name.
    if (oldFile.empty() || oldFile == file || oldFile.back() == '/')
        return;
    std::remove(oldFile.c_str());
}
