#pragma once
// TWallPaper: the console's wallpaper job. Derived from the platform thread
// class but never started as a thread: Apply creates it and calls Execute on
// the main thread. The job empties `WallPaperJob` and destroys itself at the
// end of its own run, whatever happened in it; an error that ends it goes on
// to the console's exception handler after that.

#include "platform/Thread.h"

#include <cstdint>
#include <string>

class TConsole;

class TWallPaper : public platform::TThread {
public:
    explicit TWallPaper(TConsole &console);

    // Downloads or opens the picture, sends the counter request after a
    // download, decodes it into the work bitmap, writes "wallpaper.bmp", hands
    // it to the desktop and records the change.
    void Execute() override;

private:
    // Chooses, fetches, decodes and applies the picture; returns early, with
    // nothing applied, when offline, when the download fails or when the file
    // cannot be opened.
    void Run();
    // The end of every job that got past the busy test; destroys the object.
    void Finish();
    // Records the job's list entry as the current picture, where editing the
    // list meanwhile has put it; without a position once it left the list.
    void RecordEntry();

    TConsole &m_console;
    // The list entry selected when the job began (its text and the list's
    // mark on it, 0 when none was): the one recorded once the picture is
    // applied.
    std::string m_entryText;
    std::uint64_t m_entryMark = 0;
};
