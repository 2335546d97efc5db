#pragma once
// The agent's built-in message lines, 57 of them, numbered from 0. Code names
// a line only through TAgentMessage; a language file overwrites the texts but
// keeps the numbers.

#include <string>
#include <vector>

enum TAgentMessage : int {
    msgConnected = 0,    // connection panel online
    msgDisconnected = 1, // connection panel offline
    msgConNone = 2,      // connection types 0 .. 3; type 4 is msgHighSpeed
    msgConDialUp = 3,
    msgConNetwork = 4,
    msgConProxy = 5,
    msgAtStart = 6, // schedule kinds 0 .. 4
    msgDaily = 7,
    msgEveryHours = 8,
    msgWeekly = 9,
    msgOnConnect = 10,
    msgSequential = 11, // orders 0 and 1
    msgRandom = 12,
    msgLastChange = 13,    // date and time of the last change
    msgFileInUse = 14,     // tray hint: a picture of the image set is current
    msgNoPictures = 15,    // start without image set and theme
    msgSetUnreadable = 16, // the image-set file cannot be read
    msgHttp203 = 17,       // msgHttp203 .. msgHttp505: the texts of those HTTP status codes
    msgHttp204 = 18,
    msgHttp301 = 19,
    msgHttp302 = 20,
    msgHttp305 = 21,
    msgHttp400 = 22,
    msgHttp401 = 23,
    msgHttp404 = 24, // also the error of a picture that is not found
    msgHttp406 = 25,
    msgHttp407 = 26,
    msgHttp408 = 27,
    msgHttp409 = 28,
    msgHttp414 = 29,
    msgHttp415 = 30,
    msgHttp500 = 31,
    msgHttp501 = 32,
    msgHttp502 = 33,
    msgHttp503 = 34, // also the error of a download that fails
    msgHttp504 = 35,
    msgHttp505 = 36,
    msgReceiving = 37,       // not read
    msgRequesting = 38,      // not read
    msgError = 39,           // the error dialog
    msgNoLocalPicture = 40,  // offline and no local picture can stand in
    msgDownloadingFile = 41, // not read
    msgFinished = 42,        // a download finished
    msgBusy = 43,            // refused while a job or refresh runs
    msgDownload = 44,        // the argument of msgFinished in the wallpaper job
    msgPriorityLow = 45,     // download priorities 0 .. 3
    msgPriorityMedium = 46,
    msgPriorityNormal = 47,
    msgPriorityHigh = 48,
    msgEnding = 49,     // not read
    msgHighSpeed = 50,  // connection type 4
    msgRefreshing = 51, // a settings refresh runs
    msgVersion = 52,    // the word before the file version
    msgReserved53 = 53,
    msgReserved54 = 54,
    msgReserved55 = 55,
    msgThemeInUse = 56, // label and tray hint: a theme picture is current
};

const std::vector<std::string> &AgentMessageLines();
