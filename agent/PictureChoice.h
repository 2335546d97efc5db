#pragma once
// TPictureChoice: which picture the agent's wallpaper job applies next when
// none was requested. While online with a theme chosen, the first choice of a
// job is the site's theme service; otherwise the next checked entry of the
// image set, in list order or at random, resuming after the current picture.
// While offline, web entries (IsOfflineWebEntry) are passed over, at most
// one choice per entry. The result goes into the configuration record:
// `CurrentIMG`, `CurrentImgPos` and `LastImageError` (the resume position).
//
// Example:
//     TPictureChoice choice(images, cfg);
//     bool themeTried = false;
//     if (choice.Choose(Connected, siteHost, themeTried) != TPictureChoice::Nothing)
//         job.Apply(cfg.CurrentIMG);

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

    // The position of the first entry equal to text without regard to letter
    // case; -1 when there is none.
    int IndexOf(const std::string &text) const;

private:
    void ChooseFromList();
    int Count() const { return static_cast<int>(m_images.size()); }

    const std::vector<std::string> &m_images;
    TConfig &m_cfg;
};
