#pragma once
// The console's built-in message lines, 88 of them, numbered from 0. Code
// names a line only through TConsoleMessage; a language file replaces the
// texts but keeps the numbers.

#include <string>
#include <vector>

enum TConsoleMessage : int {
    msgRefreshing = 0,          // a settings refresh runs
    msgUpdated = 1,             // the settings refresh succeeded
    msgUpdatingCaption = 2,     // not read
    msgConnected = 3,           // connection panel online; the mail server answered
    msgOffline = 4,             // a web picture cannot be applied offline
    msgProductCaption = 5,      // window caption (version, set or theme); also the e-mail body
    msgDisconnected = 6,        // connection panel offline
    msgNoSetNoTheme = 7,        // exit with neither an image set nor a theme
    msgDownloadCancelled = 8,   // a picture download failed
    msgCannotOpen = 9,          // a picture file cannot be opened
    msgOpenError = 10,          // not read
    msgPreviewCaption = 11,     // preview caption: picture, width, height
    msgAddPicture = 12,         // preview button hint
    msgApplyPicture = 13,       // not read
    msgBadPictureType = 14,     // a URL or file that is no allowed picture type
    msgAllowedExtensions = 15,  // the allowed extensions
    msgSaveChangesOnClose = 16, // closing a modified image set
    msgUnnamed = 17,            // name of a new image set without a file
    msgError = 18,              // the error dialog
    msgNumber = 19,             // the word for "number" in msgError
    msgSaveChangesOnExit = 20,  // exit with a modified image set
    msgReloadNow = 21,          // reload the settings after the priority changed
    msgDownloading = 22,        // the wallpaper job downloads
    msgLocating = 23,           // the preview is prepared
    msgHttp203 = 24,            // msgHttp203 .. msgHttp505: the texts of those HTTP status codes
    msgHttp204 = 25,
    msgHttp301 = 26,
    msgHttp302 = 27,
    msgHttp305 = 28,
    msgHttp400 = 29,
    msgHttp401 = 30,
    msgHttp404 = 31,
    msgHttp406 = 32,
    msgHttp407 = 33,
    msgHttp408 = 34,
    msgHttp409 = 35,
    msgHttp414 = 36,
    msgHttp415 = 37,
    msgHttp500 = 38,
    msgHttp501 = 39,
    msgHttp502 = 40,
    msgHttp503 = 41,
    msgHttp504 = 42,
    msgHttp505 = 43,
    msgVersion = 44,               // the word before the file version
    msgAttachmentNotFound = 45,    // mail: the picture file is missing
    msgAuthFailed = 46,            // mail: authentication failed
    msgConnectionFailed = 47,      // mail: connecting or sending failed
    msgServerUnreachable = 48,     // mail: no connection to the server
    msgRecipientNotFound = 49,     // mail: the recipient was refused
    msgSendStart = 50,             // mail: sending starts
    msgSending = 51,               // mail: sending
    msgSent = 52,                  // mail: sent
    msgExit = 53,                  // mail form's cancel button after success
    msgPublishReview = 54,         // publishing question, first sentence
    msgPublishRules = 55,          // publishing question, second sentence
    msgPublishQuestion = 56,       // publishing question, the question
    msgNoAddress = 57,             // no e-mail address set, first sentence
    msgNoAddressHint = 58,         // no e-mail address set, second sentence
    msgNoRecipient = 59,           // mail: no recipient given
    msgWait = 60,                  // a settings refresh starts; the mail connection opens
    msgPictureType = 61,           // not read
    msgPictureUrl = 62,            // e-mail body: before a web picture's address
    msgPublish = 63,               // the recipient choice that publishes on the site
    msgCannotSend = 64,            // mail: the picture cannot be sent
    msgSettingsDownloadError = 65, // not read
    msgTryAgain = 66,              // not read
    msgNotAvailable = 67,          // not read
    msgBack = 68,                  // preview button hint
    msgRemove = 69,                // preview button hint
    msgOpening = 70,               // the browser starts a download
    msgDone = 71,                  // the browser finished a document; HTTP status 200
    msgBusy = 72,                  // refused while a job, refresh or preview runs
    msgRefreshFailed = 73,         // the downloaded settings file cannot be used
    msgInvalidSettings = 74,       // not read
    msgSelectPicture = 75,         // not read
    msgSmtpFallback = 76,          // mail: the set SMTP server is unreachable, the default one is used
    msgClosing = 77,               // the console closes
    msgLanguageNotLoaded = 78,     // a language file cannot be loaded
    msgReserved79 = 79,
    msgReserved80 = 80,
    msgReserved81 = 81,
    msgReserved82 = 82,
    msgReserved83 = 83,
    msgThemeHint = 84,           // hint of the settings dialog's theme list
    msgThemeOnly = 85,           // exit with a theme but no image set
    msgLocalSettingsFailed = 86, // the settings file in the program folder cannot be loaded
    msgNoMail = 87,              // the settings dialog's OK without an e-mail address
};

const std::vector<std::string> &ConsoleMessageLines();
