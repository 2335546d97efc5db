#pragma once
// The steps both programs take to apply a picture: the decoder chosen by the
// matched extension, the download-counter request after a picture download,
// and "wallpaper.bmp" written and handed to the desktop.

#include "platform/picture/Bitmap.h"

#include <string>
#include <vector>

enum class TPictureKind { pkNone, pkJPEG, pkBitmap };

// The first listed extension e for which "." + e occurs anywhere in the
// picture text, as "." + e spelled as listed; empty when none occurs. Letter
// case is ignored on both sides: "PHOTO.JPG" is a JPEG picture.
std::string MatchExtension(const std::string &pictureText, const std::vector<std::string> &extensions);

// A web picture: the text holds "http://" or "www.".
bool IsWebPicture(const std::string &pictureText);

// The decoder of a matched extension: ".jpg" and ".jpeg" (and for a
// downloaded picture also ".php", a script that serves one) are JPEG, ".bmp"
// a bitmap; anything else decodes nothing.
TPictureKind PictureKindOf(const std::string &matchedExtension, bool downloaded);

// The decoder of a local picture by the end of its name, letter case ignored:
// ".jpg" and ".jpeg" are JPEG, ".bmp" a bitmap; anything else decodes nothing.
TPictureKind PictureKindOfEnding(const std::string &path);

// Decodes picture data, or a picture file, of that kind into the work bitmap;
// true when a picture was decoded. pkNone leaves the bitmap as it is and gives
// false. Raises EJPEG / EInvalidGraphic for
// damaged data (the bitmap then keeps its picture) and EFOpenError when the
// file cannot be opened. The windows go on handling their events while the
// file is read.
bool DecodePicture(TPictureKind kind, const std::uint8_t *data, std::size_t size, platform::TBitmap &work);
bool DecodePictureFile(TPictureKind kind, const std::string &path, platform::TBitmap &work);

// Writes the work bitmap as the bitmap file (temporary file renamed over the
// old one; EFCreateError when it cannot be written, the old file then stays).
// The windows go on handling their events while it is written.
// An empty work bitmap (no picture decoded yet) is never written: false, and
// the caller hands nothing over and records nothing as applied.
bool WriteWallpaperFile(const platform::TBitmap &work, const std::string &file);

// Hands the file to the desktop, with the work bitmap it was just written
// from, so a desktop drawn by the program itself does not read and decode the
// file again; what the desktop made of it is not checked.
void ApplyWallpaperFile(const std::string &file, const platform::TBitmap &work);

// Both: the file written as by WriteWallpaperFile, then handed to the desktop
// as by ApplyWallpaperFile. What the desktop does with the picture alone (the
// bare-X scale) runs while the file is written; the desktop shows it only
// once the file has been written, so a write that fails (EFCreateError)
// leaves the file and the desktop as they were. A desktop whose copy of the
// picture cannot be written (its folder is read-only) is told nothing: the
// file is written, and EFCreateError names the copy that could not be.
bool WriteAndApplyWallpaperFile(const platform::TBitmap &work, const std::string &file);

// The download-counter request: "http://" + host + "/users/accesscount.php?id="
// + the installation identifier, with "&dld=1" after a picture download.
std::string CounterRequestUrl(const std::string &host, const std::string &installationId, bool afterDownload);
