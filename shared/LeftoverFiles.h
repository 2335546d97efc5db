#pragma once
// Clean-up at the start of each program: the temporary files that a save of
// the files both programs write ("wallpaper.bmp", "muralto.xml", the banner,
// mini-banner and download pictures) left behind when a program was killed
// while writing, and those of the files a program writes on its own.

#include <string>
#include <vector>

// The files both programs write, as far as their names are known now.
std::vector<std::string> FilesWrittenByBothPrograms();

// Removes the leftover temporaries of those files and of ownFiles (e.g. the
// console's image set in use); a save running meanwhile keeps its own.
int RemoveProgramLeftovers(const std::vector<std::string> &ownFiles);
