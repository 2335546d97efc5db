/*
 * Gathers the names both programs write plus the caller's own and returns whatever the platform's
 * removal of leftover temporaries reports for that list.
 */
#include "shared/LeftoverFiles.h"

#include "shared/ShareMisc.h"

#include "platform/AppPath.h"
#include "platform/AtomicFile.h"

std::vector<std::string> FilesWrittenByBothPrograms() {
    // An empty WallpaperFile falls back to "wallpaper.bmp" in the program folder; the banner and
    // picture names are passed as they stand.
    return {WallpaperFile.empty() ? platform::ProgramFolder() + "wallpaper.bmp" : WallpaperFile,
            platform::ProgramFolder() + "muralto.xml", BannerFile, MiniBannerFile, DownloadPicFile};
}

int RemoveProgramLeftovers(const std::vector<std::string> &ownFiles) {
    std::vector<std::string> files = FilesWrittenByBothPrograms();
    files.insert(files.end(), ownFiles.begin(), ownFiles.end());
    return platform::RemoveLeftoverTemporaries(files);
}
