#include "shared/WallpaperApply.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/TextCase.h"

#include "platform/desktop/DesktopWallpaper.h"
#include "platform/picture/JPEGImage.h"

#include <algorithm>
#include <cctype>
#include <memory>

using platform::LowerCase;

std::string MatchExtension(const std::string &pictureText, const std::vector<std::string> &extensions) {
    const std::string text = LowerCase(pictureText);
    for (const std::string &extension : extensions) {
        std::string ending = ".";
        ending += LowerCase(extension);
        if (text.find(ending) != std::string::npos)
            return "." + extension;
    }
    return {};
}

bool IsWebPicture(const std::string &pictureText) {
    return pictureText.find("http://") != std::string::npos || pictureText.find("www.") != std::string::npos;
}

TPictureKind PictureKindOf(const std::string &matchedExtension, bool downloaded) {
    const std::string e = LowerCase(matchedExtension);
    if (e == ".jpg" || e == ".jpeg" || (downloaded && e == ".php"))
        return TPictureKind::pkJPEG;
    if (e == ".bmp")
        return TPictureKind::pkBitmap;
    return TPictureKind::pkNone;
}

TPictureKind PictureKindOfEnding(const std::string &path) {
    const std::string name = LowerCase(path);
    const auto endsWith = [&name](const std::string &ending) {
        return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (endsWith(".jpg") || endsWith(".jpeg"))
        return TPictureKind::pkJPEG;
    if (endsWith(".bmp"))
        return TPictureKind::pkBitmap;
    return TPictureKind::pkNone;
}

bool DecodePicture(TPictureKind kind, const std::uint8_t *data, std::size_t size, platform::TBitmap &work) {
    switch (kind) {
    case TPictureKind::pkJPEG: platform::DecodeJPEG(data, size, work); return true;
    case TPictureKind::pkBitmap: work.LoadFromMemory(data, size); return true;
    case TPictureKind::pkNone: break;
    }
    return false;
}

bool DecodePictureFile(TPictureKind kind, const std::string &path, platform::TBitmap &work) {
    if (kind == TPictureKind::pkNone)
        return false;
    // Reading a large file takes a while: the windows go on answering
    // meanwhile, as they do while it decodes.
    std::vector<std::uint8_t> bytes;
    const unsigned cancels = platform::PictureDecodingCancels();
    platform::RunWhileProcessingEvents([&] { bytes = platform::ReadPictureFile(path, platform::kMaxPictureFileSize); });
    // A cancel clicked while the file was read ends the decode as one
    // clicked while it decodes would.
    if (kind == TPictureKind::pkJPEG && platform::PictureDecodingCancels() != cancels)
        throw platform::EAbort("JPEG decoding cancelled");
    return DecodePicture(kind, bytes.data(), bytes.size(), work);
}

bool WriteWallpaperFile(const platform::TBitmap &work, const std::string &file) {
    if (work.Empty())
        return false;
    // A large bitmap takes a while to write and sync: the windows go on
    // answering meanwhile, as they do while it decodes.
    platform::RunWhileProcessingEvents([&] { work.SaveToFile(file); });
    return true;
}

void ApplyWallpaperFile(const std::string &file, const platform::TBitmap &work) {
    platform::SetDesktopWallpaper(file, work);
}

bool WriteAndApplyWallpaperFile(const platform::TBitmap &work, const std::string &file) {
    if (work.Empty())
        return false;
    const std::unique_ptr<platform::IWallpaperHandOver> handOver = platform::DesktopWallpaperHandOver(file, work);
    platform::RunWhileProcessingEvents([&] {
        // The desktop's own work on the picture (the bare-X scale) takes the
        // processor while the write mostly waits for the disk.
        platform::TBlockingWork prepare([&] { handOver->Prepare(); });
        // A failed write waits for the preparation as it leaves.
        work.SaveToFile(file);
        prepare.Wait();
    });
    // Only a file written in full is shown: a failed write leaves the desktop
    // as it was.
    handOver->Show();
    return true;
}

std::string CounterRequestUrl(const std::string &host, const std::string &installationId, bool afterDownload) {
    return "http://" + host + "/users/accesscount.php?id=" + installationId + (afterDownload ? "&dld=1" : "");
}
