#pragma once
// What the agent's wallpaper job and its recovery use of the main window: the
// configuration record, the picture list, the HTTP client, the message table,
// the state byte, the status and display updates, the registry write and the
// end request. The main window provides it; the job and the recovery hold no
// window of their own.

#include "shared/FormState.h"
#include "shared/MessageTable.h"
#include "shared/ShareMisc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class TIdHTTP;
} // namespace platform

class TWallPaperHost {
public:
    virtual ~TWallPaperHost() = default;

    virtual TConfig &Cfg() = 0;
    // The checked entries of the image set, in list order.
    virtual const std::vector<std::string> &Images() const = 0;
    virtual platform::TIdHTTP &HTTPc() = 0;
    virtual const TMessageTable &Messages() const = 0;

    virtual std::uint8_t State() const = 0;
    virtual void SetState(std::uint8_t state) = 0;
    // The picture the next job must apply; empty: the job chooses one.
    virtual std::string &RequestedImage() = 0;
    // The theme service was chosen in the current job.
    virtual bool &ThemeUrlTried() = 0;

    // The next-picture choice into Cfg (picture, position, resume position);
    // false when there is nothing to choose (an empty list and no theme
    // service to ask), leaving Cfg as it was.
    virtual bool SetImageAndPos() = 0;
    // The allowed picture extensions of the settings file, without dots.
    virtual std::vector<std::string> Extensions() = 0;
    // The site host of the settings file.
    virtual std::string SiteHost() = 0;

    // Status panel 1.
    virtual void SetActivity(const std::string &text) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void UpdateDisplay() = 0;
    virtual void UpdateWinRegistry() = 0;

    // The agent is still starting: every error it reports is shown.
    virtual bool Starting() const = 0;
    // The end of the agent was requested: no job starts and nothing is shown.
    virtual bool Ending() const = 0;
    virtual void RequestEnd() = 0;
};
