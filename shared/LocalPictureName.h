#pragma once
// The local files of the pictures that a settings file names by URL (banner,
// mini banner, download picture): the program folder joined with
// ExtractUrlFileName of the URL. The name comes from a downloaded file, so a
// name that could reach outside the folder or over one of the programs' own
// files is refused: empty, ".", "..", a name holding "/", "\" or a NUL, the
// settings file, "wallpaper.bmp", the help file, a language file "lang*.xml",
// an image set "*.mrl", the programs, or any executable file of the folder
// (letter case ignored).

#include <string>

bool IsRefusedPictureName(const std::string &folder, const std::string &name);

// folder + the URL's file name, or the empty text when that name is refused.
// folder ends with a separator.
std::string LocalPictureFile(const std::string &folder, const std::string &url);
