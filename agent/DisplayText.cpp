#include "agent/DisplayText.h"

#include <QString>

std::string ShortenPathForDisplay(const std::string &s) {
    // Characters, not bytes: a path with accented letters counts as it reads.
    QString result = QString::fromStdString(s);
    if (result.size() > 36) {
        for (qsizetype at = result.indexOf('\\'); at >= 0; at = result.indexOf('\\'))
            result.remove(0, at + 1);
        for (qsizetype at = result.indexOf('/'); at >= 0; at = result.indexOf('/'))
            result.remove(0, at + 1);
    }
    if (const qsizetype drive = result.indexOf(":\\"); drive > 0)
        result.remove(drive - 1, 1);
    return "..." + result.toStdString();
}
