#pragma once
// The pictures a settings file names by URL (banner, mini banner, download
// picture), fetched into the program folder by a settings refresh of either
// program.

#include <string>

namespace platform {
class TIdHTTP;
class TMemoryStream;
} // namespace platform

// Fetches url into the stream (emptied first; the client connects when it is
// not connected) and writes it as file, atomically. A refused local name
// (empty file, see LocalPictureFile) fetches and writes nothing and raises
// EFCreateError; transfer and write errors are raised as they come.
void FetchSettingsPicture(platform::TIdHTTP &http, platform::TMemoryStream &stream, const std::string &url,
                          const std::string &file);

// Deletes the file of a picture's previous local name once it has another one.
// Nothing happens for an empty old name or one that ends in a separator (the
// bare program folder when the earlier settings named no picture).
void RemoveReplacedPicture(const std::string &file, const std::string &oldFile);
