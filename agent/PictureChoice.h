#pragma once
// TPictureChoice: which picture the agent's wallpaper job applies next when
// none was requested. While online with a theme chosen, the first choice of a
// job is the site's theme service; otherwise the next checked entry of the
// image set, in list order or at random, resuming after the current picture.
// While offline, web entries (IsOfflineWebEntry) are passed over, at most
// one choice per entry. The result goes into the configuration record:
// `CurrentIMG`, `CurrentImgPos` and `LastImageError` (the resume position).
// The current picture is looked up in the list once per choice; the walk past
// web entries goes on from the positions it chose, so a choice is linear in
// the size of the set.
//
// Example:
//     TPictureChoice choice(images, cfg);
//     bool themeTried = false;
//     if (choice.Choose(Connected, siteHost, themeTried) != TPictureChoice::Nothing)
//         job.Apply(cfg.CurrentIMG);

#include "agent/UntriedEntries.h"
#include "shared/ShareMisc.h"

#include <string>
#include <vector>

// The theme service address: host, "/", "scantheme.php?tmh=" and the theme,
// letters A..Z in lower case; in the theme name blanks become "%20" and every
// other byte outside letters, digits and "-._~" is percent-encoded.
std::string ThemeServiceAddress(const std::string &host, const std::string &theme);

class TPictureChoice {
public:
    enum TResult { Nothing, ThemeService, ListEntry };

    TPictureChoice(const std::vector<std::string> &images, TConfig &cfg);

    // One choice. themeUrlTried limits the theme service to the first choice
    // of a job; the job clears it before its own choice. Nothing: the list is
    // empty and the theme service is not to be asked; the record is unchanged.
    TResult Choose(bool online, const std::string &siteHost, bool &themeUrlTried);

    // The next choice of a chain of retries after the entry at `failed` could
    // not be opened (a position outside the list: the chain began with a
    // picture the list does not hold, and the current picture is looked up).
    // As a choice from the list, but each entry is tried once per chain: a
    // choice that falls on an entry already tried takes the next untried one
    // in list order, or in random order a random untried one; offline, a web
    // entry counts as tried and is passed over. False, with the record
    // unchanged, when every entry was tried.
    bool ChooseAfterFailure(int failed, bool online, TUntriedEntries &untried);

    // The position of the first entry equal to text without regard to letter
    // case; -1 when there is none.
    int IndexOf(const std::string &text) const;

private:
    // The position the list order goes on from: the current picture's, or the
    // resume position's when the list does not hold the current picture.
    int CurrentPosition();
    // The position after `position`: its successor, or a random draw.
    int Step(int position) const;
    void Take(int position);
    int Count() const { return static_cast<int>(m_images.size()); }

    const std::vector<std::string> &m_images;
    TConfig &m_cfg;
};
