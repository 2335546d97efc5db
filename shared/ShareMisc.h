#pragma once
// What both programs share in memory: the configuration record, the version
// record, the process-wide variables and ExtractUrlFileName. Each process has its
// own copy of the variables.

#include "platform/DateTime.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct TConfig {
    std::int32_t Action = 0;
    std::int32_t TimeLenght = 0;
    std::int32_t Order = 0;
    std::string ProxyIP;
    std::int32_t ProxyPort = 0;
    std::string CurrentIMG;
    std::int32_t CurrentImgPos = 0;
    platform::TDateTime LastAplly = 0.0;
    std::string FileInUse;
    std::int32_t ConType = 0;
    std::string MailUser;
    bool Activate = false;
    bool UseDefaultImage = false;
    bool IEProxyAuto = false;
    bool Silent = false;
    std::uint16_t Priority = 0;
    std::string Theme;
    std::int32_t LastImageError = 0;
    std::string Lang;
};

struct TFileDescriptor {
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTradeMarks;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
};

// Program folder + "wallpaper.bmp".
extern std::string WallpaperFile;
// The machine is online. Written by the worker thread in its failure path too.
extern std::atomic<bool> Connected;
extern TFileDescriptor FileDescriptor;
extern std::string BannerFile;
extern std::string MiniBannerFile;
extern std::string DownloadPicFile;
extern std::string DefaultImage;

// The text after the last "/" of a URL; the whole text when it has none.
std::string ExtractUrlFileName(const std::string &url);

// The allowed picture extensions of the settings file ("jpg;jpeg;bmp"), split
// at ";"; a trailing ";" or an empty text gives no empty last item.
#include <vector>
std::vector<std::string> SplitExtensions(const std::string &text);
